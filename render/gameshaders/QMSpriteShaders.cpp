// The fixed-function sprite shaders.
#include "render/gameshaders/QMSpriteShaders.h"

#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"

namespace d3d = plat::d3d9;

NiImplementRTTI(QMSpriteShaderFFP, QMBaseShader);
NiImplementRTTI(QMSpriteShaderMob, QMSpriteShaderFFP);
NiImplementRTTI(QMSpriteShaderShadow, QMBaseShader);
NiImplementRTTI(QMSpriteShaderDepthOnly, QMBaseShader);
NiImplementRTTI(QMSpriteUIShaderFFP, QMBaseShader);

namespace
{
constexpr uint32_t kFilterNearest = 0;
constexpr uint32_t kFilterBits = 0x0F00;
constexpr uint32_t kCompareLessEqual = 4;

void ForceNearest(NiTexturingProperty::Map* map)
{
    if (map != nullptr && (map->GetFlags() & kFilterBits) != 0)
    {
        map->SetFilterMode(kFilterNearest);
    }
}

NiTexturingProperty::Map* ShaderMap(const NiTexturingProperty* texturing, uint32_t index)
{
    return texturing != nullptr ? texturing->GetShaderMap(index) : nullptr;
}

uint32_t MapSet(const NiTexturingProperty::Map* map)
{
    return map != nullptr ? map->GetTextureIndex() : 0;
}

bool Usable(const NiTexturingProperty::Map* map)
{
    return map != nullptr && map->GetTexture() != nullptr;
}

// Texture times vertex colour, in colour and alpha.
void ModulateDiffuse(NiD3DTextureStage* stage)
{
    stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE, true);
    stage->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TEXTURE, true);
    stage->SetStageState(d3d::TSS_COLORARG2, d3d::TA_DIFFUSE, true);
    stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_MODULATE, true);
    stage->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_TEXTURE, true);
    stage->SetStageState(d3d::TSS_ALPHAARG2, d3d::TA_DIFFUSE, true);
}

void Disable(NiD3DTextureStage* stage)
{
    stage->SetTexture(nullptr);
    stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_DISABLE, true);
    stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_DISABLE, true);
}

// One map modulated by the vertex colour; a missing map disables the stage.
void BindModulated(NiD3DTextureStage* stage, const NiTexturingProperty::Map* map)
{
    if (stage == nullptr)
    {
        return;
    }
    if (!Usable(map))
    {
        QMBaseShader::SetStageFromMap(nullptr, 0, stage);
        return;
    }
    QMBaseShader::SetStageFromMap(map, MapSet(map), stage);
    ModulateDiffuse(stage);
}
} // namespace

QMSpriteShaderFFP::QMSpriteShaderFFP() : QMSpriteShaderFFP("QMSpriteShader") {}

QMSpriteShaderFFP::QMSpriteShaderFFP(const char* registryName)
{
    BuildFixedFunctionPass(registryName, 2, m_apkStages);
}

QMSpriteShaderFFP::~QMSpriteShaderFFP() = default;

uint32_t QMSpriteShaderFFP::SetupPassStates(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                            const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                            const NiTransform&, const NiBound&)
{
    const NiTexturingProperty* texturing = GetTexturing(propertyState);
    ForceNearestFilter(ShaderMap(texturing, 0));
    if (SetupCommonPassStates(propertyState))
    {
        WriteSpriteStages(texturing, m_apkStages[0], m_apkStages[1]);
    }
    return 0;
}

void QMSpriteShaderFFP::ForceNearestFilter(NiTexturingProperty::Map* map)
{
    ForceNearest(map);
}

void QMSpriteShaderFFP::WriteSpriteStages(const NiTexturingProperty* texturing, NiD3DTextureStage* first,
                                          NiD3DTextureStage* second)
{
    BindModulated(first, ShaderMap(texturing, 0));
    if (second == nullptr)
    {
        return;
    }
    const NiTexturingProperty::Map* extra = ShaderMap(texturing, 1);
    if (extra == nullptr)
    {
        Disable(second);
        return;
    }
    if (!Usable(extra))
    {
        SetStageFromMap(nullptr, 0, second);
        return;
    }
    SetStageFromMap(extra, MapSet(extra), second);
    second->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE, true);
    second->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TEXTURE, true);
    second->SetStageState(d3d::TSS_COLORARG2, d3d::TA_CURRENT, true);
    second->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1, true);
    second->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_CURRENT, true);
}

QMSpriteShaderMob::QMSpriteShaderMob() : QMSpriteShaderFFP("QMSpriteShaderMob") {}

