// The renderer's side of a frame: beginning and ending the scene, presenting the on-screen buffers
// drawn into, clears, render-target groups with their validation, camera data, and windows with
// swap chains of their own.
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DDefaultShader.h"

#include "engine/core/NiDepthStencilBuffer.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/dx9/NiDX92DBufferData.h"
#include "engine/dx9/NiDX9SystemDesc.h"
#include "engine/dx9/resources/NiDX9VertexBufferManager.h"
#include "engine/dx9/shaders/NiDX9LightManager.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace d3d = plat::d3d9;

namespace
{
NiDX92DBufferData* BufferData(Ni2DBuffer::RendererData* data)
{
    return dynamic_cast<NiDX92DBufferData*>(data);
}

uint32_t PackChannel(float value)
{
    return static_cast<uint32_t>(value * 255.0f) & 0xFF;
}

// Bits per pixel of a surface format by the device's table of formats 0-117.
int32_t SurfaceBits(d3d::Format format)
{
    if (static_cast<uint32_t>(format) >= 118)
    {
        return 0;
    }
    return std::max(0, NiDX9SystemDesc::GetBitsPerPixel(format));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Background, depth and stencil clear values

void NiDX9Renderer::SetBackgroundColor(const NiColorA& color)
{
    m_uiBackground = (PackChannel(color.a) << 24) | (PackChannel(color.r) << 16) |
                     (PackChannel(color.g) << 8) | PackChannel(color.b);
}

void NiDX9Renderer::SetBackgroundColor(const NiColor& color)
{
    m_uiBackground =
        0xFF000000u | (PackChannel(color.r) << 16) | (PackChannel(color.g) << 8) | PackChannel(color.b);
}

void NiDX9Renderer::GetBackgroundColor(NiColorA& color) const
{
    constexpr float kScale = 0.003921569f;
    color.a = static_cast<float>((m_uiBackground >> 24) & 0xFF) * kScale;
    color.r = static_cast<float>((m_uiBackground >> 16) & 0xFF) * kScale;
    color.g = static_cast<float>((m_uiBackground >> 8) & 0xFF) * kScale;
    color.b = static_cast<float>(m_uiBackground & 0xFF) * kScale;
}

// ---------------------------------------------------------------------------------------------
// Groups

NiDepthStencilBuffer* NiDX9Renderer::GetDefaultDepthStencilBuffer() const
{
    return m_spDefaultRenderTargetGroup != nullptr ? m_spDefaultRenderTargetGroup->GetDepthStencilBuffer()
                                                   : nullptr;
}

Ni2DBuffer* NiDX9Renderer::GetDefaultBackBuffer()
{
    return m_spDefaultRenderTargetGroup != nullptr ? m_spDefaultRenderTargetGroup->GetBuffer(0) : nullptr;
}

NiDX92DBufferData* NiDX9Renderer::GetDefaultBackBufferData() const
{
    return m_spDefaultRenderTargetGroup != nullptr
               ? BufferData(m_spDefaultRenderTargetGroup->GetBufferRendererData(0))
               : nullptr;
}

void NiDX9Renderer::GetCurrentTargetSize(uint32_t& width, uint32_t& height) const
{
    const NiRenderTargetGroup* group = m_pkCurrentRenderTargetGroup != nullptr
                                           ? m_pkCurrentRenderTargetGroup
                                           : static_cast<NiRenderTargetGroup*>(m_spDefaultRenderTargetGroup);
    width = group != nullptr ? group->GetWidth(0) : 0;
    height = group != nullptr ? group->GetHeight(0) : 0;
}

bool NiDX9Renderer::ValidateRenderTargetGroup(NiRenderTargetGroup* group)
{
    if (group == nullptr || group->GetBufferCount() > GetMaxBuffersPerRenderTargetGroup())
    {
        return false;
    }
    const uint32_t count = group->GetBufferCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        NiDX92DBufferData* data = BufferData(group->GetBufferRendererData(i));
        if (group->GetBuffer(i) == nullptr || data == nullptr)
        {
            return false;
        }
        for (uint32_t j = 0; j < i; ++j)
        {
            const NiDX92DBufferData* earlier = BufferData(group->GetBufferRendererData(j));
            d3d::SurfaceDesc earlierDesc;
            if (earlier->GetSurface() == nullptr ||
                !d3d::Succeeded(earlier->GetSurface()->GetDesc(earlierDesc)) ||
                earlierDesc.multiSampleType != d3d::MULTISAMPLE_NONE)
            {
                return false;
            }
            if (group->GetWidth(i) != group->GetWidth(j) || group->GetHeight(i) != group->GetHeight(j))
            {
                return false;
            }
            if (!GetIndependentBufferBitDepths())
            {
                d3d::SurfaceDesc desc;
                const d3d::Format format =
                    data->GetSurface() != nullptr && d3d::Succeeded(data->GetSurface()->GetDesc(desc))
                        ? desc.format
                        : d3d::FMT_UNKNOWN;
                if (SurfaceBits(earlierDesc.format) != SurfaceBits(format))
                {
                    return false;
                }
            }
        }
    }
    NiDepthStencilBuffer* depth = group->GetDepthStencilBuffer();
    if (depth != nullptr)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (!IsDepthBufferCompatible(group->GetBuffer(i), depth))
            {
                return false;
            }
        }
        const auto* depthData = dynamic_cast<NiDX9DepthStencilBufferData*>(depth->GetRendererData());
        if (depthData != nullptr && depthData->GetSurface() == nullptr)
        {
            return false;
        }
    }
    return true;
}

