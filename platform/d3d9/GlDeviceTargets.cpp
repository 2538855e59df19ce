// The OpenGL device's targets: render targets and depth surfaces bound as framebuffer objects,
// clears, copies between surfaces, additional swap chains and presents.
#include "platform/d3d9/GlDevice.h"

#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlContext.h"
#include "platform/d3d9/GlDeviceCommon.h"
#include "platform/d3d9/GlFormats.h"
#include "platform/d3d9/GlHeaders.h"
#include "platform/d3d9/GlResources.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>

namespace plat::d3d9
{

Result GlDevice::PresentSurface(GlSurface& surface, SDL_Window* window)
{
    MakeCurrent();
    if (window != nullptr && window != m_context->GetWindow() && !m_context->MakeCurrent(window))
    {
        return kErrorInvalidCall;
    }
    SDL_Window* shown = window != nullptr ? window : m_context->GetWindow();
    GlImageStore& store = surface.GetStore();
    const GLuint texture = store.Prepare();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(shown, &width, &height);
    const auto sourceWidth = static_cast<GLint>(store.GetWidth(0));
    const auto sourceHeight = static_cast<GLint>(store.GetHeight(0));
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Rows are stored top-down; the window's first row is its bottom one. A window of another
    // size shows the back buffer scaled until the device is reset to the new size.
    const GLenum filter = width == sourceWidth && height == sourceHeight ? GL_NEAREST : GL_LINEAR;
    glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT, filter);
    SDL_GL_SwapWindow(shown);
    if (window != nullptr && window != m_context->GetWindow())
    {
        m_context->MakeCurrent(nullptr);
    }
    m_targetsDirty = true;
    m_rasterDirty = true;
    m_rasterKnown = false;
    m_context->CheckErrors("Present");
    return kOk;
}

Result GlDevice::Present(const Rect*, const Rect*, void*)
{
    if (IsLost())
    {
        return kErrorDeviceLost;
    }
    return PresentSurface(*m_backBuffer, nullptr);
}

Result GlDevice::PresentSwapChain(Device& device, GlSwapChain& chain)
{
    auto& self = static_cast<GlDevice&>(device);
    if (self.IsLost())
    {
        return kErrorDeviceLost;
    }
    return self.PresentSurface(*chain.GetBackBufferSurface(), chain.GetWindow());
}

bool GlDevice::BindTargets()
{
    // Presents and copies bind other framebuffers and mark the targets dirty.
    if (!m_targetsDirty)
    {
        return true;
    }
    GlCommandQueue::FlushThread();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_drawFramebuffer);
    GLenum buffers[kMaxRenderTargets] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    GLsizei count = 0;
    for (uint32_t i = 0; i < kMaxRenderTargets; ++i)
    {
        GlSurface* target = m_renderTargets[i];
        if (target == nullptr)
        {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, 0, 0);
            continue;
        }
        GlImageStore& store = target->GetStore();
        const GLuint name = store.Prepare();
        if (store.GetKind() == RTYPE_CUBETEXTURE)
        {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i,
                                   store.GetFaceTarget(target->GetFace()), name,
                                   static_cast<GLint>(target->GetLevel()));
        }
        else
        {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_TEXTURE_2D, name,
                                   static_cast<GLint>(target->GetLevel()));
        }
        buffers[i] = GL_COLOR_ATTACHMENT0 + i;
        count = static_cast<GLsizei>(i + 1);
    }
    glDrawBuffers(std::max<GLsizei>(count, 1), buffers);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
    if (m_depthStencil != nullptr)
    {
        GlImageStore& store = m_depthStencil->GetStore();
        const GLuint name = store.Prepare();
        const GLenum attachment =
            store.GetGlFormat()->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, attachment, GL_TEXTURE_2D, name, 0);
    }
    m_targetsDirty = false;
    const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        m_context->AddMessage(true, "incomplete framebuffer");
        m_targetsDirty = true;
        return false;
    }
    return true;
}

void GlDevice::MarkTargetsRendered()
{
    for (GlSurface* target : m_renderTargets)
    {
        if (target != nullptr)
        {
            target->GetStore().MarkRendered(target->GetFace(), target->GetLevel());
        }
    }
}

