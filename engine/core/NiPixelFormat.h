// Layout of one pixel: format code, size, byte order and up to four component descriptors, with
// the engine's constant formats that readers, converters and renderers compare against.
#pragma once

#include <cstdint>

class NiStream;

// One component of a pixel: kind, representation, bits and signedness (kind 19 is empty).
struct NiPixelFormatComponentDesc
{
    uint32_t m_eComponent = 19;
    uint32_t m_eRepresentation = 5;
    uint8_t m_ucBPC = 0;
    bool m_bSigned = false;

    constexpr bool operator==(const NiPixelFormatComponentDesc&) const = default;
};

class NiPixelFormat
{
public:
    enum Format : uint32_t
    {
        FORMAT_RGB = 0,
        FORMAT_RGBA = 1,
        FORMAT_PAL = 2,
        FORMAT_PALALPHA = 3,
        FORMAT_DXT1 = 4,
        FORMAT_DXT3 = 5,
        FORMAT_DXT5 = 6,
        FORMAT_BUMP = 8,
        FORMAT_BUMPLUMA = 9,
        FORMAT_ONE_CHANNEL = 11,
        FORMAT_TWO_CHANNEL = 12,
        // Depth/stencil surfaces; the renderer makes these, no image holds them.
        FORMAT_DEPTH_STENCIL = 15,
        FORMAT_UNKNOWN = 16,
    };
    enum Component : uint32_t
    {
        COMP_RED = 0,
        COMP_GREEN = 1,
        COMP_BLUE = 2,
        COMP_ALPHA = 3,
        COMP_COMPRESSED = 4,
        COMP_OFFSET_U = 5,
        COMP_OFFSET_V = 6,
        COMP_OFFSET_W = 7,
        COMP_OFFSET_Q = 8,
        COMP_LUMA = 9,
        COMP_PADDING = 14,
        COMP_INDEX = 16,
        COMP_DEPTH = 17,
        COMP_STENCIL = 18,
        COMP_EMPTY = 19,
    };
    enum Representation : uint32_t
    {
        REP_NORM_INT = 0,
        REP_HALF = 1,
        REP_FLOAT = 2,
        REP_INDEX = 3,
        REP_COMPRESSED = 4,
        REP_UNKNOWN = 5,
    };
    enum Flags : uint8_t
    {
        LITTLE_ENDIAN_FLAG = 0x01,
    };
    static constexpr uint32_t kMaxComponents = 4;

    using ComponentDesc = NiPixelFormatComponentDesc;

    // Flags 1, 8 bits, format 2, one 8-bit index component.
    constexpr NiPixelFormat() { m_akComponents[0] = ComponentDesc{COMP_INDEX, REP_INDEX, 8, false}; }
    // Bits per pixel is the sum of the component bits; signedness follows the representation.
    constexpr NiPixelFormat(uint32_t format, ComponentDesc c0, ComponentDesc c1 = {}, ComponentDesc c2 = {},
                            ComponentDesc c3 = {}, uint8_t flags = LITTLE_ENDIAN_FLAG)
        : m_ucFlags(flags), m_eFormat(format)
    {
        m_akComponents[0] = c0;
        m_akComponents[1] = c1;
        m_akComponents[2] = c2;
        m_akComponents[3] = c3;
        m_ucBitsPerPixel = static_cast<uint8_t>(c0.m_ucBPC + c1.m_ucBPC + c2.m_ucBPC + c3.m_ucBPC);
    }
    // The bits per pixel given explicitly (block-compressed and packed formats).
    constexpr NiPixelFormat(uint32_t format, uint8_t bitsPerPixel, uint8_t flags, ComponentDesc c0,
                            ComponentDesc c1 = {}, ComponentDesc c2 = {}, ComponentDesc c3 = {})
        : m_ucFlags(flags), m_ucBitsPerPixel(bitsPerPixel), m_eFormat(format)
    {
        m_akComponents[0] = c0;
        m_akComponents[1] = c1;
        m_akComponents[2] = c2;
        m_akComponents[3] = c3;
    }
    // From bits per pixel and red, green, blue and alpha masks.
    static NiPixelFormat FromMasks(uint8_t bitsPerPixel, uint32_t red, uint32_t green, uint32_t blue,
                                   uint32_t alpha);

