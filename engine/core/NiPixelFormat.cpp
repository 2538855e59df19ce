// Pixel-format masks and shifts, comparisons, the constant formats and the stream layouts (the
// old mask layout is mapped onto the constant formats).
#include "engine/core/NiPixelFormat.h"

#include "engine/core/NiStream.h"

#include <algorithm>
#include <bit>

namespace
{
using Desc = NiPixelFormat::ComponentDesc;
constexpr uint8_t kLE = NiPixelFormat::LITTLE_ENDIAN_FLAG;

constexpr Desc C(uint32_t kind, uint32_t rep, uint8_t bits, bool isSigned = false)
{
    return Desc{kind, rep, bits, isSigned};
}

constexpr uint32_t kVersionNewLayout = 0x0A030003; // 10.3.0.3
constexpr uint32_t kVersionSRGB = 0x14030004;      // 20.3.0.4

uint32_t ByteSwap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}
} // namespace

// clang-format off
const NiPixelFormat NiPixelFormat::PAL4(FORMAT_PAL, 4, kLE, C(COMP_INDEX, REP_INDEX, 4));
const NiPixelFormat NiPixelFormat::PALA4(FORMAT_PALALPHA, 4, kLE, C(COMP_INDEX, REP_INDEX, 4));
const NiPixelFormat NiPixelFormat::PAL8(FORMAT_PAL, 8, kLE, C(COMP_INDEX, REP_INDEX, 8));
const NiPixelFormat NiPixelFormat::PALA8(FORMAT_PALALPHA, 8, kLE, C(COMP_INDEX, REP_INDEX, 8));
const NiPixelFormat NiPixelFormat::RGBA32(FORMAT_RGBA, C(COMP_RED, REP_NORM_INT, 8), C(COMP_GREEN, REP_NORM_INT, 8), C(COMP_BLUE, REP_NORM_INT, 8), C(COMP_ALPHA, REP_NORM_INT, 8));
const NiPixelFormat NiPixelFormat::RGB24(FORMAT_RGB, C(COMP_RED, REP_NORM_INT, 8), C(COMP_GREEN, REP_NORM_INT, 8), C(COMP_BLUE, REP_NORM_INT, 8));
const NiPixelFormat NiPixelFormat::BGR24(FORMAT_RGB, C(COMP_BLUE, REP_NORM_INT, 8), C(COMP_GREEN, REP_NORM_INT, 8), C(COMP_RED, REP_NORM_INT, 8));
const NiPixelFormat NiPixelFormat::RGBA16(FORMAT_RGBA, C(COMP_RED, REP_NORM_INT, 5), C(COMP_GREEN, REP_NORM_INT, 5), C(COMP_BLUE, REP_NORM_INT, 5), C(COMP_ALPHA, REP_NORM_INT, 1));
const NiPixelFormat NiPixelFormat::BGRA16(FORMAT_RGBA, C(COMP_BLUE, REP_NORM_INT, 5), C(COMP_GREEN, REP_NORM_INT, 5), C(COMP_RED, REP_NORM_INT, 5), C(COMP_ALPHA, REP_NORM_INT, 1));
const NiPixelFormat NiPixelFormat::B5G5R5A1(FORMAT_RGBA, C(COMP_BLUE, REP_NORM_INT, 5), C(COMP_GREEN, REP_NORM_INT, 5), C(COMP_RED, REP_NORM_INT, 5), C(COMP_ALPHA, REP_NORM_INT, 1));
const NiPixelFormat NiPixelFormat::B5G6R5(FORMAT_RGB, C(COMP_BLUE, REP_NORM_INT, 5), C(COMP_GREEN, REP_NORM_INT, 6), C(COMP_RED, REP_NORM_INT, 5));
const NiPixelFormat NiPixelFormat::B4G4R4A4(FORMAT_RGBA, C(COMP_BLUE, REP_NORM_INT, 4), C(COMP_GREEN, REP_NORM_INT, 4), C(COMP_RED, REP_NORM_INT, 4), C(COMP_ALPHA, REP_NORM_INT, 4));
const NiPixelFormat NiPixelFormat::B4G4R4X4(FORMAT_RGB, C(COMP_BLUE, REP_NORM_INT, 4), C(COMP_GREEN, REP_NORM_INT, 4), C(COMP_RED, REP_NORM_INT, 4), C(COMP_PADDING, REP_NORM_INT, 4));
const NiPixelFormat NiPixelFormat::BGRA32(FORMAT_RGBA, C(COMP_BLUE, REP_NORM_INT, 8), C(COMP_GREEN, REP_NORM_INT, 8), C(COMP_RED, REP_NORM_INT, 8), C(COMP_ALPHA, REP_NORM_INT, 8));
const NiPixelFormat NiPixelFormat::ARGB32(FORMAT_RGBA, C(COMP_ALPHA, REP_NORM_INT, 8), C(COMP_RED, REP_NORM_INT, 8), C(COMP_GREEN, REP_NORM_INT, 8), C(COMP_BLUE, REP_NORM_INT, 8));
const NiPixelFormat NiPixelFormat::BGRX32(FORMAT_RGB, C(COMP_BLUE, REP_NORM_INT, 8), C(COMP_GREEN, REP_NORM_INT, 8), C(COMP_RED, REP_NORM_INT, 8), C(COMP_PADDING, REP_UNKNOWN, 8));
const NiPixelFormat NiPixelFormat::BUMP16(FORMAT_BUMP, C(COMP_OFFSET_U, REP_NORM_INT, 8, true), C(COMP_OFFSET_V, REP_NORM_INT, 8, true));
const NiPixelFormat NiPixelFormat::BUMPLUMA32(FORMAT_BUMPLUMA, C(COMP_OFFSET_U, REP_NORM_INT, 8, true), C(COMP_OFFSET_V, REP_NORM_INT, 8, true), C(COMP_LUMA, REP_NORM_INT, 8), C(COMP_PADDING, REP_UNKNOWN, 8));
const NiPixelFormat NiPixelFormat::DXT1(FORMAT_DXT1, 0, kLE, C(COMP_COMPRESSED, REP_COMPRESSED, 0));
const NiPixelFormat NiPixelFormat::DXT3(FORMAT_DXT3, 0, kLE, C(COMP_COMPRESSED, REP_COMPRESSED, 0));
const NiPixelFormat NiPixelFormat::DXT5(FORMAT_DXT5, 0, kLE, C(COMP_COMPRESSED, REP_COMPRESSED, 0));
const NiPixelFormat NiPixelFormat::A8(FORMAT_ONE_CHANNEL, C(COMP_ALPHA, REP_NORM_INT, 8));
const NiPixelFormat NiPixelFormat::L8(FORMAT_ONE_CHANNEL, C(COMP_LUMA, REP_NORM_INT, 8));
const NiPixelFormat NiPixelFormat::R16F(FORMAT_ONE_CHANNEL, C(COMP_RED, REP_HALF, 16, true));
const NiPixelFormat NiPixelFormat::R32F(FORMAT_ONE_CHANNEL, C(COMP_RED, REP_FLOAT, 32, true));
const NiPixelFormat NiPixelFormat::G16R16F(FORMAT_TWO_CHANNEL, C(COMP_RED, REP_HALF, 16, true), C(COMP_GREEN, REP_HALF, 16, true));
const NiPixelFormat NiPixelFormat::G32R32F(FORMAT_TWO_CHANNEL, C(COMP_RED, REP_FLOAT, 32, true), C(COMP_GREEN, REP_FLOAT, 32, true));
const NiPixelFormat NiPixelFormat::RGBA64F(FORMAT_RGBA, C(COMP_RED, REP_HALF, 16, true), C(COMP_GREEN, REP_HALF, 16, true), C(COMP_BLUE, REP_HALF, 16, true), C(COMP_ALPHA, REP_HALF, 16, true));
const NiPixelFormat NiPixelFormat::RGBA128F(FORMAT_RGBA, 128, kLE, C(COMP_RED, REP_FLOAT, 32, true), C(COMP_GREEN, REP_FLOAT, 32, true), C(COMP_BLUE, REP_FLOAT, 32, true), C(COMP_ALPHA, REP_FLOAT, 32, true));
const NiPixelFormat NiPixelFormat::RGBA64F_BE(FORMAT_RGBA, C(COMP_RED, REP_HALF, 16, true), C(COMP_GREEN, REP_HALF, 16, true), C(COMP_BLUE, REP_HALF, 16, true), C(COMP_ALPHA, REP_HALF, 16, true), 0);
const NiPixelFormat NiPixelFormat::RGBA128F_BE(FORMAT_RGBA, 128, 0, C(COMP_RED, REP_FLOAT, 32, true), C(COMP_GREEN, REP_FLOAT, 32, true), C(COMP_BLUE, REP_FLOAT, 32, true), C(COMP_ALPHA, REP_FLOAT, 32, true));
// clang-format on

