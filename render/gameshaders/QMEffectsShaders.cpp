// The effects, lighting, night-map and shadow shaders.
#include "render/gameshaders/QMEffectsShaders.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiShaderDeclaration.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/core/math/NiPoint3.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "render/gameshaders/QMGameShaderServices.h"
#include "render/gameshaders/QMStageValues.h"

#include <cmath>
#include <iterator>

namespace d3d = plat::d3d9;

NiImplementRTTI(QMEffectsShaderFFP, QMBaseShader);
NiImplementRTTI(QMEffectsShaderHLSL, QMBaseShader);
NiImplementRTTI(QMLightingShader, QMBaseShader);
NiImplementRTTI(QMNightMapShader, QMBaseShader);
NiImplementRTTI(QMShadowShader, QMBaseShader);

namespace
{
// Binds the map with coordinate set 0; false (the stage disabled) without a map or texture.
bool BindEffectMapSet0(const NiTexturingProperty::Map* map, NiD3DTextureStage* stage)
{
    if (stage == nullptr)
    {
        return false;
    }
    if (map == nullptr || map->GetTexture() == nullptr)
    {
        QMBaseShader::SetStageFromMap(nullptr, 0, stage);
        return false;
    }
    QMBaseShader::SetStageFromMap(map, 0, stage);
    return true;
}

void WriteEffectStage(NiD3DTextureStage* stage, uint32_t colourOp, uint32_t colourArg1, uint32_t colourArg2,
                      uint32_t alphaOp, uint32_t alphaArg1)
{
    qmstage::Colour(stage, true, colourOp, colourArg1, colourArg2);
    qmstage::Alpha(stage, true, alphaOp, alphaArg1);
}

void DisableEffectStage(NiD3DTextureStage* stage)
{
    if (stage != nullptr)
    {
        stage->SetTexture(nullptr);
        WriteEffectStage(stage, d3d::TOP_DISABLE, d3d::TA_CURRENT, qmstage::kNoArg, d3d::TOP_DISABLE,
                         d3d::TA_CURRENT);
    }
}

NiTexturingProperty::Map* EffectShaderMap0(const NiTexturingProperty* texturing)
{
    return texturing != nullptr ? texturing->GetShaderMap(0) : nullptr;
}

NiTexturingProperty::Map* EffectBaseMap(const NiTexturingProperty* texturing)
{
    return texturing != nullptr ? texturing->GetBaseMap() : nullptr;
}
} // namespace

// ---- QMEffectsShaderFFP

QMEffectsShaderFFP::QMEffectsShaderFFP()
{
    BuildFixedFunctionPass("QMEffectsShader", 2, m_apkStages);
}

QMEffectsShaderFFP::~QMEffectsShaderFFP() = default;

uint32_t QMEffectsShaderFFP::SetupPassStates(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                             const NiPropertyState* propertyState,
                                             const NiDynamicEffectState*, const NiTransform&, const NiBound&)
{
    const NiTexturingProperty* texturing = GetTexturing(propertyState);
    QMSpriteShaderFFP::ForceNearestFilter(EffectShaderMap0(texturing));
    if (SetupCommonPassStates(propertyState))
    {
        QMSpriteShaderFFP::WriteSpriteStages(texturing, m_apkStages[0], m_apkStages[1]);
    }
    return 0;
}

// ---- QMEffectsShaderHLSL

QMEffectsShaderHLSL::QMEffectsShaderHLSL()
{
    m_bUsePropertyState = true;
    m_bUseLightManager = false;
    SetName(NiFixedString("QMEffectsShader"));
    QMProgramBlock& pixel = m_kParts.m_kPixel;
    m_kParts.m_uiSpriteSampler = pixel.AddSampler("EffectSampler");
    m_kParts.m_uiHueSampler = pixel.AddSampler("HueSampler");
    m_kParts.m_uiHasHue = pixel.AddParameter("HAS_HUE_TEX");
    QMProgramBlock& vertex = m_kParts.m_kVertex;
    m_kParts.m_uiViewProj = vertex.AddFloats("viewProjMatrix", 4);
    m_kParts.m_uiWorld = vertex.AddFloats("worldTransform", 3);
    m_kParts.m_uiSpriteTransform = vertex.AddFloats("effectTransform", 3);
    if (NiD3DPass* pass = NiD3DPass::CreateNewPass())
    {
        SetPass(0, pass);
        pass->DecRefCount();
    }
    SetPassCount(1);
}