    uint32_t GetFormat() const { return m_eFormat; }
    void SetFormat(uint32_t format) { m_eFormat = format; }
    uint8_t GetBitsPerPixel() const { return m_ucBitsPerPixel; }
    void SetBitsPerPixel(uint8_t bits) { m_ucBitsPerPixel = bits; }
    uint8_t GetFlags() const { return m_ucFlags; }
    bool GetLittleEndian() const { return (m_ucFlags & LITTLE_ENDIAN_FLAG) != 0; }
    void SetLittleEndian(bool little);
    bool GetSRGBSpace() const { return m_bSRGBSpace; }
    void SetSRGBSpace(bool srgb) { m_bSRGBSpace = srgb; }
    uint32_t GetTiling() const { return m_eTiling; }
    void SetTiling(uint32_t tiling) { m_eTiling = tiling; }
    int32_t GetRendererHint() const { return m_iRendererHint; }
    void SetRendererHint(int32_t hint) { m_iRendererHint = hint; }
    uint32_t GetExtraData() const { return m_uiExtraData; }
    void SetExtraData(uint32_t extra) { m_uiExtraData = extra; }
    // Sets one descriptor (unsigned); false for an index beyond the four.
    bool SetComponent(uint32_t index, uint32_t component, uint32_t representation, uint8_t bits,
                      bool isSigned = false);

    // Index of the first empty descriptor (4 when none is empty).
    uint32_t GetNumComponents() const;
    // The descriptor at an index; false when the index is beyond the four or the slot is empty.
    bool GetComponent(uint32_t index, ComponentDesc& desc) const;
    const ComponentDesc& GetComponentDesc(uint32_t index) const { return m_akComponents[index & 3]; }

    // Bits of a component kind within a pixel of up to 32 bits; 0 when absent.
    uint32_t GetMask(uint32_t component) const;
    uint32_t GetShift(uint32_t component) const;
    uint32_t GetBits(uint32_t component) const;
    bool HasAlpha() const { return GetBits(COMP_ALPHA) != 0; }
    bool IsCompressed() const
    {
        return m_eFormat == FORMAT_DXT1 || m_eFormat == FORMAT_DXT3 || m_eFormat == FORMAT_DXT5;
    }
    bool IsPalettized() const { return m_eFormat == FORMAT_PAL || m_eFormat == FORMAT_PALALPHA; }

    bool operator!=(const NiPixelFormat& other) const;
    bool operator==(const NiPixelFormat& other) const { return !(*this != other); }
    // Equal in every compared field but the byte order (sRGB included).
    bool IsEqualIgnoringByteOrder(const NiPixelFormat& other) const;

    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    static const NiPixelFormat PAL4;
    static const NiPixelFormat PALA4;
    static const NiPixelFormat PAL8;
    static const NiPixelFormat PALA8;
    static const NiPixelFormat RGBA32;
    static const NiPixelFormat RGB24;
    static const NiPixelFormat BGR24;
    static const NiPixelFormat RGBA16;
    static const NiPixelFormat BGRA16;
    static const NiPixelFormat B5G5R5A1;
    static const NiPixelFormat B5G6R5;
    static const NiPixelFormat B4G4R4A4;
    static const NiPixelFormat B4G4R4X4;
    static const NiPixelFormat BGRA32;
    static const NiPixelFormat ARGB32;
    static const NiPixelFormat BGRX32;
    static const NiPixelFormat BUMP16;
    static const NiPixelFormat BUMPLUMA32;
    static const NiPixelFormat DXT1;
    static const NiPixelFormat DXT3;
    static const NiPixelFormat DXT5;
    static const NiPixelFormat A8;
    static const NiPixelFormat L8;
    static const NiPixelFormat R16F;
    static const NiPixelFormat R32F;
    static const NiPixelFormat G16R16F;
    static const NiPixelFormat G32R32F;
    static const NiPixelFormat RGBA64F;
    static const NiPixelFormat RGBA128F;
    static const NiPixelFormat RGBA64F_BE;
    static const NiPixelFormat RGBA128F_BE;

private:
    // Bits of the descriptors before the one of that kind; false when absent.
    bool FindComponent(uint32_t component, uint32_t& shift, uint32_t& bits) const;

    uint8_t m_ucFlags = LITTLE_ENDIAN_FLAG;
    uint8_t m_ucBitsPerPixel = 8;
    bool m_bSRGBSpace = false;
    uint32_t m_eFormat = FORMAT_PAL;
    uint32_t m_eTiling = 0;
    int32_t m_iRendererHint = -1;
    uint32_t m_uiExtraData = 0;
    ComponentDesc m_akComponents[kMaxComponents];
};
