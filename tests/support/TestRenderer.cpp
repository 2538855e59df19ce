// The test renderer's device work: frames as scenes, clears in target pixels, targets bound as
// device surfaces, camera data as view and projection transforms.
#include "tests/support/TestRenderer.h"

#include "engine/core/NiDepthStencilBuffer.h"
#include "engine/core/NiPixelFormat.h"

#include <cmath>
#include <cstdio>

namespace d3d = plat::d3d9;

namespace
{
const NiPixelFormat kDepthStencilFormat(NiPixelFormat::FORMAT_DEPTH_STENCIL,
                                        {NiPixelFormat::COMP_DEPTH, NiPixelFormat::REP_NORM_INT, 24, false},
                                        {NiPixelFormat::COMP_STENCIL, NiPixelFormat::REP_NORM_INT, 8, false});

uint32_t PackColor(const NiColorA& color)
{
    const auto channel = [](float value)
    {
        const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
        return static_cast<uint32_t>(std::lround(clamped * 255.0f));
    };
    return (channel(color.a) << 24) | (channel(color.r) << 16) | (channel(color.g) << 8) | channel(color.b);
}
} // namespace

const NiPixelFormat* TestRenderer::ColorFormat()
{
    return &NiPixelFormat::BGRA32;
}

const NiPixelFormat* TestRenderer::DepthFormat()
{
    return &kDepthStencilFormat;
}

TestRenderer::SurfaceData::SurfaceData(d3d::Surface* surface, const NiPixelFormat* format,
                                       uint32_t multisample)
    : RendererData(format, multisample), m_surface(surface)
{
}

TestRenderer::SurfaceData::~SurfaceData()
{
    if (m_surface != nullptr)
    {
        m_surface->Release();
    }
}

TestRenderer::TestRenderer(uint32_t width, uint32_t height, uint32_t flags) : m_flags(flags)
{
    m_direct3D = static_cast<d3d::RecordingDirect3D*>(d3d::CreateRecordingDirect3D(32));
    d3d::PresentParameters parameters;
    parameters.backBufferWidth = width;
    parameters.backBufferHeight = height;
    parameters.backBufferFormat = d3d::FMT_X8R8G8B8;
    parameters.enableAutoDepthStencil = true;
    parameters.autoDepthStencilFormat = d3d::FMT_D24S8;
    parameters.flags = d3d::PRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3d::Device* device = nullptr;
    m_direct3D->CreateDevice(0, d3d::DEVTYPE_HAL, nullptr, d3d::CREATE_HARDWARE_VERTEXPROCESSING, parameters,
                             &device);
    m_device = static_cast<d3d::RecordingDevice*>(device);

    d3d::Surface* backSurface = nullptr;
    m_device->GetBackBuffer(0, 0, &backSurface);
    m_spBackBuffer = Ni2DBuffer::Create(width, height, new SurfaceData(backSurface, ColorFormat(), 256));
    d3d::Surface* depthSurface = nullptr;
    m_device->GetDepthStencilSurface(&depthSurface);
    m_spDefaultDepth =
        NiDepthStencilBuffer::Create(width, height, new SurfaceData(depthSurface, DepthFormat(), 256));
    m_spDefaultGroup = NiRenderTargetGroup::Create(this, m_spDefaultDepth, m_spBackBuffer);
    GetLog().Clear();
}

TestRenderer::~TestRenderer()
{
    m_spDefaultGroup = nullptr;
    m_spDefaultDepth = nullptr;
    m_spBackBuffer = nullptr;
    if (m_device != nullptr)
    {
        m_device->Release();
    }
    if (m_direct3D != nullptr)
    {
        m_direct3D->Release();
    }
}

Ni2DBuffer* TestRenderer::CreateColorBuffer(uint32_t width, uint32_t height, uint32_t multisample)
{
    d3d::Surface* surface = nullptr;
    m_device->CreateRenderTarget(width, height, d3d::FMT_A8R8G8B8, d3d::MULTISAMPLE_NONE, 0, false, &surface);
    return Ni2DBuffer::Create(width, height, new SurfaceData(surface, ColorFormat(), multisample));
}

void TestRenderer::Event(const char* name, const void* object)
{
    char text[96];
    std::snprintf(text, sizeof(text), "%s %s", name, object != nullptr ? "object" : "null");
    m_events.push_back(text);
}

