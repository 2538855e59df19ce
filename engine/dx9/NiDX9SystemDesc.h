// The description of the machine's Direct3D adapters that renderer creation consults: each
// adapter's identity and display modes, and for the hardware and reference device types the
// capabilities and the frame-buffer, depth/stencil and multisample combinations that work.
#pragma once

#include "engine/core/NiMemObject.h"
#include "platform/d3d9/D3D9Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace plat::d3d9
{
class Direct3D;
}

class NiDX9DeviceDesc : public NiMemObject
{
public:
    // Rows of a render-target format's table: the depth/stencil candidates in search order.
    static constexpr uint32_t kDepthStencilCandidates = 9;
    static constexpr uint32_t kRowBytes = 17;
    static constexpr uint32_t kHalfBytes = kDepthStencilCandidates * kRowBytes;

    static plat::d3d9::Format GetDepthStencilCandidate(uint32_t row);
    static uint32_t GetCandidateDepthBits(uint32_t row);
    static uint32_t GetCandidateStencilBits(uint32_t row);

    // One display format usable with this device type: whether it works in a window and full
    // screen, and per render-target format the depth/stencil rows (windowed half, then full
    // screen); byte 0 of a row tells whether the pair works, bytes 1-16 the quality levels of
    // multisample types 1-16.
    class DisplayFormatInfo : public NiMemObject
    {
    public:
        using Table = std::array<uint8_t, 2 * kHalfBytes>;

        DisplayFormatInfo(plat::d3d9::Format format, bool windowed, bool fullscreen)
            : m_format(format), m_windowed(windowed), m_fullscreen(fullscreen)
        {
        }

        plat::d3d9::Format GetFormat() const { return m_format; }
        bool IsWindowed() const { return m_windowed; }
        bool IsFullscreen() const { return m_fullscreen; }
        const Table* GetTable(plat::d3d9::Format renderTarget) const;
        void SetTable(plat::d3d9::Format renderTarget, const Table& table);

        // Support byte of a row; 0 without a table.
        uint8_t GetSupport(plat::d3d9::Format renderTarget, uint32_t row, bool windowed) const;
        uint32_t GetMultiSampleQualityLevels(plat::d3d9::Format renderTarget, plat::d3d9::Format depthStencil,
                                             uint32_t type, bool windowed) const;
        // The highest multisample type with quality levels for the pair; 0 (none) when there is none.
        uint32_t GetHighestMultiSampleType(plat::d3d9::Format renderTarget, plat::d3d9::Format depthStencil,
                                           bool windowed) const;

    private:
        plat::d3d9::Format m_format;
        bool m_windowed;
        bool m_fullscreen;
        std::vector<std::pair<plat::d3d9::Format, Table>> m_tables;
    };

    // Enumerates one device type of one adapter; a type whose capabilities cannot be read gives
    // an invalid description.
    NiDX9DeviceDesc(plat::d3d9::Direct3D& direct3D, uint32_t adapter, plat::d3d9::DeviceType type,
                    const std::vector<plat::d3d9::Format>& displayFormats);

    bool IsValid() const { return m_type != 0; }
    uint32_t GetDeviceType() const { return m_type; }
    const plat::d3d9::Caps& GetCaps() const { return m_caps; }
    bool CanRenderWindowed() const { return m_windowedRendering; }
    uint32_t GetFormatCount() const { return static_cast<uint32_t>(m_formats.size()); }
    const DisplayFormatInfo* GetFormat(uint32_t index) const
    {
        return index < m_formats.size() ? m_formats[index].get() : nullptr;
    }
    const DisplayFormatInfo* FindFormat(plat::d3d9::Format displayFormat) const;

    // The frame-buffer code (NiDX9Renderer::FrameBufferFormat) of the first display format, in
    // list order, valid in the wanted mode and of that many bits per pixel; 0 when none.
    uint32_t FindFrameBufferFormat(uint32_t bitsPerPixel, bool windowed) const;
    // The closest usable depth/stencil format for a stencil request (0 the given depth, 1 one
    // stencil bit, other eight) from the full-screen half of the tables; 0 when none.
    plat::d3d9::Format FindDepthStencilFormat(uint32_t stencilRequest, plat::d3d9::Format displayFormat,
                                              plat::d3d9::Format renderTarget, uint32_t depthBits) const;

private:
    void BuildFormat(plat::d3d9::Direct3D& direct3D, uint32_t adapter, plat::d3d9::DeviceType type,
                     plat::d3d9::Format format, bool windowed, bool fullscreen);

    uint32_t m_type = 0;
    plat::d3d9::Caps m_caps{};
    std::vector<std::unique_ptr<DisplayFormatInfo>> m_formats;
    bool m_windowedRendering = false;
};

class NiDX9AdapterDesc : public NiMemObject
{
public:
    // Modes of one format and size share a record with their refresh rates in enumeration order.
    struct ModeDesc
    {
        uint32_t m_width = 0;
        uint32_t m_height = 0;
        int32_t m_bitsPerPixel = 0;
        plat::d3d9::Format m_format = plat::d3d9::FMT_UNKNOWN;
        std::vector<uint32_t> m_refreshRates;
    };

    NiDX9AdapterDesc(plat::d3d9::Direct3D& direct3D, uint32_t adapter,
                     const std::vector<plat::d3d9::Format>& displayFormats);

    uint32_t GetAdapter() const { return m_adapter; }
    bool HasIdentifier() const { return m_identifierValid; }
    const plat::d3d9::AdapterIdentifier& GetIdentifier() const { return m_identifier; }
    uint32_t GetModeCount() const { return static_cast<uint32_t>(m_modes.size()); }
    const ModeDesc& GetMode(uint32_t index) const { return m_modes[index]; }
    const NiDX9DeviceDesc* GetDevice(plat::d3d9::DeviceType type) const;

    // The mode of that format and size; the refresh rate becomes the closest listed one (a
    // request of 0 stays 0). Null when there is no such mode.
    const ModeDesc* FindMode(plat::d3d9::Format format, uint32_t width, uint32_t height,
                             uint32_t& refreshRate) const;

private:
    uint32_t m_adapter;
    bool m_identifierValid = false;
    plat::d3d9::AdapterIdentifier m_identifier{};
    std::vector<ModeDesc> m_modes;
    std::unique_ptr<NiDX9DeviceDesc> m_hal;
    std::unique_ptr<NiDX9DeviceDesc> m_ref;
};

class NiDX9SystemDesc : public NiMemObject
{
public:
    // Enumerates every adapter of the Direct3D object with the module's display-format candidates.
    explicit NiDX9SystemDesc(plat::d3d9::Direct3D& direct3D);

    uint32_t GetAdapterCount() const { return static_cast<uint32_t>(m_adapters.size()); }
    const NiDX9AdapterDesc* GetAdapter(uint32_t index) const
    {
        return index < m_adapters.size() ? m_adapters[index].get() : nullptr;
    }

    // Bits per pixel of a Direct3D format: 0 for formats without a fixed size (the four-character
    // codes, vertex data), -1 for values that are no format.
    static int32_t GetBitsPerPixel(plat::d3d9::Format format);

private:
    std::vector<std::unique_ptr<NiDX9AdapterDesc>> m_adapters;
};