QMEffectsShaderHLSL::~QMEffectsShaderHLSL()
{
    SetShaderDecl(nullptr);
}

bool QMEffectsShaderHLSL::Initialize()
{
    auto* renderer = dynamic_cast<NiDX9Renderer*>(NiRenderer::GetRenderer());
    if (renderer == nullptr)
    {
        SetInitialized(false);
        return false;
    }
    SetD3DRenderer(renderer);
    SetInitialized(true);
    NiShaderDeclarationPtr declaration;
    if (!qmhlsl::AttachPrograms(m_kParts, renderer, "QMEffects.psh", "QMEffects.vsh",
                                qmhlsl::kSpriteDeclaration, std::size(qmhlsl::kSpriteDeclaration),
                                declaration))
    {
        SetInitialized(false);
        return false;
    }
    SetShaderDecl(declaration);
    return true;
}

uint32_t QMEffectsShaderHLSL::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                                 NiGeometryBufferData* bufferData,
                                                 const NiPropertyState* propertyState,
                                                 const NiDynamicEffectState* effectState,
                                                 const NiTransform& world, const NiBound& worldBound)
{
    if (m_pkD3DRenderState != nullptr)
    {
        m_uiOldLightingValue = m_pkD3DRenderState->GetRenderState(d3d::RS_LIGHTING);
    }
    return NiD3DShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState, world,
                                           worldBound);
}

uint32_t QMEffectsShaderHLSL::UpdatePipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                             const NiPropertyState* propertyState,
                                             const NiDynamicEffectState*, const NiTransform&, const NiBound&)
{
    SetPassCount(1);
    const NiTexturingProperty* texturing = qmhlsl::Texturing(propertyState);
    QMProgramBlock& pixel = m_kParts.m_kPixel;
    if (const NiTexturingProperty::Map* effect = EffectShaderMap0(texturing))
    {
        qmhlsl::BindMap(pixel, m_kParts.m_uiSpriteSampler, effect);
        qmhlsl::SetRotation(m_kParts.m_kVertex, m_kParts.m_uiSpriteTransform, effect->GetTextureTransform());
    }
    if (const NiTexturingProperty::Map* hue = EffectBaseMap(texturing))
    {
        qmhlsl::BindMap(pixel, m_kParts.m_uiHueSampler, hue);
        pixel.SetParameter(m_kParts.m_uiHasHue, 1);
    }
    else
    {
        pixel.SetParameter(m_kParts.m_uiHasHue, 0);
    }
    qmhlsl::SrgbWritesOff(m_pkD3DRenderState);
    return 0;
}

QM_DEFINE_HLSL_COMMON_SLOTS(QMEffectsShaderHLSL)

// ---- QMLightingShader

QMLightingShader::QMLightingShader()
{
    BuildFixedFunctionPass("QMLightingShader", 4, m_apkStages);
}

QMLightingShader::~QMLightingShader() = default;

uint32_t QMLightingShader::SetupPassStates(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                           const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                           const NiTransform&, const NiBound&)
{
    if (!SetupCommonPassStates(propertyState))
    {
        return 0;
    }
    const NiTexturingProperty* texturing = GetTexturing(propertyState);
    if (BindEffectMapSet0(EffectShaderMap0(texturing), m_apkStages[0]))
    {
        WriteEffectStage(m_apkStages[0], qmstage::TOP_BLENDDIFFUSEALPHA, d3d::TA_DIFFUSE, d3d::TA_TEXTURE,
                         d3d::TOP_SELECTARG1, d3d::TA_TEXTURE);
    }
    if (BindEffectMapSet0(EffectBaseMap(texturing), m_apkStages[1]))
    {
        WriteEffectStage(m_apkStages[1], qmstage::TOP_MODULATE4X, d3d::TA_CURRENT, d3d::TA_TEXTURE,
                         d3d::TOP_SELECTARG1, d3d::TA_CURRENT);
    }
    DisableEffectStage(m_apkStages[2]);
    DisableEffectStage(m_apkStages[3]);
    return 0;
}

