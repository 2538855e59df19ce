// SimpleFFP's one pass: its stage is rebuilt for every geometry from the texturing, alpha and fog
// properties.
#include "render/shaderlib/SimpleFFP.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/NiTexturingProperty.h"
#include "engine/core/NiVertexColorProperty.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiGeometryBufferData.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiDX9LightManager.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiFogProperty.h"
#include "platform/d3d9/D3D9States.h"

#include <algorithm>

namespace d3d = plat::d3d9;

NiImplementRTTI(SimpleFFP, CorvelBaseShader);

namespace
{

uint32_t BlendFactor(uint32_t function)
{
    static constexpr uint32_t kTable[NiAlphaProperty::ALPHA_MAX_MODES] = {
        d3d::BLEND_ONE,       d3d::BLEND_ZERO,         d3d::BLEND_SRCCOLOR,   d3d::BLEND_INVSRCCOLOR,
        d3d::BLEND_DESTCOLOR, d3d::BLEND_INVDESTCOLOR, d3d::BLEND_SRCALPHA,   d3d::BLEND_INVSRCALPHA,
        d3d::BLEND_DESTALPHA, d3d::BLEND_INVDESTALPHA, d3d::BLEND_SRCALPHASAT};
    return function < NiAlphaProperty::ALPHA_MAX_MODES ? kTable[function] : d3d::BLEND_ONE;
}

} // namespace

SimpleFFP::SimpleFFP()
{
    SetName(NiFixedString(kName));
    m_bUsePropertyState = true;
    m_bUseLightManager = true;
    NiD3DPass* pass = NiD3DPass::CreateNewPass();
    if (pass != nullptr)
    {
        SetPass(0, pass);
        pass->DecRefCount();
        SetCurrentPass(pass);
        m_pkStage = NiD3DTextureStage::CreateNewStage();
        if (m_pkStage != nullptr)
        {
            m_pkStage->SetStageState(d3d::TSS_RESULTARG, d3d::TA_CURRENT);
            pass->SetStage(pass->GetCurrentStage(), m_pkStage);
            m_pkStage->DecRefCount();
        }
    }
}

SimpleFFP::~SimpleFFP() = default;

bool SimpleFFP::Initialize()
{
    return IsInitialized() || CorvelBaseShader::Initialize();
}

uint32_t SimpleFFP::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                       NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                       const NiDynamicEffectState* effectState, const NiTransform& world,
                                       const NiBound& worldBound)
{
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
        m_uiLighting = m_pkD3DRenderState->GetRenderState(d3d::RS_LIGHTING);
    }
    return result;
}

uint32_t SimpleFFP::UpdatePipeline(NiGeometry* geometry, const NiSkinInstance*,
                                   NiGeometryBufferData* bufferData, const NiPropertyState* propertyState,
                                   const NiDynamicEffectState*, const NiTransform&, const NiBound&)
{
    NiD3DTextureStage::DisableStagesFrom(m_pkStage != nullptr ? m_pkStage->GetStage() + 1 : 0);
    SetUpPass(bufferData, geometry, propertyState);
    return 0;
}

