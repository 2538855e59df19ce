// Stand-in death and fade shaders.
#include "effects/game/StandInEffectShaders.h"

#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "platform/d3d9/D3D9States.h"
#include "render/gameshaders/QMShaderRegistry.h"

namespace d3d = plat::d3d9;

NiImplementRTTI(QMDeathShaderFFP, QMBaseShader);
NiImplementRTTI(QMDeathShaderHLSL, QMBaseShader);
NiImplementRTTI(QMFadeShader, QMBaseShader);

namespace
{
template <class T> NiShader* Make()
{
    return new T;
}
} // namespace

QMDeathShaderFFP::QMDeathShaderFFP() : QMDeathShaderFFP("QMDeathShader") {}

QMDeathShaderFFP::QMDeathShaderFFP(const char* registryName)
{
    BuildFixedFunctionPass(registryName, 1, m_apkStages);
}

uint32_t QMDeathShaderFFP::SetupPassStates(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                           const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                           const NiTransform&, const NiBound&)
{
    NiD3DTextureStage* stage = m_apkStages[0];
    if (!SetupCommonPassStates(propertyState) || stage == nullptr)
    {
        return 0;
    }
    const NiTexturingProperty* texturing = GetTexturing(propertyState);
    const NiTexturingProperty::Map* map = texturing != nullptr ? texturing->GetShaderMap(0) : nullptr;
    if (map == nullptr || map->GetTexture() == nullptr)
    {
        SetStageFromMap(nullptr, 0, stage);
        return 0;
    }
    SetStageFromMap(map, map->GetTextureIndex(), stage);
    stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_MODULATE, true);
    stage->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TEXTURE, true);
    stage->SetStageState(d3d::TSS_COLORARG2, d3d::TA_DIFFUSE, true);
    stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_MODULATE, true);
    stage->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_TEXTURE, true);
    stage->SetStageState(d3d::TSS_ALPHAARG2, d3d::TA_DIFFUSE, true);
    return 0;
}

QMFadeShader::QMFadeShader() : QMDeathShaderFFP("QMFadeShader") {}

void InstallStandInEffectShaders()
{
    QMShaderRegistry::SetShaderFactory("QMDeathShaderHLSL", &Make<QMDeathShaderHLSL>);
    QMShaderRegistry::SetShaderFactory("QMDeathShaderFFP", &Make<QMDeathShaderFFP>);
    QMShaderRegistry::SetShaderFactory("QMFadeShader", &Make<QMFadeShader>);
}

void RemoveStandInEffectShaders()
{
    QMShaderRegistry::SetShaderFactory("QMDeathShaderHLSL", nullptr);
    QMShaderRegistry::SetShaderFactory("QMDeathShaderFFP", nullptr);
    QMShaderRegistry::SetShaderFactory("QMFadeShader", nullptr);
}
