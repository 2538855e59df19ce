// The OpenGL device's life: its context and command queue, creation and the implicit surfaces,
// scenes, the lost-device emulation and Reset's default-pool rule. The device's other jobs are in
// the GlDevice*.cpp files beside this one.
#include "platform/d3d9/GlDevice.h"

#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlContext.h"
#include "platform/d3d9/GlDeviceCommon.h"
#include "platform/d3d9/GlFormats.h"
#include "platform/d3d9/GlHeaders.h"
#include "platform/d3d9/GlProgram.h"
#include "platform/d3d9/GlResources.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

namespace plat::d3d9
{

GlDevice* GlDevice::Create(SDL_Window* window, const PresentParameters& parameters, const Caps& caps,
                           const GlContextOptions& options, std::string& error,
                           std::unique_ptr<GlContext> context)
{
    auto* device = new GlDevice();
    if (!device->Initialise(window, parameters, caps, options, error, std::move(context)))
    {
        device->Release();
        return nullptr;
    }
    return device;
}

bool GlDevice::Initialise(SDL_Window* window, const PresentParameters& parameters, const Caps& caps,
                          const GlContextOptions& options, std::string& error,
                          std::unique_ptr<GlContext> context)
{
    if (context != nullptr && context->AdoptWindow(window))
    {
        m_context = std::move(context);
    }
    else
    {
        context.reset();
        m_context = GlContext::Create(window, options, error);
    }
    if (m_context == nullptr)
    {
        return false;
    }
    m_shared = std::make_shared<GlShared>();
    m_shared->contextThread = std::this_thread::get_id();
    m_shared->context = m_context->GetNativeContext();
    m_shared->owner = m_context.get();
    m_caps = caps;
    m_parameters = parameters;
    if (m_parameters.backBufferWidth == 0 || m_parameters.backBufferHeight == 0)
    {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(m_context->GetWindow(), &width, &height);
        m_parameters.backBufferWidth = m_parameters.backBufferWidth != 0
                                           ? m_parameters.backBufferWidth
                                           : static_cast<uint32_t>(std::max(width, 1));
        m_parameters.backBufferHeight = m_parameters.backBufferHeight != 0
                                            ? m_parameters.backBufferHeight
                                            : static_cast<uint32_t>(std::max(height, 1));
    }
    if (m_parameters.backBufferFormat == FMT_UNKNOWN)
    {
        m_parameters.backBufferFormat = FMT_X8R8G8B8;
    }
    glGenVertexArrays(1, &m_vertexArray);
    glBindVertexArray(m_vertexArray);
    glGenFramebuffers(1, &m_drawFramebuffer);
    glGenFramebuffers(1, &m_readFramebuffer);
    glGenBuffers(1, &m_fixedBuffer);
    glBindBuffer(GL_UNIFORM_BUFFER, m_fixedBuffer);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FixedState), nullptr, GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFixedBlockBinding, m_fixedBuffer);
    glGenBuffers(1, &m_paletteBuffer);
    m_paletteDirty = true;
    glGenBuffers(1, &m_vertexConstantBuffer);
    glGenBuffers(1, &m_pixelConstantBuffer);
    // The new buffers hold nothing yet, so no block matches them.
    m_vertexConstants.block.clear();
    m_pixelConstants.block.clear();
    glGenSamplers(kMaxSamplerUnits, m_samplers);
    for (uint32_t unit = 0; unit < kMaxSamplerUnits; ++unit)
    {
        glBindSampler(unit, m_samplers[unit]);
    }
    m_fixedUploaded = std::make_unique<FixedState>();
    m_fixedFilling = std::make_unique<FixedState>();
    m_fixedUploadedValid = false;
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glFrontFace(GL_CCW);
    SDL_GL_SetSwapInterval(m_parameters.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    m_vertexConstants.floats.assign(static_cast<size_t>(std::max(caps.maxVertexShaderConst, 256u)) * 4, 0.0f);
    m_vertexConstants.ints.assign(16 * 4, 0);
    m_vertexConstants.bools.assign(16, 0);
    m_pixelConstants.floats.assign(224 * 4, 0.0f);
    m_pixelConstants.ints.assign(16 * 4, 0);
    m_pixelConstants.bools.assign(16, 0);
    if (!CreateImplicitSurfaces(error))
    {
        return false;
    }
    SetDefaultStates();
    ForgetBindings();
    m_context->CheckErrors("device creation");
    return true;
}

void GlDevice::ForgetBindings()
{
    for (BoundTexture& texture : m_boundTextures)
    {
        texture = BoundTexture{};
    }
    std::fill(std::begin(m_boundUniforms), std::end(m_boundUniforms), 0u);
    m_activeUnit = UINT32_MAX;
    m_defaultedAttributes = 0;
    m_vertexInputsSet.program = nullptr;
    m_rasterDirty = true;
    m_rasterKnown = false;
    m_vertexArrayBound = false;
    m_targetsDirty = true;
    m_currentProgram = nullptr;
    // The states that pick the program are as they were: a recent choice still holds.
    m_programDirty = true;
    m_programPointSize = -1;
}

