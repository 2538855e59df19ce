// The D3D shader interface and the shader system's module state.
#include "engine/dx9/shaders/NiD3DShaderInterface.h"

#include "engine/core/NiRenderer.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DProgramFactory.h"
#include "engine/dx9/shaders/NiD3DRenderStateGroup.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "engine/dx9/shaders/NiD3DTextureStageGroup.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiSCMExtraData.h"
#include "platform/d3d9/D3D9Interfaces.h"

NiImplementRTTI(NiD3DShaderInterface, NiShader);

NiDX9Renderer* NiD3DShaderInterface::ms_pkRenderer = nullptr;

namespace
{
NiFixedString& SCMDataName()
{
    static NiFixedString name;
    return name;
}
} // namespace

NiD3DShaderInterface::~NiD3DShaderInterface()
{
    SetD3DRenderer(nullptr);
}

bool NiD3DShaderInterface::Initialize()
{
    NiDX9Renderer* renderer = NiDX9Renderer::GetDX9Renderer();
    if (renderer == nullptr)
    {
        return false;
    }
    SetD3DRenderer(renderer);
    return NiShader::Initialize();
}

void NiD3DShaderInterface::SetD3DRenderer(NiDX9Renderer* renderer)
{
    plat::d3d9::Device* device = renderer != nullptr ? renderer->GetD3DDevice() : nullptr;
    if (device != nullptr)
    {
        device->AddRef();
    }
    if (m_pkD3DDevice != nullptr)
    {
        m_pkD3DDevice->Release();
    }
    m_pkD3DDevice = device;
    m_pkD3DRenderer = renderer;
    m_pkD3DRenderState = renderer != nullptr ? renderer->GetRenderState() : nullptr;
}

void NiD3DShaderInterface::CreatePools()
{
    NiD3DRenderStateGroup::CreatePools();
    NiD3DTextureStageGroup::CreatePool();
    NiD3DPass::CreatePool();
    NiD3DTextureStage::CreatePool();
}

void NiD3DShaderInterface::InitStaticNames()
{
    SCMDataName() = NiFixedString(NiSCMExtraData::kName);
    NiD3DTextureStage::InstallTexCoordCallbacks();
}

void NiD3DShaderInterface::ShutdownStaticData()
{
    SCMDataName() = NiFixedString();
    NiD3DTextureStage::RemoveTexCoordCallbacks();
    NiD3DPass::DestroyPool();
    NiD3DTextureStage::DestroyPool();
    NiD3DRenderStateGroup::DestroyPools();
    NiD3DTextureStageGroup::DestroyPool();
}

const NiFixedString& NiD3DShaderInterface::GetSCMDataName()
{
    return SCMDataName();
}

void NiD3DShaderInterface::SetRenderer(NiDX9Renderer* renderer)
{
    ms_pkRenderer = renderer;
    NiDX9RenderState* renderState = renderer != nullptr ? renderer->GetRenderState() : nullptr;
    NiD3DPass::SetRenderer(renderer);
    NiD3DTextureStage::SetRenderer(renderer);
    NiD3DTextureStageGroup::SetRenderState(renderState);
    NiD3DShaderProgram::SetRenderer(renderer);
    NiD3DRenderStateGroup::SetRenderer(renderer, renderState);
    if (renderState != nullptr)
    {
        renderState->InitRenderState();
    }
    if (renderer != nullptr && NiD3DProgramFactory::GetInstance() == nullptr)
    {
        NiD3DProgramFactory::Create();
    }
}
