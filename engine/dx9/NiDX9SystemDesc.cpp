// Enumeration of adapters, modes and device types, and the format, depth/stencil and mode searches
// that renderer creation makes over the result.
#include "engine/dx9/NiDX9SystemDesc.h"

#include "engine/dx9/NiDX9FormatValues.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/NiDX9StaticData.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>
#include <limits>

namespace d3d = plat::d3d9;
namespace fmt = NiDX9Formats;

namespace
{
struct DepthStencilCandidate
{
    d3d::Format m_format;
    uint32_t m_depthBits;
    uint32_t m_stencilBits;
};

constexpr DepthStencilCandidate kDepthStencil[NiDX9DeviceDesc::kDepthStencilCandidates] = {
    {d3d::FMT_D16_LOCKABLE, 16, 0}, {d3d::FMT_D32, 32, 0},   {d3d::FMT_D15S1, 15, 1},
    {d3d::FMT_D24S8, 24, 8},        {d3d::FMT_D24X8, 24, 0}, {d3d::FMT_D24X4S4, 24, 4},
    {fmt::D32F_LOCKABLE, 0, 0},     {d3d::FMT_D24FS8, 0, 0}, {d3d::FMT_D16, 16, 0},
};

constexpr d3d::Format kRenderTargetCandidates[] = {
    d3d::FMT_R8G8B8,
    d3d::FMT_A8R8G8B8,
    d3d::FMT_X8R8G8B8,
    d3d::FMT_R5G6B5,
    d3d::FMT_X1R5G5B5,
    d3d::FMT_A1R5G5B5,
    d3d::FMT_A4R4G4B4,
    fmt::R3G3B2,
    d3d::FMT_A8,
    fmt::A8R3G3B2,
    d3d::FMT_X4R4G4B4,
    d3d::FMT_R16F,
    d3d::FMT_G16R16F,
    d3d::FMT_A16B16G16R16F,
    d3d::FMT_R32F,
    d3d::FMT_G32R32F,
    d3d::FMT_A32B32G32R32F,
};

constexpr uint32_t kMultiSampleTypes = 16;

uint32_t Distance(uint32_t a, uint32_t b)
{
    return a > b ? a - b : b - a;
}
} // namespace

d3d::Format NiDX9DeviceDesc::GetDepthStencilCandidate(uint32_t row)
{
    return row < kDepthStencilCandidates ? kDepthStencil[row].m_format : d3d::FMT_UNKNOWN;
}

uint32_t NiDX9DeviceDesc::GetCandidateDepthBits(uint32_t row)
{
    return row < kDepthStencilCandidates ? kDepthStencil[row].m_depthBits : 0;
}

uint32_t NiDX9DeviceDesc::GetCandidateStencilBits(uint32_t row)
{
    return row < kDepthStencilCandidates ? kDepthStencil[row].m_stencilBits : 0;
}

// ---------------------------------------------------------------------------------------------
// Display-format records

const NiDX9DeviceDesc::DisplayFormatInfo::Table*
NiDX9DeviceDesc::DisplayFormatInfo::GetTable(d3d::Format renderTarget) const
{
    for (const auto& [format, table] : m_tables)
    {
        if (format == renderTarget)
        {
            return &table;
        }
    }
    return nullptr;
}

void NiDX9DeviceDesc::DisplayFormatInfo::SetTable(d3d::Format renderTarget, const Table& table)
{
    for (auto& [format, existing] : m_tables)
    {
        if (format == renderTarget)
        {
            existing = table;
            return;
        }
    }
    m_tables.emplace_back(renderTarget, table);
}

uint8_t NiDX9DeviceDesc::DisplayFormatInfo::GetSupport(d3d::Format renderTarget, uint32_t row,
                                                       bool windowed) const
{
    const Table* table = GetTable(renderTarget);
    if (table == nullptr || row >= kDepthStencilCandidates)
    {
        return 0;
    }
    return (*table)[(windowed ? 0 : kHalfBytes) + row * kRowBytes];
}

uint32_t NiDX9DeviceDesc::DisplayFormatInfo::GetMultiSampleQualityLevels(d3d::Format renderTarget,
                                                                         d3d::Format depthStencil,
                                                                         uint32_t type, bool windowed) const
{
    const Table* table = GetTable(renderTarget);
    if (table == nullptr || type == 0 || type > kMultiSampleTypes)
    {
        return 0;
    }
    for (uint32_t row = 0; row < kDepthStencilCandidates; ++row)
    {
        if (kDepthStencil[row].m_format == depthStencil)
        {
            return (*table)[(windowed ? 0 : kHalfBytes) + row * kRowBytes + type];
        }
    }
    return 0;
}