bool NiDX9Renderer::IsDepthBufferCompatible(Ni2DBuffer* buffer, NiDepthStencilBuffer* depthBuffer)
{
    if (buffer == nullptr)
    {
        return false;
    }
    if (depthBuffer == nullptr)
    {
        return true;
    }
    if (depthBuffer->GetWidth() < buffer->GetWidth() || depthBuffer->GetHeight() < buffer->GetHeight())
    {
        return false;
    }
    const NiDX92DBufferData* data = BufferData(buffer->GetRendererData());
    const NiDX92DBufferData* depthData = BufferData(depthBuffer->GetRendererData());
    if (data == nullptr || depthData == nullptr || data->GetSurface() == nullptr ||
        depthData->GetSurface() == nullptr)
    {
        return false;
    }
    d3d::SurfaceDesc desc;
    d3d::SurfaceDesc depthDesc;
    if (!d3d::Succeeded(data->GetSurface()->GetDesc(desc)) ||
        !d3d::Succeeded(depthData->GetSurface()->GetDesc(depthDesc)) ||
        desc.multiSampleType != depthDesc.multiSampleType ||
        desc.multiSampleQuality != depthDesc.multiSampleQuality)
    {
        return false;
    }
    d3d::Direct3D* direct3D = GetDirect3D();
    return direct3D != nullptr &&
           d3d::Succeeded(direct3D->CheckDepthStencilMatch(m_uiAdapter, m_eDevType, m_eAdapterFormat,
                                                           desc.format, depthDesc.format));
}

// ---------------------------------------------------------------------------------------------
// Frames

bool NiDX9Renderer::Do_BeginFrame()
{
    if (!LostDeviceRestore(this))
    {
        return false;
    }
    // 2. Geometry precached since the last frame is written.
    PerformPrecache();
    // 3. The default shader gathers its texture effects afresh; lights enabled in the previous
    // frame are switched off.
    if (m_pkDefaultShader != nullptr)
    {
        m_pkDefaultShader->ResetFrameData();
    }
    if (m_pkLightManager != nullptr)
    {
        m_pkLightManager->DisableAllLights();
    }
    if (!d3d::Succeeded(m_pkD3DDevice->BeginScene()))
    {
        return false;
    }
    m_kBuffersToPresent.clear();
    return true;
}

