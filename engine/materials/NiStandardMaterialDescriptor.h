// The standard material's three descriptors: the material descriptor of a geometry and the vertex
// and pixel program descriptors of one render pass. Each is a fragment descriptor record (a kind
// name and four words of bit fields); the words, printed in hexadecimal, name the programs in the
// program caches, so the bit layout below is a stable file format.
#pragma once

#include "engine/core/NiFragmentDescriptor.h"
#include "engine/materials/NiString.h"

#include <cstdint>

// Field lists: keyword, word (1-4), first bit, width; in word order, then by first bit. They
// drive the accessors and the field dumps.
#define NI_STANDARD_MATERIAL_FIELDS(F)                                                                       \
    F(TRANSFORM, 1, 0, 2)                                                                                    \
    F(NORMAL, 1, 2, 2)                                                                                       \
    F(SPECULAR, 1, 4, 1)                                                                                     \
    F(VERTEXCOLORS, 1, 5, 1)                                                                                 \
    F(AMBDIFFEMISSIVE, 1, 6, 2)                                                                              \
    F(LIGHTINGMODE, 1, 8, 1)                                                                                 \
    F(APPLYMODE, 1, 9, 1)                                                                                    \
    F(FOGTYPE, 1, 10, 2)                                                                                     \
    F(INPUTUVCOUNT, 1, 12, 3)                                                                                \
    F(PARALLAXMAPCOUNT, 1, 15, 1)                                                                            \
    F(BASEMAPCOUNT, 1, 16, 1)                                                                                \
    F(NORMALMAPCOUNT, 1, 17, 1)                                                                              \
    F(NORMALMAPTYPE, 1, 18, 2)                                                                               \
    F(DARKMAPCOUNT, 1, 20, 1)                                                                                \
    F(DETAILMAPCOUNT, 1, 21, 1)                                                                              \
    F(BUMPMAPCOUNT, 1, 22, 1)                                                                                \
    F(GLOSSMAPCOUNT, 1, 23, 1)                                                                               \
    F(GLOWMAPCOUNT, 1, 24, 1)                                                                                \
    F(ENVMAPTYPE, 1, 25, 3)                                                                                  \
    F(CUSTOMMAP00COUNT, 1, 28, 1)                                                                            \
    F(CUSTOMMAP01COUNT, 1, 29, 1)                                                                            \
    F(CUSTOMMAP02COUNT, 1, 30, 1)                                                                            \
    F(CUSTOMMAP03COUNT, 1, 31, 1)                                                                            \
    F(CUSTOMMAP04COUNT, 2, 0, 1)                                                                             \
    F(DECALMAPCOUNT, 2, 1, 2)                                                                                \
    F(PERVERTEXFORLIGHTS, 2, 3, 1)                                                                           \
    F(POINTLIGHTCOUNT, 2, 4, 4)                                                                              \
    F(SPOTLIGHTCOUNT, 2, 8, 4)                                                                               \
    F(DIRLIGHTCOUNT, 2, 12, 4)                                                                               \
    F(SHADOWMAPFORLIGHT, 2, 16, 8)                                                                           \
    F(PROJLIGHTMAPCOUNT, 2, 24, 2)                                                                           \
    F(PROJLIGHTMAPTYPES, 2, 26, 3)                                                                           \
    F(PROJLIGHTMAPCLIPPED, 2, 29, 3)                                                                         \
    F(PROJSHADOWMAPCOUNT, 3, 0, 2)                                                                           \
    F(PROJSHADOWMAPTYPES, 3, 2, 3)                                                                           \
    F(PROJSHADOWMAPCLIPPED, 3, 5, 3)                                                                         \
    F(MAP00, 3, 8, 3)                                                                                        \
    F(MAP00TEXOUTPUT, 3, 11, 1)                                                                              \
    F(MAP01, 3, 12, 3)                                                                                       \
    F(MAP01TEXOUTPUT, 3, 15, 1)                                                                              \
    F(MAP02, 3, 16, 3)                                                                                       \
    F(MAP02TEXOUTPUT, 3, 19, 1)                                                                              \
    F(MAP03, 3, 20, 3)                                                                                       \
    F(MAP03TEXOUTPUT, 3, 23, 1)                                                                              \
    F(MAP04, 3, 24, 3)                                                                                       \
    F(MAP04TEXOUTPUT, 3, 27, 1)                                                                              \
    F(MAP05, 3, 28, 3)                                                                                       \
    F(MAP05TEXOUTPUT, 3, 31, 1)                                                                              \
    F(MAP06, 4, 0, 3)                                                                                        \
    F(MAP06TEXOUTPUT, 4, 3, 1)                                                                               \
    F(MAP07, 4, 4, 3)                                                                                        \
    F(MAP07TEXOUTPUT, 4, 7, 1)                                                                               \
    F(MAP08, 4, 8, 3)                                                                                        \
    F(MAP08TEXOUTPUT, 4, 11, 1)                                                                              \
    F(MAP09, 4, 12, 3)                                                                                       \
    F(MAP09TEXOUTPUT, 4, 15, 1)                                                                              \
    F(MAP10, 4, 16, 3)                                                                                       \
    F(MAP10TEXOUTPUT, 4, 19, 1)                                                                              \
    F(MAP11, 4, 20, 3)                                                                                       \
    F(MAP11TEXOUTPUT, 4, 23, 1)                                                                              \
    F(USERDEFINED00, 4, 24, 1)                                                                               \
    F(USERDEFINED01, 4, 25, 1)                                                                               \
    F(USERDEFINED02, 4, 26, 1)                                                                               \
    F(USERDEFINED03, 4, 27, 1)                                                                               \
    F(SHADOWTECHNIQUE, 4, 28, 2)                                                                             \
    F(ALPHATEST, 4, 30, 1)

