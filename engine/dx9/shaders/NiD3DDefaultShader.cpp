// The fixed-function default shader: stage recipes and the per-geometry pass construction.
#include "engine/dx9/shaders/NiD3DDefaultShader.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTextureEffect.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/core/math/NiPlane.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/NiDX9TextureData.h"
#include "engine/dx9/resources/NiDX9TextureManager.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiDX9LightManager.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFogProperty.h"
#include "platform/d3d9/D3D9States.h"

#include <algorithm>
#include <bit>

namespace d3d = plat::d3d9;

NiImplementRTTI(NiD3DDefaultShader, NiD3DShader);

namespace
{
// The engine's blend functions as Direct3D blend factors.
uint32_t D3DBlend(uint32_t function)
{
    static constexpr uint32_t kTable[NiAlphaProperty::ALPHA_MAX_MODES] = {
        d3d::BLEND_ONE,       d3d::BLEND_ZERO,         d3d::BLEND_SRCCOLOR,   d3d::BLEND_INVSRCCOLOR,
        d3d::BLEND_DESTCOLOR, d3d::BLEND_INVDESTCOLOR, d3d::BLEND_SRCALPHA,   d3d::BLEND_INVSRCALPHA,
        d3d::BLEND_DESTALPHA, d3d::BLEND_INVDESTALPHA, d3d::BLEND_SRCALPHASAT};
    return function < NiAlphaProperty::ALPHA_MAX_MODES ? kTable[function] : d3d::BLEND_ONE;
}

bool UsesAlpha(uint32_t function)
{
    switch (function)
    {
    case NiAlphaProperty::ALPHA_SRCALPHA:
    case NiAlphaProperty::ALPHA_INVSRCALPHA:
    case NiAlphaProperty::ALPHA_DESTALPHA:
    case NiAlphaProperty::ALPHA_INVDESTALPHA:
    case NiAlphaProperty::ALPHA_SRCALPHASAT:
        return true;
    default:
        return false;
    }
}

NiTexturingProperty::Map* Present(NiTexturingProperty::Map* map)
{
    return map != nullptr && map->GetTexture() != nullptr ? map : nullptr;
}

} // namespace

NiD3DDefaultShader::NiD3DDefaultShader() : m_uiBumpOp(d3d::TOP_DISABLE)
{
    SetName(NiFixedString(kName));
    SetDefaultImplementation(true);
    // This shader applies the property state and the lights itself, before the base operation.
    m_bUsePropertyState = false;
    m_bUseLightManager = false;
    m_kPassFog.reserve(8);
}

NiD3DDefaultShader::~NiD3DDefaultShader() = default;

bool NiD3DDefaultShader::Initialize()
{
    if (IsInitialized())
    {
        return true;
    }
    NiDX9Renderer* renderer = NiDX9Renderer::GetDX9Renderer();
    if (renderer == nullptr)
    {
        return false;
    }
    SetD3DRenderer(renderer);
    SetInitialized(true);
    const uint32_t textureOps = renderer->GetDeviceCaps().textureOpCaps;
    m_bBlendTextureAlpha = (textureOps & d3d::TEXOPCAPS_BLENDTEXTUREALPHA) != 0;
    if ((textureOps & d3d::TEXOPCAPS_BUMPENVMAPLUMINANCE) != 0)
    {
        m_uiBumpOp = d3d::TOP_BUMPENVMAPLUMINANCE;
    }
    else if ((textureOps & d3d::TEXOPCAPS_BUMPENVMAP) != 0)
    {
        m_uiBumpOp = d3d::TOP_BUMPENVMAP;
    }
    return true;
}

uint32_t NiD3DDefaultShader::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                                NiGeometryBufferData* bufferData,
                                                const NiPropertyState* propertyState,
                                                const NiDynamicEffectState* effectState,
                                                const NiTransform& world, const NiBound& worldBound)
{
    if (m_pkD3DRenderState != nullptr)
    {
        m_pkD3DRenderState->SetProperties(propertyState);
    }
    if (m_pkD3DRenderer != nullptr && m_pkD3DRenderer->GetLightManager() != nullptr)
    {
        m_pkD3DRenderer->GetLightManager()->SetState(
            NiGetPropertyOrDefault<NiTexturingProperty>(propertyState, NiProperty::TEXTURING), effectState,
            NiGetPropertyOrDefault<NiVertexColorProperty>(propertyState, NiProperty::VERTEX_COLOR));
    }
    const uint32_t result = NiD3DShader::PreProcessPipeline(geometry, skin, bufferData, propertyState,
                                                            effectState, world, worldBound);
    if (m_pkD3DRenderState != nullptr)
    {
        m_uiOldLightingValue = m_pkD3DRenderState->GetRenderState(d3d::RS_LIGHTING);
    }
    return result;
}

uint32_t NiD3DDefaultShader::UpdatePipeline(NiGeometry* geometry, const NiSkinInstance*,
                                            NiGeometryBufferData* bufferData,
                                            const NiPropertyState* propertyState,
                                            const NiDynamicEffectState* effectState, const NiTransform&,
                                            const NiBound&)
{
    if (ReuseSimplePipeline(bufferData, geometry, propertyState, effectState))
    {
        return 0;
    }
    ResetPasses();
    ConstructPipeline(bufferData, geometry, propertyState, effectState);
    RememberSimplePipeline(geometry, propertyState);
    return 0;
}

