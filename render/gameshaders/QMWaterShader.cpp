// The game's water shader.
#include "render/gameshaders/QMWaterShader.h"

#include "engine/core/NiAlphaProperty.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiPropertyState.h"
#include "engine/core/NiTextureTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/scene/NiFloatsExtraData.h"
#include "engine/scene/NiIntegersExtraData.h"
#include "platform/d3d9/D3D9States.h"
#include "render/gameshaders/QMGameShaderServices.h"
#include "render/gameshaders/QMStageValues.h"

#include <cmath>

namespace d3d = plat::d3d9;

NiImplementRTTI(QMWaterShader, QMBaseShader);

namespace
{
constexpr uint32_t kWaterPerStageConstantCap = 0x8000;

void BindWaterMap(const NiTexturingProperty::Map* map, NiD3DTextureStage* stage)
{
    QMBaseShader::SetStageFromMap(map, map->GetTextureIndex(), stage);
}
} // namespace

QMWaterShader::QMWaterShader()
{
    BuildFixedFunctionPass("QMWaterShader", 3, m_apkStages);
}

QMWaterShader::~QMWaterShader() = default;

void QMWaterShader::CacheDeviceCaps()
{
    if (m_pkD3DRenderer == nullptr)
    {
        return;
    }
    const d3d::Caps& caps = m_pkD3DRenderer->GetDeviceCaps();
    m_uiMaxSimultaneousTextures = caps.maxSimultaneousTextures;
    m_bPerStageConstant = (caps.primitiveMiscCaps & kWaterPerStageConstantCap) != 0;
    m_bBumpEnvMap = (caps.textureOpCaps & qmstage::TEXOPCAPS_BUMPENVMAP) != 0;
}

void QMWaterShader::ReadTechnique(NiGeometry* geometry, int32_t (&technique)[2])
{
    technique[0] = technique[1] = 0;
    const NiFixedString name("Technique");
    auto* extra =
        geometry != nullptr ? dynamic_cast<NiIntegersExtraData*>(geometry->GetExtraData(name)) : nullptr;
    if (extra != nullptr)
    {
        technique[0] = extra->GetValue(0);
        technique[1] = extra->GetValue(1);
    }
}

void QMWaterShader::ReadTweaks(NiGeometry* geometry, float (&tweaks)[4])
{
    const NiFixedString name("Tweaks");
    auto* extra =
        geometry != nullptr ? dynamic_cast<NiFloatsExtraData*>(geometry->GetExtraData(name)) : nullptr;
    for (uint32_t i = 0; i < 4; ++i)
    {
        tweaks[i] = extra != nullptr ? extra->GetValue(i) : 0.0f;
    }
}

uint8_t QMWaterShader::PulsedAlphaReference(float t)
{
    const float value = (std::sin(3.0f * t) + 1.0f) * 0.5f * 80.0f + 128.0f;
    return static_cast<uint8_t>(static_cast<int>(value));
}

