// The standard material's pixel program builder and its texturing groups: texture samples and
// their combination, the per-map groups, the environment, bump and glow terms, fog and alpha test.
#include "engine/core/NiGPUProgramCache.h"
#include "engine/materials/NiMaterialProgramGraph.h"
#include "engine/materials/NiMaterialResourceConsumerNode.h"
#include "engine/materials/NiMaterialResourceProducerNode.h"
#include "engine/materials/NiStandardMaterial.h"

#include <cstdio>
#include <cstring>

namespace
{
// Predefined mappings the pixel groups ask for.
constexpr uint32_t kPxAmbientLight = 87;
constexpr uint32_t kPxFogColor = 102;
constexpr uint32_t kPxBumpMatrix = 103;
constexpr uint32_t kPxParallaxOffset = 105;
constexpr uint32_t kPxAlphaTestFunction = 116;
constexpr uint32_t kPxAlphaTestRef = 117;
// Object mapping of a projected map's clipping plane.
constexpr uint32_t kPxObjWorldClippingPlane = 20;
constexpr uint32_t kLastSamplerKind = 46;
// Interpolated sets plus the environment, projected light and projected shadow coordinates.
constexpr uint32_t kCoordinateRoom = NiStandardPixelProgramDescriptor::kMaxMapUVs + 1 + 3 + 7;

NiFixedString Px(const char* text)
{
    return NiFixedString(text);
}

bool PxIsType(const NiMaterialResource* resource, const char* type)
{
    return resource != nullptr && resource->GetType().Exists() &&
           std::strcmp(static_cast<const char*>(resource->GetType()), type) == 0;
}

NiMaterialResource* PxOutput(NiMaterialNode* node, const char* variable)
{
    return node == nullptr ? nullptr : node->GetOutputResource(Px(variable));
}

void PxFeed(const NiFragmentMaterial::ProgramContext& context, NiMaterialNode* node, const char* input,
            NiMaterialResource* output)
{
    if (output != nullptr && node != nullptr)
    {
        context.m_spGraph->ConnectToInputByName(node, Px(input), output);
    }
}

bool PxFeedRequired(const NiFragmentMaterial::ProgramContext& context, NiMaterialNode* node,
                    const char* input, NiMaterialResource* output)
{
    return output != nullptr && node != nullptr &&
           context.m_spGraph->ConnectToInputByName(node, Px(input), output);
}

bool PxTextIs(const NiFixedString& text, const char* expected)
{
    return text.Exists() && std::strcmp(static_cast<const char*>(text), expected) == 0;
}

// The interpolated coordinate a map kind reads; none when the map is absent.
NiMaterialResource* PxCoordinateOf(const NiStandardPixelProgramDescriptor& p, uint32_t kind,
                                   NiMaterialResource** coordinates, uint32_t uvSetCount)
{
    if (kind >= MAP_KIND_COUNT || !p.HasMap(kind))
    {
        return nullptr;
    }
    const int32_t sampler = p.GetMapSamplerIndex(-1, kind);
    const int32_t set = sampler < 0 ? -1 : p.GetUVSetForMap(static_cast<uint32_t>(sampler));
    if (set < 0 || static_cast<uint32_t>(set) >= uvSetCount)
    {
        return nullptr;
    }
    return coordinates[set];
}
// Adds the test of a projector's clipping plane at the world position and answers its scalar,
// inverted where `inverted`; false where the library has no such fragment.
bool PxAddClippingPlaneTest(NiFragmentMaterial& material, const NiFragmentMaterial::ProgramContext& context,
                            NiMaterialResource* worldPosition, uint32_t objectType, uint32_t index,
                            const char* prefix, bool inverted, NiMaterialResource*& scalar)
{
    NiMaterialNodePtr fragment = material.GetFragmentNode(Px("ClippingPlaneTest"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    PxFeed(context, fragment, "WorldPos", worldPosition);
    PxFeed(context, fragment, "WorldClipPlane",
           material.AddObjectConstant(context.m_spUniforms, kPxObjWorldClippingPlane, objectType, index,
                                      prefix, 1));
    if (inverted)
    {
        PxFeed(context, fragment, "InvertClip",
               context.m_spStatics->AddOutputConstant(Px("bool"), Px("(true)")));
    }
    scalar = PxOutput(fragment, "Scalar");
    return true;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Texture samples

bool NiStandardMaterial::AddTextureSampleFragment(const ProgramContext& context, const NiFixedString& name,
                                                  uint32_t index, uint32_t applyMode, uint32_t sampleKind,
                                                  NiMaterialResource* coordinate, NiMaterialResource* color,
                                                  NiMaterialResource* scale, NiMaterialResource*& result,
                                                  NiMaterialResource*& opacity)
{
    static const char* const kFragments[5] = {"TextureRGBASample", "TextureRGBSample",
                                              "TextureRGBProjectSample", "TextureRGBCubeSample",
                                              "TextureRGBASample"};
    opacity = nullptr;
    if (sampleKind > 4)
    {
        return false;
    }
    NiMaterialResource* sampler = AddTextureSampler(context, name, sampleKind == 3 ? 1 : 0, index, 0);
    if (sampler == nullptr)
    {
        return false;
    }
    NiMaterialNodePtr fragment = GetFragmentNode(Px(kFragments[sampleKind]));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    if (!PxFeedRequired(context, fragment, "TexCoord", coordinate) ||
        !PxFeedRequired(context, fragment, "Sampler", sampler))
    {
        return false;
    }
    PxFeed(context, fragment, "Saturate", context.m_spStatics->AddOutputConstant(Px("bool"), Px("(false)")));

    NiMaterialResource* r = PxOutput(fragment, "ColorOut");
    if (sampleKind == 0 || sampleKind == 4)
    {
        if (PxIsType(r, "float4"))
        {
            NiMaterialResource* rgb = nullptr;
            if (!SplitColorAndOpacity(context, r, rgb, opacity))
            {
                return false;
            }
            r = rgb;
        }
        if (sampleKind == 4)
        {
            r = nullptr;
        }
    }
    if (scale != nullptr && r != nullptr && !InsertScale(context, r, scale, r))
    {
        return false;
    }
    if (color != nullptr && r != nullptr)
    {
        bool made = false;
        switch (applyMode)
        {
        case 0:
            made = InsertMultiply(context, color, r, r);
            break;
        case 1:
            made = InsertAdd(context, color, r, r);
            break;
        case 2:
            made = InsertLerp(context, color, r, opacity, r);
            break;
        default:
            return false;
        }
        if (!made || (GetSaturateTextures() && !InsertSaturate(context, r, r)))
        {
            return false;
        }
    }
    if (sampleKind != 4)
    {
        result = r;
    }
    return true;
}

bool NiStandardMaterial::AddTextureMapFragments(const ProgramContext& context, uint32_t mapKind,
                                                uint32_t applyMode, uint32_t sampleKind,
                                                NiMaterialResource* coordinate, NiMaterialResource* color,
                                                NiMaterialResource* scale, NiMaterialResource*& result,
                                                NiMaterialResource*& opacity)
{
    NiFixedString name;
    uint32_t index = 0;
    if (mapKind > kLastSamplerKind || !NiStandardMaps::GetMapName(mapKind, name, index) || !name.Exists())
    {
        return false;
    }
    return AddTextureSampleFragment(context, name, index, applyMode, sampleKind, coordinate, color, scale,
                                    result, opacity);
}

// ---------------------------------------------------------------------------------------------
// Map groups

bool NiStandardMaterial::AddParallaxMapFragments(const ProgramContext& context,
                                                 NiMaterialResource*& coordinate,
                                                 NiMaterialResource* tangentView)
{
    NiMaterialResource* height = nullptr;
    NiMaterialResource* unused = nullptr;
    if (!AddTextureMapFragments(context, MAP_PARALLAX, 0, 1, coordinate, nullptr, nullptr, height, unused))
    {
        return false;
    }
    NiMaterialNodePtr fragment = GetFragmentNode(Px("CalculateParallaxOffset"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    PxFeed(context, fragment, "TexCoord", coordinate);
    PxFeed(context, fragment, "Height", height);
    PxFeed(context, fragment, "OffsetScale",
           AddPredefinedConstant(context.m_spUniforms, kPxParallaxOffset, 1, 1, 0));
    PxFeed(context, fragment, "TangentSpaceEyeVec", tangentView);
    coordinate = PxOutput(fragment, "ParallaxOffsetUV");
    return true;
}

bool NiStandardMaterial::AddBaseMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                             NiMaterialResource*& color, NiMaterialResource*& opacity,
                                             bool alphaOnly)
{
    NiMaterialResource* alpha = nullptr;
    if (!AddTextureMapFragments(context, MAP_BASE, 0, alphaOnly ? 4 : 0, coordinate, color, nullptr, color,
                                alpha))
    {
        return false;
    }
    if (alpha != nullptr)
    {
        if (opacity == nullptr)
        {
            opacity = alpha;
        }
        else if (!InsertMultiply(context, opacity, alpha, opacity))
        {
            return false;
        }
    }
    return true;
}

bool NiStandardMaterial::AddNormalMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                               uint32_t normalMapType, NiMaterialResource*& worldNormal,
                                               NiMaterialResource* worldBinormal,
                                               NiMaterialResource* worldTangent)
{
    NiMaterialResource* sampler = AddTextureSampler(context, Px("Normal"), 0, 0, 0);
    NiMaterialNodePtr sample = GetFragmentNode(Px("TextureRGBASample"));
    if (sampler == nullptr || sample == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(sample);
    PxFeed(context, sample, "TexCoord", coordinate);
    PxFeed(context, sample, "Sampler", sampler);
    PxFeed(context, sample, "Saturate", context.m_spStatics->AddOutputConstant(Px("bool"), Px("(false)")));
    NiMaterialResource* colorOut = PxOutput(sample, "ColorOut");
    if (colorOut == nullptr)
    {
        return false;
    }
    NiMaterialNodePtr fragment = GetFragmentNode(Px("CalculateNormalFromColor"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    PxFeed(context, fragment, "NormalMap", colorOut);
    PxFeed(context, fragment, "WorldNormalIn", worldNormal);
    PxFeed(context, fragment, "WorldBinormalIn", worldBinormal);
    PxFeed(context, fragment, "WorldTangentIn", worldTangent);
    char literal[32];
    std::snprintf(literal, sizeof(literal), "(%u)", normalMapType);
    PxFeed(context, fragment, "NormalMapType",
           context.m_spStatics->AddOutputConstant(Px("int"), Px(literal)));
    worldNormal = PxOutput(fragment, "WorldNormalOut");
    return worldNormal != nullptr;
}

bool NiStandardMaterial::AddDarkMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                             NiMaterialResource*& color)
{
    NiMaterialResource* unused = nullptr;
    return AddTextureMapFragments(context, MAP_DARK, 1, 1, coordinate, color, nullptr, color, unused);
}

bool NiStandardMaterial::AddDetailMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                               NiMaterialResource*& color)
{
    NiMaterialResource* unused = nullptr;
    NiMaterialResource* twice = context.m_spStatics->AddOutputConstant(Px("float"), Px("(2.0)"));
    return AddTextureMapFragments(context, MAP_DETAIL, 0, 1, coordinate, color, twice, color, unused);
}

bool NiStandardMaterial::AddGlossMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                              NiMaterialResource*& color)
{
    NiMaterialResource* unused = nullptr;
    return AddTextureMapFragments(context, MAP_GLOSS, 0, 1, coordinate, color, nullptr, color, unused);
}

bool NiStandardMaterial::AddBumpMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                             NiMaterialResource*& offset)
{
    offset = nullptr;
    NiMaterialResource* dudv = nullptr;
    NiMaterialResource* unused = nullptr;
    if (!AddTextureMapFragments(context, MAP_BUMP, 0, 1, coordinate, nullptr, nullptr, dudv, unused))
    {
        return false;
    }
    NiMaterialNodePtr fragment = GetFragmentNode(Px("CalculateBumpOffset"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    PxFeed(context, fragment, "DuDv", dudv);
    PxFeed(context, fragment, "BumpMatrix",
           AddPredefinedConstant(context.m_spUniforms, kPxBumpMatrix, 1, 1, 0));
    offset = PxOutput(fragment, "BumpOffset");
    return true;
}

bool NiStandardMaterial::AddGlowMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                             NiMaterialResource*& color)
{
    NiMaterialResource* unused = nullptr;
    return AddTextureMapFragments(context, MAP_GLOW, 1, 1, coordinate, color, nullptr, color, unused);
}

bool NiStandardMaterial::AddCustomMapFragments(const ProgramContext&, const NiStandardPixelProgramDescriptor&,
                                               uint32_t&, NiMaterialResource**, uint32_t,
                                               NiMaterialResource*&, NiMaterialResource*&,
                                               NiMaterialResource*&, NiMaterialResource*&,
                                               NiMaterialResource*&, NiMaterialResource*&)
{
    return true;
}

bool NiStandardMaterial::AddEnvMapFragments(const ProgramContext& context, uint32_t envMapType,
                                            NiMaterialResource* coordinate, NiMaterialResource*& accumulator,
                                            NiMaterialResource* bumpOffset, NiMaterialResource* gloss)
{
    if (bumpOffset != nullptr)
    {
        const char* name = PxIsType(coordinate, "float2")   ? "OffsetUVFloat2"
                           : PxIsType(coordinate, "float3") ? "OffsetUVFloat3"
                           : PxIsType(coordinate, "float4") ? "OffsetUVFloat4"
                                                            : nullptr;
        if (name == nullptr)
        {
            return false;
        }
        NiMaterialNodePtr fragment = GetFragmentNode(Px(name));
        if (fragment == nullptr)
        {
            return false;
        }
        context.m_spGraph->AddNode(fragment);
        PxFeed(context, fragment, "TexCoordIn", coordinate);
        PxFeed(context, fragment, "TexCoordOffset", bumpOffset);
        coordinate = PxOutput(fragment, "TexCoordOut");
    }
    uint32_t sampleKind = 0;
    switch (envMapType)
    {
    case 1:
    case 3:
        sampleKind = 1;
        break;
    case 2:
        sampleKind = 2;
        break;
    case 4:
    case 5:
        sampleKind = 3;
        break;
    default:
        return true;
    }
    NiMaterialResource* sample = nullptr;
    NiMaterialResource* unused = nullptr;
    if (!AddTextureSampleFragment(context, Px("EnvironmentMap"), 0, 0, sampleKind, coordinate, gloss, nullptr,
                                  sample, unused))
    {
        return false;
    }
    if (accumulator == nullptr)
    {
        accumulator = sample;
        return true;
    }
    return InsertAdd(context, sample, accumulator, accumulator);
}

bool NiStandardMaterial::AddDecalMapFragments(const ProgramContext& context, NiMaterialResource* coordinate,
                                              uint32_t decalIndex, NiMaterialResource*& color)
{
    NiMaterialResource* unused = nullptr;
    return AddTextureMapFragments(context, MAP_DECAL0 + decalIndex, 2, 0, coordinate, color, nullptr, color,
                                  unused);
}

bool NiStandardMaterial::AddProjectedLightMapFragments(const ProgramContext& context,
                                                       NiMaterialResource* coordinate, uint32_t index,
                                                       bool perspective, bool clipped,
                                                       NiMaterialResource* worldPosition,
                                                       NiMaterialResource*& color)
{
    NiMaterialResource* scale = nullptr;
    if (clipped &&
        !PxAddClippingPlaneTest(*this, context, worldPosition, NiMaterialResource::OT_PROJECTEDLIGHTMAP,
                                index, "ProjLightMap", false, scale))
    {
        return false;
    }
    NiMaterialResource* unused = nullptr;
    return AddTextureSampleFragment(context, Px("ProjectedLight"), index, 1, perspective ? 2 : 1, coordinate,
                                    color, scale, color, unused);
}

bool NiStandardMaterial::AddProjectedShadowMapFragments(const ProgramContext& context,
                                                        NiMaterialResource* coordinate, uint32_t index,
                                                        bool perspective, bool clipped,
                                                        NiMaterialResource* worldPosition,
                                                        NiMaterialResource*& color)
{
    NiMaterialResource* clip = nullptr;
    if (clipped &&
        !PxAddClippingPlaneTest(*this, context, worldPosition, NiMaterialResource::OT_PROJECTEDSHADOWMAP,
                                index, "ProjShadowMap", true, clip))
    {
        return false;
    }
    NiMaterialResource* sampler = AddTextureSampler(context, Px("ProjectedShadow"), 0, index, 0);
    NiMaterialNodePtr fragment =
        GetFragmentNode(Px(perspective ? "TextureRGBProjectSample" : "TextureRGBSample"));
    if (sampler == nullptr || fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    PxFeed(context, fragment, "TexCoord", coordinate);
    PxFeed(context, fragment, "Sampler", sampler);
    return InsertMultiplyScalarSatAdd(context, color, PxOutput(fragment, "ColorOut"), clip, color);
}

// ---------------------------------------------------------------------------------------------
// Whole-program groups

bool NiStandardMaterial::AddPixelTextureMapFragments(
    const ProgramContext& context, const NiStandardPixelProgramDescriptor& p,
    NiMaterialResource*& worldPosition, NiMaterialResource*& worldNormal, NiMaterialResource*& worldBinormal,
    NiMaterialResource*& worldTangent, NiMaterialResource*&, NiMaterialResource*& tangentView,
    NiMaterialResource*& diffuse, NiMaterialResource*& specular, NiMaterialResource*& specularPower,
    NiMaterialResource*& gloss, NiMaterialResource*& ambient, NiMaterialResource*& emissive,
    NiMaterialResource*& opacity, NiMaterialResource*& textureColor, uint32_t& mapCount,
    NiMaterialResource** coordinates, uint32_t uvSetCount, uint32_t extraCount)
{
    mapCount = 0;
    const uint32_t envFirst = (p.GetENVMAPTYPE() != 0 && p.GetNORMALMAPCOUNT() == 0) ? 1 : 0;
    const auto extra = [&](uint32_t n) -> NiMaterialResource*
    { return n < extraCount ? coordinates[uvSetCount + n] : nullptr; };

    if (p.GetPARALLAXMAPCOUNT() != 0)
    {
        const int32_t sampler = p.GetMapSamplerIndex(-1, MAP_PARALLAX);
        const int32_t set = sampler < 0 ? -1 : p.GetUVSetForMap(static_cast<uint32_t>(sampler));
        if (set < 0 || static_cast<uint32_t>(set) >= uvSetCount ||
            !AddParallaxMapFragments(context, coordinates[set], tangentView))
        {
            return false;
        }
        ++mapCount;
    }
    if (p.GetNORMALMAPCOUNT() != 0)
    {
        if (!AddNormalMapFragments(context, PxCoordinateOf(p, MAP_NORMAL, coordinates, uvSetCount),
                                   p.GetNORMALMAPTYPE(), worldNormal, worldBinormal, worldTangent))
        {
            return false;
        }
        ++mapCount;
    }
    if (p.GetDARKMAPCOUNT() != 0)
    {
        if (!AddDarkMapFragments(context, PxCoordinateOf(p, MAP_DARK, coordinates, uvSetCount), textureColor))
        {
            return false;
        }
        ++mapCount;
    }
    for (uint32_t n = 0; n < p.GetPROJLIGHTMAPCOUNT(); ++n)
    {
        if (!AddProjectedLightMapFragments(
                context, extra(envFirst + n), n, ((p.GetPROJLIGHTMAPTYPES() >> n) & 1u) != 0,
                ((p.GetPROJLIGHTMAPCLIPPED() >> n) & 1u) != 0, worldPosition, textureColor))
        {
            return false;
        }
    }
    if (p.GetBASEMAPCOUNT() != 0)
    {
        if (!AddBaseMapFragments(context, PxCoordinateOf(p, MAP_BASE, coordinates, uvSetCount), textureColor,
                                 opacity, p.GetBASEMAPALPHAONLY() != 0))
        {
            return false;
        }
        ++mapCount;
    }
    else if (textureColor == nullptr)
    {
        textureColor = context.m_spStatics->AddOutputConstant(Px("float3"), Px("(1.0f, 1.0f, 1.0f)"));
    }
    if (p.GetDETAILMAPCOUNT() != 0)
    {
        if (!AddDetailMapFragments(context, PxCoordinateOf(p, MAP_DETAIL, coordinates, uvSetCount),
                                   textureColor))
        {
            return false;
        }
        ++mapCount;
    }
    for (uint32_t n = 0; n < p.GetDECALMAPCOUNT() && n < 3; ++n)
    {
        if (!AddDecalMapFragments(context, PxCoordinateOf(p, MAP_DECAL0 + n, coordinates, uvSetCount), n,
                                  textureColor))
        {
            return false;
        }
        ++mapCount;
    }
    if (!AddCustomMapFragments(context, p, mapCount, coordinates, uvSetCount, diffuse, specular,
                               specularPower, ambient, emissive, textureColor))
    {
        return false;
    }
    for (uint32_t n = 0; n < p.GetPROJSHADOWMAPCOUNT(); ++n)
    {
        if (!AddProjectedShadowMapFragments(context, extra(envFirst + p.GetPROJLIGHTMAPCOUNT() + n), n,
                                            ((p.GetPROJSHADOWMAPTYPES() >> n) & 1u) != 0,
                                            ((p.GetPROJSHADOWMAPCLIPPED() >> n) & 1u) != 0, worldPosition,
                                            textureColor))
        {
            return false;
        }
    }
    if (p.GetGLOSSMAPCOUNT() != 0)
    {
        if (!AddGlossMapFragments(context, PxCoordinateOf(p, MAP_GLOSS, coordinates, uvSetCount), gloss))
        {
            return false;
        }
        ++mapCount;
    }
    return true;
}

bool NiStandardMaterial::AddEnvBumpAndGlowFragments(
    const ProgramContext& context, const NiStandardPixelProgramDescriptor& p,
    NiMaterialResource*& worldNormal, NiMaterialResource* worldView, NiMaterialResource*&,
    NiMaterialResource*& diffuseColor, NiMaterialResource*& specularColor, NiMaterialResource* gloss,
    uint32_t& mapCount, NiMaterialResource** coordinates, uint32_t uvSetCount, uint32_t extraCount)
{
    NiMaterialResource* bumpOffset = nullptr;
    if (p.GetBUMPMAPCOUNT() != 0)
    {
        if (!AddBumpMapFragments(context, PxCoordinateOf(p, MAP_BUMP, coordinates, uvSetCount), bumpOffset))
        {
            return false;
        }
        ++mapCount;
    }
    const uint32_t envMapType = p.GetENVMAPTYPE();
    if (envMapType != 0)
    {
        NiMaterialResource* coordinate = nullptr;
        if (worldNormal != nullptr &&
            context.m_spGraph->GetNodeByName(Px("CalculateNormalFromColor")) != nullptr)
        {
            NiMaterialResource* reflection = nullptr;
            if ((envMapType == 3 || envMapType == 5) &&
                !AddReflectionVectorFragment(context, worldNormal, false, worldView, reflection))
            {
                return false;
            }
            if (!AddTextureProjectionFragment(context, nullptr, worldNormal, reflection,
                                              NiMaterialResource::OT_ENVIRONMENTMAP, envMapType, 0,
                                              coordinate))
            {
                return false;
            }
        }
        else if (extraCount != 0)
        {
            coordinate = coordinates[uvSetCount];
        }
        // Without a coordinate (environment types 1 and 2 over a per-pixel normal) nothing is sampled.
        if (coordinate != nullptr &&
            !AddEnvMapFragments(context, envMapType, coordinate, specularColor, bumpOffset, gloss))
        {
            return false;
        }
    }
    if (p.GetGLOWMAPCOUNT() != 0)
    {
        if (!AddGlowMapFragments(context, PxCoordinateOf(p, MAP_GLOW, coordinates, uvSetCount), diffuseColor))
        {
            return false;
        }
        ++mapCount;
    }
    return true;
}

bool NiStandardMaterial::AddApplyFogFragment(const ProgramContext& context,
                                             const NiStandardPixelProgramDescriptor& p,
                                             NiMaterialResource* color, NiMaterialResource*& foggedColor)
{
    foggedColor = color;
    const NiFixedString& platform = context.m_spGraph->GetPlatform();
    NiGPUProgramCache* pixelCache = GetProgramCache(PROGRAM_PIXEL);
    const bool ps3Target = pixelCache != nullptr && PxTextIs(pixelCache->GetProfile(), "ps_3_0");
    if ((PxTextIs(platform, "DX9") && !ps3Target) || PxTextIs(platform, "PS3"))
    {
        return true;
    }
    if (p.GetFOGENABLED() == 0)
    {
        return true;
    }
    NiMaterialNodePtr fragment = GetFragmentNode(Px("ApplyFog"));
    if (fragment == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(fragment);
    PxFeed(context, fragment, "FogAmount",
           context.m_spInputs->AddOutputResource(Px("float"), Px("Fog"), NiFixedString(), Px("FogDepth")));
    PxFeed(context, fragment, "UnfoggedColor", color);
    PxFeed(context, fragment, "FogColor", AddPredefinedConstant(context.m_spUniforms, kPxFogColor, 1, 1, 0));
    foggedColor = PxOutput(fragment, "FoggedColor");
    return true;
}

bool NiStandardMaterial::AddAlphaTestFragment(const ProgramContext& context,
                                              const NiStandardPixelProgramDescriptor& p,
                                              NiMaterialResource* opacity)
{
    if (!PxTextIs(context.m_spGraph->GetPlatform(), "D3D10") || p.GetALPHATEST() == 0)
    {
        return true;
    }
    NiMaterialNodePtr fragment = GetFragmentNode(Px("ApplyAlphaTest"));
    if (fragment == nullptr)
    {
        return true;
    }
    context.m_spGraph->AddNode(fragment);
    PxFeed(context, fragment, "AlphaTestFunction",
           AddPredefinedConstant(context.m_spUniforms, kPxAlphaTestFunction, 1, 1, 0));
    PxFeed(context, fragment, "AlphaTestRef",
           AddPredefinedConstant(context.m_spUniforms, kPxAlphaTestRef, 1, 1, 0));
    PxFeed(context, fragment, "AlphaTestValue", opacity);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The pixel program builder

NiGPUProgram* NiStandardMaterial::GetPixelProgram(const NiFragmentDescriptor& descriptor,
                                                  NiMaterialResourceArray& uniforms)
{
    char name[NiFragmentDescriptor::kProgramNameSize];
    NiGPUProgram* cached = nullptr;
    NiGPUProgramCache* cache = BeginProgramBuild(descriptor, PROGRAM_PIXEL, uniforms, name, cached);
    if (cache == nullptr)
    {
        return cached;
    }
    const NiStandardPixelProgramDescriptor& p = NiStandardPixelProgramDescriptor::Of(descriptor);

    ProgramContext context;
    context.m_spGraph = new NiMaterialProgramGraph(cache);
    const NiString fields = p.DescribeFields();
    if (!(context.m_spGraph->GetDescription() == fields))
    {
        context.m_spGraph->SetDescription(fields);
    }
    context.m_spUniforms = new NiMaterialResourceProducerNode(Px("Uniforms"), Px("Uniform"));
    context.m_spStatics = new NiMaterialResourceProducerNode(Px("Statics"), Px("Static"));
    context.m_spInputs = new NiMaterialResourceProducerNode(Px("VertexOut"), Px("Vertex"));
    context.m_spOutputs = new NiMaterialResourceConsumerNode(Px("PixelOut"), Px("Pixel"));
    context.m_spGraph->AddNode(context.m_spUniforms);
    context.m_spGraph->AddNode(context.m_spStatics);
    context.m_spGraph->AddNode(context.m_spInputs);
    context.m_spGraph->AddNode(context.m_spOutputs);
    context.m_spInputs->AddOutputResource(Px("float4"), Px("Position"), Px("World"), Px("PosProjected"));

    const bool built = BuildPixelProgram(context, p);
    return FinishProgramBuild(context.m_spGraph, built, name, descriptor, PROGRAM_PIXEL, uniforms);
}

bool NiStandardMaterial::BuildPixelProgram(const ProgramContext& context,
                                           const NiStandardPixelProgramDescriptor& p)
{
    NiMaterialNode* inputs = context.m_spInputs;
    const auto interpolated = [&](const char* variable, const char* type)
    { return inputs->AddOutputResource(Px(type), Px("TexCoord"), NiFixedString(), Px(variable)); };

    NiMaterialResource* worldPosition = nullptr;
    NiMaterialResource* worldNormal = nullptr;
    NiMaterialResource* worldBinormal = nullptr;
    NiMaterialResource* worldTangent = nullptr;
    NiMaterialResource* worldView = nullptr;
    NiMaterialResource* tangentView = nullptr;
    if (p.GetWORLDPOSITION() != 0)
    {
        worldPosition = interpolated("WorldPos", "float4");
    }
    if (p.GetWORLDNORMAL() != 0 || p.GetWORLDNBT() != 0)
    {
        worldNormal = interpolated("WorldNormal", "float3");
        if (!InsertNormalize(context, worldNormal))
        {
            return false;
        }
    }
    if (p.GetWORLDNBT() != 0)
    {
        worldBinormal = interpolated("WorldBinormal", "float3");
        worldTangent = interpolated("WorldTangent", "float3");
        if (!InsertNormalize(context, worldBinormal) || !InsertNormalize(context, worldTangent))
        {
            return false;
        }
    }
    if (p.GetWORLDVIEW() != 0)
    {
        worldView = interpolated("WorldView", "float3");
        if (!InsertNormalize(context, worldView))
        {
            return false;
        }
    }
    if (p.GetPARALLAXMAPCOUNT() != 0)
    {
        tangentView = interpolated("TangentSpaceView", "float3");
        if (!InsertNormalize(context, tangentView))
        {
            return false;
        }
    }

    const bool lit = p.GetAPPLYMODE() == 1;
    const bool perVertex = p.GetPERVERTEXLIGHTING() != 0;
    const uint32_t pixelLights = p.GetLightCount();
    const bool specularOn = p.GetSPECULAR() != 0;
    NiMaterialResource* diffuse = nullptr;
    NiMaterialResource* specular = nullptr;
    NiMaterialResource* specularPower = nullptr;
    NiMaterialResource* ambient = nullptr;
    NiMaterialResource* emissive = nullptr;
    NiMaterialResource* opacity = nullptr;
    NiMaterialResource* vertexDiffuse = nullptr;
    NiMaterialResource* ambientAccum = nullptr;
    NiMaterialResource* diffuseAccum = nullptr;
    NiMaterialResource* specularAccum = nullptr;
    if (lit)
    {
        if (perVertex)
        {
            if (!SplitColorAndOpacity(context, interpolated("DiffuseAccum", "float4"), vertexDiffuse,
                                      opacity))
            {
                return false;
            }
            if (pixelLights != 0)
            {
                ambientAccum = interpolated("AmbientAccum", "float4");
            }
            if (specularOn)
            {
                specularAccum = interpolated("SpecularAccum", "float3");
            }
        }
        else
        {
            if (p.GetAPPLYAMBIENT() != 0)
            {
                ambientAccum = AddPredefinedConstant(context.m_spUniforms, kPxAmbientLight, 1, 1, 0);
            }
            if (!AddMaterialColorInputs(context, specularOn, p.GetAMBDIFFEMISSIVE(), p.GetLIGHTINGMODE(),
                                        diffuse, specular, specularPower, ambient, emissive, opacity))
            {
                return false;
            }
            if (p.GetAPPLYEMISSIVE() == 0)
            {
                emissive = nullptr;
            }
        }
    }

    const uint32_t uvSetCount = p.GetInputUVCount();
    const uint32_t extraCount = p.GetPROJSHADOWMAPCOUNT() + p.GetPROJLIGHTMAPCOUNT() +
                                ((p.GetENVMAPTYPE() != 0 && p.GetNORMALMAPCOUNT() == 0) ? 1 : 0);
    if (uvSetCount + extraCount > kCoordinateRoom)
    {
        return false;
    }
    NiMaterialResource* coordinates[kCoordinateRoom] = {};
    for (uint32_t i = 0; i < uvSetCount + extraCount; ++i)
    {
        coordinates[i] = inputs->AddOutputResource(Px(i < uvSetCount ? "float2" : "float4"), Px("TexCoord"),
                                                   NiFixedString(), GetUVSetName(i));
    }

    NiMaterialResource* gloss = nullptr;
    NiMaterialResource* textureColor = nullptr;
    uint32_t mapCount = 0;
    if (!AddPixelTextureMapFragments(context, p, worldPosition, worldNormal, worldBinormal, worldTangent,
                                     worldView, tangentView, diffuse, specular, specularPower, gloss, ambient,
                                     emissive, opacity, textureColor, mapCount, coordinates, uvSetCount,
                                     extraCount))
    {
        return false;
    }
    if (lit && pixelLights != 0)
    {
        if (perVertex)
        {
            diffuseAccum = vertexDiffuse;
        }
        if (!AddLightLoopFragments(context, specularOn, p.GetPOINTLIGHTCOUNT(), p.GetDIRLIGHTCOUNT(),
                                   p.GetSPOTLIGHTCOUNT(), p.GetSHADOWMAPFORLIGHT(), p.GetSHADOWTECHNIQUE(),
                                   worldPosition, worldNormal, worldView, specularPower, ambientAccum,
                                   diffuseAccum, specularAccum))
        {
            return false;
        }
    }

    NiMaterialResource* color = nullptr;
    NiMaterialResource* diffuseColor = nullptr;
    NiMaterialResource* specularColor = nullptr;
    if (!lit)
    {
        color = textureColor;
    }
    else
    {
        if (perVertex && pixelLights == 0)
        {
            diffuseColor = vertexDiffuse;
            specularColor = specularAccum;
        }
        else
        {
            if (p.GetLIGHTINGMODE() == 0)
            {
                ambientAccum = nullptr;
                vertexDiffuse = nullptr;
            }
            if (!AddShadingCoefficientFragment(context, emissive, diffuse, ambient, specular, specularAccum,
                                               diffuseAccum, ambientAccum, diffuseColor, specularColor))
            {
                return false;
            }
        }
        if (diffuseColor == nullptr)
        {
            color = textureColor;
        }
        else if (textureColor == nullptr)
        {
            color = diffuseColor;
        }
        else if (!InsertMultiply(context, diffuseColor, textureColor, color) ||
                 (GetSaturateTextures() && !InsertSaturate(context, color, color)))
        {
            return false;
        }
    }
    if (color == nullptr)
    {
        return false;
    }
    if (specularColor != nullptr && gloss != nullptr &&
        !InsertMultiply(context, specularColor, gloss, specularColor))
    {
        return false;
    }
    if (!AddEnvBumpAndGlowFragments(context, p, worldNormal, worldView, opacity, color, specularColor, gloss,
                                    mapCount, coordinates, uvSetCount, extraCount))
    {
        return false;
    }

    NiMaterialNodePtr rgb = GetFragmentNode(Px("CompositeFinalRGBColor"));
    if (rgb == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(rgb);
    PxFeed(context, rgb, "DiffuseColor", color);
    PxFeed(context, rgb, "SpecularColor", specularColor);
    NiMaterialResource* fogged = nullptr;
    if (!AddApplyFogFragment(context, p, PxOutput(rgb, "OutputColor"), fogged))
    {
        return false;
    }
    NiMaterialNodePtr rgba = GetFragmentNode(Px("CompositeFinalRGBAColor"));
    if (rgba == nullptr)
    {
        return false;
    }
    context.m_spGraph->AddNode(rgba);
    PxFeed(context, rgba, "FinalColor", fogged);
    if (opacity != nullptr)
    {
        if (!AddAlphaTestFragment(context, p, opacity))
        {
            return false;
        }
        PxFeed(context, rgba, "FinalOpacity", opacity);
    }
    NiMaterialResource* color0 =
        context.m_spOutputs->AddInputResource(Px("float4"), Px("Color"), NiFixedString(), Px("Color0"));
    return context.m_spGraph->Connect(color0, PxOutput(rgba, "OutputColor"));
}