bool NiD3DDefaultShader::GetSimpleInputs(NiGeometry* geometry, const NiPropertyState* propertyState,
                                         SimpleInputs& inputs) const
{
    // Shaders built on this one may change its passes in their own steps.
    if (GetRTTI() != &ms_RTTI || geometry == nullptr || geometry->GetModelData() == nullptr)
    {
        return false;
    }
    for (const std::vector<NiTextureEffect*>& list : m_akEffects)
    {
        if (!list.empty())
        {
            return false;
        }
    }
    const auto* texturing = NiGetPropertyOrDefault<NiTexturingProperty>(propertyState, NiProperty::TEXTURING);
    const auto* alpha = NiGetPropertyOrDefault<NiAlphaProperty>(propertyState, NiProperty::ALPHA);
    if (texturing == nullptr || alpha == nullptr || texturing->GetDecalMapCount() != 0)
    {
        return false;
    }
    for (uint32_t slot = NiTexturingProperty::BASE_INDEX + 1; slot <= NiTexturingProperty::BUMP_INDEX; ++slot)
    {
        if (Present(texturing->GetMap(slot)) != nullptr)
        {
            return false;
        }
    }
    const NiTexturingProperty::Map* base = Present(texturing->GetBaseMap());
    if (base != nullptr && base->GetTextureTransform() != nullptr)
    {
        return false;
    }
    inputs.m_pkBaseTexture = base != nullptr ? base->GetTexture() : nullptr;
    inputs.m_usTexturingFlags = texturing->GetFlags();
    inputs.m_usBaseFlags = base != nullptr ? base->GetFlags() : 0;
    inputs.m_usAlphaFlags = alpha->GetFlags();
    inputs.m_usTextureSets = geometry->GetModelData()->GetTextureSets();
    inputs.m_uiMaxStages = NiDX9RenderState::GetMaxTextureStages();
    inputs.m_uiMaxTextures = NiDX9RenderState::GetMaxSimultaneousTextures();
    return true;
}

void NiD3DDefaultShader::RememberSimplePipeline(NiGeometry* geometry, const NiPropertyState* propertyState)
{
    SimplePipeline& kept = m_kSimple;
    kept.m_bValid = false;
    // One pass (so no fog passes either) without blend states, programs or stages of other textures.
    const NiD3DPass* pass = m_uiPassCount == 1 ? GetPass(0) : nullptr;
    if (pass == nullptr || m_pkCurrentPass != nullptr || pass->GetRefCount() != 1 ||
        pass->GetRenderStateGroup() != nullptr || pass->GetPixelShader() != nullptr ||
        pass->GetVertexShader() != nullptr || !GetSimpleInputs(geometry, propertyState, kept.m_kInputs))
    {
        return;
    }
    uint32_t baseStages = 0;
    for (uint32_t i = 0; i < pass->GetStageArraySize(); ++i)
    {
        const NiD3DTextureStage* stage = pass->GetStage(i);
        if (stage == nullptr || stage->GetTexture() == nullptr)
        {
            continue;
        }
        if (stage->GetTexture() != kept.m_kInputs.m_pkBaseTexture || stage->GetRefCount() != 1)
        {
            return;
        }
        baseStages |= 1u << i;
    }
    kept.m_pkPass = pass;
    kept.m_uiStageCount = pass->GetStageCount();
    kept.m_uiBaseStages = baseStages;
    kept.m_uiMaxTextureIndex = m_uiMaxTextureIndex;
    kept.m_bReserveBaseAlpha = m_bReserveBaseAlpha;
    kept.m_bDiffuseAlpha = m_bDiffuseAlpha;
    kept.m_bValid = true;
}

bool NiD3DDefaultShader::ReuseSimplePipeline(NiGeometryBufferData* bufferData, NiGeometry* geometry,
                                             const NiPropertyState* propertyState,
                                             const NiDynamicEffectState* effectState)
{
    SimplePipeline& kept = m_kSimple;
    if (!kept.m_bValid || bufferData == nullptr)
    {
        return false;
    }
    SetEffectState(effectState);
    SimpleInputs inputs;
    NiD3DPass* pass = m_uiPassCount == 1 ? GetPass(0) : nullptr;
    // The last draw leaves its pass current; nothing else may hold it.
    const bool current = m_pkCurrentPass != nullptr;
    if (pass != kept.m_pkPass || (current && m_pkCurrentPass != pass) ||
        pass->GetRefCount() != (current ? 2 : 1) || pass->GetStageCount() != kept.m_uiStageCount ||
        !GetSimpleInputs(geometry, propertyState, inputs) || !inputs.SameShape(kept.m_kInputs))
    {
        kept.m_bValid = false;
        return false;
    }
    for (uint32_t stages = kept.m_uiBaseStages; stages != 0; stages &= stages - 1)
    {
        const NiD3DTextureStage* stage = pass->GetStage(static_cast<uint32_t>(std::countr_zero(stages)));
        if (stage == nullptr || stage->GetRefCount() != 1)
        {
            kept.m_bValid = false;
            return false;
        }
    }
    SetCurrentPass(nullptr);
    for (uint32_t stages = kept.m_uiBaseStages; stages != 0; stages &= stages - 1)
    {
        pass->GetStage(static_cast<uint32_t>(std::countr_zero(stages)))->SetTexture(inputs.m_pkBaseTexture);
    }
    kept.m_kInputs.m_pkBaseTexture = inputs.m_pkBaseTexture;
    // What a rebuild leaves behind.
    m_uiCurrentPass = 0;
    m_uiMaxTextureIndex = kept.m_uiMaxTextureIndex;
    m_uiFreeStages = 0;
    m_uiFreeTextures = 0;
    m_bReserveBaseAlpha = kept.m_bReserveBaseAlpha;
    m_bDiffuseAlpha = kept.m_bDiffuseAlpha;
    return true;
}

uint32_t NiD3DDefaultShader::PostProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                                 const NiPropertyState*, const NiDynamicEffectState*,
                                                 const NiTransform&, const NiBound&)
{
    if (m_pkD3DRenderState != nullptr &&
        m_pkD3DRenderState->GetRenderState(d3d::RS_LIGHTING) != m_uiOldLightingValue)
    {
        m_pkD3DRenderState->SetRenderState(d3d::RS_LIGHTING, m_uiOldLightingValue);
    }
    if (m_pkRenderStateGroup != nullptr)
    {
        m_pkRenderStateGroup->RestoreRenderStates();
    }
    return 0;
}

void NiD3DDefaultShader::ResetFrameData()
{
    for (std::vector<NiTextureEffect*>& list : m_akEffects)
    {
        list.clear();
    }
    m_pkLastEffectState = nullptr;
    m_bEffectsGathered = false;
}