void TestRenderer::Draw(const char* kind, const void* object)
{
    m_draws.push_back({kind, object, m_pkBatchPropertyState});
}

bool TestRenderer::ValidateRenderTargetGroup(NiRenderTargetGroup* group)
{
    if (group == nullptr || group->GetBufferCount() == 0 || group->GetBuffer(0) == nullptr)
    {
        return false;
    }
    // As the device refuses a depth buffer smaller than a colour buffer it is drawn with.
    NiDepthStencilBuffer* const depth = group->GetDepthStencilBuffer();
    for (uint32_t i = 0; depth != nullptr && i < group->GetBufferCount(); ++i)
    {
        if (!IsDepthBufferCompatible(group->GetBuffer(i), depth))
        {
            return false;
        }
    }
    return true;
}

bool TestRenderer::IsDepthBufferCompatible(Ni2DBuffer* buffer, NiDepthStencilBuffer* depthBuffer)
{
    return m_depthCompatible && buffer != nullptr && depthBuffer != nullptr &&
           buffer->GetWidth() <= depthBuffer->GetWidth() && buffer->GetHeight() <= depthBuffer->GetHeight();
}

const NiPixelFormat* TestRenderer::FindClosestDepthStencilFormat(const NiPixelFormat*, uint32_t depthBits,
                                                                 uint32_t) const
{
    if (depthBits == 0)
    {
        return nullptr;
    }
    return m_offerColorAsDepth ? ColorFormat() : DepthFormat();
}

bool TestRenderer::FastCopy(const Ni2DBuffer* source, Ni2DBuffer* destination,
                            const NiRect<uint32_t>* sourceRect, uint32_t destinationX, uint32_t destinationY)
{
    m_fastCopies.emplace_back(source, destination);
    const auto* from = static_cast<SurfaceData*>(source->GetRendererData());
    const auto* to = static_cast<SurfaceData*>(destination->GetRendererData());
    // Rendered textures get no device surface here: their copies are only recorded.
    if (from == nullptr || to == nullptr)
    {
        return false;
    }
    d3d::Rect sourcePixels{0, 0, static_cast<int32_t>(source->GetWidth()),
                           static_cast<int32_t>(source->GetHeight())};
    if (sourceRect != nullptr)
    {
        sourcePixels = {static_cast<int32_t>(sourceRect->m_left), static_cast<int32_t>(sourceRect->m_top),
                        static_cast<int32_t>(sourceRect->m_right),
                        static_cast<int32_t>(sourceRect->m_bottom)};
    }
    const d3d::Rect destinationPixels{
        static_cast<int32_t>(destinationX), static_cast<int32_t>(destinationY),
        static_cast<int32_t>(destinationX) + sourcePixels.right - sourcePixels.left,
        static_cast<int32_t>(destinationY) + sourcePixels.bottom - sourcePixels.top};
    return d3d::Succeeded(m_device->StretchRect(from->GetSurface(), &sourcePixels, to->GetSurface(),
                                                &destinationPixels, d3d::TEXF_NONE));
}

bool TestRenderer::Copy(const Ni2DBuffer* source, Ni2DBuffer* destination, const NiRect<uint32_t>*,
                        const NiRect<uint32_t>*, uint32_t filter)
{
    const auto* from = static_cast<SurfaceData*>(source->GetRendererData());
    const auto* to = static_cast<SurfaceData*>(destination->GetRendererData());
    return d3d::Succeeded(m_device->StretchRect(from->GetSurface(), nullptr, to->GetSurface(), nullptr,
                                                static_cast<d3d::TextureFilter>(filter)));
}

bool TestRenderer::CreateRenderedTextureRendererData(NiRenderedTexture*, uint32_t option)
{
    m_renderedTextureOptions.push_back(option);
    return m_renderedTextureResult;
}

bool TestRenderer::CreateDepthStencilRendererData(NiDepthStencilBuffer* buffer, const NiPixelFormat* format,
                                                  uint32_t multisample)
{
    if (buffer == nullptr || format != DepthFormat())
    {
        return false;
    }
    d3d::Surface* surface = nullptr;
    if (!d3d::Succeeded(m_device->CreateDepthStencilSurface(buffer->GetWidth(), buffer->GetHeight(),
                                                            d3d::FMT_D24S8, d3d::MULTISAMPLE_NONE, 0, true,
                                                            &surface)))
    {
        return false;
    }
    auto* data = new SurfaceData(surface, format, multisample);
    data->SetBuffer(buffer);
    buffer->SetRendererData(data);
    return true;
}

