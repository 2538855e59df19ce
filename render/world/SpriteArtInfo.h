// Sprite art descriptions: what every world sprite (static, item, animated tile, foliage, light)
// shows, how large its camera-facing quad is, its colour, hue and place, and the flags the draw
// lists and roof tests read. One description is built per art id from the object definition
// and cached; every user gets its own copy. Also the render properties shared by all sprite
// batches (alpha, stencil) and the frame art source of the animation frame sets.
#pragma once

#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IQMObjectDefinition;
class IQMShaderDefinition;
class NiAlphaProperty;
class NiStencilProperty;
class NiVertexColorProperty;
struct QMShaderTexture;

// Texture pixels: left, top, right, bottom, anchor x, anchor y.
struct SpriteArtExtents
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
};

// Corners, texture coordinates and second coordinates, each in the order top-left, top-right,
// bottom-left, bottom-right.
struct SpriteQuad
{
    std::array<NiPoint3, 4> corners{};
    std::array<float, 8> uv{};
    std::array<float, 8> second{};
};

// Render-space size of one texture pixel at scale 1.
constexpr float kSpritePixelSize = 0.021427423f;
constexpr float kSpriteScreenPixelSize = 0.032141134f;
constexpr float kSpriteScreenPlacement = 0.7853982f;
constexpr float kSpriteHeightScale = 0.12856454f;
// Art flags read here: tile art, foliage, the high word's ground and blended bits.
constexpr uint64_t kArtFlagTileArt = 0x80000ull;
constexpr uint64_t kArtFlagFoliage = 0x20000ull;
constexpr uint64_t kArtFlagGround = 0x400000000ull;
constexpr uint64_t kArtFlagBlended = 0x800000000ull;
constexpr uint64_t kArtFlagBridge = 0x400ull;
constexpr uint64_t kArtFlagRoof = 0x10000000ull;
constexpr uint32_t kListStateBlended = 0x2;
constexpr uint32_t kListStateInList1 = 0x40;
constexpr int32_t kArtKindPlain = 0;
constexpr int32_t kArtKindTile = 1;
constexpr int32_t kArtKindScaled = 2;

struct SpriteArtInfo
{
    SpriteArtInfo() = default;
    ~SpriteArtInfo() = default;
    SpriteArtInfo(const SpriteArtInfo&) = delete;
    SpriteArtInfo& operator=(const SpriteArtInfo&) = delete;

    // Every field but the always-shown flag; the extra quads and the alternate extents are
    // deep copies, the shader definition is shared.
    void CopyFrom(const SpriteArtInfo& source);
    // As CopyFrom, with the camera direction of the world camera instead of the source's.
    void CopyWithCamera(const SpriteArtInfo& source);
    // Frees the alternate extents, empties the extra quads and drops the shader definition.
    void Release();
    // The hue's representative colour / 255 per channel; hue 0 is opaque white.
    void SetHue(uint16_t hueNumber);
    void SetPosition(int32_t x, int32_t y, int32_t z, bool screenMode);
    // (x + 0.5, y, z - 1.5) for a sprite placed in world mode; screen-mode sprites stay put.
    void SetWorldPosition(float x, float y, float z);
    // Ground tiles drawn at another scale: moves the main quad's coordinates by the cell.
    void OffsetTileTexture();
    // The move OffsetTileTexture makes, without making it; false (and 0, 0) for other art. The
    // batch build adds it as it writes the coordinates, so a record rebuilt twice stays put.
    bool GetTileTextureOffset(float& du, float& dv) const;
    // The main quad and, with alternate extents, the alternate quad (appended to the extra quads).
    void BuildQuads();
    // One quad from extents, this record's scale and a texture of width x height pixels.
    void BuildQuad(const SpriteArtExtents& from, float width, float height, SpriteQuad& quad) const;

    bool HasArtFlags(uint64_t mask) const { return (artFlags & mask) == mask; }

    SpriteArtExtents extents;
    std::shared_ptr<IQMShaderDefinition> shaderDefinition;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
    uint16_t hue = 0;
    uint64_t artFlags = 0;
    uint32_t listState = 1;
    float scale = 1.0f;
    float definitionValue = 0.0f;
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t cellZ = 0;
    int32_t artKind = kArtKindPlain;
    NiPoint3 worldPosition{0.0f, 0.0f, 0.0f};
    NiPoint3 offset{0.0f, 0.0f, 0.0f};
    SpriteQuad mainQuad;
    std::vector<SpriteQuad> extraQuads;
    float screenPlacement = 0.0f;
    int32_t artId = 0;
    std::unique_ptr<SpriteArtExtents> alternateExtents;
    uint8_t shadow = 0;
    uint8_t roofExempt = 0;
    uint8_t inNormalList = 1;
    uint8_t alwaysShown = 0;
    uint64_t objectId = 0;
    NiPoint3 cameraDirection{0.0f, 0.0f, 0.0f};
    uint32_t artCategory = 0;

private:
    void CopyFields(const SpriteArtInfo& source);
};

