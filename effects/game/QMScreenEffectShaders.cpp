// The death and fade shaders of the screen effects.
#include "effects/game/QMScreenEffectShaders.h"

#include "engine/core/NiShaderDeclaration.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"
#include "render/gameshaders/QMShaderRegistry.h"

#include <iterator>

namespace d3d = plat::d3d9;

NiImplementRTTI(QMDeathShaderFFP, QMBaseShader);
NiImplementRTTI(QMDeathShaderHLSL, QMBaseShader);
NiImplementRTTI(QMFadeShader, QMBaseShader);

namespace
{
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kTopSubtract = 10;
constexpr uint32_t kTopDotProduct3 = 24;
constexpr uint32_t kFloat4 = 3;

// Position, texture coordinates and colour of a screen quad.
const qmhlsl::DeclarationEntry kScreenDeclaration[] = {
    {NiShaderDeclaration::SHADERPARAM_POSITION, NiShaderDeclaration::PARAMTYPE_FLOAT3},
    {NiShaderDeclaration::SHADERPARAM_TEXCOORD0, NiShaderDeclaration::PARAMTYPE_FLOAT2},
    {NiShaderDeclaration::SHADERPARAM_COLOR, kFloat4},
};

template <class T> NiShader* Make()
{
    return new T;
}

// Every pass draws with an opaque white texture factor.
void SetWhiteTextureFactor(QMBaseShader& shader)
{
    if (NiD3DPass* const pass = shader.GetCurrentPass())
    {
        if (NiD3DRenderStateGroup* const group = pass->GetOrCreateRenderStateGroup())
        {
            group->SetRenderState(d3d::RS_TEXTUREFACTOR, kOpaqueWhite, false);
        }
    }
}

// Stage 0 reads the base map's texture through texture coordinate set 0.
void BindBaseMap(const NiTexturingProperty* texturing, NiD3DTextureStage* stage)
{
    QMBaseShader::SetStageFromMap(texturing != nullptr ? texturing->GetBaseMap() : nullptr, 0, stage);
    stage->SetStageState(d3d::TSS_TEXCOORDINDEX, 0, true);
}
} // namespace

// ---- QMDeathShaderFFP

QMDeathShaderFFP::QMDeathShaderFFP()
{
    BuildFixedFunctionPass("QMDeathShader", 2, m_apkStages);
}

uint32_t QMDeathShaderFFP::SetupPassStates(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                           const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                           const NiTransform&, const NiBound&)
{
    const bool firstPass = SetupCommonPassStates(propertyState);
    SetWhiteTextureFactor(*this);
    if (!firstPass || m_apkStages[0] == nullptr || m_apkStages[1] == nullptr)
    {
        return 0;
    }
    NiD3DTextureStage* const scene = m_apkStages[0];
    BindBaseMap(GetTexturing(propertyState), scene);
    scene->SetStageState(d3d::TSS_COLOROP, kTopDotProduct3, true);
    scene->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TEXTURE, true);
    scene->SetStageState(d3d::TSS_COLORARG2, d3d::TA_DIFFUSE, true);
    scene->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1, true);
    scene->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_TEXTURE, true);
    NiD3DTextureStage* const invert = m_apkStages[1];
    invert->SetTexture(nullptr);
    invert->SetStageState(d3d::TSS_COLOROP, kTopSubtract, true);
    invert->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TFACTOR, true);
    invert->SetStageState(d3d::TSS_COLORARG2, d3d::TA_CURRENT, true);
    invert->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1, true);
    invert->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_CURRENT, true);
    return 0;
}

// ---- QMFadeShader

QMFadeShader::QMFadeShader()
{
    BuildFixedFunctionPass("QMFadeShader", 1, m_apkStages);
}