bool TestRenderer::CreateMaterialGPUProgramCaches(NiGPUProgramCache*& vertexCache,
                                                  NiGPUProgramCache*& pixelCache, const char* directory, bool,
                                                  bool, bool, bool)
{
    vertexCache = nullptr;
    pixelCache = nullptr;
    m_programCacheDirectory = directory != nullptr ? directory : "";
    return false;
}

bool TestRenderer::Do_BeginFrame()
{
    if (!m_beginFrameResult)
    {
        return false;
    }
    return d3d::Succeeded(m_device->BeginScene());
}

bool TestRenderer::Do_EndFrame()
{
    const bool ended = d3d::Succeeded(m_device->EndScene());
    return ended && m_endFrameResult;
}

bool TestRenderer::Do_DisplayFrame()
{
    return d3d::Succeeded(m_device->Present(nullptr, nullptr, nullptr));
}

void TestRenderer::GetTargetSize(uint32_t& width, uint32_t& height) const
{
    const NiRenderTargetGroup* group =
        m_groupStack.empty() ? static_cast<NiRenderTargetGroup*>(m_spDefaultGroup) : m_groupStack.back();
    width = group->GetWidth(0);
    height = group->GetHeight(0);
}

void TestRenderer::Do_ClearBuffer(const NiRect<float>* rect, uint32_t mode)
{
    m_clears.emplace_back(mode, m_background);
    uint32_t flags = 0;
    flags |= (mode & CLEAR_BACKBUFFER) != 0 ? d3d::CLEAR_TARGET : 0;
    flags |= (mode & CLEAR_ZBUFFER) != 0 ? d3d::CLEAR_ZBUFFER : 0;
    flags |= (mode & CLEAR_STENCIL) != 0 ? d3d::CLEAR_STENCIL : 0;
    if (rect == nullptr)
    {
        m_device->Clear(0, nullptr, flags, PackColor(m_background), m_depthClear, m_stencilClear);
        return;
    }
    uint32_t width = 0;
    uint32_t height = 0;
    GetTargetSize(width, height);
    // Viewport fractions run upwards from the bottom; device rows run downwards from the top.
    const d3d::Rect pixels{static_cast<int32_t>(rect->m_left * static_cast<float>(width)),
                           static_cast<int32_t>((1.0f - rect->m_top) * static_cast<float>(height)),
                           static_cast<int32_t>(rect->m_right * static_cast<float>(width)),
                           static_cast<int32_t>((1.0f - rect->m_bottom) * static_cast<float>(height))};
    m_device->Clear(1, &pixels, flags, PackColor(m_background), m_depthClear, m_stencilClear);
}