Result GlDevice::Clear(uint32_t rectCount, const Rect* rects, uint32_t flags, uint32_t color, float z,
                       uint32_t stencil)
{
    if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) != 0 && m_depthStencil == nullptr)
    {
        return kErrorInvalidCall;
    }
    if ((flags & CLEAR_STENCIL) != 0 && !m_depthStencil->GetStore().GetGlFormat()->stencil)
    {
        return kErrorInvalidCall;
    }
    if (IsLost())
    {
        return kOk;
    }
    MakeCurrent();
    if (!BindTargets())
    {
        return kErrorInvalidCall;
    }
    GLbitfield mask = 0;
    if ((flags & CLEAR_TARGET) != 0)
    {
        float rgba[4];
        ColorToFloats(color, rgba);
        glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        for (uint32_t i = 1; i < kMaxRenderTargets; ++i)
        {
            glColorMaski(i, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & CLEAR_ZBUFFER) != 0)
    {
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        glDepthMask(GL_TRUE);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & CLEAR_STENCIL) != 0)
    {
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        glStencilMask(0xFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    glEnable(GL_SCISSOR_TEST);
    Rect whole{static_cast<int32_t>(m_viewport.x), static_cast<int32_t>(m_viewport.y),
               static_cast<int32_t>(m_viewport.x + m_viewport.width),
               static_cast<int32_t>(m_viewport.y + m_viewport.height)};
    // Clears are cut by the viewport and, while its test is on, by the scissor rectangle.
    if (m_renderStates[RS_SCISSORTESTENABLE] != 0)
    {
        whole.left = std::max(whole.left, m_scissor.left);
        whole.top = std::max(whole.top, m_scissor.top);
        whole.right = std::min(whole.right, m_scissor.right);
        whole.bottom = std::min(whole.bottom, m_scissor.bottom);
    }
    const uint32_t count = rects != nullptr && rectCount != 0 ? rectCount : 1;
    for (uint32_t i = 0; i < count; ++i)
    {
        Rect r = rects != nullptr && rectCount != 0 ? rects[i] : whole;
        r.left = std::max(r.left, whole.left);
        r.top = std::max(r.top, whole.top);
        r.right = std::min(r.right, whole.right);
        r.bottom = std::min(r.bottom, whole.bottom);
        if (r.left >= r.right || r.top >= r.bottom)
        {
            continue;
        }
        // Rows are top-down, so the scissor's y is the rectangle's top.
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
    if ((flags & CLEAR_TARGET) != 0)
    {
        MarkTargetsRendered();
    }
    // What the clear set for itself, for the next draw's raster state to compare with.
    RasterSent& sent = m_rasterSent;
    sent.scissorTest = 0;
    std::fill(std::begin(sent.scissor), std::end(sent.scissor), -1);
    if ((flags & CLEAR_TARGET) != 0)
    {
        std::fill(std::begin(sent.colorMasks), std::end(sent.colorMasks), 0xFu);
    }
    if ((flags & CLEAR_ZBUFFER) != 0)
    {
        sent.depthMask = 1;
    }
    if ((flags & CLEAR_STENCIL) != 0)
    {
        sent.stencilWriteMask = 0xFF;
    }
    m_rasterDirty = true;
    m_context->CheckErrors("Clear");
    return kOk;
}

Result GlDevice::SetRenderTarget(uint32_t index, Surface* surface)
{
    if (index >= kMaxRenderTargets || index >= m_caps.numSimultaneousRTs ||
        (index == 0 && surface == nullptr))
    {
        return kErrorInvalidCall;
    }
    auto* target = dynamic_cast<GlSurface*>(surface);
    if (surface != nullptr &&
        (target == nullptr || (target->GetStore().GetUsage() & USAGE_RENDERTARGET) == 0))
    {
        return kErrorInvalidCall;
    }
    Hold(m_renderTargets[index], target);
    if (index == 0)
    {
        // Setting target 0 resets the viewport and the scissor to the whole target, as Direct3D does.
        SurfaceDesc desc;
        target->GetDesc(desc);
        m_viewport = {0, 0, desc.width, desc.height, 0.0f, 1.0f};
        m_scissor = {0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
        m_fixedDirty = true;
    }
    m_targetsDirty = true;
    m_rasterDirty = true;
    // Whether the program encodes sRGB follows the target's format.
    if (m_renderStates[RS_SRGBWRITEENABLE] != 0)
    {
        ProgramStatesChanged();
    }
    return kOk;
}

Result GlDevice::GetRenderTarget(uint32_t index, Surface** surface)
{
    if (surface == nullptr || index >= kMaxRenderTargets || m_renderTargets[index] == nullptr)
    {
        return kErrorNotAvailable;
    }
    m_renderTargets[index]->AddRef();
    *surface = m_renderTargets[index];
    return kOk;
}

Result GlDevice::SetDepthStencilSurface(Surface* surface)
{
    auto* depth = dynamic_cast<GlSurface*>(surface);
    if (surface != nullptr && (depth == nullptr || !IsDepthFormat(depth->GetStore().GetFormat())))
    {
        return kErrorInvalidCall;
    }
    Hold(m_depthStencil, depth);
    m_targetsDirty = true;
    // Depth and stencil tests depend on the surface and its format.
    m_rasterDirty = true;
    return kOk;
}

Result GlDevice::GetDepthStencilSurface(Surface** surface)
{
    if (surface == nullptr || m_depthStencil == nullptr)
    {
        return kErrorNotAvailable;
    }
    m_depthStencil->AddRef();
    *surface = m_depthStencil;
    return kOk;
}

Result GlDevice::CreateAdditionalSwapChain(PresentParameters& parameters, SwapChain** swapChain)
{
    if (swapChain == nullptr)
    {
        return kErrorInvalidCall;
    }
    SDL_Window* window = nullptr;
    if (parameters.deviceWindow != nullptr)
    {
        window =
            SDL_GetWindowFromID(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parameters.deviceWindow)));
        if (window == nullptr || (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) == 0)
        {
            return kErrorInvalidCall;
        }
    }
    if (parameters.backBufferWidth == 0 || parameters.backBufferHeight == 0)
    {
        int width = 1;
        int height = 1;
        if (window != nullptr)
        {
            SDL_GL_GetDrawableSize(window, &width, &height);
        }
        parameters.backBufferWidth = parameters.backBufferWidth != 0
                                         ? parameters.backBufferWidth
                                         : static_cast<uint32_t>(std::max(width, 1));
        parameters.backBufferHeight = parameters.backBufferHeight != 0
                                          ? parameters.backBufferHeight
                                          : static_cast<uint32_t>(std::max(height, 1));
    }
    if (parameters.backBufferFormat == FMT_UNKNOWN)
    {
        parameters.backBufferFormat = m_parameters.backBufferFormat;
    }
    const GlFormat* format = FindGlFormat(parameters.backBufferFormat);
    if (format == nullptr || !format->renderTarget)
    {
        return kErrorInvalidCall;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_SURFACE, parameters.backBufferFormat,
                                                parameters.backBufferWidth, parameters.backBufferHeight, 1, 1,
                                                USAGE_RENDERTARGET, POOL_DEFAULT);
    auto* backBuffer = new GlSurface(store, 0, 0, false, m_shared);
    *swapChain = new GlSwapChain(m_shared, parameters, window, backBuffer, this, &GlDevice::PresentSwapChain);
    return kOk;
}

Result GlDevice::GetBackBuffer(uint32_t swapChain, uint32_t index, Surface** surface)
{
    if (surface == nullptr || swapChain != 0 || index != 0 || m_backBuffer == nullptr)
    {
        return kErrorInvalidCall;
    }
    m_backBuffer->AddRef();
    *surface = m_backBuffer;
    return kOk;
}

Result GlDevice::CreateRenderTarget(uint32_t width, uint32_t height, Format format,
                                    MultiSampleType multiSample, uint32_t, bool, Surface** surface)
{
    const GlFormat* gl = FindGlFormat(format);
    if (surface == nullptr || width == 0 || height == 0 || gl == nullptr || !gl->renderTarget ||
        multiSample != MULTISAMPLE_NONE)
    {
        return kErrorInvalidCall;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_SURFACE, format, width, height, 1, 1,
                                                USAGE_RENDERTARGET, POOL_DEFAULT);
    *surface = new GlSurface(store, 0, 0, true, m_shared);
    return kOk;
}

Result GlDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                           MultiSampleType multiSample, uint32_t, bool, Surface** surface)
{
    const GlFormat* gl = FindGlFormat(format);
    if (surface == nullptr || width == 0 || height == 0 || gl == nullptr || !gl->depth ||
        multiSample != MULTISAMPLE_NONE)
    {
        return kErrorInvalidCall;
    }
    auto store = std::make_shared<GlImageStore>(m_shared, RTYPE_SURFACE, format, width, height, 1, 1,
                                                USAGE_DEPTHSTENCIL, POOL_DEFAULT);
    *surface = new GlSurface(store, 0, 0, true, m_shared);
    return kOk;
}