void NiD3DDefaultShader::SetEffectState(const NiDynamicEffectState* effectState)
{
    if (m_bEffectsGathered && effectState == m_pkLastEffectState)
    {
        return;
    }
    ResetFrameData();
    m_pkLastEffectState = effectState;
    m_bEffectsGathered = true;
    if (effectState == nullptr)
    {
        return;
    }
    NiDX9TextureManager* textures =
        m_pkD3DRenderer != nullptr ? m_pkD3DRenderer->GetTextureManager() : nullptr;
    const auto consider = [&](NiDynamicEffect* candidate)
    {
        auto* effect = NiDynamicCast(NiTextureEffect, candidate);
        if (effect == nullptr || !effect->GetSwitch() || effect->GetEffectTexture() == nullptr)
        {
            return;
        }
        // A texture that cannot get renderer data cannot be bound.
        if (textures != nullptr)
        {
            textures->GetTextureFormat(effect->GetEffectTexture());
            if (NiDX9TextureData::GetFrom(effect->GetEffectTexture()) == nullptr)
            {
                return;
            }
        }
        const bool clips = effect->GetClippingPlaneEnable();
        switch (effect->GetTextureType())
        {
        case NiTextureEffect::PROJECTED_LIGHT:
            m_akEffects[clips ? LIGHTS_CLIPPED : LIGHTS].push_back(effect);
            break;
        case NiTextureEffect::PROJECTED_SHADOW:
            m_akEffects[clips ? SHADOWS_CLIPPED : SHADOWS].push_back(effect);
            break;
        case NiTextureEffect::ENVIRONMENT_MAP:
            m_akEffects[ENVIRONMENT_MAPS].push_back(effect);
            break;
        case NiTextureEffect::FOG_MAP:
            m_akEffects[FOG_MAPS].push_back(effect);
            break;
        default:
            break;
        }
    };
    for (const NiDynamicEffectState::ListItem* item = effectState->GetProjectedLights(); item != nullptr;
         item = item->m_pNext)
    {
        consider(item->m_pkEffect);
    }
    for (const NiDynamicEffectState::ListItem* item = effectState->GetProjectedShadows(); item != nullptr;
         item = item->m_pNext)
    {
        consider(item->m_pkEffect);
    }
    consider(effectState->GetEnvironmentMap());
    consider(effectState->GetFogMap());
}

void NiD3DDefaultShader::StartPass(uint32_t sourceBlend, uint32_t destinationBlend, bool reserveBaseAlpha,
                                   bool diffuseAlpha)
{
    m_kSimple.m_bValid = false;
    if (PassIsOpen())
    {
        return;
    }
    NiD3DPass* pass = NiD3DPass::CreateNewPass();
    if (pass == nullptr)
    {
        return;
    }
    const uint32_t index = m_uiPassCount;
    if (index >= m_kPasses.size())
    {
        m_kPasses.resize(index + 1, nullptr);
    }
    if (m_kPasses[index] != nullptr)
    {
        m_kPasses[index]->DecRefCount();
    }
    pass->IncRefCount();
    m_kPasses[index] = pass;
    m_pkCurrentPass = pass;
    if (index != 0)
    {
        NiD3DRenderStateGroup* group = pass->GetOrCreateRenderStateGroup();
        if (sourceBlend == d3d::BLEND_ONE && destinationBlend == d3d::BLEND_ZERO)
        {
            group->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0, true);
        }
        else
        {
            group->SetRenderState(d3d::RS_SRCBLEND, sourceBlend, false);
            group->SetRenderState(d3d::RS_DESTBLEND, destinationBlend, false);
            group->SetRenderState(d3d::RS_ALPHABLENDENABLE, 1, true);
        }
    }
    m_uiFreeStages = NiDX9RenderState::GetMaxTextureStages();
    m_uiFreeTextures = NiDX9RenderState::GetMaxSimultaneousTextures();
    if (reserveBaseAlpha)
    {
        m_uiFreeStages = m_uiFreeStages > 0 ? m_uiFreeStages - 1 : 0;
        m_uiFreeTextures = m_uiFreeTextures > 0 ? m_uiFreeTextures - 1 : 0;
    }
    m_bReserveBaseAlpha = reserveBaseAlpha;
    m_bDiffuseAlpha = diffuseAlpha;
}

void NiD3DDefaultShader::FinishPass(NiTexturingProperty::Map* baseMap)
{
    if (!PassIsOpen())
    {
        return;
    }
    if (m_bReserveBaseAlpha && baseMap != nullptr)
    {
        // The reserved stage carries the base map's alpha through the pass.
        m_uiFreeStages += 1;
        m_uiFreeTextures += 1;
        const bool diffuse = m_bDiffuseAlpha;
        m_bDiffuseAlpha = false;
        NiD3DTextureStage* stage = AddMapStage(0, baseMap);
        m_bDiffuseAlpha = diffuse;
        if (stage != nullptr)
        {
            stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG2);
            stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_MODULATE);
            stage->SetStageState(d3d::TSS_ALPHAARG2, d3d::TA_DIFFUSE);
        }
    }
    NiD3DPass* pass = m_pkCurrentPass;
    m_pkCurrentPass = nullptr;
    pass->DecRefCount();
    ++m_uiPassCount;
    m_uiFreeStages = 0;
    m_uiFreeTextures = 0;
}

bool NiD3DDefaultShader::HasRoom(uint32_t stages, uint32_t textures) const
{
    if (!PassIsOpen())
    {
        return false;
    }
    const uint32_t highWater = m_pkCurrentPass->GetCurrentStage();
    return m_uiFreeStages >= stages && m_uiFreeTextures >= textures &&
           NiDX9RenderState::GetMaxTextureStages() >= highWater + stages &&
           NiDX9RenderState::GetMaxSimultaneousTextures() >=
               m_pkCurrentPass->GetTexturedStageCount() + textures;
}

NiD3DTextureStage* NiD3DDefaultShader::NewStage(NiTexture* texture)
{
    if (!PassIsOpen())
    {
        return nullptr;
    }
    const uint32_t highWater = m_pkCurrentPass->GetCurrentStage();
    const uint32_t extra = texture != nullptr ? 1 : 0;
    const uint32_t textures = NiDX9RenderState::GetMaxSimultaneousTextures();
    if (NiDX9RenderState::GetMaxTextureStages() <= highWater || m_uiFreeStages == 0 ||
        (texture != nullptr && m_uiFreeTextures == 0) ||
        textures < m_pkCurrentPass->GetTexturedStageCount() + extra || textures < highWater + extra)
    {
        return nullptr;
    }
    NiD3DTextureStage* stage = NiD3DTextureStage::CreateNewStage();
    if (stage == nullptr)
    {
        return nullptr;
    }
    stage->SetTexture(texture);
    if (m_pkCurrentPass->SetStage(highWater, stage) != 0)
    {
        stage->DecRefCount();
        return nullptr;
    }
    stage->DecRefCount();
    --m_uiFreeStages;
    if (texture != nullptr && m_uiFreeTextures > 0)
    {
        --m_uiFreeTextures;
    }
    return stage;
}

