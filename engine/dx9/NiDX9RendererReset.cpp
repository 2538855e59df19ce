// Device loss and reset: noticing the lost device, telling the registered functions, releasing
// what lives in the device's default pool in a fixed order, resetting the device and rebuilding
// the same objects; the size and mode changes with their three-valued result.
#include "engine/dx9/NiDX9Renderer.h"

#include "engine/core/NiDynamicTexture.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/dx9/NiDX92DBufferData.h"
#include "engine/dx9/resources/NiDX9IndexBufferManager.h"
#include "engine/dx9/resources/NiDX9VertexBufferManager.h"
#include "engine/dx9/resources/NiGeometryGroup.h"
#include "engine/dx9/shaders/NiD3DShaderInterface.h"
#include "engine/dx9/shaders/NiDX9LightManager.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/scene/NiRenderedCubeMap.h"
#include "engine/scene/NiShadowManager.h"
#include "platform/d3d9/D3D9Interfaces.h"

namespace d3d = plat::d3d9;

bool NiDX9Renderer::LostDeviceRestore(NiDX9Renderer* renderer)
{
    if (renderer == nullptr || renderer->m_pkD3DDevice == nullptr)
    {
        return false;
    }
    const d3d::Result level = renderer->m_pkD3DDevice->TestCooperativeLevel();
    if (level == d3d::kErrorDeviceNotReset)
    {
        return Recreate(renderer);
    }
    if (level == d3d::kErrorDeviceLost)
    {
        if (!renderer->m_bDeviceLost)
        {
            renderer->m_bDeviceLost = true;
            for (const auto& [function, userData] : renderer->m_kLostDeviceNotifyFuncs)
            {
                if (function != nullptr && !function(userData))
                {
                    break;
                }
            }
        }
        return false;
    }
    return true;
}

void NiDX9Renderer::ReleaseDefaultPoolResources()
{
    // 1.1 Lights.
    if (m_pkLightManager != nullptr)
    {
        m_pkLightManager->RemoveAllLights();
    }
    // 1.2 Index, then vertex buffers.
    if (m_pkIBManager != nullptr)
    {
        m_pkIBManager->ReleaseBuffers();
    }
    if (m_pkVBManager != nullptr)
    {
        m_pkVBManager->ReleaseBuffers();
    }
    for (uint32_t i = 1; i < d3d::kMaxRenderTargets; ++i)
    {
        if (NiDX92DBufferData::GetCurrentRenderTarget(i) != nullptr)
        {
            m_pkD3DDevice->SetRenderTarget(i, nullptr);
            NiDX92DBufferData::ClearCurrentRenderTarget(i);
        }
    }
    for (const auto& entry : m_kOnscreenRTGroups)
    {
        const NiRenderTargetGroup* group = entry.second;
        if (auto* data = dynamic_cast<NiDX92DBufferData*>(group->GetBufferRendererData(0)))
        {
            data->Shutdown();
        }
        if (auto* depth = dynamic_cast<NiDX92DBufferData*>(group->GetDepthStencilBufferRendererData()))
        {
            depth->Shutdown();
        }
    }
    // Default-pool textures lose their data but keep their entries, so that the rebuild after
    // the reset finds them; deleting the data would otherwise take them off the lists.
    const std::vector<NiRenderedTexture*> renderedTextures = m_kRenderedTextures;
    const std::vector<NiRenderedCubeMap*> renderedCubeMaps = m_kRenderedCubeMaps;
    const std::vector<NiDynamicTexture*> dynamicTextures = m_kDynamicTextures;
    for (NiRenderedTexture* texture : renderedTextures)
    {
        PurgeTexture(texture);
    }
    for (NiRenderedCubeMap* cubeMap : renderedCubeMaps)
    {
        PurgeTexture(cubeMap);
    }
    for (NiDynamicTexture* texture : dynamicTextures)
    {
        texture->SetRendererData(nullptr);
    }
    m_kRenderedTextures = renderedTextures;
    m_kRenderedCubeMaps = renderedCubeMaps;
    m_kDynamicTextures = dynamicTextures;
    NiDX9AdditionalDepthStencilBufferData::ShutdownAll();
    // 1.7 The D3D shaders hear of the loss; 1.8 the dynamic geometry group releases its buffers.
    for (NiD3DShaderInterface* shader : std::vector<NiD3DShaderInterface*>(m_kD3DShaders))
    {
        shader->OnDeviceLost();
    }
    if (m_pkDynamicGroup != nullptr)
    {
        m_pkDynamicGroup->ReleaseAllBuffers();
    }
}

bool NiDX9Renderer::RebuildDefaultPoolResources()
{
    for (const auto& entry : m_kOnscreenRTGroups)
    {
        const NiRenderTargetGroup* group = entry.second;
        if (auto* data = dynamic_cast<NiDX92DBufferData*>(group->GetBufferRendererData(0)))
        {
            data->Recreate(m_pkD3DDevice);
        }
        if (auto* depth = dynamic_cast<NiDX92DBufferData*>(group->GetDepthStencilBufferRendererData()))
        {
            depth->Recreate(m_pkD3DDevice);
        }
    }
    if (!InitializeTextureDefaults())
    {
        return false;
    }
    // Copies, since making data enters textures into these lists.
    for (NiRenderedTexture* texture : std::vector<NiRenderedTexture*>(m_kRenderedTextures))
    {
        CreateRenderedTextureRendererData(texture, 0);
    }
    for (NiRenderedCubeMap* cubeMap : std::vector<NiRenderedCubeMap*>(m_kRenderedCubeMaps))
    {
        CreateRenderedCubeMapRendererData(cubeMap);
    }
    for (NiDynamicTexture* texture : std::vector<NiDynamicTexture*>(m_kDynamicTextures))
    {
        CreateDynamicTextureRendererData(texture);
    }
    NiDX9AdditionalDepthStencilBufferData::RecreateAll(m_pkD3DDevice);
    // 5.5 The D3D shaders hear of the reset.
    for (NiD3DShaderInterface* shader : std::vector<NiD3DShaderInterface*>(m_kD3DShaders))
    {
        shader->OnDeviceReset();
    }
    // 5.6 Every state from the defaults again; 5.7 the light manager starts afresh.
    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->InitRenderState();
    }
    if (m_pkLightManager != nullptr)
    {
        m_pkLightManager->ResetStates();
    }
    return true;
}