QMSpriteShaderMob::~QMSpriteShaderMob() = default;

QMSpriteShaderShadow::QMSpriteShaderShadow()
{
    BuildFixedFunctionPass("QMSpriteShaderShadow", 1, m_apkStages);
}

QMSpriteShaderShadow::~QMSpriteShaderShadow() = default;

uint32_t QMSpriteShaderShadow::SetupPassStates(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                               const NiPropertyState* propertyState,
                                               const NiDynamicEffectState*, const NiTransform&,
                                               const NiBound&)
{
    if (SetupCommonPassStates(propertyState))
    {
        BindModulated(m_apkStages[0], ShaderMap(GetTexturing(propertyState), 0));
    }
    return 0;
}

QMSpriteUIShaderFFP::QMSpriteUIShaderFFP()
{
    BuildFixedFunctionPass("QMSpriteUIShader", 1, m_apkStages);
}

QMSpriteUIShaderFFP::~QMSpriteUIShaderFFP() = default;

uint32_t QMSpriteUIShaderFFP::SetupPassStates(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                              const NiPropertyState* propertyState,
                                              const NiDynamicEffectState*, const NiTransform&, const NiBound&)
{
    const NiTexturingProperty* texturing = GetTexturing(propertyState);
    NiTexturingProperty::Map* base = texturing != nullptr ? texturing->GetBaseMap() : nullptr;
    ForceNearest(base);
    if (SetupCommonPassStates(propertyState))
    {
        BindModulated(m_apkStages[0], base);
    }
    return 0;
}

QMSpriteShaderDepthOnly::QMSpriteShaderDepthOnly()
{
    BuildFixedFunctionPass("QMSpriteShaderDepthOnly", 1, m_apkStages);
}

QMSpriteShaderDepthOnly::~QMSpriteShaderDepthOnly() = default;

uint32_t QMSpriteShaderDepthOnly::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                                     NiGeometryBufferData* bufferData,
                                                     const NiPropertyState* propertyState,
                                                     const NiDynamicEffectState* effectState,
                                                     const NiTransform& world, const NiBound& worldBound)
{
    // Remembered here and given back after the draw, so the state this shader leaves is the
    // one it found.
    if (m_pkD3DRenderState != nullptr)
    {
        m_uiOldLightingValue = m_pkD3DRenderState->GetRenderState(d3d::RS_LIGHTING);
    }
    return QMBaseShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState, world,
                                            worldBound);
}

uint32_t QMSpriteShaderDepthOnly::SetupPassStates(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                                  const NiPropertyState* propertyState,
                                                  const NiDynamicEffectState*, const NiTransform&,
                                                  const NiBound&)
{
    const NiTexturingProperty::Map* map = ShaderMap(GetTexturing(propertyState), 0);
    NiDX9RenderState* renderState = m_pkD3DRenderState;
    if (!Usable(map) || renderState == nullptr)
    {
        return 0;
    }
    renderState->SetRenderState(d3d::RS_ZENABLE, 1);
    renderState->SetRenderState(d3d::RS_ZWRITEENABLE, 1);
    renderState->SetRenderState(d3d::RS_ZFUNC, kCompareLessEqual);
    SetRenderStateRemembered(renderState, d3d::RS_COLORWRITEENABLE, 0);
    if (GetCurrentPassIndex() == 0 && m_apkStages[0] != nullptr)
    {
        NiD3DTextureStage* stage = m_apkStages[0];
        SetStageFromMap(map, MapSet(map), stage);
        stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1, true);
        stage->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TEXTURE, true);
        stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1, true);
        stage->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_TEXTURE, true);
    }
    return 0;
}

uint32_t QMSpriteShaderDepthOnly::PostProcessPipeline(NiGeometry*, const NiSkinInstance*,
                                                      NiGeometryBufferData*, const NiPropertyState*,
                                                      const NiDynamicEffectState*, const NiTransform&,
                                                      const NiBound&)
{
    if (NiDX9RenderState* renderState = m_pkD3DRenderState)
    {
        renderState->RestoreRenderState(d3d::RS_COLORWRITEENABLE);
        if (renderState->GetRenderState(d3d::RS_LIGHTING) != m_uiOldLightingValue)
        {
            renderState->SetRenderState(d3d::RS_LIGHTING, m_uiOldLightingValue);
        }
    }
    if (m_pkRenderStateGroup != nullptr)
    {
        m_pkRenderStateGroup->RestoreRenderStates();
    }
    return 0;
}
