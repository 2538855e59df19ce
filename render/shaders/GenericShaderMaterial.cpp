// The generic shader's material set-up: one property state's maps, tint, specular, environment,
// Fresnel, fog, fade and bloom as the two programs' parameters, samplers and constants, the
// texture-coordinate outputs, and the hand-off of the draw's lighting.
#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiSourceCubeMap.h"
#include "platform/d3d9/D3D9States.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/LightingShaderLights.h"
#include "render/shaderlib/StudioProgramSteps.h"
#include "render/shaders/GenericShader.h"
#include "render/shaders/GenericShaderTexturingProperty.h"

namespace d3d = plat::d3d9;

namespace
{
using Map = NiTexturingProperty::Map;

constexpr float kTintThreshold = 0.01f;

// The property's light map for the light gathering: its one texture as the first diffuse map.
class GenericLightMapSource final : public ILightMapProvider
{
public:
    explicit GenericLightMapSource(NiTexture* texture) : m_pkTexture(texture) {}
    NiTexture* GetAmbientTexture() const override { return nullptr; }
    uint8_t GetClampMode() const override { return NiTexturingProperty::WRAP_S_WRAP_T; }
    uint32_t GetLightMapCount() const override { return m_pkTexture != nullptr ? 1u : 0u; }
    LightMap GetLightMap(uint32_t) const override
    {
        LightMap map;
        map.texture = m_pkTexture;
        return map;
    }

private:
    NiTexture* m_pkTexture;
};

struct CoordinateCandidate
{
    bool present = false;
    uint32_t set = 0;
    NiTextureTransform* transform = nullptr;
};

CoordinateCandidate CandidateOf(const Map* map)
{
    CoordinateCandidate candidate;
    if (map != nullptr)
    {
        candidate.present = true;
        candidate.set = map->GetTextureIndex();
        candidate.transform = map->GetTextureTransform();
    }
    return candidate;
}

template <class T> const T* StateProperty(const NiPropertyState* state, int32_t type)
{
    return state != nullptr ? static_cast<const T*>(state->GetProperty(type)) : nullptr;
}

void SetMapSampler(ShaderProgramBindings* program, const char* name, const Map* map, bool srgb)
{
    ShaderConstantBinding* sampler = program != nullptr ? program->Find(name) : nullptr;
    if (sampler == nullptr)
    {
        return;
    }
    if (map == nullptr)
    {
        sampler->SetSampler(nullptr, NiTexturingProperty::WRAP_S_WRAP_T, 0, false);
        return;
    }
    sampler->SetSampler(map->GetTexture(), static_cast<uint8_t>(map->GetClampMode()),
                        static_cast<uint8_t>(map->GetFilterMode()), srgb);
}

void SetColour(ShaderProgramBindings* program, const char* name, const NiColor& colour)
{
    if (ShaderConstantBinding* binding = program != nullptr ? program->Find(name) : nullptr)
    {
        binding->SetFloat4(colour.r, colour.g, colour.b, 1.0f);
    }
}

void SetSplat(ShaderProgramBindings* program, const char* name, float value)
{
    if (ShaderConstantBinding* binding = program != nullptr ? program->Find(name) : nullptr)
    {
        binding->SetFloat4(value, value, value, value);
    }
}

void SetTransformRows(ShaderProgramBindings* program, const char* name, NiTextureTransform* transform)
{
    ShaderConstantBinding* binding = program != nullptr ? program->Find(name) : nullptr;
    if (binding == nullptr)
    {
        return;
    }
    static const float kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    binding->SetRotation(transform != nullptr ? transform->GetMatrix() : kIdentity);
}

bool IsWhite(const NiColor& colour)
{
    return colour.r == 1.0f && colour.g == 1.0f && colour.b == 1.0f;
}
} // namespace

