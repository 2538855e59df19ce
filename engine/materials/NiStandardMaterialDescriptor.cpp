// Field tables and dumps of the standard descriptors, their map and texture-coordinate
// operations, and the map names, texture-transform mappings and object-constant rows.
#include "engine/materials/NiStandardMaterialDescriptor.h"

#include "engine/core/NiShaderConstantNames.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/scene/NiShadowManager.h"

#include <cstdio>

namespace
{
#define NI_DESCRIPTOR_ROW(NAME, WORD, SHIFT, WIDTH) {#NAME, WORD, SHIFT, WIDTH},
constexpr NiDescriptorField kMaterialFields[] = {NI_STANDARD_MATERIAL_FIELDS(NI_DESCRIPTOR_ROW)};
constexpr NiDescriptorField kVertexFields[] = {NI_STANDARD_VERTEX_FIELDS(NI_DESCRIPTOR_ROW)};
constexpr NiDescriptorField kPixelFields[] = {NI_STANDARD_PIXEL_FIELDS(NI_DESCRIPTOR_ROW)};
#undef NI_DESCRIPTOR_ROW

template <size_t N> constexpr uint32_t CountOf(const NiDescriptorField (&)[N])
{
    return static_cast<uint32_t>(N);
}

// Texture-coordinate pairs of the material descriptor: maps 0-5 in word 3 from bit 8, maps 6-11
// in word 4 from bit 0, four bits each (three-bit set, then the transform flag).
void UsageLocation(uint32_t mapIndex, uint32_t& word, uint32_t& shift)
{
    word = mapIndex < 6 ? 2 : 3;
    shift = mapIndex < 6 ? 8 + 4 * mapIndex : 4 * (mapIndex - 6);
}

// Output sets of the vertex descriptor: set 0 at word 1 bit 28, sets 1-8 in word 2, 9-11 in word 3.
void OutputLocation(uint32_t outputIndex, uint32_t& word, uint32_t& shift)
{
    if (outputIndex == 0)
    {
        word = 0;
        shift = 28;
    }
    else if (outputIndex < 9)
    {
        word = 1;
        shift = 4 * (outputIndex - 1);
    }
    else
    {
        word = 2;
        shift = 4 * (outputIndex - 9);
    }
}
} // namespace

void NiStandardDescriptorBase::FormatName(char (&buffer)[kNameBufferSize]) const
{
    std::snprintf(buffer, sizeof(buffer), "%.8X-%.8X-%.8X-%.8X", m_auiWords[0], m_auiWords[1], m_auiWords[2],
                  m_auiWords[3]);
}

NiString NiStandardDescriptorBase::Describe(const NiDescriptorField* fields, uint32_t count) const
{
    NiString text("");
    char line[256];
    for (uint32_t i = 0; i < count; ++i)
    {
        const NiDescriptorField& field = fields[i];
        const uint32_t value =
            (m_auiWords[field.m_ucWord - 1] >> field.m_ucShift) & ((1u << field.m_ucWidth) - 1u);
        std::snprintf(line, sizeof(line), "%s%s = %d", i == 0 ? "" : "\n", field.m_pcKeyword,
                      static_cast<int>(value));
        text += line;
    }
    return text;
}

void NiStandardMaterialDescriptor::SetTextureUsage(uint32_t transformed, uint32_t uvSet, uint32_t mapIndex)
{
    if (mapIndex >= kMaxTextureUsages)
    {
        return;
    }
    uint32_t word = 0;
    uint32_t shift = 0;
    UsageLocation(mapIndex, word, shift);
    const uint32_t value = (uvSet & 0x7u) | ((transformed & 0x1u) << 3);
    m_auiWords[word] = (m_auiWords[word] & ~(0xFu << shift)) | (value << shift);
}

void NiStandardMaterialDescriptor::GetTextureUsage(uint32_t& transformed, uint32_t mapIndex,
                                                   uint32_t& uvSet) const
{
    if (mapIndex >= kMaxTextureUsages)
    {
        return;
    }
    uint32_t word = 0;
    uint32_t shift = 0;
    UsageLocation(mapIndex, word, shift);
    const uint32_t value = (m_auiWords[word] >> shift) & 0xFu;
    uvSet = value & 0x7u;
    transformed = value >> 3;
}

