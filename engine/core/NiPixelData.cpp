// Pixel data: level layout in one block, byte swapping, streaming with its layout checked.
#include "engine/core/NiPixelData.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiPalette.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <algorithm>
#include <cstring>

NiImplementRTTI(NiPixelData, NiObject);

namespace
{
constexpr uint32_t kVersionFaces = 0x0A030006; // 10.3.0.6
constexpr uint32_t kMaxPixelDataFaces = 6;
} // namespace

NiPixelData::NiPixelData() = default;

NiPixelData::NiPixelData(uint32_t width, uint32_t height, const NiPixelFormat& format, uint32_t mipmapLevels,
                         uint32_t faces)
    : m_kPixelFormat(format)
{
    AllocateLayout(width, height, mipmapLevels, faces);
}

NiPixelData::NiPixelData(const NiPixelData& other) : NiObject(), m_kPixelFormat(other.m_kPixelFormat)
{
    if (other.IsValid() &&
        AllocateLayout(other.GetWidth(), other.GetHeight(), other.m_uiMipmapLevels, other.m_uiFaces))
    {
        std::memcpy(m_pucPixels, other.m_pucPixels, GetTotalSizeInBytes());
    }
    if (other.m_spPalette != nullptr)
    {
        m_spPalette = new NiPalette(*other.m_spPalette);
    }
}

NiPixelData::~NiPixelData()
{
    FreeData();
}

NiPalette* NiPixelData::GetPalette() const
{
    return m_spPalette;
}

void NiPixelData::SetPalette(NiPalette* palette)
{
    m_spPalette = palette;
}

uint32_t NiPixelData::ComputeMipmapLevels(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
    {
        return 0;
    }
    const uint32_t longer = std::max(width, height);
    uint32_t levels = 0;
    for (uint32_t v = longer; v != 0; v >>= 1)
    {
        ++levels;
    }
    return levels;
}

uint64_t NiPixelData::ComputeLevelSize(uint32_t width, uint32_t height, const NiPixelFormat& format)
{
    if (format.IsCompressed())
    {
        const uint64_t blocks = ((uint64_t{width} + 3) / 4) * ((uint64_t{height} + 3) / 4);
        return blocks * (format.GetFormat() == NiPixelFormat::FORMAT_DXT1 ? 8 : 16);
    }
    if (format.GetBitsPerPixel() < 8)
    {
        // Stored files follow this rounding; readers of such levels stop at its end.
        return uint64_t{width} * height / 2;
    }
    return uint64_t{width} * height * format.GetBitsPerPixel() / 8;
}

bool NiPixelData::AllocateLayout(uint32_t width, uint32_t height, uint32_t levels, uint32_t faces)
{
    FreeData();
    if (width == 0 || height == 0 || faces == 0 || faces > kMaxPixelDataFaces)
    {
        return false;
    }
    if (levels == 0)
    {
        levels = ComputeMipmapLevels(width, height);
    }
    if (levels > kMaxMipmapLevels)
    {
        return false;
    }
    uint32_t widths[kMaxMipmapLevels + 1];
    uint32_t heights[kMaxMipmapLevels + 1];
    uint32_t offsets[kMaxMipmapLevels + 1];
    uint64_t offset = 0;
    uint32_t w = width;
    uint32_t h = height;
    for (uint32_t level = 0; level < levels; ++level)
    {
        widths[level] = w;
        heights[level] = h;
        offsets[level] = static_cast<uint32_t>(offset);
        offset += ComputeLevelSize(w, h, m_kPixelFormat);
        if (offset * faces > kMaxTotalBytes)
        {
            return false;
        }
        w = std::max(1u, w >> 1);
        h = std::max(1u, h >> 1);
    }
    offsets[levels] = static_cast<uint32_t>(offset);
    const uint64_t roundedFace = (offset + 3) & ~uint64_t{3};
    const uint64_t pixelBytes = roundedFace * faces;
    const uint64_t blockSize = pixelBytes + uint64_t{levels} * 12 + 4;
    auto* block = static_cast<uint8_t*>(NiMalloc(static_cast<size_t>(blockSize)));
    if (block == nullptr)
    {
        return false;
    }
    std::memset(block, 0, static_cast<size_t>(pixelBytes));
    m_pucPixels = block;
    m_puiWidth = reinterpret_cast<uint32_t*>(block + pixelBytes);
    m_puiHeight = m_puiWidth + levels;
    m_puiOffsetInBytes = m_puiHeight + levels;
    std::memcpy(m_puiWidth, widths, levels * 4);
    std::memcpy(m_puiHeight, heights, levels * 4);
    std::memcpy(m_puiOffsetInBytes, offsets, (levels + 1) * 4);
    m_uiMipmapLevels = levels;
    m_uiFaces = faces;
    m_uiPixelStride = m_kPixelFormat.IsCompressed() ? 0 : m_kPixelFormat.GetBitsPerPixel() / 8u;
    return true;
}

