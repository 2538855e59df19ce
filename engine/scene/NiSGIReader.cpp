// SGI reading: the 512-byte header, then channel planes bottom row first, verbatim or as
// run-length rows whose offsets and runs are held inside the data read.
#include "engine/scene/NiSGIReader.h"

#include "engine/core/NiBinaryStream.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr uint32_t kSgiHeaderBytes = 512;
constexpr uint16_t kSgiMagic = 474;
} // namespace

bool NiSGIReader::CanReadFile(const char* extension) const
{
    return ExtensionIs(extension, ".sgi") || ExtensionIs(extension, ".rgb") ||
           ExtensionIs(extension, ".rgba") || ExtensionIs(extension, ".int") ||
           ExtensionIs(extension, ".inta");
}

bool NiSGIReader::ReadHeader(NiBinaryStream& stream, uint32_t& width, uint32_t& height, NiPixelFormat& format,
                             bool& mipmapped, uint32_t& faces)
{
    NiCriticalSectionGuard guard(m_kReadCriticalSection);
    stream.SetEndianSwap(true);
    uint16_t magic = 0;
    uint16_t dimension = 0;
    uint16_t w = 0;
    uint16_t h = 0;
    uint16_t channels = 0;
    uint32_t minimum = 0;
    uint32_t maximum = 0;
    uint32_t colorMap = 0;
    const bool read = ReadValue(stream, magic) && ReadValue(stream, m_ucStorage) &&
                      ReadValue(stream, m_ucBytesPerChannel) && ReadValue(stream, dimension) &&
                      ReadValue(stream, w) && ReadValue(stream, h) && ReadValue(stream, channels) &&
                      ReadValue(stream, minimum) && ReadValue(stream, maximum) && Skip(stream, 84) &&
                      ReadValue(stream, colorMap) && Skip(stream, 404);
    stream.SetEndianSwap(false);
    if (!read || magic != kSgiMagic || m_ucStorage > 1 ||
        (m_ucBytesPerChannel != 1 && m_ucBytesPerChannel != 2) || channels == 0 || channels > 4 || w == 0 ||
        h == 0)
    {
        return false;
    }
    m_uiWidth = w;
    m_uiHeight = h;
    m_uiChannels = channels;
    m_kFormat = channels == 4 || channels == 2 ? NiPixelFormat::RGBA32 : NiPixelFormat::RGB24;
    width = m_uiWidth;
    height = m_uiHeight;
    format = m_kFormat;
    mipmapped = false;
    faces = 1;
    return true;
}

NiPixelDataPtr NiSGIReader::ReadFile(NiBinaryStream& stream, NiPixelData* existing)
{
    NiCriticalSectionGuard guard(m_kReadCriticalSection);
    uint32_t width = 0;
    uint32_t height = 0;
    if (!ReadFileHeader(stream, width, height))
    {
        return nullptr;
    }
    const uint32_t channels = m_uiChannels;
    const uint32_t bpc = m_ucBytesPerChannel;
    const uint32_t rowCount = height * channels;
    const uint64_t remaining = GetRemainingBytes(stream);
    std::vector<uint8_t> data;
    std::vector<uint32_t> starts;
    std::vector<uint32_t> lengths;
    if (m_ucStorage == 1)
    {
        if (uint64_t{rowCount} * 8 > remaining)
        {
            return nullptr;
        }
        starts.resize(rowCount);
        lengths.resize(rowCount);
        stream.SetEndianSwap(true);
        bool read = true;
        for (uint32_t i = 0; read && i < rowCount; ++i)
        {
            read = ReadValue(stream, starts[i]);
        }
        for (uint32_t i = 0; read && i < rowCount; ++i)
        {
            read = ReadValue(stream, lengths[i]);
        }
        stream.SetEndianSwap(false);
        if (!read)
        {
            return nullptr;
        }
        // Offsets count from the start of the file; each row must lie inside the data that
        // follows the tables.
        const uint64_t tableEnd = kSgiHeaderBytes + uint64_t{rowCount} * 8;
        uint64_t dataSize = 0;
        for (uint32_t i = 0; i < rowCount; ++i)
        {
            if (starts[i] < tableEnd)
            {
                return nullptr;
            }
            dataSize = std::max(dataSize, starts[i] - tableEnd + lengths[i]);
        }
        if (dataSize > remaining - uint64_t{rowCount} * 8)
        {
            return nullptr;
        }
        data.resize(static_cast<size_t>(dataSize));
        if (!ReadBytes(stream, data.data(), dataSize))
        {
            return nullptr;
        }
        for (uint32_t i = 0; i < rowCount; ++i)
        {
            starts[i] = static_cast<uint32_t>(starts[i] - tableEnd);
        }
    }
    else
    {
        const uint64_t size = uint64_t{bpc} * width * channels * height;
        if (size > remaining)
        {
            return nullptr;
        }
        data.resize(static_cast<size_t>(size));
        if (!ReadBytes(stream, data.data(), size))
        {
            return nullptr;
        }
    }
    NiPixelDataPtr pixels = MakeTarget(existing, width, height, m_kFormat);
    if (pixels == nullptr)
    {
        return nullptr;
    }
    uint8_t* level = pixels->GetPixels();
    const uint32_t stride = pixels->GetPixelStride();
    std::fill(level, level + pixels->GetSizeInBytes(), uint8_t{0});
    for (uint32_t c = 0; c < channels; ++c)
    {
        for (uint32_t r = 0; r < height; ++r)
        {
            uint8_t* out = level + (static_cast<size_t>(height - 1 - r) * width) * stride + c;
            if (m_ucStorage == 0)
            {
                const uint8_t* in = data.data() + ((static_cast<size_t>(c) * height + r) * width) * bpc;
                for (uint32_t x = 0; x < width; ++x)
                {
                    // The most significant byte of a two-byte sample comes first.
                    out[static_cast<size_t>(x) * stride] = in[static_cast<size_t>(x) * bpc];
                }
                continue;
            }
            const uint32_t index = c * height + r;
            size_t pos = starts[index];
            const size_t end = pos + lengths[index];
            uint32_t x = 0;
            // Control words and values are one sample wide; runs stop at the row's end and at the
            // end of the row's data.
            while (x < width && pos + bpc <= end)
            {
                const uint8_t control = data[pos + bpc - 1];
                pos += bpc;
                const uint32_t count = control & 0x7Fu;
                if (count == 0)
                {
                    break;
                }
                if ((control & 0x80) != 0)
                {
                    for (uint32_t i = 0; i < count && x < width && pos + bpc <= end; ++i, pos += bpc)
                    {
                        out[static_cast<size_t>(x++) * stride] = data[pos];
                    }
                }
                else
                {
                    if (pos + bpc > end)
                    {
                        break;
                    }
                    const uint8_t value = data[pos];
                    pos += bpc;
                    for (uint32_t i = 0; i < count && x < width; ++i)
                    {
                        out[static_cast<size_t>(x++) * stride] = value;
                    }
                }
            }
        }
    }
    const size_t count = static_cast<size_t>(width) * height;
    if (channels <= 2)
    {
        for (size_t i = 0; i < count; ++i)
        {
            uint8_t* p = level + i * stride;
            if (channels == 2)
            {
                p[3] = p[1];
            }
            p[1] = p[2] = p[0];
        }
    }
    pixels->SetPalette(nullptr);
    pixels->MarkAsChanged();
    return pixels;
}