int32_t SimpleFFP::SetUpPass(NiGeometryBufferData* bufferData, NiGeometry* geometry,
                             const NiPropertyState* propertyState)
{
    NiD3DPass* pass = GetPass(0);
    if (bufferData == nullptr || (geometry == nullptr && !bufferData->IsComplete()) || pass == nullptr ||
        m_pkStage == nullptr)
    {
        return -1;
    }
    NiD3DRenderStateGroup* group = pass->GetOrCreateRenderStateGroup();
    const auto* texturing = NiGetPropertyOrDefault<NiTexturingProperty>(propertyState, NiProperty::TEXTURING);
    const auto* alpha = NiGetPropertyOrDefault<NiAlphaProperty>(propertyState, NiProperty::ALPHA);
    const auto* fog = NiGetPropertyOrDefault<NiFogProperty>(propertyState, NiProperty::FOG);
    const NiGeometryData* data = geometry != nullptr ? geometry->GetModelData() : nullptr;

    const uint32_t sets = std::min<uint32_t>(data != nullptr ? data->GetTextureSets() : 0, 1);
    NiTexturingProperty::Map* base = texturing != nullptr ? texturing->GetBaseMap() : nullptr;
    const bool useBase = sets == 1 && base != nullptr && base->GetTexture() != nullptr;
    const bool useColors = texturing != nullptr && texturing->GetApplyMode() != 0 && data != nullptr &&
                           data->GetColors() != nullptr;

    if (alpha != nullptr && (alpha->GetAlphaBlending() || alpha->GetAlphaTesting()))
    {
        m_bVertexColorAlpha = useColors;
    }
    if (alpha != nullptr && alpha->GetAlphaBlending())
    {
        group->SetRenderState(d3d::RS_SRCBLEND, BlendFactor(alpha->GetSrcBlendMode()), false);
        group->SetRenderState(d3d::RS_DESTBLEND, BlendFactor(alpha->GetDestBlendMode()), false);
    }
    else
    {
        group->SetRenderState(d3d::RS_SRCBLEND, d3d::BLEND_ONE, false);
        group->SetRenderState(d3d::RS_DESTBLEND, d3d::BLEND_ONE, false);
    }

    NiD3DTextureStage& stage = *m_pkStage;
    if (useBase)
    {
        stage.SetTexture(base->GetTexture());
        stage.SetStageState(d3d::TSS_TEXCOORDINDEX, std::min(base->GetTextureIndex(), sets - 1));
        stage.SetFilterMode(base->GetFilterMode() & 0xF);
        stage.SetClampMode(base->GetClampMode());
        stage.SetTransformMode(0);
        if (NiTextureTransform* transform = base->GetTextureTransform())
        {
            const float* matrix = transform->GetMatrix();
            d3d::Matrix& out = stage.GetTextureTransformation();
            out = d3d::Matrix{};
            for (uint32_t r = 0; r < 3; ++r)
            {
                for (uint32_t c = 0; c < 3; ++c)
                {
                    out.m[r][c] = matrix[c * 3 + r];
                }
            }
            stage.SetUseTextureTransformation(true);
            stage.SetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_COUNT2);
        }
        else
        {
            stage.SetUseTextureTransformation(false);
            stage.SetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_DISABLE);
        }
        stage.SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1);
        stage.SetStageState(d3d::TSS_COLORARG1, d3d::TA_TEXTURE);
        stage.SetStageState(d3d::TSS_COLORARG2, d3d::TA_CURRENT);
        stage.SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG2);
        stage.SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_TEXTURE);
        stage.SetStageState(d3d::TSS_ALPHAARG2, m_bVertexColorAlpha ? d3d::TA_DIFFUSE : d3d::TA_CURRENT);
        m_bVertexColorAlpha = false;
        if (useColors)
        {
            stage.SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE);
            stage.SetStageState(d3d::TSS_COLORARG2, d3d::TA_DIFFUSE);
            stage.SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_MODULATE);
            stage.SetStageState(d3d::TSS_ALPHAARG2, d3d::TA_DIFFUSE);
        }
        else
        {
            stage.SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1);
            stage.SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1);
        }
    }
    else if (useColors)
    {
        stage.SetTexture(nullptr);
        stage.SetUseTextureTransformation(false);
        stage.SetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_DISABLE);
        stage.SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1);
        stage.SetStageState(d3d::TSS_COLORARG1, d3d::TA_DIFFUSE);
        stage.SetStageState(d3d::TSS_COLORARG2, d3d::TA_CURRENT);
        stage.SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_DIFFUSE);
        stage.SetStageState(d3d::TSS_ALPHAARG2, d3d::TA_CURRENT);
        stage.SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1);
    }
    else
    {
        // Neither a texture nor vertex colours: the stage is switched off rather than left with
        // the previous geometry's texture.
        stage.SetTexture(nullptr);
        stage.SetUseTextureTransformation(false);
        stage.SetStageState(d3d::TSS_COLOROP, d3d::TOP_DISABLE);
        stage.SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_DISABLE);
    }

    if (fog != nullptr && fog->GetFog())
    {
        group->SetRenderState(d3d::RS_FOGENABLE, 1, false);
        group->SetRenderState(d3d::RS_FOGCOLOR,
                              m_pkD3DRenderState != nullptr ? m_pkD3DRenderState->GetFogColor() : 0xFF000000u,
                              false);
    }
    else
    {
        group->SetRenderState(d3d::RS_FOGENABLE, 0, false);
    }
    return 0;
}

uint32_t SimpleFFP::PostProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                        const NiPropertyState*, const NiDynamicEffectState*,
                                        const NiTransform&, const NiBound&)
{
    if (m_pkD3DRenderState != nullptr)
    {
        m_pkD3DRenderState->SetRenderState(d3d::RS_LIGHTING, m_uiLighting);
    }
    if (m_pkRenderStateGroup != nullptr)
    {
        m_pkRenderStateGroup->RestoreRenderStates();
    }
    return 0;
}

uint32_t SimpleFFP::FirstPass()
{
    m_uiCurrentPass = 0;
    SetCurrentPass(GetPass(0));
    return GetPassCount();
}
