// The game's base shader.
#include "render/gameshaders/QMBaseShader.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"

namespace d3d = plat::d3d9;

NiImplementRTTI(QMBaseShader, NiD3DDefaultShader);

namespace
{
// The render-state manager's alpha-blend table for the 4-bit blend fields.
constexpr uint32_t kBlendTable[16] = {2, 1, 3, 4, 9, 10, 5, 6, 7, 8, 11, 8, 2, 3, 4, 5};
constexpr uint32_t kPerStageConstantCap = 0x8000;
} // namespace

QMBaseShader::QMBaseShader() = default;

QMBaseShader::~QMBaseShader() = default;

uint32_t QMBaseShader::GetBlendValue(uint32_t mode)
{
    return kBlendTable[mode & 0xF];
}

bool QMBaseShader::Initialize()
{
    if (IsInitialized())
    {
        return true;
    }
    auto* renderer = dynamic_cast<NiDX9Renderer*>(NiRenderer::GetRenderer());
    if (renderer == nullptr)
    {
        return false;
    }
    SetD3DRenderer(renderer);
    SetInitialized(true);
    CacheDeviceCaps();
    return true;
}

void QMBaseShader::CacheDeviceCaps()
{
    if (m_pkD3DRenderer == nullptr)
    {
        return;
    }
    const d3d::Caps& caps = m_pkD3DRenderer->GetDeviceCaps();
    m_uiMaxSimultaneousTextures = caps.maxSimultaneousTextures;
    m_bPerStageConstant = (caps.primitiveMiscCaps & kPerStageConstantCap) != 0;
}

uint32_t QMBaseShader::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                          NiGeometryBufferData* bufferData,
                                          const NiPropertyState* propertyState,
                                          const NiDynamicEffectState* effectState, const NiTransform& world,
                                          const NiBound& worldBound)
{
    if (m_pkD3DRenderState != nullptr && m_pkD3DRenderState->GetRenderState(d3d::RS_LIGHTING) != 0)
    {
        m_pkD3DRenderState->SetRenderState(d3d::RS_LIGHTING, 0);
    }
    return NiD3DShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState, world,
                                           worldBound);
}

uint32_t QMBaseShader::UpdatePipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                      const NiPropertyState*, const NiDynamicEffectState*, const NiTransform&,
                                      const NiBound&)
{
    return 0;
}

uint32_t QMBaseShader::SetupRenderingPass(NiGeometry* geometry, const NiSkinInstance* skin,
                                          NiGeometryBufferData* bufferData,
                                          const NiPropertyState* propertyState,
                                          const NiDynamicEffectState* effectState, const NiTransform& world,
                                          const NiBound& worldBound)
{
    SetupPassStates(geometry, skin, bufferData, propertyState, effectState, world, worldBound);
    return NiD3DShader::SetupRenderingPass(geometry, skin, bufferData, propertyState, effectState, world,
                                           worldBound);
}

uint32_t QMBaseShader::PostProcessPipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                           const NiPropertyState*, const NiDynamicEffectState*,
                                           const NiTransform&, const NiBound&)
{
    if (m_pkRenderStateGroup != nullptr)
    {
        m_pkRenderStateGroup->RestoreRenderStates();
    }
    return 0;
}

void QMBaseShader::SetStageFromMap(const NiTexturingProperty::Map* map, uint32_t textureIndex,
                                   NiD3DTextureStage* stage)
{
    if (stage == nullptr)
    {
        return;
    }
    if (map == nullptr || map->GetTexture() == nullptr)
    {
        stage->SetTexture(nullptr);
        stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_DISABLE, true);
        stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_DISABLE, true);
        stage->SetUseTextureTransformation(false);
        stage->SetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_DISABLE, true);
        return;
    }
    stage->SetTexture(map->GetTexture());
    stage->SetStageState(d3d::TSS_TEXCOORDINDEX, textureIndex, true);
    stage->SetFilterMode(map->GetFilterMode());
    stage->SetClampMode(map->GetClampMode());
    if (map->GetTextureTransform() != nullptr)
    {
        SetStageTextureTransform(stage, map->GetTextureTransform());
    }
    else
    {
        stage->SetUseTextureTransformation(false);
        stage->SetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_DISABLE, true);
    }
}

void QMBaseShader::SetStageTextureTransform(NiD3DTextureStage* stage, NiTextureTransform* transform)
{
    if (stage == nullptr || transform == nullptr)
    {
        return;
    }
    const float* m = transform->GetMatrix();
    d3d::Matrix& out = stage->GetTextureTransformation();
    out = d3d::Matrix{};
    for (int row = 0; row < 3; ++row)
    {
        out.m[row][0] = m[row];
        out.m[row][1] = m[3 + row];
    }
    stage->SetUseTextureTransformation(true);
    stage->SetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_COUNT2, true);
}

void QMBaseShader::SetRenderStateRemembered(NiDX9RenderState* renderState, uint32_t state, uint32_t value)
{
    if (renderState != nullptr)
    {
        renderState->SetRenderStateSaved(state, value);
    }
}

NiTexturingProperty* QMBaseShader::GetTexturing(const NiPropertyState* propertyState)
{
    return propertyState != nullptr
               ? static_cast<NiTexturingProperty*>(propertyState->GetProperty(NiProperty::TEXTURING))
               : nullptr;
}

void QMBaseShader::BuildFixedFunctionPass(const char* registryName, uint32_t stageCount,
                                          NiD3DTextureStage** stages)
{
    m_bUsePropertyState = true;
    m_bUseLightManager = false;
    SetName(NiFixedString(registryName));
    NiD3DPass* pass = NiD3DPass::CreateNewPass();
    if (pass == nullptr)
    {
        return;
    }
    SetPass(static_cast<uint32_t>(m_kPasses.size()), pass);
    for (uint32_t i = 0; i < stageCount; ++i)
    {
        NiD3DTextureStage* stage = NiD3DTextureStage::CreateNewStage();
        stages[i] = stage;
        if (stage == nullptr)
        {
            continue;
        }
        stage->SetStageState(d3d::TSS_RESULTARG, d3d::TA_CURRENT, true);
        const bool placed = pass->SetStage(pass->GetCurrentStage(), stage) == 0;
        // The pass holds the stage; the pointer kept here is not counted.
        stage->DecRefCount();
        if (!placed)
        {
            stages[i] = nullptr;
        }
    }
    pass->DecRefCount();
}

bool QMBaseShader::SetupCommonPassStates(const NiPropertyState* propertyState)
{
    const NiAlphaProperty* alpha =
        propertyState != nullptr
            ? static_cast<const NiAlphaProperty*>(propertyState->GetProperty(NiProperty::ALPHA))
            : nullptr;
    const uint32_t flags = alpha != nullptr ? alpha->GetFlags() : 0;
    if (NiD3DPass* pass = GetCurrentPass())
    {
        if (NiD3DRenderStateGroup* group = pass->GetOrCreateRenderStateGroup())
        {
            group->SetRenderState(d3d::RS_SRCBLEND, GetBlendValue(flags >> 1), false);
            group->SetRenderState(d3d::RS_DESTBLEND, GetBlendValue(flags >> 5), false);
            group->SetRenderState(d3d::RS_FOGENABLE, 0, false);
        }
    }
    return GetCurrentPassIndex() == 0;
}