GlDevice::~GlDevice()
{
    if (m_context != nullptr)
    {
        MakeCurrent();
        for (BaseTexture*& texture : m_textures)
        {
            Hold<BaseTexture>(texture, nullptr);
        }
        for (Stream& stream : m_streams)
        {
            Hold<GlVertexBuffer>(stream.buffer, nullptr);
        }
        Hold<GlIndexBuffer>(m_indices, nullptr);
        Hold<GlDeclaration>(m_declaration, nullptr);
        if (m_vertexShader != nullptr)
        {
            dynamic_cast<Unknown*>(m_vertexShader)->Release();
        }
        if (m_pixelShader != nullptr)
        {
            dynamic_cast<Unknown*>(m_pixelShader)->Release();
        }
        for (GlSurface*& target : m_renderTargets)
        {
            Hold<GlSurface>(target, nullptr);
        }
        Hold<GlSurface>(m_depthStencil, nullptr);
        ReleaseImplicitSurfaces();
        m_programs.clear();
        m_programKeysByShader.clear();
        m_shared->Drain();
        m_shared->elementArenas.DeleteObjects();
        glDeleteSamplers(kMaxSamplerUnits, m_samplers);
        glDeleteBuffers(1, &m_fixedBuffer);
        glDeleteBuffers(1, &m_paletteBuffer);
        glDeleteBuffers(1, &m_vertexConstantBuffer);
        glDeleteBuffers(1, &m_pixelConstantBuffer);
        glDeleteFramebuffers(1, &m_drawFramebuffer);
        glDeleteFramebuffers(1, &m_readFramebuffer);
        glDeleteVertexArrays(1, &m_vertexArray);
        m_shared->contextAlive = false;
        m_shared->owner = nullptr;
    }
}

void GlDevice::MakeCurrent()
{
    m_context->EnsureCurrent();
    GlCommandQueue::FlushThread();
    m_shared->Drain();
}

bool GlDevice::CreateImplicitSurfaces(std::string& error)
{
    if (FindGlFormat(m_parameters.backBufferFormat) == nullptr ||
        !FindGlFormat(m_parameters.backBufferFormat)->renderTarget)
    {
        error = "unsupported back buffer format";
        return false;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_SURFACE, m_parameters.backBufferFormat,
                                                m_parameters.backBufferWidth, m_parameters.backBufferHeight,
                                                1, 1, USAGE_RENDERTARGET, POOL_DEFAULT);
    m_backBuffer = new GlSurface(store, 0, 0, false, m_shared);
    Hold(m_renderTargets[0], m_backBuffer);
    if (m_parameters.enableAutoDepthStencil)
    {
        const GlFormat* depth = FindGlFormat(m_parameters.autoDepthStencilFormat);
        if (depth == nullptr || !depth->depth)
        {
            error = "unsupported depth format";
            return false;
        }
        auto depthStore = std::make_shared<GlImageStore>(
            m_shared, RTYPE_SURFACE, m_parameters.autoDepthStencilFormat, m_parameters.backBufferWidth,
            m_parameters.backBufferHeight, 1, 1, USAGE_DEPTHSTENCIL, POOL_DEFAULT);
        m_autoDepthStencil = new GlSurface(depthStore, 0, 0, false, m_shared);
        Hold(m_depthStencil, m_autoDepthStencil);
    }
    m_viewport = {0, 0, m_parameters.backBufferWidth, m_parameters.backBufferHeight, 0.0f, 1.0f};
    m_scissor = {0, 0, static_cast<int32_t>(m_parameters.backBufferWidth),
                 static_cast<int32_t>(m_parameters.backBufferHeight)};
    m_targetsDirty = true;
    return true;
}

void GlDevice::ReleaseImplicitSurfaces()
{
    if (m_backBuffer != nullptr)
    {
        m_backBuffer->Release();
        m_backBuffer = nullptr;
    }
    if (m_autoDepthStencil != nullptr)
    {
        m_autoDepthStencil->Release();
        m_autoDepthStencil = nullptr;
    }
}

uint32_t GlDevice::GetGlErrorCount() const
{
    return m_context->GetErrorCount();
}

std::vector<std::string> GlDevice::TakeGlMessages()
{
    return m_context->TakeMessages();
}

uint32_t GlDevice::GetLiveDefaultPoolResources() const
{
    return m_shared->liveDefaultPool;
}

uint32_t GlDevice::GetTexturesMade() const
{
    return m_shared->texturesMade.load(std::memory_order_relaxed);
}