#define NI_STANDARD_VERTEX_FIELDS(F)                                                                         \
    F(TRANSFORM, 1, 0, 2)                                                                                    \
    F(OUTPUTWORLDPOS, 1, 2, 1)                                                                               \
    F(OUTPUTWORLDNBT, 1, 3, 1)                                                                               \
    F(OUTPUTWORLDVIEW, 1, 4, 1)                                                                              \
    F(OUTPUTTANGENTVIEW, 1, 5, 1)                                                                            \
    F(NORMAL, 1, 6, 2)                                                                                       \
    F(SPECULAR, 1, 8, 1)                                                                                     \
    F(FOGTYPE, 1, 9, 2)                                                                                      \
    F(ENVMAPTYPE, 1, 11, 3)                                                                                  \
    F(PROJLIGHTMAPCOUNT, 1, 14, 2)                                                                           \
    F(PROJLIGHTMAPTYPES, 1, 16, 3)                                                                           \
    F(PROJSHADOWMAPCOUNT, 1, 19, 2)                                                                          \
    F(PROJSHADOWMAPTYPES, 1, 21, 3)                                                                          \
    F(OUTPUTUVCOUNT, 1, 24, 4)                                                                               \
    F(UVSET00, 1, 28, 3)                                                                                     \
    F(UVSET00TEXOUTPUT, 1, 31, 1)                                                                            \
    F(UVSET01, 2, 0, 3)                                                                                      \
    F(UVSET01TEXOUTPUT, 2, 3, 1)                                                                             \
    F(UVSET02, 2, 4, 3)                                                                                      \
    F(UVSET02TEXOUTPUT, 2, 7, 1)                                                                             \
    F(UVSET03, 2, 8, 3)                                                                                      \
    F(UVSET03TEXOUTPUT, 2, 11, 1)                                                                            \
    F(UVSET04, 2, 12, 3)                                                                                     \
    F(UVSET04TEXOUTPUT, 2, 15, 1)                                                                            \
    F(UVSET05, 2, 16, 3)                                                                                     \
    F(UVSET05TEXOUTPUT, 2, 19, 1)                                                                            \
    F(UVSET06, 2, 20, 3)                                                                                     \
    F(UVSET06TEXOUTPUT, 2, 23, 1)                                                                            \
    F(UVSET07, 2, 24, 3)                                                                                     \
    F(UVSET07TEXOUTPUT, 2, 27, 1)                                                                            \
    F(UVSET08, 2, 28, 3)                                                                                     \
    F(UVSET08TEXOUTPUT, 2, 31, 1)                                                                            \
    F(UVSET09, 3, 0, 3)                                                                                      \
    F(UVSET09TEXOUTPUT, 3, 3, 1)                                                                             \
    F(UVSET10, 3, 4, 3)                                                                                      \
    F(UVSET10TEXOUTPUT, 3, 7, 1)                                                                             \
    F(UVSET11, 3, 8, 3)                                                                                      \
    F(UVSET11TEXOUTPUT, 3, 11, 1)                                                                            \
    F(POINTLIGHTCOUNT, 3, 12, 4)                                                                             \
    F(SPOTLIGHTCOUNT, 3, 16, 4)                                                                              \
    F(DIRLIGHTCOUNT, 3, 20, 4)                                                                               \
    F(VERTEXCOLORS, 3, 24, 1)                                                                                \
    F(VERTEXLIGHTSONLY, 3, 25, 1)                                                                            \
    F(AMBDIFFEMISSIVE, 3, 26, 2)                                                                             \
    F(LIGHTINGMODE, 3, 28, 2)                                                                                \
    F(APPLYMODE, 3, 30, 1)

