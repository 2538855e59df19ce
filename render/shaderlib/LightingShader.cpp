// The lighting shader's passes, render states, fog and constant writers.
#include "render/shaderlib/LightingShader.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiMaterialProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiStencilProperty.h"
#include "engine/core/NiZBufferProperty.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiDitherProperty.h"
#include "engine/scene/NiFogProperty.h"
#include "engine/scene/NiShadeProperty.h"
#include "engine/scene/NiSpecularProperty.h"
#include "engine/scene/NiWireframeProperty.h"
#include "platform/d3d9/D3D9States.h"
#include "render/shaderlib/ColorSpace.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/LightingShaderBindings.h"
#include "render/shaderlib/LightingShaderLights.h"
#include "render/shaderlib/StudioProgramSteps.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace d3d = plat::d3d9;

NiImplementRTTI(LightingShader, CorvelBaseShader);

namespace
{
uint32_t Bits(float value)
{
    return std::bit_cast<uint32_t>(value);
}

uint32_t PackChannel(float value)
{
    const float scaled = std::round(value * 255.0f);
    return scaled <= 0.0f ? 0u : (scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled));
}

template <class T> const T* Property(const NiPropertyState* state, int32_t type)
{
    return state != nullptr ? static_cast<const T*>(state->GetProperty(type)) : nullptr;
}
} // namespace

LightingShader::LightingShader() : m_iLightingMode(CorvelShaderLibrary::GetLightingModeDefault()) {}

LightingShader::~LightingShader() = default;

bool LightingShader::Initialize()
{
    m_pkBindings = nullptr;
    m_bPreProcessed = false;
    auto* renderer = dynamic_cast<NiDX9Renderer*>(NiRenderer::GetRenderer());
    if (renderer == nullptr)
    {
        SetInitialized(false);
        return false;
    }
    SetD3DRenderer(renderer);
    return true;
}

uint32_t LightingShader::PreProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                            const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                            const NiTransform&, const NiBound&)
{
    if (!IsInitialized() || m_pkD3DRenderState == nullptr)
    {
        return static_cast<uint32_t>(-1);
    }
    m_bPreProcessed = true;
    NiDX9RenderState* rs = m_pkD3DRenderState;
    // The render state compares with its cached values, so only changes reach the device.
    rs->SetWireframe(Property<NiWireframeProperty>(propertyState, NiProperty::WIREFRAME));
    rs->SetShade(Property<NiShadeProperty>(propertyState, NiProperty::SHADE));
    // The property state's properties are counted elsewhere; the cached states take their own count.
    m_pkAlphaProperty =
        const_cast<NiAlphaProperty*>(Property<NiAlphaProperty>(propertyState, NiProperty::ALPHA));
    rs->SetAlpha(m_pkAlphaProperty);
    rs->SetStencil(Property<NiStencilProperty>(propertyState, NiProperty::STENCIL));
    rs->SetZBuffer(Property<NiZBufferProperty>(propertyState, NiProperty::ZBUFFER));
    rs->SetDither(Property<NiDitherProperty>(propertyState, NiProperty::DITHER));
    rs->SetSpecular(Property<NiSpecularProperty>(propertyState, NiProperty::SPECULAR));
    rs->SetMaterial(
        const_cast<NiMaterialProperty*>(Property<NiMaterialProperty>(propertyState, NiProperty::MATERIAL)));
    SetupFog(propertyState);
    return 0;
}

void LightingShader::SetupFog(const NiPropertyState* propertyState)
{
    const auto* fog = Property<NiFogProperty>(propertyState, NiProperty::FOG);
    // A fog without depth would divide by zero: no fog at all.
    if (fog == nullptr || !fog->GetFog() || !(fog->GetDepth() > 0.0f))
    {
        m_bFogOn = false;
        SetRenderState(d3d::RS_FOGENABLE, 0);
        return;
    }
    m_bFogOn = true;
    const NiColor& colour = fog->GetFogColor();
    const float input[3] = {colour.r, colour.g, colour.b};
    if (!std::equal(input, input + 3, m_afLastFogInput))
    {
        std::copy(input, input + 3, m_afLastFogInput);
        if (const ColorSpace* srgb = GetSRGBColorSpace())
        {
            srgb->ToLinear(m_afFogColor, input);
        }
        else
        {
            std::copy(input, input + 3, m_afFogColor);
        }
        m_uiFogColor = (PackChannel(m_afFogColor[0]) << 16) | (PackChannel(m_afFogColor[1]) << 8) |
                       PackChannel(m_afFogColor[2]);
    }
    const ColorSpace* output = GetOutputColorSpace();
    NiDX9RenderState* rs = m_pkD3DRenderState;
    if (output == nullptr || !output->IsLinear())
    {
        SetRenderState(d3d::RS_FOGENABLE, 0);
        return;
    }
    const float nearDepth = rs->GetCameraNear();
    const float farDepth = rs->GetCameraFar();
    const float d = (farDepth - nearDepth) * fog->GetDepth();
    if (!(d != 0.0f) || !std::isfinite(d))
    {
        m_bFogOn = false;
        SetRenderState(d3d::RS_FOGENABLE, 0);
        return;
    }
    SetRenderState(d3d::RS_FOGDENSITY, Bits(1.0f / d));
    SetRenderState(d3d::RS_FOGSTART, Bits(farDepth - d));
    SetRenderState(d3d::RS_FOGEND, Bits(rs->GetMaxFogFactor() * d + farDepth));
    switch (fog->GetFogFunction())
    {
    case 1:
        SetRenderState(d3d::RS_FOGENABLE, 1);
        SetRenderState(d3d::RS_FOGCOLOR, m_uiFogColor);
        SetRenderState(d3d::RS_FOGTABLEMODE, d3d::FOG_NONE);
        SetRenderState(d3d::RS_FOGVERTEXMODE, d3d::FOG_LINEAR);
        SetRenderState(d3d::RS_RANGEFOGENABLE, 1);
        m_bPreProcessed = false;
        break;
    case 0:
        SetRenderState(d3d::RS_FOGENABLE, 1);
        SetRenderState(d3d::RS_FOGCOLOR, m_uiFogColor);
        SetRenderState(d3d::RS_FOGTABLEMODE, d3d::FOG_LINEAR);
        SetRenderState(d3d::RS_FOGVERTEXMODE, d3d::FOG_NONE);
        SetRenderState(d3d::RS_RANGEFOGENABLE, 0);
        m_bPreProcessed = false;
        break;
    default:
        SetRenderState(d3d::RS_FOGENABLE, 0);
        break;
    }
}