bool NiDX9Renderer::Recreate(NiDX9Renderer* renderer)
{
    if (renderer == nullptr || renderer->m_pkD3DDevice == nullptr)
    {
        return false;
    }
    renderer->ReleaseDefaultPoolResources();
    for (const auto& [function, userData] : renderer->m_kResetNotifyFuncs)
    {
        if (function != nullptr && !function(true, userData))
        {
            return false;
        }
    }
    NiDX9ImplicitBufferData* back =
        dynamic_cast<NiDX9ImplicitBufferData*>(renderer->GetDefaultBackBufferData());
    if (back == nullptr || !d3d::Succeeded(renderer->m_pkD3DDevice->Reset(back->GetPresentParams())))
    {
        return false;
    }
    ++renderer->m_uiResetCounter;
    renderer->m_bDeviceLost = false;
    if (!renderer->RebuildDefaultPoolResources())
    {
        return false;
    }
    for (const auto& [function, userData] : renderer->m_kResetNotifyFuncs)
    {
        if (function != nullptr && !function(false, userData))
        {
            return false;
        }
    }
    // The shadow maps' textures and depth buffers were rebuilt with the other default-pool
    // objects, but empty: even static shadows must be drawn again.
    if (NiShadowManager::GetShadowManager() != nullptr)
    {
        NiShadowManager::MarkActiveShadowMapsDirty();
    }
    return true;
}

uint32_t NiDX9Renderer::RecreateWithMode(NiDX9Renderer* renderer, uint32_t width, uint32_t height,
                                         uint32_t useFlags, void* deviceWindow, uint32_t presentationInterval)
{
    NiDX9ImplicitBufferData* back =
        renderer != nullptr ? dynamic_cast<NiDX9ImplicitBufferData*>(renderer->GetDefaultBackBufferData())
                            : nullptr;
    if (back == nullptr)
    {
        return RECREATESTATUS_FAILED;
    }
    d3d::PresentParameters& parameters = back->GetPresentParams();
    const d3d::PresentParameters saved = parameters;
    if (!renderer->InitializePresentParams(deviceWindow, width, height, useFlags, FBFMT_UNKNOWN, 0, 1, 0, 0,
                                           presentationInterval, FBMODE_LOCKABLE, parameters))
    {
        parameters = saved;
        return RECREATESTATUS_FAILED;
    }
    if (deviceWindow != nullptr)
    {
        parameters.deviceWindow = deviceWindow;
    }
    if (Recreate(renderer))
    {
        return RECREATESTATUS_OK;
    }
    parameters = saved;
    return Recreate(renderer) ? RECREATESTATUS_RESTORED : RECREATESTATUS_FAILED;
}

uint32_t NiDX9Renderer::RecreateWithSize(NiDX9Renderer* renderer, uint32_t width, uint32_t height)
{
    NiDX9ImplicitBufferData* back =
        renderer != nullptr ? dynamic_cast<NiDX9ImplicitBufferData*>(renderer->GetDefaultBackBufferData())
                            : nullptr;
    if (back == nullptr)
    {
        return RECREATESTATUS_FAILED;
    }
    d3d::PresentParameters& parameters = back->GetPresentParams();
    const d3d::PresentParameters saved = parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    if (Recreate(renderer))
    {
        return RECREATESTATUS_OK;
    }
    parameters = saved;
    return Recreate(renderer) ? RECREATESTATUS_RESTORED : RECREATESTATUS_FAILED;
}

const d3d::PresentParameters* NiDX9Renderer::GetPresentParams() const
{
    const auto* back = dynamic_cast<const NiDX9ImplicitBufferData*>(GetDefaultBackBufferData());
    return back != nullptr ? &back->GetPresentParams() : nullptr;
}

uint32_t NiDX9Renderer::AddResetNotificationFunc(ResetNotifyFunction function, void* userData)
{
    m_kResetNotifyFuncs.emplace_back(function, userData);
    return static_cast<uint32_t>(m_kResetNotifyFuncs.size() - 1);
}

bool NiDX9Renderer::RemoveResetNotificationFunc(uint32_t index)
{
    if (index >= m_kResetNotifyFuncs.size())
    {
        return false;
    }
    m_kResetNotifyFuncs[index] = {nullptr, nullptr};
    return true;
}

uint32_t NiDX9Renderer::AddLostDeviceNotificationFunc(LostDeviceNotifyFunction function, void* userData)
{
    m_kLostDeviceNotifyFuncs.emplace_back(function, userData);
    return static_cast<uint32_t>(m_kLostDeviceNotifyFuncs.size() - 1);
}

bool NiDX9Renderer::RemoveLostDeviceNotificationFunc(uint32_t index)
{
    if (index >= m_kLostDeviceNotifyFuncs.size())
    {
        return false;
    }
    m_kLostDeviceNotifyFuncs[index] = {nullptr, nullptr};
    return true;
}

void NiDX9Renderer::RemoveAllNotificationFuncs()
{
    m_kResetNotifyFuncs.clear();
    m_kLostDeviceNotifyFuncs.clear();
}