void NiPixelData::FreeData()
{
    NiFree(m_pucPixels);
    m_pucPixels = nullptr;
    m_puiWidth = nullptr;
    m_puiHeight = nullptr;
    m_puiOffsetInBytes = nullptr;
    m_uiMipmapLevels = 0;
}

uint32_t NiPixelData::GetWidth(uint32_t level, uint32_t) const
{
    return level < m_uiMipmapLevels ? m_puiWidth[level] : 0;
}

uint32_t NiPixelData::GetHeight(uint32_t level, uint32_t) const
{
    return level < m_uiMipmapLevels ? m_puiHeight[level] : 0;
}

uint32_t NiPixelData::GetSizeInBytes(uint32_t level, uint32_t) const
{
    return level < m_uiMipmapLevels ? m_puiOffsetInBytes[level + 1] - m_puiOffsetInBytes[level] : 0;
}

uint32_t NiPixelData::GetOffsetInBytes(uint32_t level) const
{
    return level <= m_uiMipmapLevels && m_puiOffsetInBytes != nullptr ? m_puiOffsetInBytes[level] : 0;
}

uint8_t* NiPixelData::GetPixels(uint32_t level, uint32_t face) const
{
    if (level >= m_uiMipmapLevels || face >= m_uiFaces)
    {
        return nullptr;
    }
    return m_pucPixels + static_cast<size_t>(face) * GetFaceSizeInBytes() + m_puiOffsetInBytes[level];
}

uint8_t* NiPixelData::GetPixelAddress(uint32_t x, uint32_t y, uint32_t level, uint32_t face) const
{
    if (m_kPixelFormat.IsCompressed() || level >= m_uiMipmapLevels || face >= m_uiFaces ||
        x >= m_puiWidth[level] || y >= m_puiHeight[level])
    {
        return nullptr;
    }
    return GetPixels(level, face) +
           (static_cast<size_t>(x) + static_cast<size_t>(y) * m_puiWidth[level]) * m_uiPixelStride;
}

bool NiPixelData::SwapEndian()
{
    uint32_t unit = 0;
    if (m_kPixelFormat.GetBitsPerPixel() == 16)
    {
        unit = 2;
    }
    else
    {
        const uint32_t count = m_kPixelFormat.GetNumComponents();
        if (count == 0)
        {
            return false;
        }
        const uint32_t bits = m_kPixelFormat.GetComponentDesc(0).m_ucBPC;
        for (uint32_t i = 1; i < count; ++i)
        {
            if (m_kPixelFormat.GetComponentDesc(i).m_ucBPC != bits)
            {
                return false;
            }
        }
        if (bits != 16 && bits != 32 && bits != 64)
        {
            return false;
        }
        unit = bits / 8;
    }
    for (uint32_t face = 0; face < m_uiFaces; ++face)
    {
        for (uint32_t level = 0; level < m_uiMipmapLevels; ++level)
        {
            uint8_t* bytes = GetPixels(level, face);
            const uint32_t size = GetSizeInBytes(level) / unit * unit;
            for (uint32_t i = 0; i < size; i += unit)
            {
                std::reverse(bytes + i, bytes + i + unit);
            }
        }
    }
    m_kPixelFormat.SetLittleEndian(!m_kPixelFormat.GetLittleEndian());
    return true;
}