uint32_t QMWaterShader::SetupPassStates(NiGeometry* geometry, const NiSkinInstance*, NiGeometryBufferData*,
                                        const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                        const NiTransform&, const NiBound&)
{
    const NiTexturingProperty* texturing = GetTexturing(propertyState);
    if (texturing == nullptr)
    {
        return 0;
    }
    const NiTexturingProperty::Map* bump = texturing->GetShaderMap(0);
    const NiTexturingProperty::Map* plain = texturing->GetShaderMap(1);
    NiTexturingProperty::Map* environment = texturing->GetShaderMap(2);
    const NiTexturingProperty::Map* overlay = texturing->GetShaderMap(3);
    NiD3DTextureStage* a = m_apkStages[0];
    NiD3DTextureStage* b = m_apkStages[1];
    NiD3DTextureStage* c = m_apkStages[2];
    if (!qmstage::Usable(bump) || !qmstage::Usable(plain) || !qmstage::Usable(environment) || a == nullptr ||
        b == nullptr || c == nullptr)
    {
        return 0;
    }
    SetupCommonPassStates(propertyState);
    int32_t technique[2];
    float tweaks[4];
    ReadTechnique(geometry, technique);
    ReadTweaks(geometry, tweaks);
    const float t = GetGameShaderRunningTime();
    // An overlay without a texture counts as none.
    const bool hasOverlay = qmstage::Usable(overlay);

    if (m_bBumpEnvMap && m_uiMaxSimultaneousTextures >= 4)
    {
        qmstage::Scroll(bump, t * tweaks[0], t * tweaks[1]);
        BindWaterMap(bump, a);
        qmstage::Colour(a, false, d3d::TOP_BUMPENVMAP, d3d::TA_TEXTURE, d3d::TA_CURRENT);
        a->SetStageState(d3d::TSS_BUMPENVMAT00, qmstage::FloatBits(1.0f), false);
        a->SetStageState(d3d::TSS_BUMPENVMAT01, qmstage::FloatBits(0.0f), false);
        a->SetStageState(d3d::TSS_BUMPENVMAT10, qmstage::FloatBits(0.0f), false);
        a->SetStageState(d3d::TSS_BUMPENVMAT11, qmstage::FloatBits(1.0f), false);
        a->SetStageState(d3d::TSS_BUMPENVLSCALE, qmstage::FloatBits(0.4f), false);
        a->SetStageState(d3d::TSS_BUMPENVLOFFSET, qmstage::FloatBits(0.0f), false);
        qmstage::Alpha(a, false, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE);

        environment->SetClampMode(qmstage::kWrapBoth);
        BindWaterMap(environment, b);
        switch (technique[0])
        {
        case 1:
            break;
        case 2:
            b->SetStageState(d3d::TSS_TEXCOORDINDEX, 0, false);
            break;
        case 3:
            b->SetStageState(d3d::TSS_TEXCOORDINDEX, d3d::TSS_TCI_CAMERASPACENORMAL, false);
            break;
        case 4:
            b->SetStageState(d3d::TSS_TEXCOORDINDEX, qmstage::TCI_SPHEREMAP, false);
            break;
        default:
            b->SetStageState(d3d::TSS_TEXCOORDINDEX, d3d::TSS_TCI_CAMERASPACEREFLECTIONVECTOR, false);
            break;
        }
        qmstage::Colour(b, false, d3d::TOP_MODULATE, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
        qmstage::Alpha(b, false, d3d::TOP_SELECTARG1, d3d::TA_CURRENT);

        if (hasOverlay)
        {
            qmstage::Scroll(overlay, t * tweaks[2], t * tweaks[3]);
            SetupOverlay(technique[1], overlay, c, propertyState, t);
        }
        else
        {
            c->SetTexture(nullptr);
            qmstage::Colour(c, false, d3d::TOP_SELECTARG1, d3d::TA_CURRENT);
            qmstage::Alpha(c, false, d3d::TOP_SELECTARG1, d3d::TA_DIFFUSE);
            // Nothing above the last stage may run; the pass then applies stage C itself.
            NiD3DTextureStage::DisableStagesFrom(c->GetStage());
        }
        return 0;
    }

    qmstage::Scroll(plain, t * tweaks[0], t * tweaks[1]);
    BindWaterMap(plain, a);
    qmstage::Colour(a, false, d3d::TOP_MODULATE, d3d::TA_TEXTURE, d3d::TA_DIFFUSE);
    qmstage::Alpha(a, false, d3d::TOP_SELECTARG1, d3d::TA_DIFFUSE);
    if (hasOverlay)
    {
        qmstage::Scroll(overlay, t * tweaks[2], t * tweaks[3]);
        SetupOverlay(technique[1], overlay, b, propertyState, t);
    }
    else
    {
        qmstage::Clear(b, false);
    }
    qmstage::Clear(c, false);
    return 0;
}

void QMWaterShader::SetupOverlay(int32_t mode, const NiTexturingProperty::Map* overlay,
                                 NiD3DTextureStage* stage, const NiPropertyState* propertyState, float t)
{
    switch (mode)
    {
    case 1:
        BindWaterMap(overlay, stage);
        qmstage::Colour(stage, false, d3d::TOP_MODULATE, d3d::TA_CURRENT, d3d::TA_TEXTURE);
        qmstage::Alpha(stage, false, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE);
        return;
    case 2:
        BindWaterMap(overlay, stage);
        qmstage::Colour(stage, false, d3d::TOP_BLENDTEXTUREALPHA, d3d::TA_TEXTURE, d3d::TA_CURRENT);
        qmstage::Alpha(stage, false, d3d::TOP_SELECTARG1, d3d::TA_CURRENT);
        return;
    default:
        break;
    }
    // The geometry's own alpha property carries the pulse from draw to draw.
    auto* alpha = propertyState != nullptr ? const_cast<NiAlphaProperty*>(static_cast<const NiAlphaProperty*>(
                                                 propertyState->GetProperty(NiProperty::ALPHA)))
                                           : nullptr;
    if (alpha != nullptr)
    {
        alpha->SetAlphaBlending(true);
        alpha->SetTestRef(PulsedAlphaReference(t));
    }
    BindWaterMap(overlay, stage);
    qmstage::Colour(stage, false, d3d::TOP_ADD, d3d::TA_CURRENT, d3d::TA_TEXTURE);
    qmstage::Alpha(stage, false, d3d::TOP_SELECTARG1, d3d::TA_TEXTURE);
}