// ---- QMNightMapShader

QMNightMapShader::QMNightMapShader()
{
    BuildFixedFunctionPass("QMNightMapShader", 1, m_apkStages);
}

QMNightMapShader::~QMNightMapShader() = default;

void QMNightMapShader::PlaceNightMap(NiTextureTransform* transform, const NiPoint3& position, float zoom)
{
    if (transform == nullptr || zoom == 0.0f)
    {
        return;
    }
    const float angle = (3.14159265f / 2.0f) * -0.5f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float u = c * position.x - s * position.z;
    const float w = s * position.x + c * position.z;
    const float k = zoom * 0.07692308f;
    const NiPoint2 scale(k, 0.75f * k);
    const NiPoint2 translate((u - zoom) / (2.0f * zoom) * k, (-w - 0.75f * zoom) / (2.0f * zoom) * k);
    const NiPoint2& oldScale = transform->GetScale();
    if (oldScale.x != scale.x || oldScale.y != scale.y)
    {
        transform->SetScale(scale);
    }
    const NiPoint2& oldTranslate = transform->GetTranslate();
    if (oldTranslate.x != translate.x || oldTranslate.y != translate.y)
    {
        transform->SetTranslate(translate);
    }
}

uint32_t QMNightMapShader::SetupPassStates(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                           const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                           const NiTransform&, const NiBound&)
{
    if (!SetupCommonPassStates(propertyState))
    {
        return 0;
    }
    const NiTexturingProperty::Map* nightMap = EffectShaderMap0(GetTexturing(propertyState));
    NiPoint3 player;
    float zoom = 0.0f;
    if (nightMap != nullptr && nightMap->GetTextureTransform() != nullptr &&
        GetGameShaderPlayerPosition(player) && GetGameShaderViewerZoom(zoom))
    {
        PlaceNightMap(nightMap->GetTextureTransform(), player, zoom);
    }
    if (BindEffectMapSet0(nightMap, m_apkStages[0]))
    {
        WriteEffectStage(m_apkStages[0], d3d::TOP_SELECTARG1, d3d::TA_TEXTURE, qmstage::kNoArg,
                         d3d::TOP_SELECTARG1, d3d::TA_TEXTURE);
    }
    return 0;
}

// ---- QMShadowShader

QMShadowShader::QMShadowShader()
{
    BuildFixedFunctionPass("QMShadowShader", 2, m_apkStages);
}

QMShadowShader::~QMShadowShader() = default;

uint32_t QMShadowShader::SetupPassStates(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                         const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                         const NiTransform&, const NiBound&)
{
    if (!SetupCommonPassStates(propertyState))
    {
        return 0;
    }
    const NiTexturingProperty* texturing = GetTexturing(propertyState);
    if (BindEffectMapSet0(EffectShaderMap0(texturing), m_apkStages[0]))
    {
        WriteEffectStage(m_apkStages[0], d3d::TOP_ADD, d3d::TA_TEXTURE, d3d::TA_DIFFUSE, d3d::TOP_SELECTARG1,
                         d3d::TA_TEXTURE);
    }
    if (BindEffectMapSet0(EffectBaseMap(texturing), m_apkStages[1]))
    {
        WriteEffectStage(m_apkStages[1], d3d::TOP_MODULATE, d3d::TA_CURRENT, d3d::TA_TEXTURE,
                         d3d::TOP_SELECTARG1, d3d::TA_CURRENT);
    }
    return 0;
}