NiD3DTextureStage* NiD3DDefaultShader::AddMapStage(uint32_t, NiTexturingProperty::Map* map)
{
    NiD3DTextureStage* stage = NewStage(map != nullptr ? map->GetTexture() : nullptr);
    if (stage == nullptr)
    {
        return nullptr;
    }
    if (map == nullptr)
    {
        stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1);
        stage->SetStageState(d3d::TSS_COLORARG1, d3d::TA_DIFFUSE);
        stage->SetStageState(d3d::TSS_COLORARG2, d3d::TA_CURRENT);
        stage->SetStageState(d3d::TSS_ALPHAOP, m_bDiffuseAlpha ? d3d::TOP_SELECTARG1 : d3d::TOP_SELECTARG2);
        stage->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_DIFFUSE);
        stage->SetStageState(d3d::TSS_ALPHAARG2, d3d::TA_CURRENT);
        stage->SetStageState(d3d::TSS_RESULTARG, d3d::TA_CURRENT);
        m_bDiffuseAlpha = false;
        if (m_uiFreeTextures > 0)
        {
            --m_uiFreeTextures;
        }
        return stage;
    }
    stage->SetStageState(d3d::TSS_TEXCOORDINDEX, std::min(map->GetTextureIndex(), m_uiMaxTextureIndex));
    stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1);
    stage->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TEXTURE);
    stage->SetStageState(d3d::TSS_COLORARG2, d3d::TA_CURRENT);
    stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG2);
    stage->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_TEXTURE);
    stage->SetStageState(d3d::TSS_ALPHAARG2, m_bDiffuseAlpha ? d3d::TA_DIFFUSE : d3d::TA_CURRENT);
    m_bDiffuseAlpha = false;
    stage->SetStageState(d3d::TSS_RESULTARG, d3d::TA_CURRENT);
    stage->SetFilterMode(map->GetFilterMode() & 0xF);
    stage->SetClampMode(map->GetClampMode());
    NiTextureTransform* transform = map->GetTextureTransform();
    if (transform != nullptr)
    {
        const float* matrix = transform->GetMatrix();
        d3d::Matrix& out = stage->GetTextureTransformation();
        out = d3d::Matrix{};
        for (uint32_t r = 0; r < 3; ++r)
        {
            for (uint32_t c = 0; c < 3; ++c)
            {
                out.m[r][c] = matrix[c * 3 + r];
            }
        }
        stage->SetTransformMode(0);
        stage->SetUseTextureTransformation(true);
        stage->SetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_COUNT2);
    }
    else
    {
        stage->SetTransformMode(0);
        stage->SetUseTextureTransformation(false);
        stage->SetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_DISABLE);
    }
    return stage;
}

NiD3DTextureStage* NiD3DDefaultShader::AddTextureEffectStage(NiTextureEffect* effect)
{
    if (effect == nullptr)
    {
        return nullptr;
    }
    NiD3DTextureStage* stage = NewStage(effect->GetEffectTexture());
    if (stage == nullptr)
    {
        return nullptr;
    }
    stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1);
    stage->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TEXTURE);
    stage->SetStageState(d3d::TSS_COLORARG2, d3d::TA_CURRENT);
    stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG2);
    stage->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_TEXTURE);
    stage->SetStageState(d3d::TSS_ALPHAARG2, m_bDiffuseAlpha ? d3d::TA_DIFFUSE : d3d::TA_CURRENT);
    m_bDiffuseAlpha = false;
    NiD3DTextureStage::TexCoordCallback callback =
        NiD3DTextureStage::GetTexCoordCallback(effect->GetTextureCoordGen());
    if (callback != nullptr)
    {
        callback(effect->GetWorldProjectionMatrix(), effect->GetWorldProjectionTranslation(), stage, false,
                 m_pkD3DRenderer);
    }
    stage->SetFilterMode(effect->GetTextureFilter());
    stage->SetClampMode(effect->GetTextureClamp());
    return stage;
}

NiD3DTextureStage* NiD3DDefaultShader::AddClipStage(NiTextureEffect* effect)
{
    if (effect == nullptr || m_pkD3DRenderer == nullptr)
    {
        return nullptr;
    }
    NiD3DTextureStage* stage = NewStage(m_pkD3DRenderer->GetClipperTexture());
    if (stage == nullptr)
    {
        return nullptr;
    }
    stage->SetStageState(d3d::TSS_TEXCOORDINDEX, d3d::TSS_TCI_CAMERASPACEPOSITION);
    stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE);
    stage->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TEXTURE);
    stage->SetStageState(d3d::TSS_COLORARG2, d3d::TA_CURRENT);
    stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG2);
    stage->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_TEXTURE);
    stage->SetStageState(d3d::TSS_ALPHAARG2, m_bDiffuseAlpha ? d3d::TA_DIFFUSE : d3d::TA_CURRENT);
    m_bDiffuseAlpha = false;
    stage->SetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_COUNT2);
    stage->SetFilterMode(0);
    stage->SetClampMode(0);
    // u = (world position . normal) - constant + 0.5, the world position coming from the camera
    // position through the camera-to-world matrix; shadows clip the other half-space.
    const NiPlane& plane = effect->GetWorldClippingPlane();
    const float sign = effect->GetTextureType() == NiTextureEffect::PROJECTED_SHADOW ? -1.0f : 1.0f;
    const float n[3] = {sign * plane.GetNormal().x, sign * plane.GetNormal().y, sign * plane.GetNormal().z};
    const float constant = sign * plane.GetConstant();
    const d3d::Matrix& v = m_pkD3DRenderer->GetInverseViewMatrix();
    d3d::Matrix& out = stage->GetTextureTransformation();
    out = d3d::Matrix{};
    for (uint32_t r = 0; r < 4; ++r)
    {
        out.m[r][0] = v.m[r][0] * n[0] + v.m[r][1] * n[1] + v.m[r][2] * n[2];
    }
    out.m[3][0] += 0.5f - constant;
    stage->SetTransformMode(0);
    stage->SetUseTextureTransformation(true);
    return stage;
}