uint32_t NiStandardMaterialDescriptor::GetTextureMapCount() const
{
    return GetDECALMAPCOUNT() + GetPARALLAXMAPCOUNT() + GetBASEMAPCOUNT() + GetNORMALMAPCOUNT() +
           GetDARKMAPCOUNT() + GetDETAILMAPCOUNT() + GetBUMPMAPCOUNT() + GetGLOSSMAPCOUNT() +
           GetGLOWMAPCOUNT() + GetCUSTOMMAP00COUNT() + GetCUSTOMMAP01COUNT() + GetCUSTOMMAP02COUNT() +
           GetCUSTOMMAP03COUNT() + GetCUSTOMMAP04COUNT();
}

NiString NiStandardMaterialDescriptor::DescribeFields() const
{
    return Describe(kMaterialFields, CountOf(kMaterialFields));
}

const NiDescriptorField* NiStandardMaterialDescriptor::GetFields(uint32_t& count)
{
    count = CountOf(kMaterialFields);
    return kMaterialFields;
}

void NiStandardVertexProgramDescriptor::SetOutputUVUsage(uint32_t transformed, uint32_t uvSet,
                                                         uint32_t outputIndex)
{
    if (outputIndex >= kMaxOutputUVs)
    {
        return;
    }
    uint32_t word = 0;
    uint32_t shift = 0;
    OutputLocation(outputIndex, word, shift);
    const uint32_t value = (uvSet & 0x7u) | ((transformed & 0x1u) << 3);
    m_auiWords[word] = (m_auiWords[word] & ~(0xFu << shift)) | (value << shift);
}

uint32_t NiStandardVertexProgramDescriptor::GetOutputUVUsage(uint32_t& transformed, uint32_t outputIndex,
                                                             uint32_t& uvSet) const
{
    transformed = 0;
    uvSet = 0;
    if (outputIndex < kMaxOutputUVs)
    {
        uint32_t word = 0;
        uint32_t shift = 0;
        OutputLocation(outputIndex, word, shift);
        const uint32_t value = (m_auiWords[word] >> shift) & 0xFu;
        uvSet = value & 0x7u;
        transformed = value >> 3;
    }
    return transformed;
}

NiString NiStandardVertexProgramDescriptor::DescribeFields() const
{
    return Describe(kVertexFields, CountOf(kVertexFields));
}

const NiDescriptorField* NiStandardVertexProgramDescriptor::GetFields(uint32_t& count)
{
    count = CountOf(kVertexFields);
    return kVertexFields;
}

bool NiStandardPixelProgramDescriptor::HasMap(uint32_t kind) const
{
    if (kind < MAP_DECAL0)
    {
        // Map kinds 0-12 are the flags at bits 7-19 of word 1.
        return ((m_auiWords[0] >> (7 + kind)) & 1u) != 0;
    }
    return kind < MAP_KIND_COUNT && GetDECALMAPCOUNT() > kind - MAP_DECAL0;
}

int32_t NiStandardPixelProgramDescriptor::GetMapSamplerIndex(int32_t start, uint32_t kind) const
{
    int32_t index = start;
    for (uint32_t k = 0; k <= kind && k < MAP_KIND_COUNT; ++k)
    {
        if (HasMap(k))
        {
            ++index;
        }
    }
    return index;
}

int32_t NiStandardPixelProgramDescriptor::GetUVSetForMap(uint32_t mapIndex) const
{
    if (mapIndex >= kMaxMapUVs)
    {
        return -1;
    }
    const uint32_t word = mapIndex < 5 ? 1 : 2;
    const uint32_t shift = mapIndex < 5 ? 12 + 4 * mapIndex : 4 * (mapIndex - 5);
    return static_cast<int32_t>((m_auiWords[word] >> shift) & 0xFu);
}

void NiStandardPixelProgramDescriptor::SetUVSetForMap(uint32_t set, uint32_t mapIndex)
{
    if (mapIndex >= kMaxMapUVs)
    {
        return;
    }
    const uint32_t word = mapIndex < 5 ? 1 : 2;
    const uint32_t shift = mapIndex < 5 ? 12 + 4 * mapIndex : 4 * (mapIndex - 5);
    m_auiWords[word] = (m_auiWords[word] & ~(0xFu << shift)) | ((set & 0xFu) << shift);
}