NiPixelFormat NiPixelFormat::FromMasks(uint8_t bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue,
                                       uint32_t alpha)
{
    NiPixelFormat format;
    format.m_eFormat = alpha != 0 ? FORMAT_RGBA : FORMAT_RGB;
    format.m_ucBitsPerPixel = bitsPerPixel;
    format.m_ucFlags = LITTLE_ENDIAN_FLAG;
    struct Entry
    {
        uint32_t mask;
        uint32_t kind;
    };
    Entry colours[3] = {{red, COMP_RED}, {green, COMP_GREEN}, {blue, COMP_BLUE}};
    std::stable_sort(colours, colours + 3, [](const Entry& a, const Entry& b) { return a.mask < b.mask; });
    uint32_t used = 0;
    for (const Entry& entry : colours)
    {
        if (entry.mask != 0)
        {
            format.m_akComponents[used++] =
                C(entry.kind, REP_NORM_INT, static_cast<uint8_t>(std::popcount(entry.mask)));
        }
    }
    if (alpha != 0)
    {
        format.m_akComponents[used++] =
            C(COMP_ALPHA, REP_NORM_INT, static_cast<uint8_t>(std::popcount(alpha)));
    }
    for (; used < kMaxComponents; ++used)
    {
        format.m_akComponents[used] = Desc{};
    }
    return format;
}