#define NI_STANDARD_PIXEL_FIELDS(F)                                                                          \
    F(APPLYMODE, 1, 0, 1)                                                                                    \
    F(WORLDPOSITION, 1, 1, 1)                                                                                \
    F(WORLDNORMAL, 1, 2, 1)                                                                                  \
    F(WORLDNBT, 1, 3, 1)                                                                                     \
    F(WORLDVIEW, 1, 4, 1)                                                                                    \
    F(NORMALMAPTYPE, 1, 5, 2)                                                                                \
    F(PARALLAXMAPCOUNT, 1, 7, 1)                                                                             \
    F(BASEMAPCOUNT, 1, 8, 1)                                                                                 \
    F(NORMALMAPCOUNT, 1, 9, 1)                                                                               \
    F(DARKMAPCOUNT, 1, 10, 1)                                                                                \
    F(DETAILMAPCOUNT, 1, 11, 1)                                                                              \
    F(BUMPMAPCOUNT, 1, 12, 1)                                                                                \
    F(GLOSSMAPCOUNT, 1, 13, 1)                                                                               \
    F(GLOWMAPCOUNT, 1, 14, 1)                                                                                \
    F(CUSTOMMAP00COUNT, 1, 15, 1)                                                                            \
    F(CUSTOMMAP01COUNT, 1, 16, 1)                                                                            \
    F(CUSTOMMAP02COUNT, 1, 17, 1)                                                                            \
    F(CUSTOMMAP03COUNT, 1, 18, 1)                                                                            \
    F(CUSTOMMAP04COUNT, 1, 19, 1)                                                                            \
    F(DECALMAPCOUNT, 1, 20, 3)                                                                               \
    F(FOGENABLED, 1, 23, 1)                                                                                  \
    F(ENVMAPTYPE, 1, 24, 3)                                                                                  \
    F(PROJLIGHTMAPCOUNT, 1, 27, 2)                                                                           \
    F(PROJLIGHTMAPTYPES, 1, 29, 3)                                                                           \
    F(PROJLIGHTMAPCLIPPED, 2, 0, 3)                                                                          \
    F(PROJSHADOWMAPCOUNT, 2, 3, 2)                                                                           \
    F(PROJSHADOWMAPTYPES, 2, 5, 3)                                                                           \
    F(PROJSHADOWMAPCLIPPED, 2, 8, 3)                                                                         \
    F(PERVERTEXLIGHTING, 2, 11, 1)                                                                           \
    F(UVSETFORMAP00, 2, 12, 4)                                                                               \
    F(UVSETFORMAP01, 2, 16, 4)                                                                               \
    F(UVSETFORMAP02, 2, 20, 4)                                                                               \
    F(UVSETFORMAP03, 2, 24, 4)                                                                               \
    F(UVSETFORMAP04, 2, 28, 4)                                                                               \
    F(UVSETFORMAP05, 3, 0, 4)                                                                                \
    F(UVSETFORMAP06, 3, 4, 4)                                                                                \
    F(UVSETFORMAP07, 3, 8, 4)                                                                                \
    F(UVSETFORMAP08, 3, 12, 4)                                                                               \
    F(UVSETFORMAP09, 3, 16, 4)                                                                               \
    F(UVSETFORMAP10, 3, 20, 4)                                                                               \
    F(UVSETFORMAP11, 3, 24, 4)                                                                               \
    F(POINTLIGHTCOUNT, 3, 28, 4)                                                                             \
    F(SPOTLIGHTCOUNT, 4, 0, 4)                                                                               \
    F(DIRLIGHTCOUNT, 4, 4, 4)                                                                                \
    F(SHADOWMAPFORLIGHT, 4, 8, 8)                                                                            \
    F(SPECULAR, 4, 16, 1)                                                                                    \
    F(AMBDIFFEMISSIVE, 4, 17, 2)                                                                             \
    F(LIGHTINGMODE, 4, 19, 2)                                                                                \
    F(APPLYAMBIENT, 4, 21, 1)                                                                                \
    F(BASEMAPALPHAONLY, 4, 22, 1)                                                                            \
    F(APPLYEMISSIVE, 4, 23, 1)                                                                               \
    F(SHADOWTECHNIQUE, 4, 24, 4)                                                                             \
    F(ALPHATEST, 4, 28, 1)