NiD3DTextureStage* NiD3DDefaultShader::AddBumpMapStage(uint32_t textureIndex,
                                                       NiTexturingProperty::BumpMap* map)
{
    NiD3DTextureStage* stage = AddMapStage(textureIndex, map);
    if (stage == nullptr)
    {
        return nullptr;
    }
    stage->SetStageState(d3d::TSS_COLOROP, m_uiBumpOp);
    stage->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TEXTURE);
    stage->SetStageState(d3d::TSS_COLORARG2, d3d::TA_CURRENT);
    const auto bits = [](float value)
    {
        uint32_t word = 0;
        static_assert(sizeof(word) == sizeof(value));
        __builtin_memcpy(&word, &value, sizeof(word));
        return word;
    };
    stage->SetStageState(d3d::TSS_BUMPENVMAT00, bits(map->m_fBumpMat00));
    stage->SetStageState(d3d::TSS_BUMPENVMAT01, bits(map->m_fBumpMat01));
    stage->SetStageState(d3d::TSS_BUMPENVMAT10, bits(map->m_fBumpMat10));
    stage->SetStageState(d3d::TSS_BUMPENVMAT11, bits(map->m_fBumpMat11));
    stage->SetStageState(d3d::TSS_BUMPENVLSCALE, bits(map->m_fLumaScale));
    stage->SetStageState(d3d::TSS_BUMPENVLOFFSET, bits(map->m_fLumaOffset));
    return stage;
}

bool NiD3DDefaultShader::CurrentPassBlendIs(uint32_t sourceBlend, uint32_t destinationBlend) const
{
    if (m_uiPassCount == 0 || !PassIsOpen())
    {
        return true;
    }
    const NiD3DRenderStateGroup* group = m_pkCurrentPass->GetRenderStateGroup();
    if (group == nullptr)
    {
        return false;
    }
    uint32_t source = 0;
    uint32_t destination = 0;
    bool saved = false;
    return group->GetRenderState(d3d::RS_SRCBLEND, source, saved) &&
           group->GetRenderState(d3d::RS_DESTBLEND, destination, saved) && source == sourceBlend &&
           destination == destinationBlend;
}