void TestRenderer::Do_SetCameraData(const NiPoint3& worldLocation, const NiPoint3& worldDirection,
                                    const NiPoint3& worldUp, const NiPoint3& worldRight,
                                    const NiFrustum& frustum, const NiRect<float>& viewport)
{
    m_lastCamera = {worldLocation, worldDirection, worldUp, worldRight, frustum, viewport};
    m_cameras.push_back(m_lastCamera);

    // View: camera x along right, y along up, z along the view direction.
    d3d::Matrix view;
    const NiPoint3 axes[3] = {worldRight, worldUp, worldDirection};
    for (int column = 0; column < 3; ++column)
    {
        view.m[0][column] = axes[column].x;
        view.m[1][column] = axes[column].y;
        view.m[2][column] = axes[column].z;
        view.m[3][column] = -(axes[column] * worldLocation);
    }
    view.m[3][3] = 1.0f;
    m_device->SetTransform(d3d::TS_VIEW, view);

    d3d::Matrix projection;
    const float width = frustum.m_fRight - frustum.m_fLeft;
    const float height = frustum.m_fTop - frustum.m_fBottom;
    const float depth = frustum.m_fFar - frustum.m_fNear;
    const float swap = GetLeftRightSwap() ? -1.0f : 1.0f;
    if (frustum.m_bOrtho)
    {
        projection.m[0][0] = swap * 2.0f / width;
        projection.m[1][1] = 2.0f / height;
        projection.m[2][2] = 1.0f / depth;
        projection.m[3][0] = -swap * (frustum.m_fRight + frustum.m_fLeft) / width;
        projection.m[3][1] = -(frustum.m_fTop + frustum.m_fBottom) / height;
        projection.m[3][2] = -frustum.m_fNear / depth;
        projection.m[3][3] = 1.0f;
    }
    else
    {
        projection.m[0][0] = swap * 2.0f / width;
        projection.m[1][1] = 2.0f / height;
        projection.m[2][0] = -swap * (frustum.m_fRight + frustum.m_fLeft) / width;
        projection.m[2][1] = -(frustum.m_fTop + frustum.m_fBottom) / height;
        projection.m[2][2] = frustum.m_fFar / depth;
        projection.m[2][3] = 1.0f;
        projection.m[3][2] = -frustum.m_fNear * frustum.m_fFar / depth;
    }
    m_device->SetTransform(d3d::TS_PROJECTION, projection);

    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;
    GetTargetSize(targetWidth, targetHeight);
    d3d::Viewport port;
    port.x = static_cast<uint32_t>(viewport.m_left * static_cast<float>(targetWidth));
    port.y = static_cast<uint32_t>((1.0f - viewport.m_top) * static_cast<float>(targetHeight));
    port.width =
        static_cast<uint32_t>((viewport.m_right - viewport.m_left) * static_cast<float>(targetWidth));
    port.height =
        static_cast<uint32_t>((viewport.m_top - viewport.m_bottom) * static_cast<float>(targetHeight));
    port.minZ = frustum.m_fMinDepth;
    port.maxZ = frustum.m_fMaxDepth;
    m_device->SetViewport(port);
}

void TestRenderer::Do_SetScreenSpaceCameraData(const NiRect<float>* viewport)
{
    if (viewport != nullptr)
    {
        m_screenSpace.emplace_back(*viewport);
    }
    else
    {
        m_screenSpace.emplace_back(std::nullopt);
    }
    const NiRect<float> port = viewport != nullptr ? *viewport : NiRect<float>(0.0f, 1.0f, 1.0f, 0.0f);
    Do_SetCameraData(NiPoint3(0, 0, 0), NiPoint3(0, 0, 1), NiPoint3(0, 1, 0), NiPoint3(1, 0, 0),
                     NiFrustum(0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, true), port);
    m_cameras.pop_back();
}

void TestRenderer::Do_GetCameraData(NiPoint3& worldLocation, NiPoint3& worldDirection, NiPoint3& worldUp,
                                    NiPoint3& worldRight, NiFrustum& frustum, NiRect<float>& viewport)
{
    worldLocation = m_lastCamera.location;
    worldDirection = m_lastCamera.direction;
    worldUp = m_lastCamera.up;
    worldRight = m_lastCamera.right;
    frustum = m_lastCamera.frustum;
    viewport = m_lastCamera.viewport;
}

bool TestRenderer::Do_BeginUsingRenderTargetGroup(NiRenderTargetGroup* group, uint32_t clearMode)
{
    if (!m_beginGroupResult)
    {
        return false;
    }
    for (uint32_t i = 0; i < group->GetBufferCount() && i < d3d::kMaxRenderTargets; ++i)
    {
        const auto* data = static_cast<SurfaceData*>(group->GetBufferRendererData(i));
        m_device->SetRenderTarget(i, data != nullptr ? data->GetSurface() : nullptr);
    }
    const auto* depth = static_cast<SurfaceData*>(group->GetDepthStencilBufferRendererData());
    m_device->SetDepthStencilSurface(depth != nullptr ? depth->GetSurface() : nullptr);
    m_groupStack.push_back(group);
    if (clearMode != 0)
    {
        Do_ClearBuffer(nullptr, clearMode);
    }
    return true;
}

bool TestRenderer::Do_EndUsingRenderTargetGroup()
{
    if (m_groupStack.empty())
    {
        return false;
    }
    m_groupStack.pop_back();
    return true;
}

NiPixelData* TestRenderer::TakeScreenShot(const NiRect<uint32_t>*, const NiRenderTargetGroup*)
{
    return m_spScreenShot;
}