void NiPixelFormat::SetLittleEndian(bool little)
{
    m_ucFlags =
        static_cast<uint8_t>(little ? (m_ucFlags | LITTLE_ENDIAN_FLAG) : (m_ucFlags & ~LITTLE_ENDIAN_FLAG));
}

bool NiPixelFormat::SetComponent(uint32_t index, uint32_t component, uint32_t representation, uint8_t bits,
                                 bool isSigned)
{
    if (index >= kMaxComponents)
    {
        return false;
    }
    m_akComponents[index] = Desc{component, representation, bits, isSigned};
    return true;
}

uint32_t NiPixelFormat::GetNumComponents() const
{
    for (uint32_t i = 0; i < kMaxComponents; ++i)
    {
        if (m_akComponents[i].m_eComponent == COMP_EMPTY)
        {
            return i;
        }
    }
    return kMaxComponents;
}

bool NiPixelFormat::GetComponent(uint32_t index, ComponentDesc& desc) const
{
    if (index >= kMaxComponents)
    {
        return false;
    }
    desc = m_akComponents[index];
    return desc.m_eComponent != COMP_EMPTY;
}

bool NiPixelFormat::FindComponent(uint32_t component, uint32_t& shift, uint32_t& bits) const
{
    shift = 0;
    for (const Desc& desc : m_akComponents)
    {
        if (desc.m_eComponent == component)
        {
            bits = desc.m_ucBPC;
            return true;
        }
        shift += desc.m_ucBPC;
    }
    bits = 0;
    return false;
}

uint32_t NiPixelFormat::GetBits(uint32_t component) const
{
    uint32_t shift = 0;
    uint32_t bits = 0;
    FindComponent(component, shift, bits);
    return bits;
}

uint32_t NiPixelFormat::GetMask(uint32_t component) const
{
    uint32_t shift = 0;
    uint32_t bits = 0;
    if (!FindComponent(component, shift, bits) || bits == 0 || shift + bits > 32)
    {
        return 0;
    }
    const uint32_t mask = static_cast<uint32_t>(((uint64_t{1} << bits) - 1) << shift);
    if (GetLittleEndian() || m_ucBitsPerPixel == 0 || m_ucBitsPerPixel > 32)
    {
        return mask;
    }
    return ByteSwap32(mask) >> (32 - m_ucBitsPerPixel);
}

uint32_t NiPixelFormat::GetShift(uint32_t component) const
{
    uint32_t shift = 0;
    uint32_t bits = 0;
    if (!FindComponent(component, shift, bits))
    {
        return 0;
    }
    if (GetLittleEndian())
    {
        return shift;
    }
    const int32_t result = static_cast<int32_t>(m_ucBitsPerPixel) - static_cast<int32_t>(shift + bits);
    return result > 0 ? static_cast<uint32_t>(result) : 0;
}

bool NiPixelFormat::operator!=(const NiPixelFormat& other) const
{
    if (m_eFormat != other.m_eFormat || m_ucFlags != other.m_ucFlags || m_eTiling != other.m_eTiling ||
        m_ucBitsPerPixel != other.m_ucBitsPerPixel)
    {
        return true;
    }
    if (m_iRendererHint != other.m_iRendererHint && m_iRendererHint != -1 && other.m_iRendererHint != -1)
    {
        return true;
    }
    for (uint32_t i = 0; i < kMaxComponents; ++i)
    {
        if (!(m_akComponents[i] == other.m_akComponents[i]))
        {
            return true;
        }
    }
    return false;
}

bool NiPixelFormat::IsEqualIgnoringByteOrder(const NiPixelFormat& other) const
{
    if (m_eFormat != other.m_eFormat ||
        (m_ucFlags & ~LITTLE_ENDIAN_FLAG) != (other.m_ucFlags & ~LITTLE_ENDIAN_FLAG) ||
        m_eTiling != other.m_eTiling || m_bSRGBSpace != other.m_bSRGBSpace ||
        m_ucBitsPerPixel != other.m_ucBitsPerPixel)
    {
        return false;
    }
    if (m_iRendererHint != other.m_iRendererHint && m_iRendererHint != -1 && other.m_iRendererHint != -1)
    {
        return false;
    }
    for (uint32_t i = 0; i < kMaxComponents; ++i)
    {
        if (!(m_akComponents[i] == other.m_akComponents[i]))
        {
            return false;
        }
    }
    return true;
}

