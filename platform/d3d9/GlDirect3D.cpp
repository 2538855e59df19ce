// The OpenGL adapter: a probe context reads the renderer and its limits once, and becomes the first
// device's context.
#include "platform/d3d9/GlDirect3D.h"

#include "platform/d3d9/GlDevice.h"
#include "platform/d3d9/GlFormats.h"
#include "platform/d3d9/GlHeaders.h"
#include "platform/d3d9/RecordingDevice.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace plat::d3d9
{
namespace
{

Format FormatOfPixels(uint32_t pixelFormat)
{
    switch (SDL_BITSPERPIXEL(pixelFormat))
    {
    case 16:
        return FMT_R5G6B5;
    case 15:
        return FMT_X1R5G5B5;
    case 24:
    case 32:
        return FMT_X8R8G8B8;
    default:
        return FMT_UNKNOWN;
    }
}

// GL_GPU_MEMORY_INFO_DEDICATED_VIDMEM_NVX, in kilobytes.
constexpr GLenum kGpuMemoryDedicatedKilobytes = 0x9047;

constexpr uint32_t kUsageQuerySrgbRead = 0x10000;
constexpr uint32_t kUsageQuerySrgbWrite = 0x40000;

uint32_t Limit(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value > 0 ? static_cast<uint32_t>(value) : 0;
}

} // namespace

GlDirect3D* GlDirect3D::Create(const GlContextOptions& options, std::string& error)
{
    std::unique_ptr<GlContext> probe = GlContext::Create(nullptr, options, error);
    if (probe == nullptr)
    {
        return nullptr;
    }
    auto* d3d = new GlDirect3D();
    d3d->m_options = options;
    std::snprintf(d3d->m_identifier.description, sizeof(d3d->m_identifier.description), "%s",
                  probe->GetRenderer().c_str());
    const auto* vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
    std::snprintf(d3d->m_identifier.driver, sizeof(d3d->m_identifier.driver), "%s",
                  vendor != nullptr ? vendor : "");
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    d3d->m_identifier.driverVersion = (static_cast<uint64_t>(static_cast<uint32_t>(major)) << 48) |
                                      (static_cast<uint64_t>(static_cast<uint32_t>(minor)) << 32);

    // The recording profile's shader-model-3 capabilities, within what this context can do.
    Caps caps = AdapterProfile::MakeDefault().caps;
    const uint32_t maxTexture = Limit(GL_MAX_TEXTURE_SIZE);
    caps.maxTextureWidth = std::min(caps.maxTextureWidth, maxTexture);
    caps.maxTextureHeight = std::min(caps.maxTextureHeight, maxTexture);
    caps.maxSimultaneousTextures = std::min(caps.maxSimultaneousTextures, Limit(GL_MAX_TEXTURE_IMAGE_UNITS));
    caps.maxTextureBlendStages = std::min(caps.maxTextureBlendStages, Limit(GL_MAX_TEXTURE_IMAGE_UNITS));
    caps.numSimultaneousRTs =
        std::min({caps.numSimultaneousRTs, Limit(GL_MAX_DRAW_BUFFERS), Limit(GL_MAX_COLOR_ATTACHMENTS)});
    caps.maxStreams = std::min(caps.maxStreams, Limit(GL_MAX_VERTEX_ATTRIBS));
    caps.maxUserClipPlanes = std::min(caps.maxUserClipPlanes, Limit(GL_MAX_CLIP_DISTANCES));
    caps.maxVertexShaderConst = std::min(caps.maxVertexShaderConst, Limit(GL_MAX_UNIFORM_BLOCK_SIZE) / 16);

    GLint extensions = 0;
    bool anisotropic = false;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i)
    {
        const auto* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && std::strcmp(name, "GL_EXT_texture_compression_s3tc") == 0)
        {
            d3d->m_compressed = true;
        }
        if (name != nullptr && (std::strcmp(name, "GL_ARB_texture_filter_anisotropic") == 0 ||
                                std::strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0))
        {
            anisotropic = true;
        }
        if (name != nullptr && std::strcmp(name, "GL_NVX_gpu_memory_info") == 0)
        {
            GLint kilobytes = 0;
            glGetIntegerv(kGpuMemoryDedicatedKilobytes, &kilobytes);
            d3d->m_videoMemoryBytes = kilobytes > 0 ? static_cast<uint64_t>(kilobytes) * 1024u : 0u;
        }
    }

    // Anisotropic filtering is an extension to the 3.3 core.
    if (anisotropic)
    {
        GLfloat most = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &most);
        caps.maxAnisotropy = std::min(caps.maxAnisotropy, static_cast<uint32_t>(std::max(most, 1.0f)));
    }
    else
    {
        caps.maxAnisotropy = 1;
    }
    GLfloat pointSizes[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, pointSizes);
    caps.maxPointSize = std::min(caps.maxPointSize, pointSizes[1]);
    if (caps.maxAnisotropy <= 1)
    {
        caps.rasterCaps &= ~PRASTERCAPS_ANISOTROPY;
    }
    d3d->m_caps = caps;

    SDL_DisplayMode desktop{};
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
    {
        d3d->m_desktop = {static_cast<uint32_t>(desktop.w), static_cast<uint32_t>(desktop.h),
                          static_cast<uint32_t>(desktop.refresh_rate), FormatOfPixels(desktop.format)};
    }
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0)
        {
            continue;
        }
        const Format format = FormatOfPixels(mode.format);
        if (format != FMT_UNKNOWN)
        {
            d3d->m_modes.push_back({static_cast<uint32_t>(mode.w), static_cast<uint32_t>(mode.h),
                                    static_cast<uint32_t>(mode.refresh_rate), format});
        }
    }
    // A display without modes (headless drivers) offers the recording profile's list.
    if (d3d->m_modes.empty())
    {
        const AdapterProfile profile = AdapterProfile::MakeDefault();
        d3d->m_modes = profile.modes;
        if (d3d->m_desktop.width == 0)
        {
            d3d->m_desktop = profile.desktopMode;
        }
    }
    if (d3d->m_desktop.format == FMT_UNKNOWN)
    {
        d3d->m_desktop.format = FMT_X8R8G8B8;
    }
    d3d->m_probe = std::move(probe);
    return d3d;
}

