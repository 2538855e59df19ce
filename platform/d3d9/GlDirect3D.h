// The OpenGL adapter of the Direct3D 9 substitute: one adapter described by the OpenGL renderer,
// the display modes of SDL's first display, the recording profile's shader-model-3 capabilities
// clamped to the context's limits, and the formats the OpenGL device stores. "HAL" takes any 3.3
// core context (Mesa's llvmpipe too); "REF" insists on Mesa's software rasteriser.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3d9/GlContext.h"

#include <memory>
#include <string>
#include <vector>

namespace plat::d3d9
{

class GlDirect3D : public Direct3D
{
public:
    // Null with a reason when no OpenGL 3.3 core context can be made at all.
    static GlDirect3D* Create(const GlContextOptions& options, std::string& error);

    uint32_t GetAdapterCount() const override;
    Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags,
                                AdapterIdentifier& identifier) const override;
    uint32_t GetAdapterModeCount(uint32_t adapter, Format format) const override;
    Result EnumAdapterModes(uint32_t adapter, Format format, uint32_t mode,
                            DisplayMode& displayMode) const override;
    Result GetAdapterDisplayMode(uint32_t adapter, DisplayMode& displayMode) const override;
    Result CheckDeviceType(uint32_t adapter, DeviceType type, Format displayFormat, Format backBufferFormat,
                           bool windowed) const override;
    Result CheckDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat, uint32_t usage,
                             ResourceType resourceType, Format format) const override;
    Result CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, Format format, bool windowed,
                                      MultiSampleType multiSample, uint32_t* qualityLevels) const override;
    Result CheckDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat,
                                  Format renderTargetFormat, Format depthStencilFormat) const override;
    Result GetDeviceCaps(uint32_t adapter, DeviceType type, Caps& caps) const override;
    // The window is a platform window handle (plat::WindowHandle) carried in the pointer, taken
    // from the present parameters' device window or else the focus window; none gives the device a
    // hidden window of its own.
    Result CreateDevice(uint32_t adapter, DeviceType type, void* focusWindow, uint32_t behaviourFlags,
                        PresentParameters& parameters, Device** device) override;

    // The dedicated video memory the driver reports (GL_NVX_gpu_memory_info); false when the
    // driver does not say (Mesa's software rasteriser among others).
    bool GetAdapterVideoMemory(uint32_t adapter, uint64_t& bytes) const override;

    const std::string& GetLastError() const { return m_lastError; }

protected:
    ~GlDirect3D() override = default;

private:
    GlDirect3D() = default;
    bool Supports(Format format, uint32_t usage, ResourceType type) const;

    GlContextOptions m_options;
    // The context the adapter was described with, kept for the first device on this thread: the
    // driver then makes one context, not two.
    std::unique_ptr<GlContext> m_probe;
    AdapterIdentifier m_identifier;
    DisplayMode m_desktop;
    std::vector<DisplayMode> m_modes;
    Caps m_caps;
    bool m_compressed = false;
    uint64_t m_videoMemoryBytes = 0;
    std::string m_lastError;
};

} // namespace plat::d3d9