uint32_t GlDevice::GetTextureLevelUploads() const
{
    return m_shared->levelUploads.load(std::memory_order_relaxed);
}

uint32_t GlDevice::GetElementArenaCount() const
{
    return m_shared->elementArenas.GetArenaCount();
}

bool GlDevice::IsLost()
{
    bool minimisedFullScreen = false;
    if (!m_parameters.windowed && !m_context->OwnsWindow())
    {
        minimisedFullScreen = (SDL_GetWindowFlags(m_context->GetWindow()) & SDL_WINDOW_MINIMIZED) != 0;
    }
    if (m_lostSwitch || minimisedFullScreen)
    {
        m_needsReset = true;
        return true;
    }
    return m_needsReset;
}

Result GlDevice::TestCooperativeLevel()
{
    if (IsLost())
    {
        return m_lostSwitch || (!m_parameters.windowed && !m_context->OwnsWindow() &&
                                (SDL_GetWindowFlags(m_context->GetWindow()) & SDL_WINDOW_MINIMIZED) != 0)
                   ? kErrorDeviceLost
                   : kErrorDeviceNotReset;
    }
    return kOk;
}

Result GlDevice::Reset(PresentParameters& parameters)
{
    if (TestCooperativeLevel() == kErrorDeviceLost)
    {
        return kErrorDeviceLost;
    }
    MakeCurrent();
    // What the device itself holds does not keep a reset from happening; what the caller holds does.
    for (BaseTexture*& texture : m_textures)
    {
        Hold<BaseTexture>(texture, nullptr);
    }
    std::fill(std::begin(m_textureStores), std::end(m_textureStores), nullptr);
    for (Stream& stream : m_streams)
    {
        Hold<GlVertexBuffer>(stream.buffer, nullptr);
    }
    Hold<GlIndexBuffer>(m_indices, nullptr);
    for (GlSurface*& target : m_renderTargets)
    {
        Hold<GlSurface>(target, nullptr);
    }
    Hold<GlSurface>(m_depthStencil, nullptr);
    Hold(m_renderTargets[0], m_backBuffer);
    Hold(m_depthStencil, m_autoDepthStencil);
    if (m_shared->liveDefaultPool != 0)
    {
        return kErrorInvalidCall;
    }
    const PresentParameters previous = m_parameters;
    m_parameters = parameters;
    if (m_parameters.backBufferWidth == 0 || m_parameters.backBufferHeight == 0)
    {
        int width = 0;
        int height = 0;
        SDL_GL_GetDrawableSize(m_context->GetWindow(), &width, &height);
        if (m_parameters.backBufferWidth == 0)
        {
            m_parameters.backBufferWidth = static_cast<uint32_t>(std::max(width, 1));
        }
        if (m_parameters.backBufferHeight == 0)
        {
            m_parameters.backBufferHeight = static_cast<uint32_t>(std::max(height, 1));
        }
    }
    if (m_parameters.backBufferFormat == FMT_UNKNOWN)
    {
        m_parameters.backBufferFormat = previous.backBufferFormat;
    }
    Hold<GlSurface>(m_renderTargets[0], nullptr);
    Hold<GlSurface>(m_depthStencil, nullptr);
    ReleaseImplicitSurfaces();
    std::string error;
    if (!CreateImplicitSurfaces(error))
    {
        m_parameters = previous;
        CreateImplicitSurfaces(error);
        return kErrorInvalidCall;
    }
    parameters = m_parameters;
    Hold<GlDeclaration>(m_declaration, nullptr);
    if (m_vertexShader != nullptr)
    {
        dynamic_cast<Unknown*>(m_vertexShader)->Release();
        m_vertexShader = nullptr;
    }
    if (m_pixelShader != nullptr)
    {
        dynamic_cast<Unknown*>(m_pixelShader)->Release();
        m_pixelShader = nullptr;
    }
    SetDefaultStates();
    SDL_GL_SetSwapInterval(m_parameters.presentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    m_needsReset = false;
    m_inScene = false;
    return kOk;
}

Result GlDevice::GetDeviceCaps(Caps& caps) const
{
    caps = m_caps;
    return kOk;
}

Result GlDevice::SetSoftwareVertexProcessing(bool)
{
    return kOk;
}

Result GlDevice::BeginScene()
{
    if (m_inScene)
    {
        return kErrorInvalidCall;
    }
    m_inScene = true;
    // Other code may have used the context between scenes.
    ForgetBindings();
    return kOk;
}

Result GlDevice::EndScene()
{
    if (!m_inScene)
    {
        return kErrorInvalidCall;
    }
    m_inScene = false;
    MakeCurrent();
    m_shared->elementArenas.Retire();
    return kOk;
}

} // namespace plat::d3d9