uint32_t NiDX9DeviceDesc::DisplayFormatInfo::GetHighestMultiSampleType(d3d::Format renderTarget,
                                                                       d3d::Format depthStencil,
                                                                       bool windowed) const
{
    for (uint32_t type = kMultiSampleTypes; type > 0; --type)
    {
        if (GetMultiSampleQualityLevels(renderTarget, depthStencil, type, windowed) != 0)
        {
            return type;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Device descriptions

NiDX9DeviceDesc::NiDX9DeviceDesc(d3d::Direct3D& direct3D, uint32_t adapter, d3d::DeviceType type,
                                 const std::vector<d3d::Format>& displayFormats)
{
    if (!d3d::Succeeded(direct3D.GetDeviceCaps(adapter, type, m_caps)))
    {
        m_caps = d3d::Caps{};
        m_caps.deviceType = static_cast<d3d::DeviceType>(0);
        return;
    }
    m_type = type;
    d3d::DisplayMode desktop;
    const bool haveDesktop = d3d::Succeeded(direct3D.GetAdapterDisplayMode(adapter, desktop));
    for (const d3d::Format format : displayFormats)
    {
        if (direct3D.GetAdapterModeCount(adapter, format) == 0 || FindFormat(format) != nullptr)
        {
            continue;
        }
        const bool fullscreen =
            d3d::Succeeded(direct3D.CheckDeviceType(adapter, type, format, format, false));
        const bool windowed =
            haveDesktop &&
            d3d::Succeeded(direct3D.CheckDeviceType(adapter, type, desktop.format, format, true));
        if (windowed || fullscreen)
        {
            BuildFormat(direct3D, adapter, type, format, windowed, fullscreen);
        }
    }
    const DisplayFormatInfo* desktopInfo = haveDesktop ? FindFormat(desktop.format) : nullptr;
    m_windowedRendering = desktopInfo != nullptr && desktopInfo->IsWindowed();
}

void NiDX9DeviceDesc::BuildFormat(d3d::Direct3D& direct3D, uint32_t adapter, d3d::DeviceType type,
                                  d3d::Format format, bool windowed, bool fullscreen)
{
    auto info = std::make_unique<DisplayFormatInfo>(format, windowed, fullscreen);
    for (const d3d::Format renderTarget : kRenderTargetCandidates)
    {
        if (!d3d::Succeeded(direct3D.CheckDeviceFormat(adapter, type, format, d3d::USAGE_RENDERTARGET,
                                                       d3d::RTYPE_SURFACE, renderTarget)))
        {
            continue;
        }
        // Masks of the multisample types the render target accepts in each mode.
        uint32_t masks[2] = {0, 0};
        for (uint32_t sampleType = 1; sampleType <= kMultiSampleTypes; ++sampleType)
        {
            const auto multiSample = static_cast<d3d::MultiSampleType>(sampleType);
            if (windowed && d3d::Succeeded(direct3D.CheckDeviceMultiSampleType(adapter, type, renderTarget,
                                                                               true, multiSample, nullptr)))
            {
                masks[0] |= 1u << (sampleType - 1);
            }
            if (fullscreen && d3d::Succeeded(direct3D.CheckDeviceMultiSampleType(
                                  adapter, type, renderTarget, false, multiSample, nullptr)))
            {
                masks[1] |= 1u << (sampleType - 1);
            }
        }
        DisplayFormatInfo::Table table{};
        bool matched = false;
        for (uint32_t row = 0; row < kDepthStencilCandidates; ++row)
        {
            const d3d::Format depthStencil = kDepthStencil[row].m_format;
            if (!d3d::Succeeded(direct3D.CheckDeviceFormat(adapter, type, format, d3d::USAGE_DEPTHSTENCIL,
                                                           d3d::RTYPE_SURFACE, depthStencil)) ||
                !d3d::Succeeded(
                    direct3D.CheckDepthStencilMatch(adapter, type, format, renderTarget, depthStencil)))
            {
                continue;
            }
            matched = true;
            for (uint32_t half = 0; half < 2; ++half)
            {
                const bool halfWindowed = half == 0;
                uint8_t* bytes = &table[half * kHalfBytes + row * kRowBytes];
                bytes[0] = (halfWindowed ? windowed : fullscreen) ? 1 : 0;
                for (uint32_t sampleType = 1; sampleType <= kMultiSampleTypes; ++sampleType)
                {
                    if ((masks[half] & (1u << (sampleType - 1))) == 0)
                    {
                        continue;
                    }
                    uint32_t levels = 0;
                    if (!d3d::Succeeded(direct3D.CheckDeviceMultiSampleType(
                            adapter, type, depthStencil, halfWindowed,
                            static_cast<d3d::MultiSampleType>(sampleType), &levels)))
                    {
                        levels = 0;
                    }
                    bytes[sampleType] = static_cast<uint8_t>(std::min<uint32_t>(levels, 255));
                }
            }
        }
        if (matched)
        {
            info->SetTable(renderTarget, table);
        }
    }
    m_formats.push_back(std::move(info));
}

const NiDX9DeviceDesc::DisplayFormatInfo* NiDX9DeviceDesc::FindFormat(d3d::Format displayFormat) const
{
    for (const auto& info : m_formats)
    {
        if (info->GetFormat() == displayFormat)
        {
            return info.get();
        }
    }
    return nullptr;
}

uint32_t NiDX9DeviceDesc::FindFrameBufferFormat(uint32_t bitsPerPixel, bool windowed) const
{
    for (const auto& info : m_formats)
    {
        const bool usable = windowed ? info->IsWindowed() : info->IsFullscreen();
        if (usable &&
            NiDX9SystemDesc::GetBitsPerPixel(info->GetFormat()) == static_cast<int32_t>(bitsPerPixel))
        {
            return NiDX9Renderer::GetFBFormat(info->GetFormat());
        }
    }
    return NiDX9Renderer::FBFMT_UNKNOWN;
}

d3d::Format NiDX9DeviceDesc::FindDepthStencilFormat(uint32_t stencilRequest, d3d::Format displayFormat,
                                                    d3d::Format renderTarget, uint32_t depthBits) const
{
    const DisplayFormatInfo* info = FindFormat(displayFormat);
    if (info == nullptr)
    {
        return d3d::FMT_UNKNOWN;
    }
    uint32_t wantedDepth = 24;
    uint32_t wantedStencil = 8;
    if (stencilRequest == 0)
    {
        wantedDepth = depthBits;
        wantedStencil = 0;
    }
    else if (stencilRequest == 1)
    {
        wantedDepth = depthBits <= 16 ? 15 : 24;
        wantedStencil = 1;
    }
    d3d::Format chosen = d3d::FMT_UNKNOWN;
    uint32_t chosenDepth = std::numeric_limits<uint32_t>::max();
    uint32_t chosenStencil = std::numeric_limits<uint32_t>::max();
    for (uint32_t row = 0; row < kDepthStencilCandidates; ++row)
    {
        // The search has no windowed argument: it reads the full-screen half.
        if (info->GetSupport(renderTarget, row, false) == 0)
        {
            continue;
        }
        const uint32_t depth = Distance(kDepthStencil[row].m_depthBits, wantedDepth);
        const uint32_t stencil = Distance(kDepthStencil[row].m_stencilBits, wantedStencil);
        if (depth <= chosenDepth && stencil <= chosenStencil)
        {
            chosen = kDepthStencil[row].m_format;
            chosenDepth = depth;
            chosenStencil = stencil;
        }
    }
    return chosen;
}

// ---------------------------------------------------------------------------------------------
// Adapters

NiDX9AdapterDesc::NiDX9AdapterDesc(d3d::Direct3D& direct3D, uint32_t adapter,
                                   const std::vector<d3d::Format>& displayFormats)
    : m_adapter(adapter)
{
    m_identifierValid = d3d::Succeeded(direct3D.GetAdapterIdentifier(adapter, 0, m_identifier));
    for (const d3d::Format format : displayFormats)
    {
        const uint32_t count = direct3D.GetAdapterModeCount(adapter, format);
        for (uint32_t index = 0; index < count; ++index)
        {
            d3d::DisplayMode mode;
            if (!d3d::Succeeded(direct3D.EnumAdapterModes(adapter, format, index, mode)))
            {
                continue;
            }
            auto found = std::find_if(m_modes.begin(), m_modes.end(),
                                      [&](const ModeDesc& desc) {
                                          return desc.m_format == format && desc.m_width == mode.width &&
                                                 desc.m_height == mode.height;
                                      });
            if (found == m_modes.end())
            {
                ModeDesc desc;
                desc.m_width = mode.width;
                desc.m_height = mode.height;
                desc.m_bitsPerPixel = NiDX9SystemDesc::GetBitsPerPixel(format);
                desc.m_format = format;
                m_modes.push_back(desc);
                found = m_modes.end() - 1;
            }
            found->m_refreshRates.push_back(mode.refreshRate);
        }
    }
    m_hal = std::make_unique<NiDX9DeviceDesc>(direct3D, adapter, d3d::DEVTYPE_HAL, displayFormats);
    m_ref = std::make_unique<NiDX9DeviceDesc>(direct3D, adapter, d3d::DEVTYPE_REF, displayFormats);
}

const NiDX9DeviceDesc* NiDX9AdapterDesc::GetDevice(d3d::DeviceType type) const
{
    switch (type)
    {
    case d3d::DEVTYPE_HAL:
        return m_hal.get();
    case d3d::DEVTYPE_REF:
        return m_ref.get();
    default:
        return nullptr;
    }
}

const NiDX9AdapterDesc::ModeDesc* NiDX9AdapterDesc::FindMode(d3d::Format format, uint32_t width,
                                                             uint32_t height, uint32_t& refreshRate) const
{
    for (const ModeDesc& mode : m_modes)
    {
        if (mode.m_format != format || mode.m_width != width || mode.m_height != height)
        {
            continue;
        }
        if (refreshRate != 0 && !mode.m_refreshRates.empty())
        {
            uint32_t best = mode.m_refreshRates.front();
            for (const uint32_t rate : mode.m_refreshRates)
            {
                if (Distance(rate, refreshRate) < Distance(best, refreshRate))
                {
                    best = rate;
                }
            }
            refreshRate = best;
        }
        return &mode;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// The whole machine

NiDX9SystemDesc::NiDX9SystemDesc(d3d::Direct3D& direct3D)
{
    const std::vector<d3d::Format>& displayFormats = NiDX9StaticData::GetDisplayFormats();
    const uint32_t count = direct3D.GetAdapterCount();
    for (uint32_t adapter = 0; adapter < count; ++adapter)
    {
        m_adapters.push_back(std::make_unique<NiDX9AdapterDesc>(direct3D, adapter, displayFormats));
    }
}

int32_t NiDX9SystemDesc::GetBitsPerPixel(d3d::Format format)
{
    switch (static_cast<uint32_t>(format))
    {
    case fmt::R3G3B2:
    case d3d::FMT_A8:
    case d3d::FMT_P8:
    case d3d::FMT_L8:
    case fmt::A4L4:
        return 8;
    case d3d::FMT_R5G6B5:
    case d3d::FMT_X1R5G5B5:
    case d3d::FMT_A1R5G5B5:
    case d3d::FMT_A4R4G4B4:
    case fmt::A8R3G3B2:
    case d3d::FMT_X4R4G4B4:
    case fmt::A8P8:
    case d3d::FMT_A8L8:
    case d3d::FMT_V8U8:
    case d3d::FMT_L6V5U5:
    case d3d::FMT_D16_LOCKABLE:
    case d3d::FMT_D15S1:
    case d3d::FMT_D16:
    case fmt::L16:
    case d3d::FMT_INDEX16:
    case d3d::FMT_R16F:
    case fmt::CxV8U8:
        return 16;
    case d3d::FMT_R8G8B8:
        return 24;
    case d3d::FMT_A8R8G8B8:
    case d3d::FMT_X8R8G8B8:
    case fmt::A2B10G10R10:
    case d3d::FMT_A8B8G8R8:
    case fmt::X8B8G8R8:
    case d3d::FMT_G16R16:
    case fmt::A2R10G10B10:
    case d3d::FMT_X8L8V8U8:
    case fmt::Q8W8V8U8:
    case fmt::V16U16:
    case fmt::A2W10V10U10:
    case d3d::FMT_D32:
    case d3d::FMT_D24S8:
    case d3d::FMT_D24X8:
    case d3d::FMT_D24X4S4:
    case fmt::D32F_LOCKABLE:
    case d3d::FMT_D24FS8:
    case d3d::FMT_INDEX32:
    case d3d::FMT_G16R16F:
    case d3d::FMT_R32F:
        return 32;
    case d3d::FMT_A16B16G16R16:
    case fmt::Q16W16V16U16:
    case d3d::FMT_A16B16G16R16F:
    case d3d::FMT_G32R32F:
        return 64;
    case d3d::FMT_A32B32G32R32F:
        return 128;
    case 0:
    case d3d::FMT_VERTEXDATA:
    case fmt::MULTI2_ARGB8:
    case fmt::UYVY:
    case fmt::YUY2:
    case fmt::R8G8_B8G8:
    case fmt::G8R8_G8B8:
    case d3d::FMT_DXT1:
    case fmt::DXT2:
    case d3d::FMT_DXT3:
    case fmt::DXT4:
    case d3d::FMT_DXT5:
        return 0;
    default:
        return -1;
    }
}
