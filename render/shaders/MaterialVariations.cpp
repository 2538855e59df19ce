// The "BinVariation" record: packing a geometry's named variation keys, finding and converting
// the record, and applying a chosen variation to the geometry's texturing property.
#include "render/shaders/MaterialVariations.h"

#include "engine/animation/NiExtraDataControllers.h"
#include "engine/animation/NiPropertyControllers.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTimeController.h"
#include "engine/scene/NiBinaryExtraData.h"
#include "engine/scene/NiBooleanExtraData.h"
#include "engine/scene/NiColorExtraData.h"
#include "engine/scene/NiFloatExtraData.h"
#include "engine/scene/NiIntegerExtraData.h"
#include "engine/scene/NiStringExtraData.h"
#include "render/shaders/GenericShader.h"
#include "render/shaders/GenericShaderTexturingProperty.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <strings.h>

namespace
{
const char* const kRecordName = "BinVariation";

// Entry field offsets.
constexpr uint32_t kOffName = 0;
constexpr uint32_t kOffMaps = 26;
constexpr uint32_t kOffDarkScale = 56;
constexpr uint32_t kOffParallaxOffset = 68;
constexpr uint32_t kOffParallaxScale = 72;
constexpr uint32_t kOffSpecular = 76;
constexpr uint32_t kOffEnvironmentSource = 80;
constexpr uint32_t kOffShininess = 84;
constexpr uint32_t kOffShininessSource = 88;
constexpr uint32_t kOffFresnel = 92;
constexpr uint32_t kOffFresnelGlancing = 96;
constexpr uint32_t kOffFresnelFacing = 108;
constexpr uint32_t kOffTintSource = 120;
constexpr uint32_t kOffReservedFloat1 = 136;
constexpr uint32_t kOffReservedFloat2 = 152;

template <class T> T Get(const uint8_t* bytes, uint32_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof(T));
    return value;
}

template <class T> void Put(uint8_t* bytes, uint32_t offset, T value)
{
    std::memcpy(bytes + offset, &value, sizeof(T));
}

void PutColour(uint8_t* bytes, uint32_t offset, const NiColor& colour)
{
    Put(bytes, offset, colour.r);
    Put(bytes, offset + 4, colour.g);
    Put(bytes, offset + 8, colour.b);
}

NiColor GetColour(const uint8_t* bytes, uint32_t offset)
{
    return NiColor(Get<float>(bytes, offset), Get<float>(bytes, offset + 4), Get<float>(bytes, offset + 8));
}

NiExtraData* FindKey(const NiObjectNET* object, const char* key)
{
    return object->GetExtraData(NiFixedString(key));
}

int32_t ReadIntKey(const NiObjectNET* object, const char* key, int32_t fallback)
{
    NiExtraData* data = FindKey(object, key);
    if (auto* i = NiDynamicCast(NiIntegerExtraData, data))
        return i->GetValue();
    if (auto* f = NiDynamicCast(NiFloatExtraData, data))
        return static_cast<int32_t>(f->GetValue());
    if (auto* b = NiDynamicCast(NiBooleanExtraData, data))
        return b->GetValue() ? 1 : 0;
    return fallback;
}

float ReadFloatKey(const NiObjectNET* object, const char* key, float fallback)
{
    NiExtraData* data = FindKey(object, key);
    if (auto* f = NiDynamicCast(NiFloatExtraData, data))
        return f->GetValue();
    if (auto* i = NiDynamicCast(NiIntegerExtraData, data))
        return static_cast<float>(i->GetValue());
    if (auto* b = NiDynamicCast(NiBooleanExtraData, data))
        return b->GetValue() ? 1.0f : 0.0f;
    return fallback;
}

bool ReadBoolKey(const NiObjectNET* object, const char* key, bool fallback)
{
    NiExtraData* data = FindKey(object, key);
    if (auto* b = NiDynamicCast(NiBooleanExtraData, data))
        return b->GetValue();
    if (auto* i = NiDynamicCast(NiIntegerExtraData, data))
        return i->GetValue() != 0;
    if (auto* f = NiDynamicCast(NiFloatExtraData, data))
        return f->GetValue() != 0.0f;
    return fallback;
}