Result GlDevice::StretchRect(Surface* source, const Rect* sourceRect, Surface* destination,
                             const Rect* destinationRect, TextureFilter filter)
{
    auto* from = dynamic_cast<GlSurface*>(source);
    auto* to = dynamic_cast<GlSurface*>(destination);
    if (from == nullptr || to == nullptr || from == to)
    {
        return kErrorInvalidCall;
    }
    GlImageStore& src = from->GetStore();
    GlImageStore& dst = to->GetStore();
    const bool depth = IsDepthFormat(src.GetFormat());
    if (depth != IsDepthFormat(dst.GetFormat()) ||
        (dst.GetUsage() & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL)) == 0 || src.GetGlFormat()->compressed)
    {
        return kErrorInvalidCall;
    }
    const Rect srcWhole{0, 0, static_cast<int32_t>(src.GetWidth(from->GetLevel())),
                        static_cast<int32_t>(src.GetHeight(from->GetLevel()))};
    const Rect dstWhole{0, 0, static_cast<int32_t>(dst.GetWidth(to->GetLevel())),
                        static_cast<int32_t>(dst.GetHeight(to->GetLevel()))};
    const Rect s = sourceRect != nullptr ? *sourceRect : srcWhole;
    const Rect d = destinationRect != nullptr ? *destinationRect : dstWhole;
    auto inside = [](const Rect& r, const Rect& whole)
    {
        return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom && r.right <= whole.right &&
               r.bottom <= whole.bottom;
    };
    if (!inside(s, srcWhole) || !inside(d, dstWhole))
    {
        return kErrorInvalidCall;
    }
    if (IsLost())
    {
        return kOk;
    }
    MakeCurrent();
    const GLuint srcName = src.Prepare();
    const GLuint dstName = dst.Prepare();
    const GLenum attachment =
        depth ? (src.GetGlFormat()->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT)
              : GL_COLOR_ATTACHMENT0;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_readFramebuffer);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, attachment, src.GetFaceTarget(from->GetFace()), srcName,
                           static_cast<GLint>(from->GetLevel()));
    GLuint drawFramebuffer = 0;
    glGenFramebuffers(1, &drawFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, depth ? attachment : GL_COLOR_ATTACHMENT0,
                           dst.GetFaceTarget(to->GetFace()), dstName, static_cast<GLint>(to->GetLevel()));
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLbitfield mask = GL_COLOR_BUFFER_BIT;
    if (depth)
    {
        mask = GL_DEPTH_BUFFER_BIT | (src.GetGlFormat()->stencil ? GL_STENCIL_BUFFER_BIT : 0);
        glDepthMask(GL_TRUE);
    }
    const GLenum glFilter = filter == TEXF_LINEAR && !depth ? GL_LINEAR : GL_NEAREST;
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, mask, glFilter);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &drawFramebuffer);
    dst.MarkRendered(to->GetFace(), to->GetLevel());
    m_targetsDirty = true;
    m_rasterDirty = true;
    m_rasterKnown = false;
    m_context->CheckErrors("StretchRect");
    return kOk;
}

} // namespace plat::d3d9