uint32_t NiStandardPixelProgramDescriptor::GetTextureMapCount() const
{
    uint32_t count = GetDECALMAPCOUNT();
    for (uint32_t kind = 0; kind < MAP_DECAL0; ++kind)
    {
        count += HasMap(kind) ? 1 : 0;
    }
    return count;
}

uint32_t NiStandardPixelProgramDescriptor::GetInputUVCount() const
{
    const uint32_t maps = GetTextureMapCount();
    uint32_t count = 0;
    for (uint32_t i = 0; i < maps && i < kMaxMapUVs; ++i)
    {
        const uint32_t needed = static_cast<uint32_t>(GetUVSetForMap(i)) + 1;
        if (needed > count)
        {
            count = needed;
        }
    }
    return count;
}

NiString NiStandardPixelProgramDescriptor::DescribeFields() const
{
    return Describe(kPixelFields, CountOf(kPixelFields));
}

const NiDescriptorField* NiStandardPixelProgramDescriptor::GetFields(uint32_t& count)
{
    count = CountOf(kPixelFields);
    return kPixelFields;
}

namespace NiStandardMaps
{
bool GetMapName(uint32_t mapNumber, NiFixedString& name, uint32_t& index)
{
    // Map kinds 0-7 to the texturing property's map ids.
    static constexpr uint32_t kPropertyMapIds[8] = {
        NiTexturingProperty::PARALLAX_INDEX, NiTexturingProperty::BASE_INDEX,
        NiTexturingProperty::NORMAL_INDEX,   NiTexturingProperty::DARK_INDEX,
        NiTexturingProperty::DETAIL_INDEX,   NiTexturingProperty::BUMP_INDEX,
        NiTexturingProperty::GLOSS_INDEX,    NiTexturingProperty::GLOW_INDEX};
    constexpr uint32_t kDecalNameId = 8;
    constexpr uint32_t kShaderNameId = 9;
    if (mapNumber < MAP_CUSTOM0)
    {
        name = NiTexturingProperty::GetMapNameFromID(kPropertyMapIds[mapNumber]);
        index = 0;
        return true;
    }
    if (mapNumber < MAP_DECAL0)
    {
        name = NiTexturingProperty::GetMapNameFromID(kShaderNameId);
        index = mapNumber - MAP_CUSTOM0;
        return true;
    }
    if (mapNumber < MAP_KIND_COUNT)
    {
        name = NiTexturingProperty::GetMapNameFromID(kDecalNameId);
        index = mapNumber - MAP_DECAL0;
        return true;
    }
    // Shadow maps: 23 + n directional, 31 + n point, 39 + n spot; the shadow names are ordered
    // directional, point, spot.
    if (mapNumber >= 23 && mapNumber < 47)
    {
        const uint32_t light = (mapNumber - 23) / 8;
        name = NiShadowManager::GetLightShadowName(light);
        index = (mapNumber - 23) % 8;
        return true;
    }
    return false;
}

bool GetTextureTransformMapping(uint32_t mapKind, uint32_t& index, uint32_t& mapping)
{
    static constexpr const char* kNames[8] = {
        "TexTransformParallax", "TexTransformBase", "TexTransformNormal", "TexTransformDark",
        "TexTransformDetail",   "TexTransformBump", "TexTransformGloss",  "TexTransformGlow"};
    const char* name = nullptr;
    if (mapKind < MAP_CUSTOM0)
    {
        name = kNames[mapKind];
        index = 0;
    }
    else if (mapKind < MAP_DECAL0)
    {
        name = "TexTransformShader";
        index = mapKind - MAP_CUSTOM0;
    }
    else if (mapKind < MAP_KIND_COUNT)
    {
        name = "TexTransformDecal";
        index = mapKind - MAP_DECAL0;
    }
    else
    {
        return false;
    }
    uint32_t rows = 0;
    return NiShaderConstantNames::LookupPredefined(name, mapping, rows);
}

uint32_t GetObjectConstantInfo(uint32_t key, uint32_t& floats, uint32_t& registers)
{
    const NiShaderConstantNames::ObjectMappingInfo* info = NiShaderConstantNames::GetObjectMappingInfo(key);
    if (info == nullptr)
    {
        info = NiShaderConstantNames::GetObjectMappingInfo(0);
    }
    if (info == nullptr)
    {
        floats = 0;
        registers = 0;
        return 0;
    }
    floats = info->m_floats;
    registers = info->m_registers;
    return info->m_type;
}
} // namespace NiStandardMaps
