// The base of the renderer's texture records (life cycle, reading a Direct3D texture, purging),
// pixel-format conversions between engine descriptors and Direct3D formats, format names, and the
// texture-format table searches.
#include "engine/dx9/NiDX9TextureData.h"

#include "engine/core/NiImageConverter.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/dx9/NiDX9FormatValues.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <initializer_list>
#include <vector>

namespace d3d = plat::d3d9;
namespace fmt = NiDX9Formats;

namespace
{
using C = NiPixelFormat::ComponentDesc;
constexpr uint8_t kLE = NiPixelFormat::LITTLE_ENDIAN_FLAG;

constexpr C Norm(uint32_t component, uint8_t bits)
{
    return C{component, NiPixelFormat::REP_NORM_INT, bits, false};
}
constexpr C Signed(uint32_t component, uint8_t bits)
{
    return C{component, NiPixelFormat::REP_NORM_INT, bits, true};
}
constexpr C Float(uint32_t component, uint8_t bits)
{
    return C{component, bits == 16 ? NiPixelFormat::REP_HALF : NiPixelFormat::REP_FLOAT, bits, true};
}

constexpr uint32_t R = NiPixelFormat::COMP_RED;
constexpr uint32_t G = NiPixelFormat::COMP_GREEN;
constexpr uint32_t B = NiPixelFormat::COMP_BLUE;
constexpr uint32_t A = NiPixelFormat::COMP_ALPHA;
constexpr uint32_t X = NiPixelFormat::COMP_PADDING;
constexpr uint32_t L = NiPixelFormat::COMP_LUMA;
constexpr uint32_t U = NiPixelFormat::COMP_OFFSET_U;
constexpr uint32_t V = NiPixelFormat::COMP_OFFSET_V;
constexpr uint32_t W = NiPixelFormat::COMP_OFFSET_W;
constexpr uint32_t Q = NiPixelFormat::COMP_OFFSET_Q;
constexpr uint32_t D = NiPixelFormat::COMP_DEPTH;
constexpr uint32_t S = NiPixelFormat::COMP_STENCIL;
constexpr uint32_t P = NiPixelFormat::COMP_INDEX;

constexpr NiPixelFormat::Format kRGB = NiPixelFormat::FORMAT_RGB;
constexpr NiPixelFormat::Format kRGBA = NiPixelFormat::FORMAT_RGBA;
constexpr NiPixelFormat::Format kBump = NiPixelFormat::FORMAT_BUMP;
constexpr NiPixelFormat::Format kBumpLuma = NiPixelFormat::FORMAT_BUMPLUMA;
constexpr NiPixelFormat::Format kDepth = NiPixelFormat::FORMAT_DEPTH_STENCIL;

struct FormatEntry
{
    d3d::Format m_format;
    NiPixelFormat m_layout;
    const char* m_name;
};

// Components run from the lowest bits up.
const FormatEntry kFormats[] = {
    {d3d::FMT_R8G8B8, NiPixelFormat(kRGB, Norm(B, 8), Norm(G, 8), Norm(R, 8)), "D3DFMT_R8G8B8"},
    {d3d::FMT_A8R8G8B8, NiPixelFormat(kRGBA, Norm(B, 8), Norm(G, 8), Norm(R, 8), Norm(A, 8)),
     "D3DFMT_A8R8G8B8"},
    {d3d::FMT_X8R8G8B8, NiPixelFormat(kRGB, Norm(B, 8), Norm(G, 8), Norm(R, 8), Norm(X, 8)),
     "D3DFMT_X8R8G8B8"},
    {d3d::FMT_R5G6B5, NiPixelFormat(kRGB, Norm(B, 5), Norm(G, 6), Norm(R, 5)), "D3DFMT_R5G6B5"},
    {d3d::FMT_X1R5G5B5, NiPixelFormat(kRGB, Norm(B, 5), Norm(G, 5), Norm(R, 5), Norm(X, 1)),
     "D3DFMT_X1R5G5B5"},
    {d3d::FMT_A1R5G5B5, NiPixelFormat(kRGBA, Norm(B, 5), Norm(G, 5), Norm(R, 5), Norm(A, 1)),
     "D3DFMT_A1R5G5B5"},
    {d3d::FMT_A4R4G4B4, NiPixelFormat(kRGBA, Norm(B, 4), Norm(G, 4), Norm(R, 4), Norm(A, 4)),
     "D3DFMT_A4R4G4B4"},
    {fmt::R3G3B2, NiPixelFormat(kRGB, Norm(B, 2), Norm(G, 3), Norm(R, 3)), "D3DFMT_R3G3B2"},
    {d3d::FMT_A8, NiPixelFormat(NiPixelFormat::FORMAT_ONE_CHANNEL, Norm(A, 8)), "D3DFMT_A8"},
    {fmt::A8R3G3B2, NiPixelFormat(kRGBA, Norm(B, 2), Norm(G, 3), Norm(R, 3), Norm(A, 8)), "D3DFMT_A8R3G3B2"},
    {d3d::FMT_X4R4G4B4, NiPixelFormat(kRGB, Norm(B, 4), Norm(G, 4), Norm(R, 4), Norm(X, 4)),
     "D3DFMT_X4R4G4B4"},
    {fmt::A2B10G10R10, NiPixelFormat(kRGBA, Norm(R, 10), Norm(G, 10), Norm(B, 10), Norm(A, 2)),
     "D3DFMT_A2B10G10R10"},
    {d3d::FMT_A8B8G8R8, NiPixelFormat(kRGBA, Norm(R, 8), Norm(G, 8), Norm(B, 8), Norm(A, 8)),
     "D3DFMT_A8B8G8R8"},
    {fmt::X8B8G8R8, NiPixelFormat(kRGB, Norm(R, 8), Norm(G, 8), Norm(B, 8), Norm(X, 8)), "D3DFMT_X8B8G8R8"},
    // Red sits in the high half, as the engine's table of formats reads this layout.
    {d3d::FMT_G16R16, NiPixelFormat(kRGB, Norm(G, 16), Norm(R, 16)), "D3DFMT_G16R16"},
    {fmt::A2R10G10B10, NiPixelFormat(kRGBA, Norm(B, 10), Norm(G, 10), Norm(R, 10), Norm(A, 2)),
     "D3DFMT_A2R10G10B10"},
    {d3d::FMT_A16B16G16R16, NiPixelFormat(kRGBA, Float(R, 16), Float(G, 16), Float(B, 16), Float(A, 16)),
     "D3DFMT_A16B16G16R16"},
    {fmt::A8P8, NiPixelFormat(NiPixelFormat::FORMAT_PALALPHA, Norm(P, 8), Norm(A, 8)), "D3DFMT_A8P8"},
    {d3d::FMT_P8, NiPixelFormat(NiPixelFormat::FORMAT_PAL, 8, kLE, C{P, NiPixelFormat::REP_INDEX, 8, false}),
     "D3DFMT_P8"},
    {d3d::FMT_L8, NiPixelFormat(NiPixelFormat::FORMAT_ONE_CHANNEL, Norm(L, 8)), "D3DFMT_L8"},
    {d3d::FMT_A8L8, NiPixelFormat(NiPixelFormat::FORMAT_TWO_CHANNEL, Norm(L, 8), Norm(A, 8)), "D3DFMT_A8L8"},
    {fmt::A4L4, NiPixelFormat(kRGBA, Norm(L, 4), Norm(A, 4)), "D3DFMT_A4L4"},
    {d3d::FMT_V8U8, NiPixelFormat(kBump, Signed(U, 8), Signed(V, 8)), "D3DFMT_V8U8"},
    {d3d::FMT_L6V5U5, NiPixelFormat(kBumpLuma, Signed(U, 5), Signed(V, 5), Norm(L, 6)), "D3DFMT_L6V5U5"},
    {d3d::FMT_X8L8V8U8, NiPixelFormat(kBumpLuma, Signed(U, 8), Signed(V, 8), Norm(L, 8), Norm(X, 8)),
     "D3DFMT_X8L8V8U8"},
    {fmt::Q8W8V8U8, NiPixelFormat(kBump, Signed(U, 8), Signed(V, 8), Signed(W, 8), Signed(Q, 8)),
     "D3DFMT_Q8W8V8U8"},
    {fmt::V16U16, NiPixelFormat(kBump, Signed(U, 16), Signed(V, 16)), "D3DFMT_V16U16"},
    {fmt::A2W10V10U10, NiPixelFormat(kBump, Signed(U, 10), Signed(V, 10), Signed(W, 10), Norm(A, 2)),
     "D3DFMT_A2W10V10U10"},
    {d3d::FMT_D16_LOCKABLE, NiPixelFormat(kDepth, Norm(D, 16)), "D3DFMT_D16_LOCKABLE"},
    {d3d::FMT_D32, NiPixelFormat(kDepth, Norm(D, 32)), "D3DFMT_D32"},
    {d3d::FMT_D15S1, NiPixelFormat(kDepth, Norm(S, 1), Norm(D, 15)), "D3DFMT_D15S1"},
    {d3d::FMT_D24S8, NiPixelFormat(kDepth, Norm(S, 8), Norm(D, 24)), "D3DFMT_D24S8"},
    {d3d::FMT_D24X8, NiPixelFormat(kDepth, Norm(X, 8), Norm(D, 24)), "D3DFMT_D24X8"},
    {d3d::FMT_D24X4S4, NiPixelFormat(kDepth, Norm(S, 4), Norm(X, 4), Norm(D, 24)), "D3DFMT_D24X4S4"},
    {d3d::FMT_D16, NiPixelFormat(kDepth, Norm(D, 16)), "D3DFMT_D16"},
    {fmt::L16, NiPixelFormat(kRGB, Norm(L, 16)), "D3DFMT_L16"},
    {fmt::D32F_LOCKABLE, NiPixelFormat(kDepth, Norm(S, 8), Float(D, 24)), "D3DFMT_D32F_LOCKABLE"},
    {d3d::FMT_D24FS8, NiPixelFormat(kDepth, Norm(S, 8), Float(D, 24)), "D3DFMT_D24FS8"},
    {fmt::Q16W16V16U16, NiPixelFormat(kBump, Signed(U, 16), Signed(V, 16), Signed(W, 16), Signed(Q, 16)),
     "D3DFMT_Q16W16V16U16"},
    {d3d::FMT_R16F, NiPixelFormat::R16F, "D3DFMT_R16F"},
    {d3d::FMT_G16R16F, NiPixelFormat::G16R16F, "D3DFMT_G16R16F"},
    {d3d::FMT_A16B16G16R16F, NiPixelFormat(kRGBA, Float(R, 16), Float(G, 16), Float(B, 16), Float(A, 16)),
     "D3DFMT_A16B16G16R16F"},
    {d3d::FMT_R32F, NiPixelFormat::R32F, "D3DFMT_R32F"},
    {d3d::FMT_G32R32F, NiPixelFormat::G32R32F, "D3DFMT_G32R32F"},
    {d3d::FMT_A32B32G32R32F, NiPixelFormat::RGBA128F, "D3DFMT_A32B32G32R32F"},
    {fmt::CxV8U8, NiPixelFormat(kBump, Signed(U, 8), Signed(V, 8)), "D3DFMT_CxV8U8"},
    {d3d::FMT_DXT1, NiPixelFormat::DXT1, "D3DFMT_DXT1"},
    {d3d::FMT_DXT3, NiPixelFormat::DXT3, "D3DFMT_DXT3"},
    {d3d::FMT_DXT5, NiPixelFormat::DXT5, "D3DFMT_DXT5"},
};

// Formats with a name but no engine layout.
struct NamedFormat
{
    d3d::Format m_format;
    const char* m_name;
};
const NamedFormat kNameOnly[] = {
    {fmt::UYVY, "D3DFMT_UYVY"},
    {fmt::R8G8_B8G8, "D3DFMT_R8G8_B8G8"},
    {fmt::YUY2, "D3DFMT_YUY2"},
    {fmt::G8R8_G8B8, "D3DFMT_G8R8_G8B8"},
    {fmt::DXT2, "D3DFMT_DXT2"},
    {fmt::DXT4, "D3DFMT_DXT4"},
    {d3d::FMT_VERTEXDATA, "D3DFMT_VERTEXDATA"},
    {d3d::FMT_INDEX16, "D3DFMT_INDEX16"},
    {d3d::FMT_INDEX32, "D3DFMT_INDEX32"},
    {fmt::MULTI2_ARGB8, "D3DFMT_MULTI2_ARGB8"},
};

const NiPixelFormat kNoFormat(NiPixelFormat::FORMAT_UNKNOWN, 0, kLE, C{});

const FormatEntry* FindEntry(d3d::Format format)
{
    for (const FormatEntry& entry : kFormats)
    {
        if (entry.m_format == format)
        {
            return &entry;
        }
    }
    return nullptr;
}

constexpr d3d::Format kTableFormats[NiDX9TextureData::kFormatTableSize] = {
    d3d::FMT_X1R5G5B5, d3d::FMT_R5G6B5,        d3d::FMT_X8R8G8B8, d3d::FMT_A1R5G5B5,      d3d::FMT_A4R4G4B4,
    d3d::FMT_A8R8G8B8, d3d::FMT_UNKNOWN,       d3d::FMT_UNKNOWN,  d3d::FMT_DXT1,          d3d::FMT_DXT3,
    d3d::FMT_DXT5,     d3d::FMT_V8U8,          d3d::FMT_L6V5U5,   d3d::FMT_X8L8V8U8,      d3d::FMT_L8,
    d3d::FMT_A8,       d3d::FMT_R16F,          d3d::FMT_G16R16F,  d3d::FMT_A16B16G16R16F, d3d::FMT_R32F,
    d3d::FMT_G32R32F,  d3d::FMT_A32B32G32R32F,
};

uint32_t Mask(const NiPixelFormat& format, uint32_t component)
{
    return format.GetMask(component);
}

// The first present entry of the list.
const NiPixelFormat* FirstOf(const NiDX9TextureData::FormatTable& table,
                             std::initializer_list<uint32_t> order)
{
    for (const uint32_t index : order)
    {
        if (table[index] != nullptr)
        {
            return table[index];
        }
    }
    return nullptr;
}
} // namespace