// Get<KEYWORD> reads a field; Set<KEYWORD> stores a value cut to the field's width, leaving every
// other bit as it was.
#define NI_DESCRIPTOR_ACCESSORS(NAME, WORD, SHIFT, WIDTH)                                                    \
    static constexpr uint32_t k##NAME##Mask = (1u << (WIDTH)) - 1u;                                          \
    uint32_t Get##NAME() const                                                                               \
    {                                                                                                        \
        return (m_auiWords[(WORD)-1] >> (SHIFT)) & k##NAME##Mask;                                            \
    }                                                                                                        \
    void Set##NAME(uint32_t value)                                                                           \
    {                                                                                                        \
        m_auiWords[(WORD)-1] =                                                                               \
            (m_auiWords[(WORD)-1] & ~(k##NAME##Mask << (SHIFT))) | ((value & k##NAME##Mask) << (SHIFT));     \
    }

// One row of a field list.
struct NiDescriptorField
{
    const char* m_pcKeyword;
    uint8_t m_ucWord;
    uint8_t m_ucShift;
    uint8_t m_ucWidth;
};

// What the three descriptors share: reset, equality, copy and the program name.
struct NiStandardDescriptorBase : public NiFragmentDescriptor
{
    // "%.8X-%.8X-%.8X-%.8X" fits this buffer.
    static constexpr uint32_t kNameBufferSize = 48;

    void Reset() { Clear(); }
    bool Equals(const NiFragmentDescriptor& other) const { return *this == other; }
    void CopyFrom(const NiFragmentDescriptor& other)
    {
        if (!(m_kIdentifier == other.m_kIdentifier))
        {
            m_kIdentifier = other.m_kIdentifier;
        }
        for (uint32_t i = 0; i < kWordCount; ++i)
        {
            m_auiWords[i] = other.m_auiWords[i];
        }
    }
    void FormatName(char (&buffer)[kNameBufferSize]) const;

protected:
    // "KEYWORD = value" per field, joined by "\n", no trailing newline.
    NiString Describe(const NiDescriptorField* fields, uint32_t count) const;
};

// The material descriptor built for one geometry from its render state.
struct NiStandardMaterialDescriptor : public NiStandardDescriptorBase
{
    NI_STANDARD_MATERIAL_FIELDS(NI_DESCRIPTOR_ACCESSORS)

    static constexpr uint32_t kMaxLights = 8;
    // Maps 0-11 have texture-coordinate fields.
    static constexpr uint32_t kMaxTextureUsages = 12;

    // The same record seen as a material descriptor (the layout is the record's).
    static NiStandardMaterialDescriptor& Of(NiFragmentDescriptor& record)
    {
        return static_cast<NiStandardMaterialDescriptor&>(record);
    }
    static const NiStandardMaterialDescriptor& Of(const NiFragmentDescriptor& record)
    {
        return static_cast<const NiStandardMaterialDescriptor&>(record);
    }

    void SetShadowMapForLight(uint32_t index)
    {
        if (index < kMaxLights)
        {
            SetSHADOWMAPFORLIGHT(GetSHADOWMAPFORLIGHT() | (1u << index));
        }
    }
    // Maps 0-11; other indices change nothing.
    void SetTextureUsage(uint32_t transformed, uint32_t uvSet, uint32_t mapIndex);
    void GetTextureUsage(uint32_t& transformed, uint32_t mapIndex, uint32_t& uvSet) const;
    uint32_t GetTextureMapCount() const;
    NiString DescribeFields() const;

    static const NiDescriptorField* GetFields(uint32_t& count);
};

// The vertex program of one pass.
struct NiStandardVertexProgramDescriptor : public NiStandardDescriptorBase
{
    NI_STANDARD_VERTEX_FIELDS(NI_DESCRIPTOR_ACCESSORS)

    static constexpr uint32_t kMaxOutputUVs = 12;

    static NiStandardVertexProgramDescriptor& Of(NiFragmentDescriptor& record)
    {
        return static_cast<NiStandardVertexProgramDescriptor&>(record);
    }
    static const NiStandardVertexProgramDescriptor& Of(const NiFragmentDescriptor& record)
    {
        return static_cast<const NiStandardVertexProgramDescriptor&>(record);
    }

    // Outputs 0-11; other indices change nothing (and read as not transformed, set 0).
    void SetOutputUVUsage(uint32_t transformed, uint32_t uvSet, uint32_t outputIndex);
    uint32_t GetOutputUVUsage(uint32_t& transformed, uint32_t outputIndex, uint32_t& uvSet) const;
    NiString DescribeFields() const;

    static const NiDescriptorField* GetFields(uint32_t& count);
};

// The pixel program of one pass.
struct NiStandardPixelProgramDescriptor : public NiStandardDescriptorBase
{
    NI_STANDARD_PIXEL_FIELDS(NI_DESCRIPTOR_ACCESSORS)

    static constexpr uint32_t kMaxMapUVs = 12;

    static NiStandardPixelProgramDescriptor& Of(NiFragmentDescriptor& record)
    {
        return static_cast<NiStandardPixelProgramDescriptor&>(record);
    }
    static const NiStandardPixelProgramDescriptor& Of(const NiFragmentDescriptor& record)
    {
        return static_cast<const NiStandardPixelProgramDescriptor&>(record);
    }

    // start + the number of present maps among kinds 0..kind (kind 0-15): with start -1 the map's
    // position among the present maps, its sampler index.
    int32_t GetMapSamplerIndex(int32_t start, uint32_t kind) const;
    // Whether a map of the kind (0-15) is present.
    bool HasMap(uint32_t kind) const;
    // Maps 0-11; -1 for other indices.
    int32_t GetUVSetForMap(uint32_t mapIndex) const;
    void SetUVSetForMap(uint32_t set, uint32_t mapIndex);
    uint32_t GetTextureMapCount() const;
    // One more than the largest interpolated set the present maps read; 0 without maps.
    uint32_t GetInputUVCount() const;
    // Light count of the pass's pixel program.
    uint32_t GetLightCount() const { return GetPOINTLIGHTCOUNT() + GetSPOTLIGHTCOUNT() + GetDIRLIGHTCOUNT(); }
    NiString DescribeFields() const;

    static const NiDescriptorField* GetFields(uint32_t& count);
};

// Map kinds of the standard material, in their fixed order.
enum NiStandardMapKind : uint32_t
{
    MAP_PARALLAX = 0,
    MAP_BASE = 1,
    MAP_NORMAL = 2,
    MAP_DARK = 3,
    MAP_DETAIL = 4,
    MAP_BUMP = 5,
    MAP_GLOSS = 6,
    MAP_GLOW = 7,
    MAP_CUSTOM0 = 8,
    MAP_DECAL0 = 13,
    MAP_KIND_COUNT = 16,
};

namespace NiStandardMaps
{
// The map name and instance index of a map number: 0-15 the map kinds, 23-30 directional, 31-38
// point and 39-46 spot shadow maps; false for others.
bool GetMapName(uint32_t mapNumber, NiFixedString& name, uint32_t& index);
// The predefined mapping holding a map kind's texture transform; false outside 0-15.
bool GetTextureTransformMapping(uint32_t mapKind, uint32_t& index, uint32_t& mapping);
// An object mapping's float and register counts and HLSL type; a key outside the table reads the
// first row ("Invalid").
uint32_t GetObjectConstantInfo(uint32_t key, uint32_t& floats, uint32_t& registers);
} // namespace NiStandardMaps