uint32_t GlDirect3D::GetAdapterCount() const
{
    return 1;
}

bool GlDirect3D::GetAdapterVideoMemory(uint32_t adapter, uint64_t& bytes) const
{
    bytes = adapter == 0 ? m_videoMemoryBytes : 0;
    return bytes != 0;
}

Result GlDirect3D::GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier& identifier) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    identifier = m_identifier;
    return kOk;
}

uint32_t GlDirect3D::GetAdapterModeCount(uint32_t adapter, Format format) const
{
    if (adapter != 0)
    {
        return 0;
    }
    return static_cast<uint32_t>(std::count_if(
        m_modes.begin(), m_modes.end(), [format](const DisplayMode& mode) { return mode.format == format; }));
}

Result GlDirect3D::EnumAdapterModes(uint32_t adapter, Format format, uint32_t mode,
                                    DisplayMode& displayMode) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    uint32_t index = 0;
    for (const DisplayMode& candidate : m_modes)
    {
        if (candidate.format == format && index++ == mode)
        {
            displayMode = candidate;
            return kOk;
        }
    }
    return kErrorInvalidCall;
}

Result GlDirect3D::GetAdapterDisplayMode(uint32_t adapter, DisplayMode& displayMode) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    displayMode = m_desktop;
    return kOk;
}

Result GlDirect3D::CheckDeviceType(uint32_t adapter, DeviceType type, Format displayFormat,
                                   Format backBufferFormat, bool) const
{
    if (adapter != 0 || (type != DEVTYPE_HAL && type != DEVTYPE_REF))
    {
        return kErrorInvalidCall;
    }
    const bool display = displayFormat == FMT_X8R8G8B8 || displayFormat == FMT_R5G6B5 ||
                         displayFormat == FMT_X1R5G5B5 || displayFormat == m_desktop.format;
    const GlFormat* back = FindGlFormat(backBufferFormat);
    const bool backOk = backBufferFormat == FMT_UNKNOWN || (back != nullptr && back->renderTarget);
    return display && backOk ? kOk : kErrorNotAvailable;
}