NiColor ReadColourKey(const NiObjectNET* object, const char* key, const NiColor& fallback)
{
    if (auto* c = NiDynamicCast(NiColorExtraData, FindKey(object, key)))
    {
        const NiColorA& value = c->GetValue();
        return NiColor(value.r, value.g, value.b);
    }
    return fallback;
}

// "<stem><n>Index"
int32_t ReadMapKey(const NiObjectNET* object, const char* stem, int n)
{
    char key[64];
    std::snprintf(key, sizeof(key), "%s%d%s", stem, n, "Index");
    return ReadIntKey(object, key, -1);
}

std::string ScalarKey(const char* stem, int n)
{
    char key[64];
    std::snprintf(key, sizeof(key), "%s%d", stem, n);
    return key;
}

// Map keys in record order; base blend is read again for the tint-mask blend.
const char* const kMapStems[BinVariation::kMapCount] = {
    "BaseMap",       "BaseMap_Blend",      "DarkMap",     "DetailMap",     "GlowMap",
    "GlowMap_Blend", "NormalMap",          "ParallaxMap", "ReflectMap",    "ReflectMap_Blend",
    "SpecularMask",  "SpecularMask_Blend", "TintMask",    "BaseMap_Blend", "EnvironmentMap"};

template <class Visit> void WalkGeometries(NiAVObject* object, const Visit& visit)
{
    if (object == nullptr)
    {
        return;
    }
    if (auto* geometry = NiDynamicCast(NiGeometry, object))
    {
        visit(geometry);
        return;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            WalkGeometries(node->GetAt(i), visit);
        }
    }
}