int32_t NiD3DDefaultShader::ConstructPipeline(NiGeometryBufferData* bufferData, NiGeometry* geometry,
                                              const NiPropertyState* propertyState,
                                              const NiDynamicEffectState* effectState)
{
    // Passes built here by any caller are no longer the kept ones.
    m_kSimple.m_bValid = false;
    if (bufferData == nullptr || (geometry == nullptr && !bufferData->IsComplete()))
    {
        return -1;
    }
    // 1. Effects and maps.
    SetEffectState(effectState);
    const auto* texturing = NiGetPropertyOrDefault<NiTexturingProperty>(propertyState, NiProperty::TEXTURING);
    const auto* alpha = NiGetPropertyOrDefault<NiAlphaProperty>(propertyState, NiProperty::ALPHA);
    NiTexturingProperty::Map* base = texturing != nullptr ? Present(texturing->GetBaseMap()) : nullptr;
    NiTexturingProperty::Map* dark = texturing != nullptr ? Present(texturing->GetDarkMap()) : nullptr;
    NiTexturingProperty::Map* detail = texturing != nullptr ? Present(texturing->GetDetailMap()) : nullptr;
    NiTexturingProperty::Map* gloss = texturing != nullptr ? Present(texturing->GetGlossMap()) : nullptr;
    NiTexturingProperty::Map* glow = texturing != nullptr ? Present(texturing->GetGlowMap()) : nullptr;
    NiTexturingProperty::BumpMap* bump = texturing != nullptr && Present(texturing->GetBumpMap()) != nullptr
                                             ? texturing->GetBumpMap()
                                             : nullptr;
    const uint32_t decalSlots = texturing != nullptr ? texturing->GetDecalMapCount() : 0;
    const uint32_t applyMode = texturing != nullptr ? texturing->GetApplyMode() : 0;
    bool diffusePending = applyMode != 0;

    uint32_t textureSets = 1;
    if (geometry != nullptr && geometry->GetModelData() != nullptr)
    {
        textureSets = geometry->GetModelData()->GetTextureSets();
    }
    textureSets = std::min(textureSets, NiDX9RenderState::GetMaxTextureStages());
    m_uiMaxTextureIndex = textureSets > 0 ? textureSets - 1 : 0;

    // 2. Bump maps need the device's bump operation and a sphere-mapped environment.
    const std::vector<NiTextureEffect*>& environments = m_akEffects[ENVIRONMENT_MAPS];
    if (m_uiBumpOp == d3d::TOP_DISABLE ||
        (!environments.empty() && environments[0]->GetTextureCoordGen() != NiTextureEffect::SPHERE_MAP))
    {
        bump = nullptr;
    }

    // 3. Alpha.
    const bool blendUsesAlpha = alpha != nullptr && alpha->GetAlphaBlending() &&
                                (UsesAlpha(alpha->GetSrcBlendMode()) || UsesAlpha(alpha->GetDestBlendMode()));
    const bool alphaTest = alpha != nullptr && alpha->GetAlphaTesting();
    const bool keepAlpha = blendUsesAlpha || alphaTest;
    const bool reserveFlag = keepAlpha && base != nullptr && applyMode != 1;
    const bool diffuseAlphaFlag = keepAlpha && diffusePending;
    const uint32_t additiveSource = blendUsesAlpha ? D3DBlend(alpha->GetSrcBlendMode()) : d3d::BLEND_ONE;
    const uint32_t maxTextures = NiDX9RenderState::GetMaxSimultaneousTextures();

    // 4. The light group and the base group.
    const std::vector<NiTextureEffect*>& clippedLights = m_akEffects[LIGHTS_CLIPPED];
    const std::vector<NiTextureEffect*>& lights = m_akEffects[LIGHTS];
    size_t nextClipped = 0;
    size_t nextLight = 0;
    bool darkLeft = dark != nullptr;
    bool baseLeft = base != nullptr;
    bool detailLeft = detail != nullptr;
    const bool singleLight = clippedLights.size() + lights.size() + (dark != nullptr ? 1 : 0) == 1;
    for (;;)
    {
        const uint32_t clippedLeft = static_cast<uint32_t>(clippedLights.size() - nextClipped);
        const uint32_t lightStages =
            2 * clippedLeft + (darkLeft ? 1 : 0) + static_cast<uint32_t>(lights.size() - nextLight);
        const uint32_t baseStages = (baseLeft ? 1 : 0) + (detailLeft ? 1 : 0);
        if (!diffusePending && lightStages + baseStages == 0)
        {
            break;
        }
        const uint32_t baseNeed =
            baseStages +
            ((diffusePending && (clippedLeft > 0 || lightStages >= 2 || baseStages == 0)) ? 1 : 0);
        const bool firstPass = m_uiPassCount == 0;
        const bool fits = firstPass ? (clippedLights.size() < 2 && maxTextures >= baseNeed + lightStages)
                                    : (lightStages == 0 && maxTextures >= baseNeed);
        if (lightStages > 0)
        {
            StartPass(additiveSource, d3d::BLEND_ONE, fits ? false : reserveFlag,
                      fits ? false : diffuseAlphaFlag);
        }
        else
        {
            StartPass(d3d::BLEND_ZERO, d3d::BLEND_SRCCOLOR, fits ? false : reserveFlag,
                      fits ? false : diffuseAlphaFlag);
        }
        if (!PassIsOpen())
        {
            break;
        }
        uint32_t lightStagesInPass = 0;
        const auto lightStage = [&](NiD3DTextureStage* stage)
        {
            if (lightStagesInPass > 0)
            {
                stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_ADD);
            }
            else if (diffusePending && singleLight)
            {
                stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE);
                stage->SetStageState(d3d::TSS_COLORARG2, d3d::TA_DIFFUSE);
                stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG2);
                stage->SetStageState(d3d::TSS_ALPHAARG2, d3d::TA_DIFFUSE);
                diffusePending = false;
            }
            ++lightStagesInPass;
        };
        if (nextClipped < clippedLights.size() && HasRoom(2, 2))
        {
            NiTextureEffect* effect = clippedLights[nextClipped++];
            if (NiD3DTextureStage* stage = AddTextureEffectStage(effect))
            {
                lightStage(stage);
            }
            if (NiD3DTextureStage* clip = AddClipStage(effect))
            {
                clip->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE);
                clip->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG2);
            }
        }
        if (darkLeft && HasRoom(1, 1))
        {
            if (NiD3DTextureStage* stage = AddMapStage(0, dark))
            {
                lightStage(stage);
                darkLeft = false;
            }
        }
        while (nextLight < lights.size() && HasRoom(1, 1))
        {
            NiD3DTextureStage* stage = AddTextureEffectStage(lights[nextLight]);
            if (stage == nullptr)
            {
                break;
            }
            ++nextLight;
            lightStage(stage);
        }
        if (!fits)
        {
            const uint32_t placed = m_pkCurrentPass->GetStageCount();
            FinishPass(base);
            if (placed == 0)
            {
                // Nothing fits even an empty pass: stop rather than loop.
                break;
            }
            continue;
        }
        // The pass takes the base group and stays open.
        if (baseLeft)
        {
            const bool first = m_pkCurrentPass->GetCurrentStage() == 0;
            if (NiD3DTextureStage* stage = AddMapStage(0, base))
            {
                if (first)
                {
                    const uint32_t op = diffusePending ? d3d::TOP_MODULATE : d3d::TOP_SELECTARG1;
                    stage->SetStageState(d3d::TSS_COLOROP, op);
                    stage->SetStageState(d3d::TSS_ALPHAOP, op);
                    if (diffusePending)
                    {
                        stage->SetStageState(d3d::TSS_COLORARG2, d3d::TA_DIFFUSE);
                        stage->SetStageState(d3d::TSS_ALPHAARG2, d3d::TA_DIFFUSE);
                        diffusePending = false;
                    }
                }
                else
                {
                    stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE);
                    stage->SetStageState(d3d::TSS_ALPHAOP, diffuseAlphaFlag && !diffusePending
                                                               ? d3d::TOP_MODULATE
                                                               : d3d::TOP_SELECTARG1);
                }
            }
            baseLeft = false;
        }
        if (detailLeft)
        {
            const bool first = m_pkCurrentPass->GetCurrentStage() == 0;
            if (NiD3DTextureStage* stage = AddMapStage(0, detail))
            {
                stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE2X);
                if (first)
                {
                    stage->SetStageState(d3d::TSS_COLORARG2, d3d::TA_DIFFUSE);
                    stage->SetStageState(d3d::TSS_ALPHAARG2, d3d::TA_DIFFUSE);
                    stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_MODULATE2X);
                    diffusePending = false;
                }
            }
            detailLeft = false;
        }
        if (diffusePending)
        {
            const bool others = m_pkCurrentPass->GetCurrentStage() > 0;
            if (NiD3DTextureStage* stage = AddMapStage(0, nullptr))
            {
                const uint32_t op = others && applyMode == 2 ? d3d::TOP_MODULATE : d3d::TOP_SELECTARG1;
                stage->SetStageState(d3d::TSS_COLOROP, op);
                stage->SetStageState(d3d::TSS_ALPHAOP, op);
            }
            diffusePending = false;
        }
        break;
    }

    // 5. Decals.
    std::vector<NiTexturingProperty::Map*> decals;
    uint32_t decalCount = 0;
    for (uint32_t i = 0; i < decalSlots; ++i)
    {
        if (Present(texturing->GetDecalMap(i)) != nullptr)
        {
            ++decalCount;
        }
    }
    uint32_t decalIndex = 0;
    const auto nextDecal = [&]() -> NiTexturingProperty::Map*
    {
        while (decalIndex < decalSlots)
        {
            NiTexturingProperty::Map* map = Present(texturing->GetDecalMap(decalIndex++));
            if (map != nullptr)
            {
                return map;
            }
        }
        return nullptr;
    };
    uint32_t decalsLeft = decalCount;
    if (decalsLeft > 0)
    {
        if (m_bBlendTextureAlpha && m_bDecalsInSamePass && m_uiPassCount == 0 && !blendUsesAlpha &&
            !alphaTest && applyMode == 0)
        {
            StartPass(d3d::BLEND_ONE, d3d::BLEND_ZERO, false, false);
            while (decalsLeft > 0 && HasRoom(1, 1))
            {
                const uint32_t saved = decalIndex;
                NiTexturingProperty::Map* map = nextDecal();
                NiD3DTextureStage* stage = AddMapStage(0, map);
                if (stage == nullptr)
                {
                    decalIndex = saved;
                    break;
                }
                stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_BLENDTEXTUREALPHA);
                --decalsLeft;
            }
        }
        FinishPass(base);
        while (decalsLeft > 0)
        {
            StartPass(d3d::BLEND_SRCALPHA, d3d::BLEND_INVSRCALPHA, false, false);
            NiD3DTextureStage* stage = AddMapStage(0, nextDecal());
            --decalsLeft;
            if (stage != nullptr)
            {
                if (applyMode != 0)
                {
                    stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE);
                    stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_MODULATE);
                    stage->SetStageState(d3d::TSS_COLORARG2, d3d::TA_DIFFUSE);
                    stage->SetStageState(d3d::TSS_ALPHAARG2, d3d::TA_DIFFUSE);
                }
                else if (!m_bBlendTextureAlpha || !m_bDecalsInSamePass)
                {
                    stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1);
                }
                else
                {
                    stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE);
                    stage->SetStageState(d3d::TSS_COLORARG2, d3d::TA_TEXTURE | d3d::TA_ALPHAREPLICATE);
                    stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1);
                    while (decalsLeft > 0 && HasRoom(1, 1))
                    {
                        const uint32_t saved = decalIndex;
                        NiD3DTextureStage* more = AddMapStage(0, nextDecal());
                        if (more == nullptr)
                        {
                            decalIndex = saved;
                            break;
                        }
                        more->SetStageState(d3d::TSS_COLOROP, d3d::TOP_BLENDTEXTUREALPHA);
                        more->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_ADD);
                        --decalsLeft;
                    }
                }
            }
            FinishPass(base);
        }
    }

    // 6. Projected shadows.
    const std::vector<NiTextureEffect*>& clippedShadows = m_akEffects[SHADOWS_CLIPPED];
    const std::vector<NiTextureEffect*>& shadows = m_akEffects[SHADOWS];
    if (!clippedShadows.empty() || !shadows.empty())
    {
        if (!(CurrentPassBlendIs(d3d::BLEND_ZERO, d3d::BLEND_SRCCOLOR) && clippedShadows.empty()))
        {
            FinishPass(base);
        }
        size_t nextClippedShadow = 0;
        size_t nextShadow = 0;
        while (nextClippedShadow < clippedShadows.size() || nextShadow < shadows.size())
        {
            StartPass(d3d::BLEND_ZERO, d3d::BLEND_SRCCOLOR, false, false);
            if (!PassIsOpen())
            {
                break;
            }
            uint32_t placed = 0;
            if (nextClippedShadow < clippedShadows.size())
            {
                NiTextureEffect* effect = clippedShadows[nextClippedShadow++];
                if (AddTextureEffectStage(effect) != nullptr)
                {
                    ++placed;
                }
                if (NiD3DTextureStage* clip = AddClipStage(effect))
                {
                    clip->SetStageState(d3d::TSS_COLOROP, d3d::TOP_ADD);
                    ++placed;
                }
            }
            else
            {
                uint32_t inPass = m_pkCurrentPass->GetStageCount();
                while (nextShadow < shadows.size() && HasRoom(1, 1))
                {
                    NiD3DTextureStage* stage = AddTextureEffectStage(shadows[nextShadow]);
                    if (stage == nullptr)
                    {
                        break;
                    }
                    ++nextShadow;
                    if (inPass++ > 0)
                    {
                        stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE);
                    }
                    ++placed;
                }
            }
            FinishPass(base);
            if (placed == 0)
            {
                break;
            }
        }
    }

    // 7. Environment map, with its bump and gloss maps.
    if (!environments.empty())
    {
        NiTextureEffect* environment = environments[0];
        bool useBump = bump != nullptr;
        bool useGloss = gloss != nullptr;
        const auto needed = [&]() { return (useBump ? 1u : 0u) + 1u + (useGloss ? 1u : 0u); };
        const uint32_t limit = std::min(NiDX9RenderState::GetMaxTextureStages(), maxTextures);
        if (needed() > limit)
        {
            useGloss = false;
        }
        if (needed() > limit)
        {
            useBump = false;
        }
        if (useGloss || !CurrentPassBlendIs(d3d::BLEND_ONE, d3d::BLEND_ONE) || !HasRoom(needed(), needed()))
        {
            FinishPass(base);
        }
        const bool wasOpen = PassIsOpen();
        StartPass(additiveSource, d3d::BLEND_ONE, false, false);
        if (useBump && m_uiFreeStages >= 2 && m_uiFreeTextures >= 2)
        {
            AddBumpMapStage(0, bump);
        }
        if (NiD3DTextureStage* stage = AddTextureEffectStage(environment))
        {
            if (wasOpen)
            {
                stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_ADD);
            }
        }
        if (useGloss)
        {
            if (NiD3DTextureStage* stage = AddMapStage(0, gloss))
            {
                stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE);
            }
        }
    }

    // 8. Glow map.
    if (glow != nullptr)
    {
        if (!(CurrentPassBlendIs(d3d::BLEND_ONE, d3d::BLEND_ONE) && HasRoom(1, 1)))
        {
            FinishPass(base);
        }
        const bool wasOpen = PassIsOpen();
        StartPass(additiveSource, d3d::BLEND_ONE, false, false);
        if (NiD3DTextureStage* stage = AddMapStage(0, glow))
        {
            stage->SetStageState(d3d::TSS_COLOROP, wasOpen ? d3d::TOP_ADD : d3d::TOP_SELECTARG1);
        }
    }

    // 9. Fog maps.
    const std::vector<NiTextureEffect*>& fogMaps = m_akEffects[FOG_MAPS];
    size_t nextFog = 0;
    if (m_bBlendTextureAlpha && m_uiPassCount == 0)
    {
        while (nextFog < fogMaps.size() && HasRoom(1, 1))
        {
            NiD3DTextureStage* stage = AddTextureEffectStage(fogMaps[nextFog]);
            if (stage == nullptr)
            {
                break;
            }
            ++nextFog;
            stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_BLENDTEXTUREALPHA);
        }
    }
    if (nextFog < fogMaps.size())
    {
        if (!CurrentPassBlendIs(d3d::BLEND_SRCALPHA, d3d::BLEND_INVSRCALPHA))
        {
            FinishPass(base);
        }
        for (; nextFog < fogMaps.size(); ++nextFog)
        {
            StartPass(d3d::BLEND_SRCALPHA, d3d::BLEND_INVSRCALPHA, false, false);
            if (NiD3DTextureStage* stage = AddTextureEffectStage(fogMaps[nextFog]))
            {
                stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1);
            }
            FinishPass(base);
        }
    }

    // 10. Geometry with nothing to combine still draws once, with its vertex colours.
    if (m_uiPassCount == 0 && !PassIsOpen())
    {
        StartPass(d3d::BLEND_ONE, d3d::BLEND_ZERO, false, false);
        if (NiD3DTextureStage* stage = AddMapStage(0, nullptr))
        {
            stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1);
            stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1);
        }
    }
    FinishPass(base);
    MultipassFog(propertyState, base);
    return 0;
}

