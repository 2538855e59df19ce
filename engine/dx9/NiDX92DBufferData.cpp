// Buffer data: surface acquisition, the current-target cache, presenting, and the release and
// re-acquisition of surfaces around a device reset; the registry of additional depth buffers.
#include "engine/dx9/NiDX92DBufferData.h"

#include "engine/core/NiDepthStencilBuffer.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/NiDX9TextureData.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>
#include <list>

namespace d3d = plat::d3d9;

const NiRTTI NiDX92DBufferData::ms_RTTI("NiDX92DBufferData", nullptr);
const NiRTTI NiDX9TextureBufferData::ms_RTTI("NiDX9TextureBufferData", &NiDX92DBufferData::ms_RTTI);
const NiRTTI NiDX9Direct3DBufferData::ms_RTTI("NiDX9Direct3DBufferData", &NiDX92DBufferData::ms_RTTI);
const NiRTTI NiDX9DepthStencilBufferData::ms_RTTI("NiDX9DepthStencilBufferData", &NiDX92DBufferData::ms_RTTI);
const NiRTTI NiDX9ImplicitDepthStencilBufferData::ms_RTTI("NiDX9ImplicitDepthStencilBufferData",
                                                          &NiDX9DepthStencilBufferData::ms_RTTI);
const NiRTTI NiDX9Direct3DDepthStencilBufferData::ms_RTTI("NiDX9Direct3DDepthStencilBufferData",
                                                          &NiDX9DepthStencilBufferData::ms_RTTI);
const NiRTTI NiDX9AdditionalDepthStencilBufferData::ms_RTTI("NiDX9AdditionalDepthStencilBufferData",
                                                            &NiDX9DepthStencilBufferData::ms_RTTI);
const NiRTTI NiDX9OnscreenBufferData::ms_RTTI("NiDX9OnscreenBufferData", &NiDX92DBufferData::ms_RTTI);
const NiRTTI NiDX9ImplicitBufferData::ms_RTTI("NiDX9ImplicitBufferData", &NiDX9OnscreenBufferData::ms_RTTI);
const NiRTTI NiDX9SwapChainBufferData::ms_RTTI("NiDX9SwapChainBufferData", &NiDX9OnscreenBufferData::ms_RTTI);
const NiRTTI NiDX9SwapChainDepthStencilBufferData::ms_RTTI("NiDX9SwapChainDepthStencilBufferData",
                                                           &NiDX9DepthStencilBufferData::ms_RTTI);

