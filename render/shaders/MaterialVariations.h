// Material variations from scene extra data: a geometry's named keys describe up to ten
// variations (which shader map is the base, dark, detail, ... map of each, plus parallax,
// specular, Fresnel and tint settings). They are packed once into the 1580-byte "BinVariation"
// record attached to the geometry, and a chosen variation is applied on the geometry's first draw.
#pragma once

#include "engine/core/NiTexturingProperty.h"
#include "engine/core/math/NiColor.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class NiAVObject;
class NiGeometry;
class NiObjectNET;
class NiShader;

namespace BinVariation
{
constexpr uint32_t kRecordSize = 1580;
constexpr uint32_t kEntrySize = 156;
constexpr uint32_t kMaxEntries = 10;
constexpr uint32_t kVersion = 4;
constexpr uint32_t kHeaderSize = 20;
constexpr uint32_t kNameLength = 24;
constexpr uint32_t kMapCount = 15;

// Map index positions within an entry, in record order.
enum MapField : uint32_t
{
    kBase = 0,
    kBaseBlend,
    kDark,
    kDetail,
    kGlow,
    kGlowBlend,
    kNormal,
    kParallax,
    kReflect,
    kReflectBlend,
    kSpecularMask,
    kSpecularMaskBlend,
    kTintMask,
    kTintMaskBlend,
    kEnvironment,
};

// One entry decoded from the record's bytes (machine order).
struct Entry
{
    char m_acName[kNameLength + 1] = {};
    int16_t m_asMaps[kMapCount] = {};
    NiColor m_kDarkMapLightingScale{1.0f, 1.0f, 1.0f};
    float m_fParallaxOffset = 0.0f;
    float m_fParallaxScale = 0.0f;
    bool m_bSpecularEnabled = false;
    int32_t m_iEnvironmentSource = 0;
    float m_fShininess = 0.0f;
    int32_t m_iShininessSource = 0;
    bool m_bFresnelEnabled = false;
    NiColor m_kFresnelGlancing{1.0f, 1.0f, 1.0f};
    NiColor m_kFresnelFacing{1.0f, 1.0f, 1.0f};
    int32_t m_iTintSource = 0;
};

struct Header
{
    int32_t m_iVersion = 0;
    int32_t m_iDefaultIndex = -1;
    int32_t m_iCount = 0;
    int16_t m_sLightmapCoordinateSet = -1;
    int16_t m_sLightmapPage = -1;
    uint16_t m_usLightmapWidth = 0;
    uint16_t m_usLightmapHeight = 0;
};

Header ReadHeader(const uint8_t* record);
// Entry n (below kMaxEntries) of a record.
Entry ReadEntry(const uint8_t* record, uint32_t n);
// The variation a request picks: by name (ignoring case) when given, else the index when it is
// within 0..count-1 and not 0; otherwise the default; last, anything outside 0..count-1 is 0.
int32_t ChooseVariation(const uint8_t* record, int32_t requestedIndex, const char* name,
                        bool zeroTakesDefault);
} // namespace BinVariation

// Builds and attaches the record when the geometry carries a non-negative "SelectedVarIndex";
// answers the record's bytes (owned by the extra data) or none.
const uint8_t* CreateBinVariation(NiGeometry* geometry);
void FillBinVariation(uint8_t* record, NiObjectNET* geometry);
// The object's record when it is binary extra data of at least 1580 bytes, version 4, count 0-10.
const uint8_t* GetBinVariation(const NiObjectNET* object);
// Converts a record in machine order; a count outside 0-10 leaves it unchanged and answers false.
bool SwapBinVariation(uint8_t* record);
void SwapBinVariationEntry(uint8_t* entry);
void SwapBytes16(void* value);
// Swaps in place; answers the old low byte shifted into bits 8-15.
uint32_t SwapBytes32(void* value);
// Swaps in place; answers the old most significant byte and the swapped value.
std::pair<uint8_t, uint32_t> SwapBytes32Pair(void* value);

// The geometry's source texturing property, kept from the first application on.
int32_t ApplyMaterialVariation(NiGeometry* geometry, int32_t requestedIndex, const char* name,
                               const char* prefix, bool forceGeneric);
int32_t ApplyVariationToTexturingProperty(NiGeometry* geometry, const NiTexturingProperty* source,
                                          NiTexturingProperty* target, int32_t requestedIndex,
                                          const char* name, const char* prefix);
void PrefixTextureName(NiTexturingProperty::Map* map, const char* prefix);
// Every texture-transform and flip controller of the object that drives the old map is cloned
// onto the property, driving the new map; the controllers it copies stay where they are.
void RetargetMapControllers(NiObjectNET* object, NiTexturingProperty* property,
                            const NiTexturingProperty::Map* oldMap, NiTexturingProperty::Map* newMap);

// Whether a shader is the generic material shader or one derived from it.
bool IsGenericMaterialShader(const NiShader* shader);

// Library operations over a scene subtree.
void EnsureBinVariations(NiAVObject* root);
int32_t ApplyMaterialVariations(NiAVObject* root, int32_t requestedIndex, const char* name,
                                const char* prefix);
void ApplyGenericMaterials(NiAVObject* root);
void CollectVariationNames(NiAVObject* root, std::vector<std::string>& names);
// Removes the object's extra-data controllers and the extra data of the material keys.
void StripMaterialExtraData(NiObjectNET* object);
void CompactTextureSets(NiAVObject* root);