void GenericShader::SetupMaterial(const NiPropertyState* propertyState,
                                  GenericShaderTexturingProperty* property)
{
    ShaderProgramBindings* pixel = m_spPixelProgram;
    ShaderProgramBindings* vertex = m_spVertexProgram;
    const DrawContext& context = GetDrawContext();
    const bool vertexLight = GetLightingMode() == kPerVertex;

    // 1. One engine pass, no light passes yet.
    SetPassCount(1);
    ResetLightPasses();

    // 2.
    const bool blending = property != nullptr && property->GetHasBlendMaps();
    SetPixelInt("USE_BLENDING", blending ? 1 : 0);

    // 3. Overlay settings.
    const GenericShaderTexturingProperty::TextureOverlayInfo* overlay =
        property != nullptr ? property->GetOwningOverlay() : nullptr;
    if (overlay != nullptr)
    {
        SetSplat(vertex, "normalPush", static_cast<float>(overlay->m_iPushAmount));
        const NiGeometryData* data = context.geometry != nullptr ? context.geometry->GetModelData() : nullptr;
        if (overlay->m_uiGeneratedCoordinates != 0 && data != nullptr)
        {
            const NiBound& bound = data->GetBound();
            const float radius = bound.GetRadius();
            const NiPoint3& centre = bound.GetCenter();
            SetSplat(vertex, "generatedTC_Scale", 2.0f * radius);
            SetVertexFloat4("generatedTC_Offset", centre.x - radius, centre.y - radius, centre.z - radius,
                            1.0f);
        }
        const NiMaterialProperty* overlayMaterial =
            StateProperty<NiMaterialProperty>(overlay->m_spPropertyState, NiProperty::MATERIAL);
        const float a = overlayMaterial != nullptr ? overlayMaterial->GetAlpha() : 1.0f;
        if (overlay->m_fAlphaWindow >= 0.0f)
        {
            SetPixelInt("USE_ALPHA_SCALE", 2);
            SetSplat(pixel, "alphaScaleValue", 1.0f - a);
            SetSplat(pixel, "alphaScaleWindow", overlay->m_fAlphaWindow);
        }
        else
        {
            SetPixelInt("USE_ALPHA_SCALE", 1);
            SetSplat(pixel, "alphaScaleValue", a);
        }
    }
    else
    {
        SetPixelInt("USE_ALPHA_SCALE", 0);
        SetSplat(vertex, "normalPush", 0.0f);
    }

    // 4. Colour space.
    const ColorSpace* space = property != nullptr ? property->GetColorSpace() : nullptr;
    if (space == nullptr)
    {
        space = GetSRGBColorSpace();
    }
    const bool srgb = space != nullptr && space->GetSrgbRead();
    SetPixelInt("TEXTURE_COLORSPACE", space != nullptr ? static_cast<int32_t>(space->GetInputValue()) : 0);

    // 5. Base.
    const NiTexturingProperty* texturing =
        property != nullptr ? property
                            : StateProperty<NiTexturingProperty>(propertyState, NiProperty::TEXTURING);
    const Map* base = texturing != nullptr ? texturing->GetBaseMap() : nullptr;
    if (base != nullptr)
    {
        SetMapSampler(pixel, "diffuseSampler", base, srgb);
        const Map* baseBlend =
            blending && property->GetBaseBlendMap() != nullptr ? property->GetBaseBlendMap() : base;
        SetMapSampler(pixel, "diffuseSampler_Blend", baseBlend, srgb);
    }
    else
    {
        NiTexture* fallback = CorvelShaderLibrary::GetWhiteTexture();
        for (const char* name : {"diffuseSampler", "diffuseSampler_Blend"})
        {
            if (ShaderConstantBinding* sampler = pixel->Find(name))
            {
                sampler->SetSampler(fallback, NiTexturingProperty::WRAP_S_WRAP_T, 0, true);
            }
        }
    }

    // 6. Tint.
    int32_t tintType = 0;
    if (property != nullptr)
    {
        const int32_t source = property->GetTintSource();
        const GenericShaderTexturingProperty::TintChannel& first = property->GetTintChannel(0);
        const GenericShaderTexturingProperty::TintChannel& second = property->GetTintChannel(1);
        if (source == 3 && property->GetTintMaskMap() != nullptr)
        {
            if (first.m_afValue[3] > kTintThreshold || second.m_afValue[3] > kTintThreshold)
            {
                tintType = 2;
                SetMapSampler(pixel, "tintMaskSampler", property->GetTintMaskMap(), false);
                const NiColor* colours1 = property->GetTintChannelColors(0);
                const NiColor* colours2 = property->GetTintChannelColors(1);
                SetColour(pixel, "tintColor1A", colours1[0]);
                SetColour(pixel, "tintColor1B", colours1[1]);
                SetColour(pixel, "tintColor1C", colours1[2]);
                SetColour(pixel, "tintColor2A", colours2[0]);
                SetColour(pixel, "tintColor2B", colours2[1]);
                SetColour(pixel, "tintColor2C", colours2[2]);
                const Map* maskBlend = blending && property->GetTintMaskBlendMap() != nullptr
                                           ? property->GetTintMaskBlendMap()
                                           : property->GetTintMaskMap();
                SetMapSampler(pixel, "tintMaskSampler_Blend", maskBlend, false);
            }
        }
        else if (source == 1 || source == 2)
        {
            const uint32_t channel = static_cast<uint32_t>(source - 1);
            if (property->GetTintChannel(channel).m_afValue[3] > kTintThreshold)
            {
                tintType = 1;
                const NiColor* colours = property->GetTintChannelColors(channel);
                SetColour(pixel, "tintColor1A", colours[0]);
                SetColour(pixel, "tintColor1B", colours[1]);
                SetColour(pixel, "tintColor1C", colours[2]);
            }
        }
    }
    SetPixelInt("TINTCOLOR_TYPE", tintType);

    // 7. Fog.
    if (GetFogOn() && GetRenderState(d3d::RS_FOGENABLE) == 0)
    {
        SetBothInt("USE_PIXEL_SHADER_FOG", 1);
        const float* fog = GetFogColor();
        SetPixelFloat4("fogColor", fog[0], fog[1], fog[2], 1.0f);
    }
    else
    {
        SetBothInt("USE_PIXEL_SHADER_FOG", 0);
    }

    // 8. Glow.
    const Map* glow = texturing != nullptr ? texturing->GetGlowMap() : nullptr;
    if (glow != nullptr)
    {
        SetPixelInt("USE_GLOW_MAP", 1);
        SetMapSampler(pixel, "glowSampler", glow, true);
        const Map* glowBlend =
            blending && property->GetGlowBlendMap() != nullptr ? property->GetGlowBlendMap() : glow;
        SetMapSampler(pixel, "glowSampler_Blend", glowBlend, true);
    }
    else
    {
        SetPixelInt("USE_GLOW_MAP", 0);
    }

    // 9. Dark.
    const Map* dark = texturing != nullptr ? texturing->GetDarkMap() : nullptr;
    if (dark != nullptr)
    {
        SetMapSampler(pixel, "darkSampler", dark, false);
    }
    SetPixelInt("USE_DARK_MAP", dark != nullptr ? 1 : 0);

    // 10. Normal, parallax, detail.
    const Map* detail = texturing != nullptr ? texturing->GetDetailMap() : nullptr;
    const Map* normal = property != nullptr ? property->GetGenericNormalMap() : nullptr;
    if (!vertexLight && normal != nullptr)
    {
        SetVertexInt("USE_NORMAL_MAP", 1);
        SetMapSampler(pixel, "normalSampler", normal, false);
        const Map* parallax = property->GetGenericParallaxMap();
        if (parallax != nullptr)
        {
            SetMapSampler(pixel, "parallaxSampler", parallax, false);
            SetPixelInt("DETAIL_NORMAL_PARALLAX_TYPE", 3);
            SetVertexInt("USE_PARALLAX_MAP", 1);
            const float s = property->GetParallaxScale() * -0.01f;
            const float h = property->GetParallaxOffset();
            SetVertexFloat4("parallaxOffsetScale", s * (h - 1.0f) * 0.5f, s, s * (h - 1.0f) * 0.5f, s);
        }
        else
        {
            SetMapSampler(pixel, "parallaxSampler", nullptr, false);
            SetPixelInt("DETAIL_NORMAL_PARALLAX_TYPE", 2);
            SetVertexInt("USE_PARALLAX_MAP", 0);
        }
    }
    else
    {
        SetVertexInt("USE_NORMAL_MAP", 0);
        SetVertexInt("USE_PARALLAX_MAP", 0);
        if (detail != nullptr)
        {
            SetPixelInt("DETAIL_NORMAL_PARALLAX_TYPE", 1);
            SetMapSampler(pixel, "detailSampler", detail, false);
        }
        else
        {
            SetPixelInt("DETAIL_NORMAL_PARALLAX_TYPE", 0);
        }
    }

    // 11. Specular.
    const bool specular = property != nullptr && property->GetSpecularEnabled();
    const float power = property != nullptr ? property->GetShininess() : 0.0f;
    const Map* specularMask = property != nullptr ? property->GetSpecularMaskMap() : nullptr;
    if (specular)
    {
        SetPixelFloat4("specularConstants", power, power - 1.0f, 1.0f, 1.0f);
        SetSplat(vertex, "specularPower", power);
        SetVertexInt("USE_SPECULAR", 1);
        if (specularMask != nullptr)
        {
            SetMapSampler(pixel, "specularMaskSampler", specularMask, srgb);
            const Map* maskBlend = blending && property->GetSpecularMaskBlendMap() != nullptr
                                       ? property->GetSpecularMaskBlendMap()
                                       : specularMask;
            SetMapSampler(pixel, "specularMaskSampler_Blend", maskBlend, srgb);
            SetPixelInt("SPECULAR_TYPE", vertexLight ? 2 : property->GetShininessSource() + 2);
        }
        else
        {
            SetMapSampler(pixel, "specularMaskSampler", nullptr, false);
            SetMapSampler(pixel, "specularMaskSampler_Blend", nullptr, false);
            SetPixelInt("SPECULAR_TYPE", 1);
        }
    }
    else
    {
        SetMapSampler(pixel, "specularMaskSampler", nullptr, false);
        SetMapSampler(pixel, "specularMaskSampler_Blend", nullptr, false);
        SetPixelInt("SPECULAR_TYPE", 0);
        SetVertexInt("USE_SPECULAR", 0);
    }

    // 12. Environment.
    NiTexture* environment = nullptr;
    if (property != nullptr && property->GetEnvironmentSource() == 1 &&
        property->GetEnvironmentMap() != nullptr)
    {
        environment = property->GetEnvironmentMap()->GetTexture();
    }
    else if (property != nullptr && property->GetEnvironmentSource() == 2)
    {
        environment = CorvelShaderLibrary::GetWorldReflectionTexture();
    }
    if (environment != nullptr)
    {
        if (NiIsKindOfClass(NiSourceCubeMap, environment))
        {
            SetPixelInt("USE_ENV_MAP", 2);
        }
        else
        {
            SetPixelInt("USE_ENV_MAP", 1);
            if (ShaderConstantBinding* sampler = pixel->Find("sphereMapSampler"))
            {
                sampler->SetSampler(environment, NiTexturingProperty::CLAMP_S_CLAMP_T,
                                    NiTexturingProperty::FILTER_BILERP_MIPNEAREST, true);
            }
        }
        const Map* reflect = property->GetReflectMap();
        const bool sharesMask = reflect != nullptr && specularMask != nullptr &&
                                reflect->GetTexture() == specularMask->GetTexture();
        if (sharesMask)
        {
            SetPixelInt("REFLECTMASK_TYPE", 2);
            SetMapSampler(pixel, "reflectMaskSampler", nullptr, false);
            SetMapSampler(pixel, "reflectMaskSampler_Blend", nullptr, false);
        }
        else
        {
            SetPixelInt("REFLECTMASK_TYPE", 1);
            SetMapSampler(pixel, "reflectMaskSampler", reflect, true);
            const Map* reflectBlend = blending && property->GetReflectBlendMap() != nullptr
                                          ? property->GetReflectBlendMap()
                                          : reflect;
            SetMapSampler(pixel, "reflectMaskSampler_Blend", reflectBlend, true);
        }
    }
    else
    {
        SetPixelInt("USE_ENV_MAP", 0);
        SetPixelInt("REFLECTMASK_TYPE", 0);
    }

    // 13. Fresnel.
    if (property != nullptr && property->GetFresnelEnabled() &&
        (!IsWhite(property->GetFresnelGlancing()) || !IsWhite(property->GetFresnelFacing())))
    {
        SetPixelInt("USE_FRESNEL", 1);
        const NiColor& facing = property->GetFresnelFacing();
        const NiColor& glancing = property->GetFresnelGlancing();
        SetColour(pixel, "fresnelFacingColor", facing);
        SetColour(pixel, "fresnelEdgeBrightening",
                  NiColor(glancing.r - facing.r, glancing.g - facing.g, glancing.b - facing.b));
        SetColour(vertex, "specularTint", facing);
    }
    else
    {
        SetPixelInt("USE_FRESNEL", 0);
        SetColour(vertex, "specularTint", NiColor(1.0f, 1.0f, 1.0f));
    }

    // 14. Falloff.
    const Map* falloff = property != nullptr ? property->GetAdditionalShaderMap() : nullptr;
    SetPixelInt("USE_FALLOFF_MAP", falloff != nullptr ? 1 : 0);
    if (falloff != nullptr)
    {
        SetMapSampler(pixel, "falloffSampler", falloff, false);
    }

    // 15. Texture-coordinate outputs.
    CoordinateCandidate primary = CandidateOf(base);
    if (!primary.present && property != nullptr)
    {
        primary = CandidateOf(normal != nullptr ? normal : specularMask);
    }
    CoordinateCandidate blend;
    if (property != nullptr)
    {
        for (const Map* map : {static_cast<const Map*>(property->GetBaseBlendMap()),
                               static_cast<const Map*>(property->GetTintMaskBlendMap()),
                               static_cast<const Map*>(property->GetGlowBlendMap()),
                               static_cast<const Map*>(property->GetSpecularMaskBlendMap()),
                               static_cast<const Map*>(property->GetReflectBlendMap())})
        {
            if (map != nullptr)
            {
                blend = CandidateOf(map);
                break;
            }
        }
    }
    CoordinateCandidate lightMap;
    int16_t lightMapSet = -1;
    int16_t lightMapPage = -1;
    if (property != nullptr)
    {
        property->GetLightmapSettings(lightMapSet, lightMapPage);
        if (lightMapSet >= 0 && property->GetLightmapTexture() != nullptr && !vertexLight)
        {
            lightMap.present = true;
            lightMap.set = static_cast<uint32_t>(lightMapSet);
        }
    }
    static const char* const kSources[4] = {"TEXCOORD_0_SOURCE", "TEXCOORD_1_SOURCE", "TEXCOORD_2_SOURCE",
                                            "TEXCOORD_3_SOURCE"};
    static const char* const kTransforms[4] = {"textureTransform0", "textureTransform1", "textureTransform2",
                                               "textureTransform3"};
    if (primary.transform != nullptr && primary.transform->GetMatrixDirty())
    {
        primary.transform->UpdateMatrix();
    }
    SetVertexInt(kSources[0], primary.present ? static_cast<int32_t>(primary.set) + 1 : 0);
    SetTransformRows(vertex, kTransforms[0], primary.present ? primary.transform : nullptr);
    m_pkCurrentBaseTransform = primary.present ? primary.transform : nullptr;
    uint32_t next = 1;
    auto assign = [&](const CoordinateCandidate& candidate, bool identity) -> bool
    {
        if (!candidate.present)
        {
            return true;
        }
        if (next >= 4)
        {
            return false;
        }
        NiTextureTransform* transform = identity ? nullptr : candidate.transform;
        if (transform != nullptr && transform->GetMatrixDirty())
        {
            transform->UpdateMatrix();
        }
        SetVertexInt(kSources[next], static_cast<int32_t>(candidate.set) + 1);
        SetTransformRows(vertex, kTransforms[next], transform);
        ++next;
        return true;
    };
    assign(blend, false);
    assign(CandidateOf(falloff), false);
    if (!assign(CandidateOf(detail), false))
    {
        SetPixelInt("DETAIL_NORMAL_PARALLAX_TYPE", 0);
    }
    if (!assign(CandidateOf(dark), false))
    {
        SetPixelInt("USE_DARK_MAP", 0);
    }
    m_bLightMapAssigned = lightMap.present && next < 4;
    assign(lightMap, true);
    for (; next < 4; ++next)
    {
        SetVertexInt(kSources[next], 0);
        SetTransformRows(vertex, kTransforms[next], nullptr);
    }

    // 16.
    const NiGeometryData* data = context.geometry != nullptr ? context.geometry->GetModelData() : nullptr;
    SetVertexInt("USE_COLORS", (data != nullptr && data->GetColors() != nullptr) || blending ? 1 : 0);

    // 17. Alpha scale.
    const NiMaterialProperty* material =
        StateProperty<NiMaterialProperty>(propertyState, NiProperty::MATERIAL);
    const bool bloom = CorvelShaderLibrary::GetBloomPass();
    float alphaScale = material != nullptr ? material->GetAlpha() : 1.0f;
    const bool overridden = property != nullptr && property->GetBlendMode() != 0;
    if (overridden)
    {
        alphaScale *= property->GetBlendAlphaFactor();
        if (bloom)
        {
            alphaScale *= 3.0f;
        }
    }
    SetSplat(vertex, "alphaScale", alphaScale);

    // 18. Distance fade.
    if (property != nullptr && property->GetDistanceFadeStart() >= 0.0f &&
        property->GetDistanceFadeEnd() >= 0.0f)
    {
        SetBothInt("USE_DISTANCE_FADE", 1);
        SetSplat(vertex, "distanceFadeOffset", property->GetDistanceFadeStart());
        SetSplat(vertex, "distanceFadeSpan",
                 property->GetDistanceFadeEnd() - property->GetDistanceFadeStart());
    }
    else
    {
        SetBothInt("USE_DISTANCE_FADE", 0);
    }

    // 19. Camera and fog constants.
    if (m_pkD3DRenderer != nullptr)
    {
        const d3d::Matrix& inverse = m_pkD3DRenderer->GetInverseViewMatrix();
        SetPixelFloat4("eyePosition", inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], 1.0f);
        SetVertexFloat4("eyePosition", inverse.m[3][0], inverse.m[3][1], inverse.m[3][2], 1.0f);
    }
    SetFogDepthConstants(propertyState, vertex->Find("fogConstants"));
    ShaderConstantBinding* viewProjection = vertex->Find("viewProjMatrix");
    if (viewProjection != nullptr && viewProjection->GetCount() == 4)
    {
        WriteViewProjection(m_pkD3DRenderer, viewProjection);
    }

    // 20. Bloom; the glow pass keeps only the glow, at the glow intensity.
    if (CorvelShaderLibrary::GetGlowPassEnabled())
    {
        SetPixelInt("IS_BLOOM_PASS", 2);
        SetSplat(pixel, "lumaScale", CorvelShaderLibrary::GetGlowIntensity());
    }
    else
    {
        SetPixelInt("IS_BLOOM_PASS", bloom ? (overridden ? 1 : 2) : 0);
        SetSplat(pixel, "lumaScale", bloom ? CorvelShaderLibrary::GetLumaScale() : 1.0f);
    }

    // 21.
    const NiAlphaProperty* alpha = StateProperty<NiAlphaProperty>(propertyState, NiProperty::ALPHA);
    SetPixelInt("IS_ALPHA_TESTED", alpha != nullptr && alpha->GetAlphaTesting() ? 1 : 0);

    // 22.
    const NiVertexColorProperty* vertexColours =
        StateProperty<NiVertexColorProperty>(propertyState, NiProperty::VERTEX_COLOR);
    const bool replace =
        texturing != nullptr && texturing->GetApplyMode() == NiTexturingProperty::APPLY_REPLACE;
    const bool emissiveOnly =
        vertexColours != nullptr && vertexColours->GetLightingMode() == NiVertexColorProperty::LIGHTING_E;
    const bool hasNormal = data != nullptr && data->GetNormals() != nullptr && !replace && !emissiveOnly;
    SetBothInt("HAS_NORMAL", hasNormal ? 1 : 0);

    // 23. Lighting.
    NiColor unlit(1.0f, 1.0f, 1.0f);
    if (property != nullptr && property->GetDarkMap() != nullptr)
    {
        unlit = property->GetDarkMapLightingScale();
    }
    if (replace)
    {
        SetBothInt("HAS_NORMAL", 0);
        SetupUnlit(m_kLightBindings, nullptr, NiColorA(unlit.r, unlit.g, unlit.b, 1.0f));
    }
    else if (emissiveOnly)
    {
        SetBothInt("HAS_NORMAL", 0);
        NiColor emissive = material != nullptr ? material->GetEmittance() : NiColor(0.0f, 0.0f, 0.0f);
        if (!IsWhite(unlit))
        {
            emissive = NiColor(emissive.r * unlit.r, emissive.g * unlit.g, emissive.b * unlit.b);
        }
        SetupUnlit(m_kLightBindings, vertexColours, NiColorA(emissive.r, emissive.g, emissive.b, 1.0f));
    }
    else
    {
        const float specularFactor = specular && power != 0.0f ? 0.5f + 0.5f / power : 0.0f;
        const GenericLightMapSource lightMaps(property != nullptr ? property->GetLightmapTexture() : nullptr);
        GatherLights(m_kLightBindings, context.effectState, context.worldBound, specularFactor, material,
                     vertexColours, NiColor(1.0f, 1.0f, 1.0f), &lightMaps, m_bLightMapAssigned,
                     LightingShaderLightState::kMaxPasses);
    }
}