void NiD3DDefaultShader::MultipassFog(const NiPropertyState* propertyState, NiTexturingProperty::Map* baseMap)
{
    const auto* fog = NiGetPropertyOrDefault<NiFogProperty>(propertyState, NiProperty::FOG);
    if (m_uiPassCount <= 1 || fog == nullptr || !fog->GetFog())
    {
        return;
    }
    m_kPassFog.assign(m_uiPassCount, 1);
    for (uint32_t i = 1; i < m_uiPassCount; ++i)
    {
        const NiD3DRenderStateGroup* group =
            GetPass(i) != nullptr ? GetPass(i)->GetRenderStateGroup() : nullptr;
        uint32_t source = d3d::BLEND_ONE;
        uint32_t destination = d3d::BLEND_ZERO;
        bool saved = false;
        if (group != nullptr)
        {
            group->GetRenderState(d3d::RS_SRCBLEND, source, saved);
            group->GetRenderState(d3d::RS_DESTBLEND, destination, saved);
        }
        const bool colour = source == d3d::BLEND_SRCCOLOR || source == d3d::BLEND_INVSRCCOLOR ||
                            destination == d3d::BLEND_INVSRCCOLOR || destination == d3d::BLEND_DESTCOLOR;
        if (colour)
        {
            continue;
        }
        if (source == d3d::BLEND_ZERO || source == d3d::BLEND_DESTCOLOR)
        {
            m_kPassFog[i] = 0;
        }
        if (destination == d3d::BLEND_ZERO || destination == d3d::BLEND_SRCCOLOR)
        {
            std::fill(m_kPassFog.begin(), m_kPassFog.begin() + i, 0u);
        }
    }
    for (uint32_t i = 0; i < m_uiPassCount; ++i)
    {
        NiD3DPass* pass = GetPass(i);
        if (pass == nullptr)
        {
            continue;
        }
        NiD3DRenderStateGroup* group = pass->GetOrCreateRenderStateGroup();
        if (group == nullptr)
        {
            continue;
        }
        if (m_kPassFog[i] != 0)
        {
            group->SetRenderState(d3d::RS_FOGENABLE, 1, true);
            group->SetRenderState(d3d::RS_FOGCOLOR, 0xFF000000u, true);
        }
        else
        {
            group->SetRenderState(d3d::RS_FOGENABLE, 0, true);
        }
    }

    // The final pass adds the fog colour where the fog is.
    const auto* alpha = NiGetPropertyOrDefault<NiAlphaProperty>(propertyState, NiProperty::ALPHA);
    const uint32_t source = alpha != nullptr ? D3DBlend(alpha->GetSrcBlendMode()) : d3d::BLEND_ONE;
    StartPass(source, d3d::BLEND_ONE, false, false);
    if (!PassIsOpen())
    {
        return;
    }
    NiD3DRenderStateGroup* group = m_pkCurrentPass->GetOrCreateRenderStateGroup();
    if (group != nullptr)
    {
        group->SetRenderState(d3d::RS_TEXTUREFACTOR, 0xFF000000u, false);
        group->SetRenderState(d3d::RS_FOGENABLE, 1, true);
        group->SetRenderState(d3d::RS_FOGCOLOR,
                              m_pkD3DRenderState != nullptr ? m_pkD3DRenderState->GetFogColor() : 0xFF000000u,
                              true);
    }
    const bool alphaUsed = alpha != nullptr && (alpha->GetAlphaBlending() || alpha->GetAlphaTesting());
    const bool baseAlpha = alphaUsed && baseMap != nullptr;
    const auto* texturing = NiGetPropertyOrDefault<NiTexturingProperty>(propertyState, NiProperty::TEXTURING);
    const bool vertexAlpha = alphaUsed && texturing != nullptr && texturing->GetApplyMode() != 0;
    NiD3DTextureStage* stage = AddMapStage(0, baseAlpha ? baseMap : nullptr);
    if (stage != nullptr)
    {
        stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1);
        stage->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TFACTOR);
        stage->SetStageState(d3d::TSS_ALPHAOP, baseAlpha && vertexAlpha ? d3d::TOP_MODULATE
                                               : vertexAlpha            ? d3d::TOP_SELECTARG2
                                                                        : d3d::TOP_SELECTARG1);
        stage->SetStageState(d3d::TSS_ALPHAARG2, d3d::TA_DIFFUSE);
    }
    NiD3DPass* pass = m_pkCurrentPass;
    m_pkCurrentPass = nullptr;
    pass->DecRefCount();
    ++m_uiPassCount;
    m_uiFreeStages = 0;
    m_uiFreeTextures = 0;
}