namespace
{
d3d::Surface* s_currentTargets[d3d::kMaxRenderTargets] = {};
d3d::Surface* s_currentDepthTarget = nullptr;
uint32_t s_renderTargetLimit = 0;
bool s_independentBitDepths = false;

// The registry of additional depth/stencil data, newest first.
struct Registry
{
    NiCriticalSection m_lock;
    std::list<NiDX9AdditionalDepthStencilBufferData*> m_data;
};

Registry& GetRegistry()
{
    static Registry registry;
    return registry;
}

template <class T> void ReleaseObject(T*& object)
{
    if (object != nullptr)
    {
        object->Release();
        object = nullptr;
    }
}

NiDX9Renderer* CurrentRenderer()
{
    return NiDX9Renderer::GetDX9Renderer();
}

// Deletes data that never reached a buffer (its count is 0) and answers null.
template <class T> T* Discard(T* data)
{
    const NiPointer<NiDX92DBufferData> last = data;
    return nullptr;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Base

NiDX92DBufferData::NiDX92DBufferData() : RendererData(nullptr, Ni2DBuffer::MULTISAMPLE_NONE) {}

NiDX92DBufferData::~NiDX92DBufferData()
{
    // A cache entry must not outlive the surface it names.
    for (d3d::Surface*& target : s_currentTargets)
    {
        if (target != nullptr && target == m_pkSurface)
        {
            target = nullptr;
        }
    }
    if (s_currentDepthTarget != nullptr && s_currentDepthTarget == m_pkSurface)
    {
        s_currentDepthTarget = nullptr;
    }
    ReleaseSurface();
}

bool NiDX92DBufferData::IsKindOf(const NiRTTI* rtti) const
{
    return NiRTTI::Derives(GetRTTI(), rtti);
}

bool NiDX92DBufferData::Shutdown()
{
    ReleaseReferences();
    return true;
}

bool NiDX92DBufferData::Recreate(d3d::Device*)
{
    return false;
}

bool NiDX92DBufferData::SetRenderTarget(d3d::Device* device, uint32_t index)
{
    if (m_pkSurface == nullptr || device == nullptr || index >= s_renderTargetLimit ||
        index >= d3d::kMaxRenderTargets)
    {
        return false;
    }
    if (s_currentTargets[index] == m_pkSurface)
    {
        return true;
    }
    if (!d3d::Succeeded(device->SetRenderTarget(index, m_pkSurface)))
    {
        return false;
    }
    s_currentTargets[index] = m_pkSurface;
    return true;
}

bool NiDX92DBufferData::SetDepthTarget(d3d::Device*)
{
    return false;
}

void NiDX92DBufferData::ReleaseReferences()
{
    ReleaseSurface();
}

void NiDX92DBufferData::ReleaseSurface()
{
    ReleaseObject(m_pkSurface);
    m_spOwnedFormat.reset();
    m_pkPixelFormat = nullptr;
}

bool NiDX92DBufferData::ReadSurfaceDescription(d3d::SurfaceDesc* descOut)
{
    d3d::SurfaceDesc desc;
    if (m_pkSurface == nullptr || !d3d::Succeeded(m_pkSurface->GetDesc(desc)))
    {
        return false;
    }
    m_spOwnedFormat.reset(NiDX9TextureData::CreatePixelFormat(desc.format));
    m_pkPixelFormat = m_spOwnedFormat.get();
    m_uiMultisample = EncodeMultisample(desc.multiSampleType, desc.multiSampleQuality);
    if (descOut != nullptr)
    {
        *descOut = desc;
    }
    return true;
}

void NiDX92DBufferData::AttachToBuffer(Ni2DBuffer*& buffer, uint32_t width, uint32_t height,
                                       bool depthStencil)
{
    if (buffer != nullptr)
    {
        buffer->SetRendererData(this);
        SetBuffer(buffer);
        return;
    }
    if (depthStencil)
    {
        buffer = NiDepthStencilBuffer::Create(width, height, this);
    }
    else
    {
        buffer = Ni2DBuffer::Create(width, height, this);
    }
}

uint16_t NiDX92DBufferData::EncodeMultisample(d3d::MultiSampleType type, uint32_t quality)
{
    uint32_t samples = static_cast<uint32_t>(type);
    if (type == d3d::MULTISAMPLE_NONMASKABLE)
    {
        samples = 255;
    }
    else if (type == d3d::MULTISAMPLE_NONE)
    {
        samples = 1;
    }
    return static_cast<uint16_t>(((samples & 0xFF) << 8) | (quality & 0xFF));
}

void NiDX92DBufferData::DecodeMultisample(uint32_t value, d3d::MultiSampleType& type, uint32_t& quality)
{
    quality = value & 0xFF;
    const uint32_t samples = (value >> 8) & 0xFF;
    if (samples < 2)
    {
        type = d3d::MULTISAMPLE_NONE;
    }
    else if (samples <= 16)
    {
        type = static_cast<d3d::MultiSampleType>(samples);
    }
    else
    {
        type = d3d::MULTISAMPLE_NONMASKABLE;
    }
}

d3d::Surface* NiDX92DBufferData::GetCurrentRenderTarget(uint32_t index)
{
    return index < d3d::kMaxRenderTargets ? s_currentTargets[index] : nullptr;
}

void NiDX92DBufferData::SetCurrentRenderTarget(uint32_t index, d3d::Surface* surface)
{
    if (index < d3d::kMaxRenderTargets)
    {
        s_currentTargets[index] = surface;
    }
}

void NiDX92DBufferData::ClearCurrentRenderTarget(uint32_t index)
{
    SetCurrentRenderTarget(index, nullptr);
}

d3d::Surface* NiDX92DBufferData::GetCurrentDepthTarget()
{
    return s_currentDepthTarget;
}

void NiDX92DBufferData::SetCurrentDepthTarget(d3d::Surface* surface)
{
    s_currentDepthTarget = surface;
}

void NiDX92DBufferData::ClearCurrentDepthTarget()
{
    s_currentDepthTarget = nullptr;
}

void NiDX92DBufferData::ClearTargetCache()
{
    std::fill(std::begin(s_currentTargets), std::end(s_currentTargets), nullptr);
    s_currentDepthTarget = nullptr;
}

uint32_t NiDX92DBufferData::GetRenderTargetLimit()
{
    return s_renderTargetLimit;
}

bool NiDX92DBufferData::GetIndependentBitDepths()
{
    return s_independentBitDepths;
}

void NiDX92DBufferData::SetRenderTargetLimit(uint32_t limit, bool independentBitDepths)
{
    s_renderTargetLimit = limit;
    s_independentBitDepths = independentBitDepths;
}

// ---------------------------------------------------------------------------------------------
// Texture levels and caller's surfaces

NiDX9TextureBufferData::~NiDX9TextureBufferData()
{
    ReleaseObject(m_pkTexture);
}

void NiDX9TextureBufferData::ReleaseReferences()
{
    ReleaseObject(m_pkTexture);
    NiDX92DBufferData::ReleaseReferences();
}

NiDX9TextureBufferData* NiDX9TextureBufferData::Create(d3d::Texture* texture, Ni2DBuffer*& buffer)
{
    if (texture == nullptr)
    {
        return nullptr;
    }
    auto* data = new NiDX9TextureBufferData;
    texture->AddRef();
    data->m_pkTexture = texture;
    d3d::SurfaceDesc desc;
    if (!d3d::Succeeded(texture->GetSurfaceLevel(0, &data->m_pkSurface)) ||
        !data->ReadSurfaceDescription(&desc))
    {
        return Discard(data);
    }
    data->AttachToBuffer(buffer, desc.width, desc.height, false);
    return data;
}

NiDX9TextureBufferData* NiDX9TextureBufferData::CreateCubeFace(d3d::CubeTexture* texture,
                                                               d3d::CubeMapFace face, Ni2DBuffer*& buffer)
{
    if (texture == nullptr)
    {
        return nullptr;
    }
    auto* data = new NiDX9TextureBufferData;
    texture->AddRef();
    data->m_pkTexture = texture;
    d3d::SurfaceDesc desc;
    if (!d3d::Succeeded(texture->GetCubeMapSurface(face, 0, &data->m_pkSurface)) ||
        !data->ReadSurfaceDescription(&desc))
    {
        return Discard(data);
    }
    data->AttachToBuffer(buffer, desc.width, desc.height, false);
    return data;
}

NiDX9Direct3DBufferData* NiDX9Direct3DBufferData::Create(d3d::Surface* surface, Ni2DBuffer*& buffer)
{
    if (surface == nullptr)
    {
        return nullptr;
    }
    auto* data = new NiDX9Direct3DBufferData;
    data->m_pkSurface = surface;
    d3d::SurfaceDesc desc;
    if (!data->ReadSurfaceDescription(&desc))
    {
        return Discard(data);
    }
    data->AttachToBuffer(buffer, desc.width, desc.height, false);
    return data;
}

// ---------------------------------------------------------------------------------------------
// Depth/stencil data

NiDX9DepthStencilBufferData::~NiDX9DepthStencilBufferData()
{
    NiDX9Renderer* renderer = CurrentRenderer();
    d3d::Device* device = renderer != nullptr ? renderer->GetD3DDevice() : nullptr;
    if (device == nullptr || m_pkSurface == nullptr)
    {
        return;
    }
    d3d::Surface* bound = nullptr;
    if (d3d::Succeeded(device->GetDepthStencilSurface(&bound)) && bound != nullptr)
    {
        if (bound == m_pkSurface)
        {
            ClearDepthTarget(device);
        }
        bound->Release();
    }
}

bool NiDX9DepthStencilBufferData::SetDepthTarget(d3d::Device* device)
{
    if (m_pkSurface == nullptr || device == nullptr)
    {
        return false;
    }
    if (GetCurrentDepthTarget() == m_pkSurface)
    {
        return true;
    }
    if (!d3d::Succeeded(device->SetDepthStencilSurface(m_pkSurface)))
    {
        return false;
    }
    SetCurrentDepthTarget(m_pkSurface);
    return true;
}

namespace
{
bool HasComponentBits(const NiDX9DepthStencilBufferData* data, uint32_t component)
{
    if (data == nullptr || data->GetPixelFormat() == nullptr || data->GetSurface() == nullptr)
    {
        return false;
    }
    const NiPixelFormat& format = *data->GetPixelFormat();
    for (uint32_t i = 0; i < NiPixelFormat::kMaxComponents; ++i)
    {
        const NiPixelFormat::ComponentDesc& desc = format.GetComponentDesc(i);
        if (desc.m_eComponent == component)
        {
            return desc.m_ucBPC > 0;
        }
    }
    return false;
}
} // namespace

bool NiDX9DepthStencilBufferData::HasValidDepthBuffer(const NiDX9DepthStencilBufferData* data)
{
    return HasComponentBits(data, NiPixelFormat::COMP_DEPTH);
}

bool NiDX9DepthStencilBufferData::HasValidStencilBuffer(const NiDX9DepthStencilBufferData* data)
{
    return HasComponentBits(data, NiPixelFormat::COMP_STENCIL);
}

bool NiDX9DepthStencilBufferData::ClearDepthTarget(d3d::Device* device)
{
    if (GetCurrentDepthTarget() == nullptr || device == nullptr)
    {
        return true;
    }
    if (!d3d::Succeeded(device->SetDepthStencilSurface(nullptr)))
    {
        return false;
    }
    ClearCurrentDepthTarget();
    return true;
}

NiDX9ImplicitDepthStencilBufferData* NiDX9ImplicitDepthStencilBufferData::Create(d3d::Device* device,
                                                                                 Ni2DBuffer*& buffer)
{
    if (device == nullptr)
    {
        return nullptr;
    }
    auto* data = new NiDX9ImplicitDepthStencilBufferData;
    d3d::SurfaceDesc desc;
    if (!d3d::Succeeded(device->GetDepthStencilSurface(&data->m_pkSurface)) ||
        !data->ReadSurfaceDescription(&desc))
    {
        return Discard(data);
    }
    data->AttachToBuffer(buffer, desc.width, desc.height, true);
    SetCurrentDepthTarget(data->m_pkSurface);
    return data;
}

bool NiDX9ImplicitDepthStencilBufferData::Recreate(d3d::Device* device)
{
    if (m_pkSurface != nullptr)
    {
        Shutdown();
    }
    d3d::SurfaceDesc desc;
    if (device == nullptr || !d3d::Succeeded(device->GetDepthStencilSurface(&m_pkSurface)))
    {
        m_pkSurface = nullptr;
        return false;
    }
    if (!ReadSurfaceDescription(&desc))
    {
        ReleaseSurface();
        return false;
    }
    if (m_pkBuffer != nullptr)
    {
        m_pkBuffer->SetWidthHeight(desc.width, desc.height);
    }
    return true;
}

NiDX9Direct3DDepthStencilBufferData* NiDX9Direct3DDepthStencilBufferData::Create(d3d::Surface* surface,
                                                                                 Ni2DBuffer*& buffer)
{
    if (surface == nullptr)
    {
        return nullptr;
    }
    auto* data = new NiDX9Direct3DDepthStencilBufferData;
    data->m_pkSurface = surface;
    d3d::SurfaceDesc desc;
    if (!data->ReadSurfaceDescription(&desc))
    {
        return Discard(data);
    }
    data->AttachToBuffer(buffer, desc.width, desc.height, true);
    return data;
}

// ---------------------------------------------------------------------------------------------
// Additional depth/stencil data and their registry

NiDX9AdditionalDepthStencilBufferData::NiDX9AdditionalDepthStencilBufferData()
{
    Registry& registry = GetRegistry();
    NiCriticalSectionGuard guard(registry.m_lock);
    registry.m_data.push_front(this);
}

NiDX9AdditionalDepthStencilBufferData::~NiDX9AdditionalDepthStencilBufferData()
{
    Registry& registry = GetRegistry();
    NiCriticalSectionGuard guard(registry.m_lock);
    registry.m_data.remove(this);
}

NiDX9AdditionalDepthStencilBufferData*
NiDX9AdditionalDepthStencilBufferData::Create(const NiPixelFormat* format, d3d::Device* device,
                                              Ni2DBuffer*& buffer, uint32_t multisample)
{
    NiDX9Renderer* renderer = CurrentRenderer();
    if (format == nullptr || device == nullptr || buffer == nullptr || renderer == nullptr)
    {
        return nullptr;
    }
    const d3d::Format d3dFormat = NiDX9TextureData::GetD3DFormat(*format);
    if (d3dFormat == d3d::FMT_UNKNOWN || !renderer->IsDepthStencilFormatSupported(d3dFormat))
    {
        return nullptr;
    }
    auto* data = new NiDX9AdditionalDepthStencilBufferData;
    data->m_eD3DFormat = d3dFormat;
    data->m_pkBuffer = buffer;
    data->m_uiMultisample = multisample;
    d3d::SurfaceDesc desc;
    if (!data->CreateSurface(device) || !data->ReadSurfaceDescription(&desc))
    {
        data->m_pkBuffer = nullptr;
        return Discard(data);
    }
    data->AttachToBuffer(buffer, desc.width, desc.height, true);
    return data;
}

bool NiDX9AdditionalDepthStencilBufferData::CreateSurface(d3d::Device* device)
{
    d3d::MultiSampleType type = d3d::MULTISAMPLE_NONE;
    uint32_t quality = 0;
    DecodeMultisample(m_uiMultisample, type, quality);
    const uint32_t width = m_pkBuffer != nullptr ? m_pkBuffer->GetWidth() : 0;
    const uint32_t height = m_pkBuffer != nullptr ? m_pkBuffer->GetHeight() : 0;
    if (!d3d::Succeeded(device->CreateDepthStencilSurface(width, height, m_eD3DFormat, type, quality, false,
                                                          &m_pkSurface)))
    {
        m_pkSurface = nullptr;
        return false;
    }
    return true;
}

bool NiDX9AdditionalDepthStencilBufferData::Recreate(d3d::Device* device)
{
    if (m_pkSurface != nullptr)
    {
        Shutdown();
    }
    NiDX9Renderer* renderer = CurrentRenderer();
    if (device == nullptr || m_eD3DFormat == d3d::FMT_UNKNOWN || renderer == nullptr ||
        !renderer->IsDepthStencilFormatSupported(m_eD3DFormat) || !CreateSurface(device))
    {
        return false;
    }
    const uint32_t multisample = m_uiMultisample;
    if (!ReadSurfaceDescription())
    {
        ReleaseSurface();
        return false;
    }
    m_uiMultisample = multisample;
    return true;
}

void NiDX9AdditionalDepthStencilBufferData::ShutdownAll()
{
    Registry& registry = GetRegistry();
    NiCriticalSectionGuard guard(registry.m_lock);
    for (NiDX9AdditionalDepthStencilBufferData* data : registry.m_data)
    {
        data->Shutdown();
    }
}

void NiDX9AdditionalDepthStencilBufferData::RecreateAll(d3d::Device* device)
{
    Registry& registry = GetRegistry();
    NiCriticalSectionGuard guard(registry.m_lock);
    for (NiDX9AdditionalDepthStencilBufferData* data : registry.m_data)
    {
        data->Recreate(device);
    }
}

uint32_t NiDX9AdditionalDepthStencilBufferData::GetRegisteredCount()
{
    Registry& registry = GetRegistry();
    NiCriticalSectionGuard guard(registry.m_lock);
    return static_cast<uint32_t>(registry.m_data.size());
}

// ---------------------------------------------------------------------------------------------
// The device's back buffer

NiDX9ImplicitBufferData::~NiDX9ImplicitBufferData()
{
    ReleaseObject(m_pkDevice);
}

void NiDX9ImplicitBufferData::ReleaseReferences()
{
    ReleaseObject(m_pkDevice);
    NiDX92DBufferData::ReleaseReferences();
}

NiDX9ImplicitBufferData* NiDX9ImplicitBufferData::Create(d3d::Device* device,
                                                         const d3d::PresentParameters& parameters,
                                                         Ni2DBuffer*& buffer)
{
    if (device == nullptr)
    {
        return nullptr;
    }
    auto* data = new NiDX9ImplicitBufferData;
    data->m_kPresentParams = parameters;
    device->AddRef();
    data->m_pkDevice = device;
    d3d::SurfaceDesc desc;
    if (!d3d::Succeeded(device->GetRenderTarget(0, &data->m_pkSurface)) ||
        !data->ReadSurfaceDescription(&desc))
    {
        return Discard(data);
    }
    data->AttachToBuffer(buffer, desc.width, desc.height, false);
    NiDX9Renderer* renderer = CurrentRenderer();
    if (GetRenderTargetLimit() == 0 && renderer != nullptr)
    {
        SetRenderTargetLimit(renderer->GetMaxBuffersPerRenderTargetGroup(),
                             renderer->GetIndependentBufferBitDepths());
    }
    return data;
}

bool NiDX9ImplicitBufferData::DisplayFrame()
{
    return m_pkDevice != nullptr && d3d::Succeeded(m_pkDevice->Present(nullptr, nullptr, nullptr));
}

bool NiDX9ImplicitBufferData::Recreate(d3d::Device* device)
{
    ClearCurrentRenderTarget(0);
    ClearCurrentDepthTarget();
    if (m_pkSurface != nullptr)
    {
        Shutdown();
    }
    ReleaseObject(m_pkDevice);
    if (device == nullptr)
    {
        return false;
    }
    device->AddRef();
    m_pkDevice = device;
    d3d::SurfaceDesc desc;
    if (!d3d::Succeeded(device->GetRenderTarget(0, &m_pkSurface)))
    {
        m_pkSurface = nullptr;
        return false;
    }
    if (!ReadSurfaceDescription(&desc))
    {
        ReleaseSurface();
        return false;
    }
    if (m_pkBuffer != nullptr)
    {
        m_pkBuffer->SetWidthHeight(desc.width, desc.height);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Additional swap chains

NiDX9SwapChainBufferData::~NiDX9SwapChainBufferData()
{
    ReleaseObject(m_pkSwapChain);
}

void NiDX9SwapChainBufferData::ReleaseReferences()
{
    ReleaseObject(m_pkSwapChain);
    NiDX92DBufferData::ReleaseReferences();
}

NiDX9SwapChainBufferData* NiDX9SwapChainBufferData::Create(d3d::Device* device,
                                                           const d3d::PresentParameters& parameters,
                                                           Ni2DBuffer*& buffer)
{
    if (device == nullptr)
    {
        return nullptr;
    }
    auto* data = new NiDX9SwapChainBufferData;
    data->m_kPresentParams = parameters;
    d3d::SurfaceDesc desc;
    if (device->CreateAdditionalSwapChain(data->m_kPresentParams, &data->m_pkSwapChain) != d3d::kOk)
    {
        data->m_pkSwapChain = nullptr;
        return Discard(data);
    }
    if (!d3d::Succeeded(data->m_pkSwapChain->GetBackBuffer(0, &data->m_pkSurface)) ||
        !data->ReadSurfaceDescription(&desc))
    {
        return Discard(data);
    }
    data->AttachToBuffer(buffer, desc.width, desc.height, false);
    return data;
}

bool NiDX9SwapChainBufferData::DisplayFrame()
{
    return m_pkSwapChain != nullptr && d3d::Succeeded(m_pkSwapChain->Present(nullptr, nullptr, nullptr, 0));
}

bool NiDX9SwapChainBufferData::Recreate(d3d::Device* device)
{
    ClearCurrentRenderTarget(0);
    ClearCurrentDepthTarget();
    if (m_pkSurface != nullptr)
    {
        Shutdown();
    }
    if (device == nullptr || device->CreateAdditionalSwapChain(m_kPresentParams, &m_pkSwapChain) != d3d::kOk)
    {
        m_pkSwapChain = nullptr;
        return false;
    }
    d3d::SurfaceDesc desc;
    if (!d3d::Succeeded(m_pkSwapChain->GetBackBuffer(0, &m_pkSurface)))
    {
        m_pkSurface = nullptr;
    }
    if (m_pkSurface == nullptr || m_pkSurface->GetDesc(desc) != d3d::kOk || !ReadSurfaceDescription(&desc))
    {
        ReleaseReferences();
        return false;
    }
    if (m_pkBuffer != nullptr)
    {
        m_pkBuffer->SetWidthHeight(desc.width, desc.height);
    }
    return true;
}

NiDX9SwapChainDepthStencilBufferData*
NiDX9SwapChainDepthStencilBufferData::Create(d3d::Device* device, NiDX9SwapChainBufferData* swapChainData,
                                             Ni2DBuffer*& buffer)
{
    if (device == nullptr || swapChainData == nullptr)
    {
        return nullptr;
    }
    auto* data = new NiDX9SwapChainDepthStencilBufferData;
    data->m_pkSwapChainData = swapChainData;
    d3d::SurfaceDesc desc;
    if (!data->CreateSurface(device) || !data->ReadSurfaceDescription(&desc))
    {
        return Discard(data);
    }
    data->AttachToBuffer(buffer, desc.width, desc.height, true);
    return data;
}

bool NiDX9SwapChainDepthStencilBufferData::CreateSurface(d3d::Device* device)
{
    const Ni2DBuffer* owner = m_pkSwapChainData->GetBuffer();
    const d3d::PresentParameters& parameters = m_pkSwapChainData->GetPresentParams();
    const uint32_t width = owner != nullptr ? owner->GetWidth() : parameters.backBufferWidth;
    const uint32_t height = owner != nullptr ? owner->GetHeight() : parameters.backBufferHeight;
    if (!d3d::Succeeded(device->CreateDepthStencilSurface(width, height, parameters.autoDepthStencilFormat,
                                                          parameters.multiSampleType,
                                                          parameters.multiSampleQuality, true, &m_pkSurface)))
    {
        m_pkSurface = nullptr;
        return false;
    }
    return true;
}

bool NiDX9SwapChainDepthStencilBufferData::Recreate(d3d::Device* device)
{
    if (m_pkSurface != nullptr)
    {
        Shutdown();
    }
    d3d::SurfaceDesc desc;
    if (device == nullptr || m_pkSwapChainData == nullptr || !CreateSurface(device))
    {
        return false;
    }
    if (!ReadSurfaceDescription(&desc))
    {
        ReleaseSurface();
        return false;
    }
    if (m_pkBuffer != nullptr)
    {
        m_pkBuffer->SetWidthHeight(desc.width, desc.height);
    }
    return true;
}