// The values of an object definition that a description is filled from.
struct SpriteArtDefinitionValues
{
    int32_t artId = 0;
    uint64_t artFlags = 0;
    SpriteArtExtents artExtents;
    float artScale = 1.0f;
    std::shared_ptr<IQMShaderDefinition> plainShader;
    bool hasTileArtExtents = false;
    SpriteArtExtents tileArtExtents;
    float tileArtScale = 1.5f;
    std::shared_ptr<IQMShaderDefinition> tileArtShader;
    bool scaledArt = false;
    std::shared_ptr<IQMShaderDefinition> scaledArtShader;
    float definitionValue = 0.0f;
    bool hasExtraLayout = false;
    int32_t extraLayoutKind = 0;
    int32_t extraLayoutOffset = 0;
};

// Where each value lies in an object definition: the plain art is block A, the first value
// (the definition's scale) and shader 0; the tile art is block B (present with the second
// flag), the second value and shader 1; scaled art is marked by having shader 2; the
// definition value is the third value; a non-zero second integer is an extra layout whose low
// byte is the kind and whose upper bits (signed) are the offset.
SpriteArtDefinitionValues ReadSpriteArtDefinition(const IQMObjectDefinition& definition);
// Fills a constructed record (art id, flags, kind, extents, scale, shader, alternate extents)
// and builds its quads.
void FillSpriteArtInfo(SpriteArtInfo& record, bool forcePlain, const SpriteArtDefinitionValues& values);

// The texture entry a sprite of that shader definition is drawn from (the water shader's second,
// every other shader's first); null without one or for a path outside the game's data.
std::shared_ptr<QMShaderTexture> GetSpriteShaderTexture(const IQMShaderDefinition* shader);

// A new copy of the art id's cached description (built on the first request, whatever the
// force-plain flag of later requests); null only when no record can be made.
std::unique_ptr<SpriteArtInfo> AcquireSpriteArtInfo(bool forcePlain, const IQMObjectDefinition& definition);
// The cached description itself, valid until ReleaseSpriteArt.
const SpriteArtInfo* AcquireCachedSpriteArt(bool forcePlain, const IQMObjectDefinition& definition);
// Release, then free.
void DeleteSpriteArtInfo(SpriteArtInfo* record);
// Frees every cached description and every shared property; acquisitions start afresh.
void ReleaseSpriteArt();
// Grows by one with every ReleaseSpriteArt: a pointer into the cache taken under another
// generation is gone.
uint32_t GetSpriteArtGeneration();
size_t GetSpriteArtCacheSize();

// The world camera's frame as the sprites face it: up and right are the second and third
// columns of the camera's rotation. The world viewer sets it when it makes its camera.
struct SpriteArtCamera
{
    NiPoint3 up{0.0f, 1.0f, 0.0f};
    NiPoint3 right{0.0f, 0.0f, 1.0f};
    NiPoint3 direction{1.0f, 0.0f, 0.0f};
    NiPoint3 heightProjection{0.0f, -1.0f, 0.0f};
};
void SetSpriteArtCamera(const NiMatrix3& rotation, const NiPoint3& direction,
                        const NiPoint3& heightProjection);
SpriteArtCamera GetSpriteArtCamera();

// Shared properties, made once each under a lock and kept until ReleaseSpriteArt.
NiAlphaProperty* GetSpriteAlphaProperty(bool blended);
NiAlphaProperty* GetSpriteCategoryAlphaProperty(uint32_t artCategory);
NiStencilProperty* GetSpriteStencilProperty(bool normalList, uint64_t artFlags);
// Vertex colours as the emissive colour, lighting emissive only: every sprite batch's.
NiVertexColorProperty* GetSpriteVertexColourProperty();

// The hue mask of an object's art for the UI sprite shader: the third texture of its plain art's
// shader definition; false without one (or with a path outside the game's data).
bool GetSpriteArtMaskPath(const IQMObjectDefinition& definition, std::string& path);
// Installs the frame sets' art source (the cached description of the frame's definition) and the
// UI sprite shader's source of object-art masks (by object definition id).
void InstallSpriteArtSources();