bool NiDX9Renderer::Do_EndFrame()
{
    if (m_bDeviceLost)
    {
        return true;
    }
    if (!d3d::Succeeded(m_pkD3DDevice->EndScene()))
    {
        return false;
    }
    if (m_pkVBManager != nullptr)
    {
        m_pkVBManager->IncrementFrameCounter();
    }
    return true;
}

bool NiDX9Renderer::Do_DisplayFrame()
{
    if (m_bDeviceLost)
    {
        return true;
    }
    // A failed present is reported, so that a frame lost with the device is not counted.
    bool presented = true;
    // The list is taken whole (a present may list buffers again); the emptied storage of the
    // last frame takes its place.
    std::vector<NiPointer<NiDX92DBufferData>> buffers = std::move(m_kPresentStorage);
    buffers.clear();
    buffers.swap(m_kBuffersToPresent);
    for (const NiPointer<NiDX92DBufferData>& buffer : buffers)
    {
        if (!buffer->DisplayFrame())
        {
            presented = false;
        }
    }
    buffers.clear();
    m_kPresentStorage = std::move(buffers);
    return presented;
}

void NiDX9Renderer::Do_ClearBuffer(const NiRect<float>* rect, uint32_t mode)
{
    if (mode == 0 || m_bDeviceLost || m_pkD3DDevice == nullptr)
    {
        return;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    GetCurrentTargetSize(width, height);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    d3d::Rect clearRect{0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    if (rect != nullptr)
    {
        clearRect.left = static_cast<int32_t>(rect->m_left * w);
        clearRect.top = static_cast<int32_t>((1.0f - rect->m_top) * h);
        clearRect.right = static_cast<int32_t>(rect->m_right * w);
        clearRect.bottom = static_cast<int32_t>((1.0f - rect->m_bottom) * h);
    }
    uint32_t flags = 0;
    if ((mode & CLEAR_BACKBUFFER) != 0)
    {
        flags |= d3d::CLEAR_TARGET;
    }
    const NiRenderTargetGroup* group = m_pkCurrentRenderTargetGroup != nullptr
                                           ? m_pkCurrentRenderTargetGroup
                                           : static_cast<NiRenderTargetGroup*>(m_spDefaultRenderTargetGroup);
    const auto* depthData =
        group != nullptr
            ? dynamic_cast<const NiDX9DepthStencilBufferData*>(group->GetDepthStencilBufferRendererData())
            : nullptr;
    if ((mode & CLEAR_ZBUFFER) != 0 && NiDX9DepthStencilBufferData::HasValidDepthBuffer(depthData))
    {
        flags |= d3d::CLEAR_ZBUFFER;
    }
    if ((mode & CLEAR_STENCIL) != 0 && NiDX9DepthStencilBufferData::HasValidStencilBuffer(depthData))
    {
        flags |= d3d::CLEAR_STENCIL;
    }
    m_kD3DPort.width = width;
    m_kD3DPort.height = height;
    m_pkD3DDevice->SetViewport(m_kD3DPort);
    if (flags != 0)
    {
        m_pkD3DDevice->Clear(1, &clearRect, flags, m_uiBackground, m_fZClear, m_uiStencilClear);
    }
}

// ---------------------------------------------------------------------------------------------
// Camera

void NiDX9Renderer::Do_SetCameraData(const NiPoint3& location, const NiPoint3& direction, const NiPoint3& up,
                                     const NiPoint3& right, const NiFrustum& frustum,
                                     const NiRect<float>& viewport)
{
    if (m_bDeviceLost || m_pkD3DDevice == nullptr)
    {
        return;
    }
    d3d::Matrix view;
    const NiPoint3 axes[3] = {right, up, direction};
    for (int column = 0; column < 3; ++column)
    {
        view.m[0][column] = axes[column].x;
        view.m[1][column] = axes[column].y;
        view.m[2][column] = axes[column].z;
        view.m[3][column] = -(location * axes[column]);
    }
    view.m[3][3] = 1.0f;
    m_kD3DView = view;
    m_pkD3DDevice->SetTransform(d3d::TS_VIEW, m_kD3DView);
    m_kInvView = d3d::Matrix{};
    const NiPoint3 rows[4] = {right, up, direction, location};
    for (int row = 0; row < 4; ++row)
    {
        m_kInvView.m[row][0] = rows[row].x;
        m_kInvView.m[row][1] = rows[row].y;
        m_kInvView.m[row][2] = rows[row].z;
        m_kInvView.m[row][3] = row == 3 ? 1.0f : 0.0f;
    }
    m_kCamRight = right;
    m_kCamUp = up;
    m_kModelCamRight = right;
    m_kModelCamUp = up;

    m_fNearDepth = frustum.m_fNear;
    m_fDepthRange = frustum.m_fFar - frustum.m_fNear;
    const float rl = 1.0f / (frustum.m_fRight - frustum.m_fLeft);
    const float tb = 1.0f / (frustum.m_fTop - frustum.m_fBottom);
    const float c = 1.0f / (frustum.m_fFar - frustum.m_fNear);
    const float sx = (frustum.m_fLeft + frustum.m_fRight) * rl;
    const float sy = -(frustum.m_fTop + frustum.m_fBottom) * tb;
    const float m = GetLeftRightSwap() ? -1.0f : 1.0f;
    d3d::Matrix projection;
    projection.m[0][0] = 2.0f * rl * m;
    projection.m[1][1] = 2.0f * tb;
    if (frustum.m_bOrtho)
    {
        projection.m[2][2] = c;
        projection.m[3][0] = -sx * m;
        projection.m[3][1] = sy;
        projection.m[3][2] = -frustum.m_fNear * c;
        projection.m[3][3] = 1.0f;
    }
    else
    {
        projection.m[2][0] = -sx * m;
        projection.m[2][1] = sy;
        projection.m[2][2] = frustum.m_fFar * c;
        projection.m[2][3] = 1.0f;
        projection.m[3][2] = -frustum.m_fFar * frustum.m_fNear * c;
        projection.m[3][3] = 0.0f;
    }
    m_kD3DProj = projection;
    m_pkD3DDevice->SetTransform(d3d::TS_PROJECTION, m_kD3DProj);

    uint32_t width = 0;
    uint32_t height = 0;
    GetCurrentTargetSize(width, height);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);
    m_kD3DPort.x = static_cast<uint32_t>(viewport.m_left * w);
    m_kD3DPort.y = static_cast<uint32_t>((1.0f - viewport.m_top) * h);
    m_kD3DPort.width = static_cast<uint32_t>((viewport.m_right - viewport.m_left) * w);
    m_kD3DPort.height = static_cast<uint32_t>((viewport.m_top - viewport.m_bottom) * h);
    m_kD3DPort.minZ = frustum.m_fMinDepth;
    m_kD3DPort.maxZ = frustum.m_fMaxDepth;
    m_pkD3DDevice->SetViewport(m_kD3DPort);

    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->SetCameraNearAndFar(frustum.m_fNear, frustum.m_fFar);
    }
    m_kCurrentFrustum = frustum;
    m_kCurrentViewPort = viewport;
}