void NiPixelFormat::LoadBinary(NiStream& stream)
{
    const uint32_t version = stream.GetFileVersion();
    if (version < kVersionNewLayout)
    {
        uint32_t format = 0;
        uint32_t masks[4] = {};
        uint32_t bits = 0;
        uint32_t dropped[3] = {};
        stream.Read(format);
        stream.ReadArray(masks, 4);
        stream.Read(bits);
        stream.ReadArray(dropped, 3);
        const uint8_t bpp = static_cast<uint8_t>(bits);
        const uint32_t r = masks[0];
        const uint32_t g = masks[1];
        const uint32_t b = masks[2];
        const uint32_t a = masks[3];
        const NiPixelFormat* result = nullptr;
        switch (format)
        {
        case FORMAT_RGB:
            if (bpp == 16 && r == 0xF800 && g == 0x07E0 && b == 0x001F && a == 0)
                result = &B5G6R5;
            else if (bpp == 24 && r == 0xFF && g == 0xFF00 && b == 0xFF0000 && a == 0)
                result = &RGB24;
            else if (bpp == 24 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF && a == 0)
                result = &BGR24;
            break;
        case FORMAT_RGBA:
            if (bpp == 16 && r == 0x1F && g == 0x3E0 && b == 0x7C00 && a == 0x8000)
                result = &RGBA16;
            else if (bpp == 16 && r == 0x7C00 && g == 0x3E0 && b == 0x1F && a == 0x8000)
                result = &BGRA16;
            else if (bpp == 16 && r == 0xF00 && g == 0xF0 && b == 0xF && a == 0xF000)
                result = &B4G4R4A4;
            else if (bpp == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF && a == 0xFF000000)
                result = &BGRA32;
            else if (bpp == 32)
                result = &RGBA32;
            break;
        case FORMAT_PAL:
            result = bpp == 8 ? &PAL8 : nullptr;
            break;
        case FORMAT_PALALPHA:
            result = bpp == 8 ? &PALA8 : nullptr;
            break;
        case FORMAT_DXT1:
            result = &DXT1;
            break;
        case FORMAT_DXT3:
            result = &DXT3;
            break;
        case FORMAT_DXT5:
            result = &DXT5;
            break;
        case FORMAT_BUMP:
            result = &BUMP16;
            break;
        case FORMAT_BUMPLUMA:
            result = &BUMPLUMA32;
            break;
        default:
            break;
        }
        if (result != nullptr)
        {
            *this = *result;
        }
        else
        {
            *this = NiPixelFormat();
            m_ucBitsPerPixel = bpp;
            m_eFormat = FORMAT_UNKNOWN;
        }
        return;
    }
    stream.Read(m_eFormat);
    stream.Read(m_ucBitsPerPixel);
    stream.Read(m_iRendererHint);
    stream.Read(m_uiExtraData);
    stream.Read(m_ucFlags);
    stream.Read(m_eTiling);
    m_bSRGBSpace = false;
    if (version >= kVersionSRGB)
    {
        uint8_t srgb = 0;
        stream.Read(srgb);
        m_bSRGBSpace = srgb != 0;
    }
    for (Desc& desc : m_akComponents)
    {
        uint8_t isSigned = 0;
        stream.Read(desc.m_eComponent);
        stream.Read(desc.m_eRepresentation);
        stream.Read(desc.m_ucBPC);
        stream.Read(isSigned);
        desc.m_bSigned = isSigned != 0;
        if (version < kVersionSRGB)
        {
            // Older files wrote this byte without meaning; it follows from kind and representation.
            desc.m_bSigned = (desc.m_eComponent >= COMP_OFFSET_U && desc.m_eComponent <= COMP_OFFSET_Q) ||
                             desc.m_eRepresentation == REP_HALF || desc.m_eRepresentation == REP_FLOAT;
        }
    }
}

void NiPixelFormat::SaveBinary(NiStream& stream) const
{
    stream.Write(m_eFormat);
    stream.Write(m_ucBitsPerPixel);
    stream.Write(m_iRendererHint);
    stream.Write(m_uiExtraData);
    stream.Write(m_ucFlags);
    stream.Write(m_eTiling);
    stream.Write(static_cast<uint8_t>(m_bSRGBSpace ? 1 : 0));
    for (const Desc& desc : m_akComponents)
    {
        stream.Write(desc.m_eComponent);
        stream.Write(desc.m_eRepresentation);
        stream.Write(desc.m_ucBPC);
        stream.Write(static_cast<uint8_t>(desc.m_bSigned ? 1 : 0));
    }
}