d3d::Format NiDX9TextureData::GetTableFormat(uint32_t index)
{
    return index < kFormatTableSize ? kTableFormats[index] : d3d::FMT_UNKNOWN;
}

d3d::Format NiDX9TextureData::GetD3DFormat(const NiPixelFormat& format)
{
    if (format.GetRendererHint() != -1)
    {
        return static_cast<d3d::Format>(format.GetRendererHint());
    }
    const uint32_t bits = format.GetBitsPerPixel();
    const uint32_t red = Mask(format, R);
    switch (format.GetFormat())
    {
    case NiPixelFormat::FORMAT_RGB:
        if (bits == 8)
        {
            return red == 0xE0 ? fmt::R3G3B2 : (red == 0 ? d3d::FMT_L8 : d3d::FMT_UNKNOWN);
        }
        if (bits == 16)
        {
            switch (red)
            {
            case 0xF800:
                return d3d::FMT_R5G6B5;
            case 0x7C00:
                return d3d::FMT_X1R5G5B5;
            case 0x0F00:
                return d3d::FMT_X4R4G4B4;
            case 0:
                return fmt::L16;
            default:
                return d3d::FMT_UNKNOWN;
            }
        }
        if (bits == 24)
        {
            return d3d::FMT_R8G8B8;
        }
        if (bits == 32)
        {
            switch (red)
            {
            case 0xFF0000:
                return d3d::FMT_X8R8G8B8;
            case 0xFF:
                return fmt::X8B8G8R8;
            case 0xFFFF0000u:
                return d3d::FMT_G16R16;
            default:
                return d3d::FMT_UNKNOWN;
            }
        }
        return d3d::FMT_UNKNOWN;
    case NiPixelFormat::FORMAT_RGBA:
        if (bits == 8)
        {
            const uint32_t luma = Mask(format, L);
            return luma == 0 ? d3d::FMT_A8 : (luma == 0x0F ? fmt::A4L4 : d3d::FMT_UNKNOWN);
        }
        if (bits == 16)
        {
            switch (red)
            {
            case 0x7C00:
                return d3d::FMT_A1R5G5B5;
            case 0x0F00:
                return d3d::FMT_A4R4G4B4;
            case 0xE0:
                return fmt::A8R3G3B2;
            case 0:
                return d3d::FMT_A8L8;
            default:
                return d3d::FMT_UNKNOWN;
            }
        }
        if (bits == 32)
        {
            switch (red)
            {
            case 0xFF0000:
                return d3d::FMT_A8R8G8B8;
            case 0x3FF:
                return fmt::A2B10G10R10;
            case 0xFF:
                return d3d::FMT_A8B8G8R8;
            case 0x3FF00000:
                return fmt::A2R10G10B10;
            default:
                return d3d::FMT_UNKNOWN;
            }
        }
        if (bits == 64)
        {
            return d3d::FMT_A16B16G16R16F;
        }
        return bits == 128 ? d3d::FMT_A32B32G32R32F : d3d::FMT_UNKNOWN;
    case NiPixelFormat::FORMAT_PAL:
    case NiPixelFormat::FORMAT_PALALPHA:
        return d3d::FMT_P8;
    case NiPixelFormat::FORMAT_DXT1:
        return d3d::FMT_DXT1;
    case NiPixelFormat::FORMAT_DXT3:
        return d3d::FMT_DXT3;
    case NiPixelFormat::FORMAT_DXT5:
        return d3d::FMT_DXT5;
    case NiPixelFormat::FORMAT_BUMP:
        return d3d::FMT_V8U8;
    case NiPixelFormat::FORMAT_BUMPLUMA:
        return bits == 16 ? d3d::FMT_L6V5U5 : (bits == 32 ? d3d::FMT_X8L8V8U8 : d3d::FMT_UNKNOWN);
    case NiPixelFormat::FORMAT_ONE_CHANNEL:
        if (bits == 8)
        {
            return Mask(format, A) != 0 ? d3d::FMT_A8 : d3d::FMT_L8;
        }
        return bits == 16 ? d3d::FMT_R16F : (bits == 32 ? d3d::FMT_R32F : d3d::FMT_UNKNOWN);
    case NiPixelFormat::FORMAT_TWO_CHANNEL:
        switch (bits)
        {
        case 16:
            return d3d::FMT_A8L8;
        case 32:
            return d3d::FMT_G16R16F;
        case 64:
            return d3d::FMT_G32R32F;
        default:
            return d3d::FMT_UNKNOWN;
        }
    case 14: // four channels
        switch (bits)
        {
        case 32:
            return d3d::FMT_A8R8G8B8;
        case 64:
            return d3d::FMT_A16B16G16R16F;
        case 128:
            return d3d::FMT_A32B32G32R32F;
        default:
            return d3d::FMT_UNKNOWN;
        }
    case NiPixelFormat::FORMAT_DEPTH_STENCIL:
    {
        const uint32_t stencil = format.GetBits(S);
        if (bits == 16)
        {
            return stencil == 1 ? d3d::FMT_D15S1 : d3d::FMT_D16;
        }
        if (bits == 32)
        {
            if (stencil == 4)
            {
                return d3d::FMT_D24X4S4;
            }
            if (stencil == 8)
            {
                return d3d::FMT_D24S8;
            }
            return format.GetBits(D) == 24 ? d3d::FMT_D24X8 : d3d::FMT_D32;
        }
        return d3d::FMT_UNKNOWN;
    }
    default:
        return d3d::FMT_UNKNOWN;
    }
}

