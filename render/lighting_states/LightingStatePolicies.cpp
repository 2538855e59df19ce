// Binding and per-frame writing of the cached lighting state policies.
#include "render/lighting_states/LightingStatePolicies.h"

#include "render/shaderlib/LightingShader.h"
#include "render/shaderlib/LightingShaderBindings.h"
#include "render/shaderlib/LightingShaderLights.h"

#include <algorithm>
#include <utility>

namespace
{
void StoreRgb(float* slot, const NiColor& colour)
{
    slot[0] = colour.r;
    slot[1] = colour.g;
    slot[2] = colour.b;
}

template <class T> T* CastLight(const NiLight* light)
{
    // Gathered lights are the scene's; the state counts its own reference.
    return NiDynamicCast(T, const_cast<NiLight*>(light));
}
} // namespace

void TransposeMatrix4(float* m)
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = row + 1; column < 4; ++column)
        {
            std::swap(m[4 * row + column], m[4 * column + row]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Rim light

void RimlightUpdater::Bind(CachedShaderState* state, NiGeometry* geometry, LightingShaderBindings& bindings)
{
    m_spAmbientLight = nullptr;
    m_pRimSlot = nullptr;
    const LightingShader* shader = GetLightingShader(geometry);
    if (shader == nullptr)
    {
        return;
    }
    const NiLight* light = shader->GetLightState().GetLastAmbientLight();
    if (!NiIsExactKindOfClass(CorvelAmbientLight, light))
    {
        return;
    }
    m_spAmbientLight = CastLight<CorvelAmbientLight>(light);
    m_pRimSlot = ResolveConstantSlot(bindings.rimlightColorFalloff, *state, nullptr, false);
}

bool RimlightUpdater::Write()
{
    if (m_spAmbientLight == nullptr || m_pRimSlot == nullptr)
    {
        return true;
    }
    const NiColor colour = m_spAmbientLight->GetRimLightColour();
    const float reciprocal = m_spAmbientLight->GetRimLightFalloffReciprocal();
    StoreRgb(m_pRimSlot, colour);
    m_pRimSlot[3] = reciprocal;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sky light

void SkylightVSUpdater::Bind(CachedShaderState* state, NiGeometry* geometry, LightingShaderBindings& bindings)
{
    m_spAmbientLight = nullptr;
    m_pAmbientCoefficientsSlot = nullptr;
    m_uiCoefficientRegisters = 0;
    const LightingShader* shader = GetLightingShader(geometry);
    if (shader == nullptr)
    {
        return;
    }
    const NiLight* light = shader->GetLightState().GetLastAmbientLight();
    // The seven-register form holds spherical coefficients: two plain writes would not match what
    // the shader itself writes there, so that form is left as captured.
    if (!NiIsExactKindOfClass(CorvelAmbientLight, light) || bindings.sevenCoefficients)
    {
        return;
    }
    uint32_t registers = 0;
    ConstantSlot slot = ResolveConstantSlot(bindings.ambientCoefficients, *state, &registers, false);
    if (slot == nullptr)
    {
        return;
    }
    m_spAmbientLight = CastLight<CorvelAmbientLight>(light);
    m_pAmbientCoefficientsSlot = slot;
    m_uiCoefficientRegisters = std::min(registers, 2u);
}

bool SkylightVSUpdater::Write()
{
    if (m_spAmbientLight == nullptr)
    {
        return true;
    }
    const NiColor ambient = m_spAmbientLight->GetAmbientColor();
    const NiColor sky = m_spAmbientLight->GetSkyLightColour();
    const float half[3] = {0.5f * sky.r, 0.5f * sky.g, 0.5f * sky.b};
    float* c = m_pAmbientCoefficientsSlot;
    c[0] = ambient.r + half[0];
    c[1] = ambient.g + half[1];
    c[2] = ambient.b + half[2];
    c[3] = 0.0f;
    if (m_uiCoefficientRegisters >= 2)
    {
        c[4] = NegateLightValue(half[0]);
        c[5] = NegateLightValue(half[1]);
        c[6] = NegateLightValue(half[2]);
        c[7] = 0.0f;
    }
    return true;
}

void SkylightPSUpdater::Bind(CachedShaderState* state, NiGeometry* geometry, LightingShaderBindings& bindings)
{
    m_spAmbientLight = nullptr;
    m_pSkyLight = nullptr;
    m_pBaseAmbientSlot = nullptr;
    m_pSkylightSlot = nullptr;
    const LightingShader* shader = GetLightingShader(geometry);
    if (shader == nullptr)
    {
        return;
    }
    const NiLight* light = shader->GetLightState().GetLastAmbientLight();
    m_spAmbientLight = const_cast<NiLight*>(light);
    m_pSkyLight = CastLight<CorvelAmbientLight>(light);
    m_pBaseAmbientSlot = ResolveConstantSlot(bindings.baseAmbientColor, *state);
    m_pSkylightSlot = ResolveConstantSlot(bindings.skylightColor, *state);
}

bool SkylightPSUpdater::Write()
{
    if (m_spAmbientLight == nullptr)
    {
        return true;
    }
    const NiColor ambient = m_spAmbientLight->GetAmbientColor();
    // Only the Corvel ambient light has a sky; any other gives none, as the shader's own pass does.
    const NiColor sky = m_pSkyLight != nullptr ? m_pSkyLight->GetSkyLightColour() : NiColor(0.0f, 0.0f, 0.0f);
    StoreRgb(m_pBaseAmbientSlot, ambient);
    m_pBaseAmbientSlot[3] = 0.0f;
    StoreRgb(m_pSkylightSlot, sky);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Directional and point light slots

template <int N>
void DirectionalLightUpdater<N>::Bind(CachedShaderState* state, NiGeometry* geometry,
                                      LightingShaderBindings& bindings)
{
    m_spLight = nullptr;
    const LightingShader* shader = GetLightingShader(geometry);
    if (shader == nullptr)
    {
        return;
    }
    m_spLight = CastLight<NiDirectionalLight>(GetSlotLight(*shader, N));
    const LightSlotBindings& slot = bindings.lights[N];
    m_pDirectionSlot = ResolveConstantSlot(slot.direction, *state);
    m_pColorSlot = ResolveConstantSlot(slot.colour, *state);
    m_pSpecularSlot = ResolveConstantSlot(slot.specular, *state);
}

template <int N> bool DirectionalLightUpdater<N>::Write()
{
    if (m_spLight == nullptr)
    {
        return true;
    }
    const NiPoint3 direction = m_spLight->GetWorldDirection();
    const NiColor diffuse = m_spLight->GetDiffuseColor();
    const NiColor specular = m_spLight->GetSpecularColor();
    m_pDirectionSlot[0] = NegateLightValue(direction.x);
    m_pDirectionSlot[1] = NegateLightValue(direction.y);
    m_pDirectionSlot[2] = NegateLightValue(direction.z);
    StoreRgb(m_pColorSlot, diffuse);
    StoreRgb(m_pSpecularSlot, specular);
    return true;
}

template <int N>
void PointLightUpdater<N>::Bind(CachedShaderState* state, NiGeometry* geometry,
                                LightingShaderBindings& bindings)
{
    m_spLight = nullptr;
    m_pPointLight = nullptr;
    m_spColorScale = nullptr;
    const LightingShader* shader = GetLightingShader(geometry);
    if (shader == nullptr)
    {
        return;
    }
    const NiLight* light = GetSlotLight(*shader, N);
    m_spLight = const_cast<NiLight*>(light);
    const LightSlotBindings& slot = bindings.lights[N];
    m_pColorSlot = ResolveConstantSlot(slot.colour, *state);
    m_pSpecularSlot = ResolveConstantSlot(slot.specular, *state);
    m_pPointLight = CastLight<CorvelPointLight>(light);
    if (m_pPointLight != nullptr)
    {
        m_spColorScale = m_pPointLight->GetColourScale();
    }
    m_pFalloffSlot = ResolveConstantSlot(slot.falloff, *state);
    m_pPixelPositionSlot = ResolveConstantSlot(slot.pixelPosition, *state);
    m_pVertexPositionSlot = ResolveConstantSlot(slot.vertexPosition, *state);
}

template <int N> bool PointLightUpdater<N>::Write()
{
    if (m_spLight == nullptr)
    {
        return true;
    }
    NiColor diffuse = m_spLight->GetDiffuseColor();
    NiColor specular = m_spLight->GetSpecularColor();
    float falloff[2] = {1.0f, 0.0f};
    if (m_pPointLight != nullptr)
    {
        falloff[0] = m_pPointLight->GetFalloffA();
        falloff[1] = m_pPointLight->GetFalloffB();
    }
    if (m_spColorScale != nullptr)
    {
        const NiColor& d = m_spColorScale->m_kDiffuse;
        const NiColor& s = m_spColorScale->m_kSpecular;
        diffuse = NiColor(diffuse.r * d.r, diffuse.g * d.g, diffuse.b * d.b);
        specular = NiColor(specular.r * s.r, specular.g * s.g, specular.b * s.b);
    }
    m_pFalloffSlot[0] = falloff[0];
    m_pFalloffSlot[1] = falloff[1];
    StoreRgb(m_pColorSlot, diffuse);
    StoreRgb(m_pSpecularSlot, specular);
    const NiPoint3 position = m_spLight->GetWorldTranslate();
    m_pPixelPositionSlot[0] = position.x;
    m_pPixelPositionSlot[1] = position.y;
    m_pPixelPositionSlot[2] = position.z;
    m_pVertexPositionSlot[0] = position.x;
    m_pVertexPositionSlot[1] = position.y;
    m_pVertexPositionSlot[2] = position.z;
    return true;
}

template struct DirectionalLightUpdater<0>;
template struct DirectionalLightUpdater<1>;
template struct DirectionalLightUpdater<2>;
template struct PointLightUpdater<0>;
template struct PointLightUpdater<1>;
template struct PointLightUpdater<2>;

// ---------------------------------------------------------------------------------------------
// Shadow-mapped directional light

void DirectionalShadowmapUpdater<0>::Bind(CachedShaderState* state, NiGeometry* geometry,
                                          LightingShaderBindings& bindings)
{
    m_spLight = nullptr;
    m_spShadowMapGenerator = nullptr;
    const LightingShader* shader = GetLightingShader(geometry);
    if (shader == nullptr)
    {
        return;
    }
    const LightSlotBindings& slot = bindings.lights[0];
    m_pColorSlot = ResolveConstantSlot(slot.colour, *state);
    m_pSpecularSlot = ResolveConstantSlot(slot.specular, *state);
    m_pDirectionSlot = ResolveConstantSlot(slot.direction, *state);
    uint32_t registers = 0;
    m_pWorldToLightProjSlot = ResolveConstantSlot(slot.shadowMatrix, *state, &registers);
    // A matrix constant given fewer registers is written only as far as it reaches.
    m_uiMatrixRegisters = std::min(registers, 3u);
    m_pLightmapShadowCoeffSlot = ResolveConstantSlot(slot.lightMapShadowCoefficients, *state);
    const NiLight* light = GetSlotLight(*shader, 0);
    m_spLight = CastLight<NiDirectionalLight>(light);
    if (m_spLight != nullptr)
    {
        m_spShadowMapGenerator = CorvelShadowGenerator::FindOnLight(m_spLight);
    }
}

bool DirectionalShadowmapUpdater<0>::Write()
{
    if (m_spLight == nullptr)
    {
        return true;
    }
    if (m_spShadowMapGenerator != nullptr)
    {
        float matrix[16];
        std::copy(m_spShadowMapGenerator->GetWorldToLightMatrix(),
                  m_spShadowMapGenerator->GetWorldToLightMatrix() + 16, matrix);
        TransposeMatrix4(matrix);
        std::copy(matrix, matrix + 4 * m_uiMatrixRegisters, m_pWorldToLightProjSlot);
        if (const auto* studio =
                NiDynamicCast(CorvelDirectionalLight, static_cast<NiDirectionalLight*>(m_spLight)))
        {
            const float* coefficient = studio->GetShadowParameters();
            m_pLightmapShadowCoeffSlot[0] = coefficient[0];
            m_pLightmapShadowCoeffSlot[1] = coefficient[1];
            m_pLightmapShadowCoeffSlot[2] = coefficient[2];
        }
    }
    const NiPoint3 direction = m_spLight->GetWorldDirection();
    const NiColor diffuse = m_spLight->GetDiffuseColor();
    const NiColor specular = m_spLight->GetSpecularColor();
    m_pDirectionSlot[0] = NegateLightValue(direction.x);
    m_pDirectionSlot[1] = NegateLightValue(direction.y);
    m_pDirectionSlot[2] = NegateLightValue(direction.z);
    StoreRgb(m_pColorSlot, diffuse);
    StoreRgb(m_pSpecularSlot, specular);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Light maps and the draw verdict

MiscLightingStateUpdater::MiscLightingStateUpdater()
{
    for (NiColor& colour : m_akMultiplier)
    {
        colour = NiColor(0.0f, 0.0f, 0.0f);
    }
}

void MiscLightingStateUpdater::Bind(CachedShaderState* state, NiGeometry* geometry,
                                    LightingShaderBindings& bindings)
{
    m_iMultiplierCount = 0;
    for (int32_t i = 0; i < kMaxEntries; ++i)
    {
        m_apMultiplierScale[i] = nullptr;
        m_apMultiplierSlot[i] = nullptr;
    }
    m_spAlphaProperty = nullptr;
    const LightingShader* shader = GetLightingShader(geometry);
    if (shader == nullptr)
    {
        return;
    }
    if (const ILightMapProvider* provider = shader->GetLightMapProvider())
    {
        // The arrays and the multiplier constants hold four entries whatever the provider says.
        m_iMultiplierCount =
            static_cast<int32_t>(std::min<uint32_t>(provider->GetLightMapCount(), kMaxEntries));
        for (int32_t i = 0; i < m_iMultiplierCount; ++i)
        {
            const ILightMapProvider::LightMap map = provider->GetLightMap(static_cast<uint32_t>(i));
            m_akMultiplier[i] = map.colour;
            m_apMultiplierScale[i] = map.modulation;
            m_apMultiplierSlot[i] = ResolveConstantSlot(bindings.diffuseLightmapMultiplier[i], *state);
        }
    }
    m_spAlphaProperty = shader->GetAlphaProperty();
}

bool MiscLightingStateUpdater::Write()
{
    for (int32_t i = 0; i < m_iMultiplierCount; ++i)
    {
        NiColor colour = m_akMultiplier[i];
        if (const NiColor* scale = m_apMultiplierScale[i])
        {
            colour = NiColor(colour.r * scale->r, colour.g * scale->g, colour.b * scale->b);
        }
        StoreRgb(m_apMultiplierSlot[i], colour);
    }
    return m_spAlphaProperty == nullptr || !m_spAlphaProperty->GetAlphaBlending();
}