void NiDX9Renderer::Do_SetScreenSpaceCameraData(const NiRect<float>* viewport)
{
    if (m_bDeviceLost || m_pkD3DDevice == nullptr)
    {
        return;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    GetCurrentTargetSize(width, height);
    const auto w = static_cast<float>(width);
    const auto h = static_cast<float>(height);

    m_kD3DView = d3d::Matrix{};
    m_kD3DView.m[0][0] = 1.0f;
    m_kD3DView.m[1][1] = -1.0f;
    m_kD3DView.m[2][2] = 1.0f;
    m_kD3DView.m[3][0] = -0.5f;
    m_kD3DView.m[3][1] = 0.5f;
    m_kD3DView.m[3][2] = 1.0f;
    m_kD3DView.m[3][3] = 1.0f;
    m_kInvView = d3d::Matrix{};
    m_kInvView.m[0][0] = 1.0f;
    m_kInvView.m[1][1] = -1.0f;
    m_kInvView.m[2][2] = 1.0f;
    m_kInvView.m[3][0] = 0.5f;
    m_kInvView.m[3][1] = 0.5f;
    m_kInvView.m[3][2] = -1.0f;
    m_kInvView.m[3][3] = 1.0f;
    m_pkD3DDevice->SetTransform(d3d::TS_VIEW, m_kD3DView);
    m_kCamRight = NiPoint3(1.0f, 0.0f, 0.0f);
    m_kCamUp = NiPoint3(0.0f, -1.0f, 0.0f);
    m_kModelCamRight = m_kCamRight;
    m_kModelCamUp = m_kCamUp;
    m_fNearDepth = 1.0f;
    m_fDepthRange = 9999.0f;

    if (viewport != nullptr)
    {
        m_kD3DPort.x = static_cast<uint32_t>(viewport->m_left * w);
        m_kD3DPort.y = static_cast<uint32_t>((1.0f - viewport->m_top) * h);
        m_kD3DPort.width = static_cast<uint32_t>((viewport->m_right - viewport->m_left) * w);
        m_kD3DPort.height = static_cast<uint32_t>((viewport->m_top - viewport->m_bottom) * h);
        m_kCurrentViewPort = *viewport;
    }
    else
    {
        m_kD3DPort.x = 0;
        m_kD3DPort.y = 0;
        m_kD3DPort.width = width;
        m_kD3DPort.height = height;
        m_kCurrentViewPort = NiRect<float>(0.0f, 1.0f, 1.0f, 0.0f);
    }
    m_kD3DPort.minZ = 0.0f;
    m_kD3DPort.maxZ = 1.0f;

    m_kD3DProj = d3d::Matrix{};
    m_kD3DProj.m[0][0] = 2.0f;
    m_kD3DProj.m[1][1] = 2.0f;
    m_kD3DProj.m[2][2] = 1.0001e-4f;
    // Half a pixel of the viewport, not of the whole target: in a corner of a larger target the
    // target's half pixel would leave the quad's texels between pixel centres (a copy blurs).
    const auto portWidth = static_cast<float>(m_kD3DPort.width);
    const auto portHeight = static_cast<float>(m_kD3DPort.height);
    m_kD3DProj.m[3][0] = m_kD3DPort.width != 0 ? -1.0f / portWidth : 0.0f;
    m_kD3DProj.m[3][1] = m_kD3DPort.height != 0 ? 1.0f / portHeight : 0.0f;
    m_kD3DProj.m[3][2] = -1.0001e-4f;
    m_kD3DProj.m[3][3] = 1.0f;
    m_pkD3DDevice->SetTransform(d3d::TS_PROJECTION, m_kD3DProj);
    m_pkD3DDevice->SetViewport(m_kD3DPort);

    if (m_pkRenderState != nullptr)
    {
        m_pkRenderState->SetCameraNearAndFar(1.0f, 10000.0f);
    }
    const float halfPixelX = m_kD3DPort.width != 0 ? 1.0f / (2.0f * portWidth) : 0.0f;
    const float halfPixelY = m_kD3DPort.height != 0 ? 1.0f / (2.0f * portHeight) : 0.0f;
    m_kScreenSpaceFrustum = NiFrustum(halfPixelX - 0.5f, halfPixelX + 0.5f, 0.5f - halfPixelY,
                                      -0.5f - halfPixelY, 1.0f, 10000.0f, true);
}

void NiDX9Renderer::Do_GetCameraData(NiPoint3& location, NiPoint3& direction, NiPoint3& up, NiPoint3& right,
                                     NiFrustum& frustum, NiRect<float>& viewport)
{
    if (m_bDeviceLost)
    {
        return;
    }
    const auto row = [this](int index)
    { return NiPoint3(m_kInvView.m[index][0], m_kInvView.m[index][1], m_kInvView.m[index][2]); };
    location = row(3);
    direction = row(2);
    up = row(1);
    right = row(0);
    frustum = m_kCurrentFrustum;
    viewport = m_kCurrentViewPort;
}

// ---------------------------------------------------------------------------------------------
// Group use

bool NiDX9Renderer::Do_BeginUsingRenderTargetGroup(NiRenderTargetGroup* group, uint32_t clearMode)
{
    if (m_bDeviceLost)
    {
        return true;
    }
    if (group == nullptr || m_pkD3DDevice == nullptr)
    {
        return false;
    }
    // A group that cannot be bound falls back to the default one; the default group itself has
    // nothing to fall back to.
    const auto fallBack = [&]()
    {
        if (group != m_spDefaultRenderTargetGroup && m_spDefaultRenderTargetGroup != nullptr)
        {
            Do_BeginUsingRenderTargetGroup(m_spDefaultRenderTargetGroup, clearMode);
        }
        return false;
    };
    for (uint32_t i = 1; i < d3d::kMaxRenderTargets; ++i)
    {
        if (NiDX92DBufferData::GetCurrentRenderTarget(i) != nullptr)
        {
            m_pkD3DDevice->SetRenderTarget(i, nullptr);
            NiDX92DBufferData::ClearCurrentRenderTarget(i);
        }
    }
    for (uint32_t i = 0; i < group->GetBufferCount(); ++i)
    {
        NiDX92DBufferData* data = BufferData(group->GetBufferRendererData(i));
        if (data != nullptr && !data->SetRenderTarget(m_pkD3DDevice, i))
        {
            return fallBack();
        }
    }
    auto* depthData = dynamic_cast<NiDX9DepthStencilBufferData*>(group->GetDepthStencilBufferRendererData());
    if (depthData != nullptr)
    {
        if (!depthData->SetDepthTarget(m_pkD3DDevice))
        {
            return fallBack();
        }
    }
    else if (NiDX92DBufferData::GetCurrentDepthTarget() != nullptr)
    {
        if (!d3d::Succeeded(m_pkD3DDevice->SetDepthStencilSurface(nullptr)))
        {
            return fallBack();
        }
        NiDX92DBufferData::ClearCurrentDepthTarget();
    }
    m_pkCurrentRenderTargetGroup = group;
    m_pkCurrentOnscreenRTGroup =
        dynamic_cast<NiDX9OnscreenBufferData*>(group->GetBufferRendererData(0)) != nullptr ? group : nullptr;
    Do_ClearBuffer(nullptr, clearMode);
    return true;
}

bool NiDX9Renderer::Do_EndUsingRenderTargetGroup()
{
    if (m_bDeviceLost)
    {
        return true;
    }
    if (m_pkCurrentRenderTargetGroup != nullptr)
    {
        for (uint32_t i = 0; i < m_pkCurrentRenderTargetGroup->GetBufferCount(); ++i)
        {
            auto* data = dynamic_cast<NiDX9OnscreenBufferData*>(
                m_pkCurrentRenderTargetGroup->GetBufferRendererData(i));
            if (data == nullptr || !data->CanDisplayFrame())
            {
                continue;
            }
            const bool listed =
                std::any_of(m_kBuffersToPresent.begin(), m_kBuffersToPresent.end(),
                            [data](const NiPointer<NiDX92DBufferData>& entry) { return entry == data; });
            if (!listed)
            {
                m_kBuffersToPresent.emplace_back(data);
            }
        }
    }
    m_pkCurrentRenderTargetGroup = nullptr;
    m_pkCurrentOnscreenRTGroup = nullptr;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Formats

const NiPixelFormat* NiDX9Renderer::FindClosestPixelFormat(const NiTexture::FormatPrefs& prefs) const
{
    return NiDX9TextureData::FindClosestPixelFormat(prefs, m_aapkTextureFormats[0]);
}

const NiPixelFormat* NiDX9Renderer::FindClosestDepthStencilFormat(const NiPixelFormat* frontBufferFormat,
                                                                  uint32_t depthBits,
                                                                  uint32_t stencilBits) const
{
    const NiDX92DBufferData* back = GetDefaultBackBufferData();
    if (frontBufferFormat == nullptr || m_pkDeviceDesc == nullptr || back == nullptr ||
        back->GetPixelFormat() == nullptr)
    {
        return nullptr;
    }
    const d3d::Format display = NiDX9TextureData::GetD3DFormat(*back->GetPixelFormat());
    const d3d::Format front = NiDX9TextureData::GetD3DFormat(*frontBufferFormat);
    const d3d::Format found = m_pkDeviceDesc->FindDepthStencilFormat(stencilBits, display, front, depthBits);
    if (found == d3d::FMT_UNKNOWN)
    {
        return nullptr;
    }
    for (const auto& [format, descriptor] : m_kDepthStencilFormats)
    {
        if (format == found)
        {
            return descriptor.get();
        }
    }
    m_kDepthStencilFormats.emplace_back(
        found, std::unique_ptr<NiPixelFormat>(NiDX9TextureData::CreatePixelFormat(found)));
    return m_kDepthStencilFormats.back().second.get();
}

// ---------------------------------------------------------------------------------------------
// Windows with swap chains of their own

bool NiDX9Renderer::CreateWindowedFramebuffer(void* window, uint32_t useFlags, uint32_t frameBufferFormat,
                                              uint32_t depthStencilFormat, uint32_t backBufferCount,
                                              uint32_t swapEffect, uint32_t refreshRate,
                                              uint32_t presentationInterval, uint32_t frameBufferMode)
{
    if (GetSwapChainRenderTargetGroup(window) != nullptr)
    {
        return true;
    }
    d3d::PresentParameters parameters;
    if (m_pkD3DDevice == nullptr ||
        !InitializePresentParams(window, 0, 0, useFlags, frameBufferFormat, depthStencilFormat,
                                 backBufferCount, swapEffect, refreshRate, presentationInterval,
                                 frameBufferMode, parameters))
    {
        return false;
    }
    Ni2DBuffer* buffer = nullptr;
    NiDX9SwapChainBufferData* data = NiDX9SwapChainBufferData::Create(m_pkD3DDevice, parameters, buffer);
    if (data == nullptr)
    {
        return false;
    }
    const Ni2DBufferPtr bufferHold = buffer;
    if (GetMaxBuffersPerRenderTargetGroup() < 1)
    {
        return false;
    }
    NiRenderTargetGroupPtr group = NiRenderTargetGroup::Create(this, 1);
    if (group == nullptr)
    {
        return false;
    }
    group->AttachBuffer(buffer, 0);
    m_kOnscreenRTGroups.emplace_back(window, group);
    Ni2DBuffer* depthBuffer = nullptr;
    if (NiDX9SwapChainDepthStencilBufferData::Create(m_pkD3DDevice, data, depthBuffer) == nullptr)
    {
        return false;
    }
    const Ni2DBufferPtr depthHold = depthBuffer;
    group->AttachDepthStencilBuffer(static_cast<NiDepthStencilBuffer*>(depthBuffer));
    return true;
}

void NiDX9Renderer::DestroyWindowedFramebuffer(void* window)
{
    if (window == nullptr)
    {
        return;
    }
    for (auto entry = m_kOnscreenRTGroups.begin(); entry != m_kOnscreenRTGroups.end(); ++entry)
    {
        if (entry->first != window)
        {
            continue;
        }
        if (entry->second == m_pkCurrentOnscreenRTGroup || entry->second == m_spDefaultRenderTargetGroup)
        {
            return;
        }
        m_kOnscreenRTGroups.erase(entry);
        return;
    }
}

NiRenderTargetGroup* NiDX9Renderer::GetSwapChainRenderTargetGroup(void* window) const
{
    for (const auto& [key, group] : m_kOnscreenRTGroups)
    {
        if (key == window)
        {
            return group;
        }
    }
    return nullptr;
}
