// The error shader: a flashing flat colour at a shaking position for geometry without a usable shader.
#include "engine/dx9/shaders/NiDX9ErrorShader.h"

#include "core/threads/Rand15.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9VertexDeclaration.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9States.h"

namespace d3d = plat::d3d9;

NiImplementRTTI(NiDX9ErrorShader, NiD3DShader);

NiDX9ErrorShader::NiDX9ErrorShader()
{
    m_pkPass = NiD3DPass::CreateNewPass();
    NiD3DTextureStage* stage = NiD3DTextureStage::CreateNewStage();
    if (stage != nullptr)
    {
        stage->SetStageState(d3d::TSS_COLOROP, d3d::TOP_SELECTARG1, true);
        stage->SetStageState(d3d::TSS_COLORARG1, d3d::TA_TFACTOR, true);
        stage->SetStageState(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG1, true);
        stage->SetStageState(d3d::TSS_ALPHAARG1, d3d::TA_TFACTOR, true);
        stage->SetStageState(d3d::TSS_TEXCOORDINDEX, 0, true);
        stage->SetStageState(d3d::TSS_TEXTURETRANSFORMFLAGS, 0, true);
        stage->SetSamplerState(d3d::SAMP_ADDRESSU - 1, 3);
        stage->SetSamplerState(d3d::SAMP_ADDRESSV - 1, 3);
        stage->SetSamplerState(d3d::SAMP_MAGFILTER - 1, 2);
        stage->SetSamplerState(d3d::SAMP_MINFILTER - 1, 2);
        stage->SetSamplerState(d3d::SAMP_MIPFILTER - 1, 0);
    }
    if (m_pkPass != nullptr)
    {
        m_pkPass->IncRefCount();
        if (stage != nullptr)
        {
            m_pkPass->SetStage(0, stage);
        }
        SetPass(0, m_pkPass);
        SetPassCount(1);
    }
    else if (stage != nullptr)
    {
        NiD3DTextureStage::ReturnStageToPool(stage);
    }
    SetName(NiFixedString("NiDX9ErrorShader"));
    SetDefaultImplementation(true);
}

NiDX9ErrorShader::~NiDX9ErrorShader()
{
    ResetPasses();
    if (m_pkPass != nullptr)
    {
        m_pkPass->DecRefCount();
        m_pkPass = nullptr;
    }
}

bool NiDX9ErrorShader::Initialize()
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
    NiShaderDeclaration* declaration = NiDX9VertexDeclaration::Create(1, renderer, 1);
    if (declaration != nullptr)
    {
        declaration->SetEntry(0, 0, 2, 0);
    }
    SetShaderDecl(declaration);
    return true;
}

uint32_t NiDX9ErrorShader::UpdatePipeline(NiGeometry*, const NiSkinInstance*, NiGeometryBufferData*,
                                          const NiPropertyState*, const NiDynamicEffectState*,
                                          const NiTransform&, const NiBound&)
{
    constexpr float kChannelScale = 0.0038758507f;
    const auto channel = [&]()
    { return 128u + static_cast<uint32_t>(static_cast<float>(Rand15()) * kChannelScale); };
    const uint32_t r = channel();
    const uint32_t g = channel();
    const uint32_t b = channel();
    m_uiColor = 0xFF000000u | (r << 16) | (g << 8) | b;
    if (m_pkPass != nullptr)
    {
        NiD3DRenderStateGroup* group = m_pkPass->GetOrCreateRenderStateGroup();
        if (group != nullptr)
        {
            group->SetRenderState(d3d::RS_TEXTUREFACTOR, m_uiColor, true);
            group->SetRenderState(d3d::RS_SPECULARENABLE, 0, true);
            group->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0, true);
            group->SetRenderState(d3d::RS_ALPHATESTENABLE, 0, true);
            group->SetRenderState(d3d::RS_STENCILENABLE, 0, true);
        }
    }
    return 0;
}

uint32_t NiDX9ErrorShader::SetupTransformations(NiGeometry*, const NiSkinInstance*,
                                                const NiSkinPartition::Partition*, NiGeometryBufferData*,
                                                const NiPropertyState*, const NiDynamicEffectState*,
                                                const NiTransform& world, const NiBound& worldBound)
{
    m_kShaken = world;
    const float radius = worldBound.GetRadius();
    const auto shake = [&]()
    { return (static_cast<float>(Rand15()) * (2.0f / 32767.0f) - 1.0f) * 0.1f * radius; };
    m_kShaken.m_Translate.x += shake();
    m_kShaken.m_Translate.y += shake();
    m_kShaken.m_Translate.z += shake();
    // Batched objects need their own transform on every pass.
    if (m_uiCurrentPass != 0 && (m_pkD3DRenderer == nullptr || !m_pkD3DRenderer->GetBatchRendering()))
    {
        return 0;
    }
    if (m_pkD3DRenderState != nullptr)
    {
        m_pkD3DRenderState->SetBoneCount(0);
    }
    if (m_pkD3DRenderer != nullptr)
    {
        m_pkD3DRenderer->SetModelTransform(m_kShaken, true);
    }
    return 0;
}