void NiPixelData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    FreeData();
    m_kPixelFormat.LoadBinary(stream);
    stream.ReadLinkID();
    uint32_t levels = 0;
    uint32_t stride = 0;
    stream.Read(levels);
    stream.Read(stride);
    if (levels == 0 || levels > kMaxMipmapLevels)
    {
        stream.MarkCorrupt();
        return;
    }
    uint32_t widths[kMaxMipmapLevels];
    uint32_t heights[kMaxMipmapLevels];
    uint32_t offsets[kMaxMipmapLevels + 1];
    for (uint32_t level = 0; level < levels; ++level)
    {
        stream.Read(widths[level]);
        stream.Read(heights[level]);
        stream.Read(offsets[level]);
    }
    stream.Read(offsets[levels]);
    uint32_t faces = 1;
    if (stream.GetFileVersion() >= kVersionFaces)
    {
        stream.Read(faces);
    }
    // The layout is rebuilt from the level-0 size and checked against the stored tables, so that
    // no stored offset or size can point outside the buffer.
    const uint64_t faceSize = offsets[levels];
    if (stream.IsCorrupt() || faces == 0 || faces > kMaxPixelDataFaces ||
        faceSize * faces > stream.GetRemainingInput() ||
        !AllocateLayout(widths[0], heights[0], levels, faces))
    {
        FreeData();
        stream.MarkCorrupt();
        return;
    }
    bool matches = stride == m_uiPixelStride;
    for (uint32_t level = 0; matches && level < levels; ++level)
    {
        matches = widths[level] == m_puiWidth[level] && heights[level] == m_puiHeight[level] &&
                  offsets[level] == m_puiOffsetInBytes[level];
    }
    if (!matches || offsets[levels] != m_puiOffsetInBytes[levels])
    {
        FreeData();
        stream.MarkCorrupt();
        return;
    }
    for (uint32_t face = 0; face < faces; ++face)
    {
        stream.ReadRaw(GetPixels(0, face), static_cast<uint32_t>(faceSize), 1);
    }
}

void NiPixelData::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    m_spPalette = stream.GetLinkedObject<NiPalette>();
}

bool NiPixelData::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spPalette != nullptr)
    {
        m_spPalette->RegisterStreamables(stream);
    }
    return true;
}

void NiPixelData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    m_kPixelFormat.SaveBinary(stream);
    stream.SaveLinkID(m_spPalette);
    stream.Write(m_uiMipmapLevels);
    stream.Write(m_uiPixelStride);
    for (uint32_t level = 0; level < m_uiMipmapLevels; ++level)
    {
        stream.Write(m_puiWidth[level]);
        stream.Write(m_puiHeight[level]);
        stream.Write(m_puiOffsetInBytes[level]);
    }
    stream.Write(GetFaceSizeInBytes());
    stream.Write(m_uiFaces);
    for (uint32_t face = 0; face < m_uiFaces && IsValid(); ++face)
    {
        stream.WriteRaw(GetPixels(0, face), GetFaceSizeInBytes(), 1);
    }
}

bool NiPixelData::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiPixelData*>(object);
    if (m_kPixelFormat != other->m_kPixelFormat)
    {
        return false;
    }
    if (m_spPalette != nullptr &&
        (other->m_spPalette == nullptr || !m_spPalette->IsEqual(other->m_spPalette)))
    {
        return false;
    }
    if (m_uiMipmapLevels != other->m_uiMipmapLevels || m_uiPixelStride != other->m_uiPixelStride ||
        m_uiFaces != other->m_uiFaces || GetFaceSizeInBytes() != other->GetFaceSizeInBytes())
    {
        return false;
    }
    for (uint32_t level = 0; level < m_uiMipmapLevels; ++level)
    {
        if (m_puiWidth[level] != other->m_puiWidth[level] ||
            m_puiHeight[level] != other->m_puiHeight[level] ||
            m_puiOffsetInBytes[level] != other->m_puiOffsetInBytes[level])
        {
            return false;
        }
    }
    return m_uiMipmapLevels == 0 || std::memcmp(m_pucPixels, other->m_pucPixels, GetTotalSizeInBytes()) == 0;
}

void NiPixelData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiPixelData"));
    NiAddViewerString(strings, NiGetViewerString("Width", GetWidth()));
    NiAddViewerString(strings, NiGetViewerString("Height", GetHeight()));
    NiAddViewerString(strings, NiGetViewerString("m_uiMipmapLevels", m_uiMipmapLevels));
    NiAddViewerString(strings, NiGetViewerString("m_uiFaces", m_uiFaces));
    NiAddViewerString(strings, NiGetViewerString("TotalSizeInBytes", GetTotalSizeInBytes()));
    NiAddViewerString(strings, NiGetViewerString("FaceSizeInBytes", GetFaceSizeInBytes()));
}