bool GlDirect3D::Supports(Format format, uint32_t usage, ResourceType type) const
{
    const GlFormat* gl = FindGlFormat(format);
    if (gl == nullptr || (gl->compressed && !m_compressed))
    {
        return false;
    }
    if ((usage & USAGE_DEPTHSTENCIL) != 0)
    {
        return gl->depth && type == RTYPE_SURFACE;
    }
    if (gl->depth)
    {
        return false;
    }
    if ((usage & USAGE_RENDERTARGET) != 0 && !gl->renderTarget)
    {
        return false;
    }
    // Post-pixel-shader blending.
    if ((usage & 0x80000) != 0 && !gl->blendable)
    {
        return false;
    }
    // sRGB writes are encoded by the programs into the 8-bit colour formats. sRGB reads are
    // decoded by the fixed-function stages only, so they are not offered.
    if ((usage & kUsageQuerySrgbRead) != 0)
    {
        return false;
    }
    if ((usage & kUsageQuerySrgbWrite) != 0 && format != FMT_A8R8G8B8 && format != FMT_X8R8G8B8 &&
        format != FMT_A8B8G8R8)
    {
        return false;
    }
    return true;
}

Result GlDirect3D::CheckDeviceFormat(uint32_t adapter, DeviceType, Format, uint32_t usage,
                                     ResourceType resourceType, Format format) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    return Supports(format, usage, resourceType) ? kOk : kErrorNotAvailable;
}

Result GlDirect3D::CheckDeviceMultiSampleType(uint32_t adapter, DeviceType, Format, bool,
                                              MultiSampleType multiSample, uint32_t* qualityLevels) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    const bool supported = multiSample == MULTISAMPLE_NONE;
    if (qualityLevels != nullptr)
    {
        *qualityLevels = supported ? 1 : 0;
    }
    return supported ? kOk : kErrorNotAvailable;
}

Result GlDirect3D::CheckDepthStencilMatch(uint32_t adapter, DeviceType, Format, Format renderTargetFormat,
                                          Format depthStencilFormat) const
{
    if (adapter != 0)
    {
        return kErrorInvalidCall;
    }
    const GlFormat* target = FindGlFormat(renderTargetFormat);
    const GlFormat* depth = FindGlFormat(depthStencilFormat);
    return target != nullptr && target->renderTarget && depth != nullptr && depth->depth ? kOk
                                                                                         : kErrorNotAvailable;
}

Result GlDirect3D::GetDeviceCaps(uint32_t adapter, DeviceType type, Caps& caps) const
{
    if (adapter != 0 || (type != DEVTYPE_HAL && type != DEVTYPE_REF))
    {
        return kErrorInvalidCall;
    }
    caps = m_caps;
    caps.deviceType = type;
    return kOk;
}

Result GlDirect3D::CreateDevice(uint32_t adapter, DeviceType type, void* focusWindow, uint32_t,
                                PresentParameters& parameters, Device** device)
{
    if (device == nullptr || adapter != 0 || (type != DEVTYPE_HAL && type != DEVTYPE_REF))
    {
        return kErrorInvalidCall;
    }
    *device = nullptr;
    if (parameters.multiSampleType != MULTISAMPLE_NONE)
    {
        return kErrorInvalidCall;
    }
    void* handle = parameters.deviceWindow != nullptr ? parameters.deviceWindow : focusWindow;
    SDL_Window* window = nullptr;
    if (handle != nullptr)
    {
        window = GetSdlWindow(static_cast<WindowHandle>(reinterpret_cast<uintptr_t>(handle)));
        if (window == nullptr)
        {
            m_lastError = "unknown device window";
            return kErrorInvalidCall;
        }
    }
    GlContextOptions options = m_options;
    options.software = options.software || type == DEVTYPE_REF;
    Caps caps = m_caps;
    caps.deviceType = type;
    // The probe context serves a device of the same kind on its own thread; otherwise it goes first.
    std::unique_ptr<GlContext> probe = std::move(m_probe);
    if (probe != nullptr && (options.software != m_options.software || !probe->IsContextThread()))
    {
        probe.reset();
    }
    GlDevice* created = GlDevice::Create(window, parameters, caps, options, m_lastError, std::move(probe));
    if (created == nullptr)
    {
        return kErrorNotAvailable;
    }
    // The device fills in sizes and formats left open.
    Surface* back = nullptr;
    if (created->GetBackBuffer(0, 0, &back) == kOk)
    {
        SurfaceDesc desc;
        back->GetDesc(desc);
        parameters.backBufferWidth = desc.width;
        parameters.backBufferHeight = desc.height;
        parameters.backBufferFormat = desc.format;
        back->Release();
    }
    *device = created;
    return kOk;
}

} // namespace plat::d3d9