void NiDX9TextureData::CopyPixelFormat(NiPixelFormat& format, d3d::Format d3dFormat)
{
    const FormatEntry* entry = FindEntry(d3dFormat);
    if (entry == nullptr)
    {
        format = kNoFormat;
        return;
    }
    format = entry->m_layout;
    format.SetRendererHint(static_cast<int32_t>(d3dFormat));
}

NiPixelFormat* NiDX9TextureData::CreatePixelFormat(d3d::Format d3dFormat)
{
    auto* format = new NiPixelFormat;
    CopyPixelFormat(*format, d3dFormat);
    return format;
}

const char* NiDX9TextureData::GetFormatName(d3d::Format d3dFormat)
{
    if (const FormatEntry* entry = FindEntry(d3dFormat))
    {
        return entry->m_name;
    }
    for (const NamedFormat& named : kNameOnly)
    {
        if (named.m_format == d3dFormat)
        {
            return named.m_name;
        }
    }
    return "UNKNOWN";
}

const NiPixelFormat* NiDX9TextureData::FindClosestPixelFormat(const NiTexture::FormatPrefs& prefs,
                                                              const FormatTable& t)
{
    using Prefs = NiTexture::FormatPrefs;
    uint32_t layout =
        prefs.m_ePixelLayout == Prefs::PIX_DEFAULT ? Prefs::TRUE_COLOR_32 : prefs.m_ePixelLayout;
    const uint32_t alpha = prefs.m_eAlphaFmt == Prefs::ALPHA_DEFAULT ? Prefs::NONE : prefs.m_eAlphaFmt;
    const NiPixelFormat* found = nullptr;

    const auto highColor = [&]() -> const NiPixelFormat*
    {
        if (alpha == Prefs::NONE)
        {
            return FirstOf(t, {1, 0, 2, 5, 3, 4});
        }
        return alpha == Prefs::BINARY ? FirstOf(t, {3, 4, 5}) : FirstOf(t, {4, 5});
    };
    const auto trueColor = [&]() -> const NiPixelFormat*
    {
        if (alpha == Prefs::NONE)
        {
            return FirstOf(t, {2, 5, 1, 0, 3, 4});
        }
        return alpha == Prefs::BINARY ? FirstOf(t, {5, 3, 4}) : FirstOf(t, {5, 4});
    };

    switch (layout)
    {
    case Prefs::PALETTIZED_8:
    case Prefs::PALETTIZED_4:
        found = alpha == Prefs::NONE ? t[6] : t[7];
        if (found != nullptr)
        {
            return found;
        }
        [[fallthrough]];
    case Prefs::COMPRESSED:
        found = alpha == Prefs::SMOOTH ? t[9] : t[8];
        return found != nullptr ? found : highColor();
    case Prefs::HIGH_COLOR_16:
        return highColor();
    case Prefs::BUMPMAP:
        found = alpha != Prefs::NONE ? FirstOf(t, {13, 12, 11}) : FirstOf(t, {13, 11, 12});
        return found != nullptr ? found : trueColor();
    case Prefs::TRUE_COLOR_32:
        return trueColor();
    case Prefs::SINGLE_COLOR_8:
        if (alpha != Prefs::NONE)
        {
            return FirstOf(t, {15, 3, 4, 5});
        }
        found = t[14];
        return found != nullptr ? found : FirstOf(t, {1, 0, 2, 5, 3, 4});
    case Prefs::SINGLE_COLOR_16:
        found = FirstOf(t, {16, 19});
        return found != nullptr ? found : FirstOf(t, {17, 20, 18, 21});
    case Prefs::DOUBLE_COLOR_32:
        return FirstOf(t, {17, 20, 18, 21});
    case Prefs::FLOAT_COLOR_32:
    case Prefs::FLOAT_COLOR_64:
        return FirstOf(t, {18, 21});
    case Prefs::SINGLE_COLOR_32:
        return FirstOf(t, {19, 20, 21, 16, 17, 18});
    case Prefs::DOUBLE_COLOR_64:
        return FirstOf(t, {20, 21, 17, 18});
    case Prefs::FLOAT_COLOR_128:
        return FirstOf(t, {21, 18});
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Source-format search

namespace
{
bool CanConvert(const NiPixelFormat& source, const NiPixelFormat& candidate)
{
    if (NiImageConverterBase* converter = NiImageConverterBase::GetImageConverter())
    {
        return converter->CanConvertPixelData(source, candidate);
    }
    return source == candidate;
}

// The first present entry of the list that the source converts into.
const NiPixelFormat* FirstConvertible(const NiDX9TextureData::FormatTable& table, const NiPixelFormat& source,
                                      std::initializer_list<uint32_t> order)
{
    for (const uint32_t index : order)
    {
        if (table[index] != nullptr && CanConvert(source, *table[index]))
        {
            return table[index];
        }
    }
    return nullptr;
}

const NiPixelFormat* CommonSourceList(const NiDX9TextureData::FormatTable& t, const NiPixelFormat& source,
                                      const NiTexture::FormatPrefs& prefs)
{
    using Prefs = NiTexture::FormatPrefs;
    const NiPixelFormat* found = nullptr;
    const uint32_t representation = source.GetComponentDesc(0).m_eRepresentation;
    const uint32_t channels = source.GetNumComponents();
    const auto tryList = [&](std::initializer_list<uint32_t> order)
    {
        if (found == nullptr)
        {
            found = FirstConvertible(t, source, order);
        }
    };
    if (representation == NiPixelFormat::REP_HALF)
    {
        if (channels <= 1)
        {
            tryList({16, 19});
        }
        if (channels <= 2)
        {
            tryList({17, 20});
        }
        tryList({18, 21});
    }
    else if (representation == NiPixelFormat::REP_FLOAT)
    {
        if (channels <= 1)
        {
            tryList({19});
        }
        if (channels <= 2)
        {
            tryList({20});
        }
        tryList({21});
        if (channels <= 1)
        {
            tryList({16});
        }
        if (channels <= 2)
        {
            tryList({17});
        }
        tryList({18});
    }
    const bool binary = prefs.m_eAlphaFmt == Prefs::BINARY;
    if (prefs.m_ePixelLayout == Prefs::COMPRESSED)
    {
        binary ? tryList({8, 9, 10}) : tryList({9, 10, 8});
    }
    if (prefs.m_ePixelLayout != Prefs::HIGH_COLOR_16)
    {
        tryList({5});
        binary ? tryList({3, 4}) : tryList({4, 3});
    }
    else
    {
        binary ? tryList({3, 4, 5}) : tryList({4, 5, 3});
    }
    return found;
}
} // namespace

const NiPixelFormat* NiDX9TextureData::FindClosestSourceFormat(const NiPixelFormat& source,
                                                               const NiTexture::FormatPrefs& prefs,
                                                               const FormatTable& t)
{
    using Prefs = NiTexture::FormatPrefs;
    if ((source.GetFlags() & NiPixelFormat::LITTLE_ENDIAN_FLAG) == 0 || source.GetExtraData() != 0)
    {
        return nullptr;
    }
    const uint32_t kind = source.GetFormat();
    if (prefs.m_ePixelLayout == Prefs::BUMPMAP)
    {
        return kind == NiPixelFormat::FORMAT_RGBA || kind == NiPixelFormat::FORMAT_BUMPLUMA
                   ? FirstConvertible(t, source, {13, 12, 11})
                   : FirstConvertible(t, source, {11, 13, 12});
    }
    const NiPixelFormat* found = nullptr;
    switch (kind)
    {
    case NiPixelFormat::FORMAT_RGB:
    case NiPixelFormat::FORMAT_PAL:
        if (prefs.m_ePixelLayout == Prefs::COMPRESSED)
        {
            found = FirstConvertible(t, source, {8, 9, 10});
        }
        if (found == nullptr && prefs.m_ePixelLayout == Prefs::HIGH_COLOR_16)
        {
            found = FirstConvertible(t, source, {1, 0, 2, 5});
        }
        else if (found == nullptr)
        {
            if (kind == NiPixelFormat::FORMAT_PAL)
            {
                found = FirstConvertible(t, source, {15});
            }
            if (found == nullptr)
            {
                found = FirstConvertible(t, source, {2, 5, 1, 0});
            }
        }
        return found != nullptr ? found : FirstConvertible(t, source, {3, 4});
    case NiPixelFormat::FORMAT_DXT1:
    case NiPixelFormat::FORMAT_DXT3:
    case NiPixelFormat::FORMAT_DXT5:
        if (prefs.m_ePixelLayout != Prefs::HIGH_COLOR_16 && prefs.m_ePixelLayout != Prefs::TRUE_COLOR_32)
        {
            found = FirstConvertible(t, source, {8 + kind - NiPixelFormat::FORMAT_DXT1});
        }
        return found != nullptr ? found : CommonSourceList(t, source, prefs);
    case NiPixelFormat::FORMAT_BUMP:
        return FirstConvertible(t, source, {11, 13, 12});
    case NiPixelFormat::FORMAT_BUMPLUMA:
        return FirstConvertible(t, source, {12, 13, 11});
    case NiPixelFormat::FORMAT_ONE_CHANNEL:
        found = FirstConvertible(t, source, {prefs.m_eAlphaFmt == Prefs::SMOOTH ? 15u : 14u});
        return found != nullptr ? found : CommonSourceList(t, source, prefs);
    case NiPixelFormat::FORMAT_RGBA:
    case NiPixelFormat::FORMAT_PALALPHA:
    case NiPixelFormat::FORMAT_TWO_CHANNEL:
    case 13: // three channels
    case 14: // four channels
        return CommonSourceList(t, source, prefs);
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// The record

NiDX9TextureData::NiDX9TextureData(NiTexture* texture, NiDX9Renderer* renderer)
    : m_pkTexture(texture), m_pkRenderer(renderer)
{
}

NiDX9TextureData::~NiDX9TextureData()
{
    if (m_pkD3DTexture == nullptr)
    {
        return;
    }
    // A stage left holding a released texture would draw with freed memory.
    if (NiDX9RenderState* state = m_pkRenderer != nullptr ? m_pkRenderer->GetRenderState() : nullptr)
    {
        for (uint32_t stage = 0; stage < NiDX9RenderState::kTextureStages; ++stage)
        {
            if (state->GetTexture(stage) == m_pkD3DTexture)
            {
                state->SetTexture(stage, nullptr);
            }
        }
    }
    m_pkD3DTexture->Release();
    m_pkD3DTexture = nullptr;
}

void NiDX9TextureData::SetD3DTexture(d3d::BaseTexture* texture)
{
    if (m_pkD3DTexture != nullptr && m_pkD3DTexture != texture)
    {
        m_pkD3DTexture->Release();
    }
    m_pkD3DTexture = texture;
}

bool NiDX9TextureData::InitializeFromD3DTexture(d3d::BaseTexture* texture)
{
    if (texture == nullptr)
    {
        return false;
    }
    m_usLevels = static_cast<uint16_t>(texture->GetLevelCount());
    d3d::SurfaceDesc desc;
    if (!d3d::Succeeded(texture->GetLevelDesc(0, desc)) || desc.format == d3d::FMT_P8 ||
        desc.format == fmt::A8P8)
    {
        return false;
    }
    m_uiWidth = desc.width;
    m_uiHeight = desc.height;
    CopyPixelFormat(m_kPixelFormat, desc.format);
    return true;
}

void NiDX9TextureData::LinkToTexture()
{
    if (m_pkTexture != nullptr)
    {
        IncRefCount();
        m_pkTexture->SetRendererData(GetHandle());
    }
}

void NiDX9TextureData::PurgeAllTextureData()
{
    // Deleting a record may release textures it holds; gather first, then drop outside the list.
    std::vector<NiTexturePtr> textures;
    NiTexture::LockTextureList();
    for (NiTexture* texture = NiTexture::GetListHead(); texture != nullptr; texture = texture->GetListNext())
    {
        if (texture->GetRendererData() != nullptr && texture->GetRefCount() != 0)
        {
            textures.emplace_back(texture);
        }
    }
    NiTexture::UnlockTextureList();
    for (const NiTexturePtr& texture : textures)
    {
        texture->SetRendererData(nullptr);
    }
}