uint32_t QMFadeShader::SetupPassStates(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                       const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                       const NiTransform&, const NiBound&)
{
    const bool firstPass = SetupCommonPassStates(propertyState);
    SetWhiteTextureFactor(*this);
    if (!firstPass || m_apkStages[0] == nullptr)
    {
        return 0;
    }
    NiD3DTextureStage* const stage = m_apkStages[0];
    BindBaseMap(GetTexturing(propertyState), stage);
    stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_BLENDDIFFUSEALPHA, true);
    stage->SetStageState(d3d::TSS_COLORARG1, d3d::TA_DIFFUSE, true);
    stage->SetStageState(d3d::TSS_COLORARG2, d3d::TA_TEXTURE, true);
    stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1, true);
    stage->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_TEXTURE, true);
    return 0;
}

// ---- QMDeathShaderHLSL

QMDeathShaderHLSL::QMDeathShaderHLSL()
{
    m_bUsePropertyState = true;
    m_bUseLightManager = false;
    SetName(NiFixedString("QMDeathShader"));
    m_kParts.m_uiSpriteSampler = m_kParts.m_kPixel.AddSampler("screenSampler");
    m_kParts.m_uiViewProj = m_kParts.m_kVertex.AddFloats("viewProjMatrix", 4);
    m_kParts.m_uiWorld = m_kParts.m_kVertex.AddFloats("worldTransform", 3);
    if (NiD3DPass* pass = NiD3DPass::CreateNewPass())
    {
        SetPass(0, pass);
        pass->DecRefCount();
    }
    SetPassCount(1);
}

QMDeathShaderHLSL::~QMDeathShaderHLSL()
{
    SetShaderDecl(nullptr);
}

bool QMDeathShaderHLSL::Initialize()
{
    auto* const renderer = dynamic_cast<NiDX9Renderer*>(NiRenderer::GetRenderer());
    if (renderer == nullptr)
    {
        SetInitialized(false);
        return false;
    }
    SetD3DRenderer(renderer);
    SetInitialized(true);
    NiShaderDeclarationPtr declaration;
    if (!qmhlsl::AttachPrograms(m_kParts, renderer, "qmdeath.psh", "qmdeath.vsh", kScreenDeclaration,
                                std::size(kScreenDeclaration), declaration))
    {
        SetInitialized(false);
        return false;
    }
    SetShaderDecl(declaration);
    return true;
}

uint32_t QMDeathShaderHLSL::PreProcessPipeline(NiGeometry* geometry, const NiSkinInstance* skin,
                                               NiGeometryBufferData* bufferData,
                                               const NiPropertyState* propertyState,
                                               const NiDynamicEffectState* effectState,
                                               const NiTransform& world, const NiBound& worldBound)
{
    // The fixed-function default's, which also remembers the lighting state.
    return NiD3DDefaultShader::PreProcessPipeline(geometry, skin, bufferData, propertyState, effectState,
                                                  world, worldBound);
}

uint32_t QMDeathShaderHLSL::UpdatePipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                           const NiPropertyState* propertyState, const NiDynamicEffectState*,
                                           const NiTransform&, const NiBound&)
{
    SetPassCount(1);
    const NiTexturingProperty* const texturing = qmhlsl::Texturing(propertyState);
    if (const NiTexturingProperty::Map* scene = texturing != nullptr ? texturing->GetBaseMap() : nullptr)
    {
        qmhlsl::BindMap(m_kParts.m_kPixel, m_kParts.m_uiSpriteSampler, scene);
    }
    qmhlsl::SrgbWritesOff(m_pkD3DRenderState);
    return 0;
}

QM_DEFINE_HLSL_COMMON_SLOTS(QMDeathShaderHLSL)

void InstallScreenEffectShaders()
{
    QMShaderRegistry::SetShaderFactory("QMDeathShaderHLSL", &Make<QMDeathShaderHLSL>);
    QMShaderRegistry::SetShaderFactory("QMDeathShaderFFP", &Make<QMDeathShaderFFP>);
    QMShaderRegistry::SetShaderFactory("QMFadeShader", &Make<QMFadeShader>);
}

void RemoveScreenEffectShaders()
{
    QMShaderRegistry::SetShaderFactory("QMDeathShaderHLSL", nullptr);
    QMShaderRegistry::SetShaderFactory("QMDeathShaderFFP", nullptr);
    QMShaderRegistry::SetShaderFactory("QMFadeShader", nullptr);
}