uint32_t LightingShader::UpdatePipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                        const NiPropertyState*, const NiDynamicEffectState*,
                                        const NiTransform&, const NiBound&)
{
    return 0;
}

uint32_t LightingShader::SetupRenderingPass(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                            const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                            const NiTransform&, const NiBound&)
{
    if (m_pkBindings == nullptr)
    {
        return 0;
    }
    const auto k = static_cast<int32_t>(m_uiLightPass);
    if (k == 0)
    {
        m_bTranslucent = GetRenderState(d3d::RS_ALPHABLENDENABLE) != 0;
    }
    else
    {
        // Later passes add their lights onto the first: no ambient terms again (a gathering
        // between passes has written the first pass's parameter values back), black fog.
        ClearAmbientForLaterPasses(*m_pkBindings);
        SetRenderState(d3d::RS_FOGCOLOR, 0);
        SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
        SetRenderState(d3d::RS_DESTBLEND, d3d::BLEND_ONE);
        if (!m_bTranslucent)
        {
            SetRenderState(d3d::RS_SRCBLEND, d3d::BLEND_ONE);
        }
    }
    WriteLightPassConstants(m_kLights, *m_pkBindings, k);
    ExtraPassSetup(propertyState);
    return 0;
}

uint32_t LightingShader::PostProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                             const NiPropertyState*, const NiDynamicEffectState*,
                                             const NiTransform&, const NiBound&)
{
    if (m_pkRenderStateGroup != nullptr)
    {
        m_pkRenderStateGroup->RestoreRenderStates();
    }
    return 0;
}

uint32_t LightingShader::GetLightPassCount() const
{
    return static_cast<uint32_t>(std::max(m_kLights.GetPassCount(), 0));
}

uint32_t LightingShader::FirstPass()
{
    m_uiLightPass = 0;
    m_uiShaderPass = 0;
    NiD3DShader::FirstPass();
    if (m_uiPassCount == 0)
    {
        m_kLights.ClearLightPasses();
        m_pkBindings = nullptr;
        return 0;
    }
    return m_uiPassCount * GetLightPassCount();
}

uint32_t LightingShader::NextPass()
{
    const uint32_t lightPasses = GetLightPassCount();
    ++m_uiLightPass;
    if (m_uiLightPass >= lightPasses)
    {
        NiD3DShader::NextPass();
        ++m_uiShaderPass;
        m_uiLightPass = 0;
        m_pkBindings = nullptr;
        if (m_uiShaderPass >= m_uiPassCount)
        {
            m_uiShaderPass = 0;
            m_kLights.ReleaseLightMaps();
            return 0;
        }
        return lightPasses * (m_uiPassCount - m_uiShaderPass);
    }
    if (m_uiLightPass == 1 && m_pkBindings != nullptr)
    {
        ClearAmbientForLaterPasses(*m_pkBindings);
    }
    return lightPasses * (m_uiPassCount - m_uiShaderPass) - m_uiLightPass;
}

void LightingShader::ResetLightPasses()
{
    m_pkBindings = nullptr;
    m_kLights.ResetLightPasses();
    m_uiLightPass = 0;
    m_uiShaderPass = 0;
}

void LightingShader::SetOutputColorSpace(LightingShaderBindings& bindings)
{
    const ColorSpace* output = GetOutputColorSpace();
    bindings.outputColorspace.SetInt(output != nullptr ? static_cast<int32_t>(output->GetOutputValue()) : 0);
    SetRenderState(d3d::RS_SRGBWRITEENABLE, output != nullptr && output->GetSrgbWrite() ? 1 : 0);
}