NiTexturingProperty* SourceTexturingOf(NiGeometry* geometry)
{
    if (auto* saved = NiDynamicCast(NiTexturingProperty, geometry->GetSourceTexturingProperty()))
    {
        return saved;
    }
    if (NiPropertyState* state = geometry->GetPropertyState())
    {
        if (auto* property = NiDynamicCast(NiTexturingProperty, state->GetProperty(NiProperty::TEXTURING)))
        {
            return property;
        }
    }
    return NiDynamicCast(NiTexturingProperty, geometry->GetProperty(NiProperty::TEXTURING));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Record layout

BinVariation::Header BinVariation::ReadHeader(const uint8_t* record)
{
    Header header;
    header.m_iVersion = Get<int32_t>(record, 0);
    header.m_iDefaultIndex = Get<int32_t>(record, 4);
    header.m_iCount = Get<int32_t>(record, 8);
    header.m_sLightmapCoordinateSet = Get<int16_t>(record, 12);
    header.m_sLightmapPage = Get<int16_t>(record, 14);
    header.m_usLightmapWidth = Get<uint16_t>(record, 16);
    header.m_usLightmapHeight = Get<uint16_t>(record, 18);
    return header;
}

BinVariation::Entry BinVariation::ReadEntry(const uint8_t* record, uint32_t n)
{
    Entry entry;
    if (n >= kMaxEntries)
    {
        return entry;
    }
    const uint8_t* e = record + kHeaderSize + n * kEntrySize;
    std::memcpy(entry.m_acName, e + kOffName, kNameLength);
    entry.m_acName[kNameLength] = '\0';
    for (uint32_t m = 0; m < kMapCount; ++m)
    {
        entry.m_asMaps[m] = Get<int16_t>(e, kOffMaps + 2 * m);
    }
    entry.m_kDarkMapLightingScale = GetColour(e, kOffDarkScale);
    entry.m_fParallaxOffset = Get<float>(e, kOffParallaxOffset);
    entry.m_fParallaxScale = Get<float>(e, kOffParallaxScale);
    entry.m_bSpecularEnabled = e[kOffSpecular] != 0;
    entry.m_iEnvironmentSource = Get<int32_t>(e, kOffEnvironmentSource);
    entry.m_fShininess = Get<float>(e, kOffShininess);
    entry.m_iShininessSource = Get<int32_t>(e, kOffShininessSource);
    entry.m_bFresnelEnabled = e[kOffFresnel] != 0;
    entry.m_kFresnelGlancing = GetColour(e, kOffFresnelGlancing);
    entry.m_kFresnelFacing = GetColour(e, kOffFresnelFacing);
    entry.m_iTintSource = Get<int32_t>(e, kOffTintSource);
    return entry;
}

int32_t BinVariation::ChooseVariation(const uint8_t* record, int32_t requestedIndex, const char* name,
                                      bool zeroTakesDefault)
{
    const Header header = ReadHeader(record);
    const int32_t count = std::clamp<int32_t>(header.m_iCount, 0, static_cast<int32_t>(kMaxEntries));
    int32_t chosen = header.m_iDefaultIndex;
    if (name != nullptr)
    {
        for (int32_t n = 0; n < count; ++n)
        {
            if (strcasecmp(ReadEntry(record, static_cast<uint32_t>(n)).m_acName, name) == 0)
            {
                chosen = n;
                break;
            }
        }
    }
    else if (requestedIndex >= 0 && requestedIndex < count && !(zeroTakesDefault && requestedIndex == 0))
    {
        chosen = requestedIndex;
    }
    if (chosen < 0 || chosen >= count)
    {
        chosen = 0;
    }
    return chosen;
}

void FillBinVariation(uint8_t* record, NiObjectNET* geometry)
{
    using namespace BinVariation;
    std::memset(record, 0, kRecordSize);
    Put<int32_t>(record, 0, static_cast<int32_t>(kVersion));
    Put<int16_t>(record, 12, static_cast<int16_t>(ReadIntKey(geometry, "lightmapCoordinateIndex", -1)));
    Put<int16_t>(record, 14, static_cast<int16_t>(ReadIntKey(geometry, "lightmapPage", -1)));
    Put<uint16_t>(record, 16, static_cast<uint16_t>(ReadIntKey(geometry, "lightmapWidth", 0)));
    Put<uint16_t>(record, 18, static_cast<uint16_t>(ReadIntKey(geometry, "lightmapHeight", 0)));
    Put<int32_t>(record, 4, ReadIntKey(geometry, "SelectedVarIndex", 0) - 1);
    int32_t count = 0;
    for (int n = 1; n <= static_cast<int>(kMaxEntries); ++n)
    {
        if (ReadMapKey(geometry, "BaseMap", n) == -1)
        {
            continue;
        }
        uint8_t* e = record + kHeaderSize + static_cast<uint32_t>(count) * kEntrySize;
        char nameKey[32];
        std::snprintf(nameKey, sizeof(nameKey), "Name%d", n);
        if (auto* text = NiDynamicCast(NiStringExtraData, FindKey(geometry, nameKey)))
        {
            const char* name = text->GetValue().Exists() ? static_cast<const char*>(text->GetValue()) : "";
            std::strncpy(reinterpret_cast<char*>(e + kOffName), name, kNameLength);
            e[kOffName + kNameLength] = 0;
        }
        for (uint32_t m = 0; m < kMapCount; ++m)
        {
            Put<int16_t>(e, kOffMaps + 2 * m, static_cast<int16_t>(ReadMapKey(geometry, kMapStems[m], n)));
        }
        const bool doubled = ReadBoolKey(geometry, ScalarKey("DarkMap2XLighting", n).c_str(), false);
        PutColour(e, kOffDarkScale, doubled ? NiColor(2.0f, 2.0f, 2.0f) : NiColor(1.0f, 1.0f, 1.0f));
        Put(e, kOffParallaxOffset, ReadFloatKey(geometry, ScalarKey("ParallaxOffset", n).c_str(), 0.0f));
        Put(e, kOffParallaxScale, ReadFloatKey(geometry, ScalarKey("ParallaxScale", n).c_str(), 5.0f));
        e[kOffSpecular] = ReadBoolKey(geometry, ScalarKey("EnableSpecular", n).c_str(), false) ? 1 : 0;
        Put<int32_t>(e, kOffEnvironmentSource,
                     ReadIntKey(geometry, ScalarKey("EnvironmentMap_Src", n).c_str(), 1));
        Put(e, kOffShininess, ReadFloatKey(geometry, ScalarKey("Shininess", n).c_str(), 40.0f));
        Put<int32_t>(e, kOffShininessSource,
                     ReadIntKey(geometry, ScalarKey("Shininess_Src", n).c_str(), 1) - 1);
        e[kOffFresnel] = ReadBoolKey(geometry, ScalarKey("FresnelEnabled", n).c_str(), false) ? 1 : 0;
        const NiColor white(1.0f, 1.0f, 1.0f);
        PutColour(e, kOffFresnelGlancing,
                  ReadColourKey(geometry, ScalarKey("FresnelGlancing", n).c_str(), white));
        PutColour(e, kOffFresnelFacing,
                  ReadColourKey(geometry, ScalarKey("FresnelFacing", n).c_str(), white));
        Put<int32_t>(e, kOffTintSource, ReadIntKey(geometry, ScalarKey("TintMask_Src", n).c_str(), 0) - 1);
        Put(e, kOffReservedFloat1, 0.0f);
        Put(e, kOffReservedFloat2, 0.0f);
        ++count;
    }
    Put<int32_t>(record, 8, count);
}

const uint8_t* CreateBinVariation(NiGeometry* geometry)
{
    if (geometry == nullptr || ReadIntKey(geometry, "SelectedVarIndex", -1) < 0)
    {
        return nullptr;
    }
    uint8_t record[BinVariation::kRecordSize];
    FillBinVariation(record, geometry);
    NiPointer<NiBinaryExtraData> data = new NiBinaryExtraData;
    data->SetValue(BinVariation::kRecordSize, record);
    if (!geometry->AddExtraData(NiFixedString(kRecordName), data))
    {
        return nullptr;
    }
    return GetBinVariation(geometry);
}

const uint8_t* GetBinVariation(const NiObjectNET* object)
{
    if (object == nullptr)
    {
        return nullptr;
    }
    auto* data = NiDynamicCast(NiBinaryExtraData, object->GetExtraData(NiFixedString(kRecordName)));
    if (data == nullptr)
    {
        return nullptr;
    }
    uint32_t size = 0;
    const uint8_t* bytes = nullptr;
    data->GetValue(size, bytes);
    if (bytes == nullptr || size < BinVariation::kRecordSize)
    {
        return nullptr;
    }
    const BinVariation::Header header = BinVariation::ReadHeader(bytes);
    if (header.m_iVersion != static_cast<int32_t>(BinVariation::kVersion) || header.m_iCount < 0 ||
        header.m_iCount > static_cast<int32_t>(BinVariation::kMaxEntries))
    {
        return nullptr;
    }
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Byte order

void SwapBytes16(void* value)
{
    auto* b = static_cast<uint8_t*>(value);
    std::swap(b[0], b[1]);
}

uint32_t SwapBytes32(void* value)
{
    auto* b = static_cast<uint8_t*>(value);
    const uint32_t low = b[0];
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
    return low << 8;
}

std::pair<uint8_t, uint32_t> SwapBytes32Pair(void* value)
{
    auto* b = static_cast<uint8_t*>(value);
    uint32_t old;
    std::memcpy(&old, b, 4);
    const uint8_t top = static_cast<uint8_t>(old >> 24);
    SwapBytes32(value);
    uint32_t swapped;
    std::memcpy(&swapped, b, 4);
    return {top, swapped};
}

void SwapBinVariationEntry(uint8_t* entry)
{
    for (uint32_t m = 0; m < BinVariation::kMapCount; ++m)
    {
        SwapBytes16(entry + kOffMaps + 2 * m);
    }
    for (uint32_t offset = kOffDarkScale; offset <= kOffParallaxScale; offset += 4)
    {
        SwapBytes32(entry + offset);
    }
    for (uint32_t offset : {kOffEnvironmentSource, kOffShininess, kOffShininessSource})
    {
        SwapBytes32(entry + offset);
    }
    for (uint32_t offset = kOffFresnelGlancing; offset <= 132; offset += 4)
    {
        SwapBytes32(entry + offset);
    }
    for (uint32_t offset = 140; offset <= 148; offset += 4)
    {
        SwapBytes32(entry + offset);
    }
}

bool SwapBinVariation(uint8_t* record)
{
    const int32_t count = Get<int32_t>(record, 8);
    if (count < 0 || count > static_cast<int32_t>(BinVariation::kMaxEntries))
    {
        return false;
    }
    for (int32_t n = 0; n < count; ++n)
    {
        SwapBinVariationEntry(record + BinVariation::kHeaderSize +
                              static_cast<uint32_t>(n) * BinVariation::kEntrySize);
    }
    SwapBytes32(record + 0);
    SwapBytes32(record + 4);
    SwapBytes32(record + 8);
    for (uint32_t offset = 12; offset < BinVariation::kHeaderSize; offset += 2)
    {
        SwapBytes16(record + offset);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Application

bool IsGenericMaterialShader(const NiShader* shader)
{
    return GenericShader::IsGenericShader(shader);
}

void PrefixTextureName(NiTexturingProperty::Map* map, const char* prefix)
{
    if (map == nullptr || prefix == nullptr)
    {
        return;
    }
    auto* source = NiDynamicCast(NiSourceTexture, map->GetTexture());
    if (source == nullptr)
    {
        return;
    }
    const char* name = source->GetFilename().Exists() ? static_cast<const char*>(source->GetFilename()) : "";
    if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
    {
        return;
    }
    const std::string prefixed = std::string(prefix) + name;
    source->SetFilename(prefixed.c_str());
}

void RetargetMapControllers(NiObjectNET* object, NiTexturingProperty* property,
                            const NiTexturingProperty::Map* oldMap, NiTexturingProperty::Map* newMap)
{
    if (object == nullptr || property == nullptr || oldMap == nullptr || newMap == nullptr ||
        object == property)
    {
        return;
    }
    // Collected first: the clones join the new property's list, not the one being walked.
    std::vector<NiPointer<NiTimeController>> driving;
    for (NiTimeController* controller = object->GetControllers(); controller != nullptr;
         controller = controller->GetNext())
    {
        if (auto* transform = NiDynamicCast(NiTextureTransformController, controller))
        {
            if (transform->GetTargetMap() && transform->GetCachedMap() == oldMap)
            {
                driving.emplace_back(controller);
            }
        }
        else if (auto* flip = NiDynamicCast(NiFlipController, controller))
        {
            if (flip->GetTargetMap() == oldMap)
            {
                driving.emplace_back(controller);
            }
        }
    }
    for (const NiPointer<NiTimeController>& controller : driving)
    {
        // Cloned alone: a clone takes the controllers that follow it in the list along.
        const NiPointer<NiTimeController> next = controller->GetNext();
        controller->SetNext(nullptr);
        const NiPointer<NiTimeController> clone = NiDynamicCast(NiTimeController, controller->Clone());
        controller->SetNext(next);
        if (clone == nullptr)
        {
            continue;
        }
        clone->SetTarget(property);
        if (auto* transform =
                NiDynamicCast(NiTextureTransformController, static_cast<NiTimeController*>(clone)))
        {
            transform->SetTargetMap(property, newMap);
        }
        else if (auto* flip = NiDynamicCast(NiFlipController, static_cast<NiTimeController*>(clone)))
        {
            flip->SetTargetMap(newMap);
        }
    }
}

int32_t ApplyVariationToTexturingProperty(NiGeometry* geometry, const NiTexturingProperty* source,
                                          NiTexturingProperty* target, int32_t requestedIndex,
                                          const char* name, const char* prefix)
{
    if (geometry == nullptr || target == nullptr)
    {
        return -1;
    }
    const uint8_t* record = GetBinVariation(geometry);
    if (record == nullptr && geometry->GetExtraData(NiFixedString(kRecordName)) == nullptr)
    {
        record = CreateBinVariation(geometry);
    }
    if (record == nullptr)
    {
        return -1;
    }
    const int32_t chosen = BinVariation::ChooseVariation(record, requestedIndex, name, false);
    const BinVariation::Entry entry = BinVariation::ReadEntry(record, static_cast<uint32_t>(chosen));
    const std::pair<BinVariation::MapField, uint32_t> fields[] = {
        {BinVariation::kBase, NiTexturingProperty::BASE_INDEX},
        {BinVariation::kDark, NiTexturingProperty::DARK_INDEX},
        {BinVariation::kDetail, NiTexturingProperty::DETAIL_INDEX},
        {BinVariation::kGlow, NiTexturingProperty::GLOW_INDEX}};
    for (const auto& [field, slot] : fields)
    {
        const int16_t index = entry.m_asMaps[field];
        if (source == nullptr || index < 0 || static_cast<uint32_t>(index) >= source->GetShaderMapCount())
        {
            continue;
        }
        const NiTexturingProperty::ShaderMap* from = source->GetShaderMap(static_cast<uint32_t>(index));
        if (from == nullptr)
        {
            continue;
        }
        auto* copy = new NiTexturingProperty::Map(*from);
        NiTexturingProperty::Map* old = slot < target->GetMaps().GetSize() ? target->GetMap(slot) : nullptr;
        target->SetMap(slot, copy);
        delete old;
        RetargetMapControllers(const_cast<NiTexturingProperty*>(source), target, from, copy);
        PrefixTextureName(copy, prefix);
    }
    return chosen;
}

int32_t ApplyMaterialVariation(NiGeometry* geometry, int32_t requestedIndex, const char* name,
                               const char* prefix, bool forceGeneric)
{
    if (geometry == nullptr)
    {
        return -1;
    }
    NiTexturingPropertyPtr source = SourceTexturingOf(geometry);
    if (source == nullptr)
    {
        return -1;
    }
    NiTexturingPropertyPtr property;
    int32_t chosen = -1;
    if (forceGeneric || IsGenericMaterialShader(geometry->ComputeShaderFromMaterial()))
    {
        GenericShaderTexturingPropertyPtr generic = new GenericShaderTexturingProperty;
        chosen = generic->BuildFromTexturingProperty(geometry, source, requestedIndex, name, prefix);
        property = generic;
    }
    else
    {
        property = new NiTexturingProperty;
        chosen = ApplyVariationToTexturingProperty(geometry, source, property, requestedIndex, name, prefix);
    }
    if (chosen == -1)
    {
        return -1;
    }
    if (geometry->GetSourceTexturingProperty() == nullptr)
    {
        geometry->SetSourceTexturingProperty(source);
    }
    while (geometry->RemoveProperty(NiProperty::TEXTURING) != nullptr)
    {
    }
    geometry->AttachProperty(property);
    if (NiPropertyState* state = geometry->GetPropertyState())
    {
        state->SetProperty(property);
    }
    return chosen;
}

// ---------------------------------------------------------------------------------------------
// Subtree operations

void EnsureBinVariations(NiAVObject* root)
{
    WalkGeometries(root,
                   [](NiGeometry* geometry)
                   {
                       if (geometry->GetExtraData(NiFixedString(kRecordName)) == nullptr)
                       {
                           CreateBinVariation(geometry);
                       }
                   });
}

int32_t ApplyMaterialVariations(NiAVObject* root, int32_t requestedIndex, const char* name,
                                const char* prefix)
{
    int32_t last = -1;
    WalkGeometries(root, [&](NiGeometry* geometry)
                   { last = ApplyMaterialVariation(geometry, requestedIndex, name, prefix, false); });
    return last;
}

void ApplyGenericMaterials(NiAVObject* root)
{
    WalkGeometries(root,
                   [](NiGeometry* geometry) { ApplyMaterialVariation(geometry, 0, nullptr, nullptr, true); });
}

void CollectVariationNames(NiAVObject* root, std::vector<std::string>& names)
{
    WalkGeometries(root,
                   [&names](NiGeometry* geometry)
                   {
                       const uint8_t* record = GetBinVariation(geometry);
                       if (record == nullptr)
                       {
                           return;
                       }
                       const int32_t count = BinVariation::ReadHeader(record).m_iCount;
                       for (int32_t n = 0; n < count; ++n)
                       {
                           const BinVariation::Entry entry =
                               BinVariation::ReadEntry(record, static_cast<uint32_t>(n));
                           if (entry.m_acName[0] == '\0')
                           {
                               continue;
                           }
                           const bool known =
                               std::any_of(names.begin(), names.end(),
                                           [&](const std::string& held)
                                           { return strcasecmp(held.c_str(), entry.m_acName) == 0; });
                           if (!known)
                           {
                               names.emplace_back(entry.m_acName);
                           }
                       }
                   });
}

void StripMaterialExtraData(NiObjectNET* object)
{
    if (object == nullptr)
    {
        return;
    }
    // The controllers that animate the material keys go with them.
    std::vector<NiPointer<NiTimeController>> extraDataControllers;
    for (NiTimeController* controller = object->GetControllers(); controller != nullptr;
         controller = controller->GetNext())
    {
        if (NiIsKindOfClass(NiExtraDataController, controller))
        {
            extraDataControllers.emplace_back(controller);
        }
    }
    for (const NiPointer<NiTimeController>& controller : extraDataControllers)
    {
        controller->SetTarget(nullptr);
    }
    static const char* const kAlways[] = {"BaseMap",  "SelectedVarIndex", "Name",      "Map",    "Mask",
                                          "Parallax", "Specular",         "Shininess", "Fresnel"};
    static const char* const kUnlessKept[] = {"PrimaryIntensity", "PrimaryTint", "SecondaryTint", "Facing",
                                              "Reflection"};
    static const char* const kExact[] = {"lightmapCoordinateIndex", "lightmapWidth", "lightmapHeight"};
    auto contains = [](const char* name, const char* part) { return std::strstr(name, part) != nullptr; };
    for (uint32_t i = object->GetExtraDataSize(); i-- > 0;)
    {
        NiExtraData* data = object->GetExtraDataAt(i);
        if (data == nullptr || !data->GetName().Exists())
        {
            continue;
        }
        const char* name = data->GetName();
        bool remove = std::any_of(std::begin(kAlways), std::end(kAlways),
                                  [&](const char* part) { return contains(name, part); });
        if (!remove && !contains(name, "NoDelagate"))
        {
            remove = std::any_of(std::begin(kUnlessKept), std::end(kUnlessKept),
                                 [&](const char* part) { return contains(name, part); }) ||
                     std::any_of(std::begin(kExact), std::end(kExact),
                                 [&](const char* exact) { return std::strcmp(name, exact) == 0; });
        }
        if (remove)
        {
            object->RemoveExtraDataAt(i);
        }
    }
}

namespace
{
struct SetRemap
{
    std::vector<uint32_t> m_kUsed;
    uint32_t Position(uint32_t set) const
    {
        auto at = std::find(m_kUsed.begin(), m_kUsed.end(), set);
        return at != m_kUsed.end() ? static_cast<uint32_t>(at - m_kUsed.begin()) : 0u;
    }
};

void NoteSet(SetRemap& remap, uint32_t set, uint32_t setCount)
{
    if (set < setCount && std::find(remap.m_kUsed.begin(), remap.m_kUsed.end(), set) == remap.m_kUsed.end())
    {
        remap.m_kUsed.push_back(set);
    }
}

// Every map of the effective property, with its remapping action.
template <class Visit> void VisitPropertyMaps(NiTexturingProperty* property, const Visit& visit)
{
    if (property == nullptr)
    {
        return;
    }
    for (uint32_t i = 0; i < property->GetMaps().GetSize(); ++i)
    {
        visit(property->GetMap(i));
    }
    for (uint32_t i = 0; i < property->GetShaderMapCount(); ++i)
    {
        visit(property->GetShaderMap(i));
    }
    if (auto* generic = NiDynamicCast(GenericShaderTexturingProperty, property))
    {
        visit(generic->GetTintMaskMap());
        visit(generic->GetGenericNormalMap());
        visit(generic->GetGenericParallaxMap());
        visit(generic->GetEnvironmentMap());
        visit(generic->GetReflectMap());
        visit(generic->GetSpecularMaskMap());
        if (generic->GetHasBlendMaps())
        {
            visit(generic->GetBaseBlendMap());
            visit(generic->GetSpecularMaskBlendMap());
            visit(generic->GetReflectBlendMap());
            visit(generic->GetGlowBlendMap());
            visit(generic->GetTintMaskBlendMap());
        }
    }
}

template <class Visit>
void WalkWithProperty(NiAVObject* object, NiTexturingProperty* inherited, const Visit& visit)
{
    if (object == nullptr)
    {
        return;
    }
    NiTexturingProperty* own = NiDynamicCast(NiTexturingProperty, object->GetProperty(NiProperty::TEXTURING));
    NiTexturingProperty* effective = own != nullptr ? own : inherited;
    if (auto* geometry = NiDynamicCast(NiGeometry, object))
    {
        visit(geometry, effective);
        return;
    }
    if (auto* node = NiDynamicCast(NiNode, object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            WalkWithProperty(node->GetAt(i), effective, visit);
        }
    }
}
} // namespace

void CompactTextureSets(NiAVObject* root)
{
    std::map<NiGeometryData*, SetRemap> remaps;
    std::vector<std::pair<NiGeometry*, NiTexturingProperty*>> geometries;
    WalkWithProperty(root, nullptr,
                     [&](NiGeometry* geometry, NiTexturingProperty* property)
                     {
                         NiGeometryData* data = geometry->GetModelData();
                         if (data == nullptr || data->GetTextureSets() == 0)
                         {
                             return;
                         }
                         SetRemap& remap = remaps[data];
                         const uint32_t sets = data->GetTextureSets();
                         VisitPropertyMaps(property,
                                           [&](NiTexturingProperty::Map* map)
                                           {
                                               if (map != nullptr && map->GetTexture() != nullptr)
                                               {
                                                   NoteSet(remap, map->GetTextureIndex(), sets);
                                               }
                                           });
                         geometries.emplace_back(geometry, property);
                     });

    std::set<NiTexturingProperty*> remapped;
    for (auto [geometry, property] : geometries)
    {
        const SetRemap& remap = remaps[geometry->GetModelData()];
        // A property shared by several geometries is remapped once.
        if (!remapped.insert(property).second)
        {
            property = nullptr;
        }
        VisitPropertyMaps(property,
                          [&](NiTexturingProperty::Map* map)
                          {
                              if (map == nullptr)
                              {
                                  return;
                              }
                              map->SetTextureIndex(
                                  map->GetTexture() != nullptr ? remap.Position(map->GetTextureIndex()) : 0u);
                          });
        if (auto* generic = NiDynamicCast(GenericShaderTexturingProperty, property))
        {
            int16_t set = 0;
            int16_t page = 0;
            generic->GetLightmapSettings(set, page);
            if (set >= 0)
            {
                generic->SetLightmapSettings(static_cast<int16_t>(remap.Position(static_cast<uint32_t>(set))),
                                             page);
            }
        }
        if (auto* data = NiDynamicCast(NiBinaryExtraData, geometry->GetExtraData(NiFixedString(kRecordName))))
        {
            if (GetBinVariation(geometry) != nullptr)
            {
                uint32_t size = 0;
                const uint8_t* bytes = nullptr;
                data->GetValue(size, bytes);
                const int16_t set = Get<int16_t>(bytes, 12);
                if (set >= 0)
                {
                    Put<int16_t>(const_cast<uint8_t*>(bytes), 12,
                                 static_cast<int16_t>(remap.Position(static_cast<uint32_t>(set))));
                }
            }
        }
        if (auto* index = NiDynamicCast(NiIntegerExtraData,
                                        geometry->GetExtraData(NiFixedString("lightmapCoordinateIndex"))))
        {
            if (index->GetValue() >= 0)
            {
                index->SetValue(
                    static_cast<int32_t>(remap.Position(static_cast<uint32_t>(index->GetValue()))));
            }
        }
    }

    for (auto& [data, remap] : remaps)
    {
        const uint32_t sets = data->GetTextureSets();
        bool identity = remap.m_kUsed.size() == sets;
        for (uint32_t i = 0; identity && i < remap.m_kUsed.size(); ++i)
        {
            identity = remap.m_kUsed[i] == i;
        }
        if (identity)
        {
            continue;
        }
        const uint16_t vertices = data->GetVertexCount();
        const auto used = static_cast<uint16_t>(remap.m_kUsed.size());
        NiPoint2* texture = nullptr;
        if (used != 0 && vertices != 0)
        {
            texture = static_cast<NiPoint2*>(NiMalloc(sizeof(NiPoint2) * vertices * used));
            for (uint16_t i = 0; i < used; ++i)
            {
                std::memcpy(texture + static_cast<size_t>(i) * vertices,
                            data->GetTextureSet(static_cast<uint16_t>(remap.m_kUsed[i])),
                            sizeof(NiPoint2) * vertices);
            }
        }
        data->Replace(vertices, data->GetVertices(), data->GetNormals(), data->GetColors(), texture, used,
                      data->GetNormalBinormalTangentMethod());
    }
}