bool LightingShader::GatherLights(LightingShaderBindings& bindings, const NiDynamicEffectState* effectState,
                                  const NiBound& bound, float directionalBias,
                                  const NiMaterialProperty* material,
                                  const NiVertexColorProperty* vertexColours, const NiColor& colourMultiplier,
                                  const ILightMapProvider* lightMaps, bool useLightMaps, int32_t maxPasses)
{
    m_pkBindings = &bindings;
    // The colour space is a program parameter: it must be set before programs are looked for.
    SetOutputColorSpace(bindings);
    LightGatherInput input;
    input.lightList = effectState != nullptr ? effectState->GetLights() : nullptr;
    input.boundCentre = bound.GetCenter();
    input.boundRadius = bound.GetRadius();
    if (m_pkD3DRenderer != nullptr)
    {
        const d3d::Matrix& inverse = m_pkD3DRenderer->GetInverseViewMatrix();
        input.cameraPosition = NiPoint3(inverse.m[3][0], inverse.m[3][1], inverse.m[3][2]);
    }
    input.directionalBias = directionalBias;
    input.material = material;
    input.vertexColours = vertexColours;
    input.colourMultiplier = {colourMultiplier.r, colourMultiplier.g, colourMultiplier.b};
    input.lightMaps = lightMaps;
    input.useLightMaps = useLightMaps;
    m_pkLightMapProvider = useLightMaps ? lightMaps : nullptr;
    input.maxPasses = maxPasses;
    input.shadowsEnabled = CorvelShaderLibrary::GetShadowsEnabled();
    input.diffuseLightingOnly = CorvelShaderLibrary::GetDiffuseOnly();
    bindings.diffuseLightingOnly.SetInt(input.diffuseLightingOnly ? 1 : 0);
    LightingBindingsProgramTest programs(bindings);
    return m_kLights.GatherLights(input, programs);
}

bool LightingShader::SetMaxPasses(LightingShaderBindings& bindings, int32_t passes)
{
    m_pkBindings = &bindings;
    SetOutputColorSpace(bindings);
    LightingBindingsProgramTest programs(bindings);
    return m_kLights.SetMaxPasses(passes, programs);
}

bool LightingShader::SetupUnlit(LightingShaderBindings& bindings, const NiVertexColorProperty* vertexColours,
                                const NiColorA& colour)
{
    m_pkBindings = &bindings;
    SetOutputColorSpace(bindings);
    const float ambient[4] = {colour.r, colour.g, colour.b, 0.0f};
    m_pkLightMapProvider = nullptr;
    LightingBindingsProgramTest programs(bindings);
    return m_kLights.SetupUnlit(vertexColours, ambient, programs);
}

void LightingShader::ExtraPassSetup(const NiPropertyState*) {}

uint32_t LightingShader::SetSkinningConstants(NiGeometry* geometry, const NiSkinInstance* skin,
                                              const NiSkinPartition::Partition* partition,
                                              const NiTransform& world, ShaderConstantBinding* palette,
                                              ShaderConstantBinding* bonesPerVertex,
                                              ShaderConstantBinding* worldTransform) const
{
    return WriteSkinningConstants(m_pkD3DRenderer, geometry, skin, partition, world, palette, bonesPerVertex,
                                  worldTransform);
}

void LightingShader::SetFogDepthConstants(const NiPropertyState* propertyState,
                                          ShaderConstantBinding* binding) const
{
    if (binding == nullptr)
    {
        return;
    }
    const auto* fog = Property<NiFogProperty>(propertyState, NiProperty::FOG);
    if (!m_bFogOn || fog == nullptr || m_pkD3DRenderer == nullptr || m_pkD3DRenderState == nullptr)
    {
        binding->SetFloat4(1.0f, 0.0f, 1.0f, 0.0f);
        return;
    }
    // c and d are the projection's depth scale and offset: e is then the far plane and
    // e + d / c the depth range.
    const d3d::Matrix& projection = m_pkD3DRenderer->GetProjectionMatrix();
    const float c = projection.m[2][2];
    const float d = projection.m[3][2];
    const float r = m_pkD3DRenderState->GetMaxFogValue();
    const float e = d / (1.0f - c);
    const float g = (e + d / c) * fog->GetDepth();
    const float f = (1.0f / r - 1.0f) * g + e;
    const float span = f - e + g;
    const float s = f / span;
    const float o = -1.0f / span;
    if (!std::isfinite(s) || !std::isfinite(o))
    {
        binding->SetFloat4(1.0f, 0.0f, 1.0f, 0.0f);
        return;
    }
    binding->SetFloat4(s, o, s, o);
}

void LightingShader::SetRenderState(uint32_t state, uint32_t value)
{
    if (m_pkD3DRenderState != nullptr)
    {
        m_pkD3DRenderState->SetRenderState(state, value);
    }
}

uint32_t LightingShader::GetRenderState(uint32_t state) const
{
    return m_pkD3DRenderState != nullptr ? m_pkD3DRenderState->GetRenderState(state) : 0;
}
