// PCX reading keeps to the bytes given: the header and palette must both be present, the image
// size is checked before the pixels are made, and a run whose value byte is missing ends decoding.
#include "tools/assetdb/image/PcxImage.h"

#include <new>
#include <utility>

namespace tessmor
{

namespace
{

constexpr int kPcxVersion = 1;
constexpr int kPcxXMax = 8;
// xmin, ymin, xmax, ymax, horizontal and vertical resolution, bytes per line, palette info.
constexpr int kPcxSwappedFields[8] = {4, 6, 8, 10, 12, 14, 66, 68};

} // namespace

void PcxImage::Init()
{
    m_encoded.clear();
    m_pixels.clear();
    m_palette.clear();
    m_loaded = false;
}

int16_t PcxImage::HeaderField(int offset) const
{
    return static_cast<int16_t>(m_header[offset] | (m_header[offset + 1] << 8));
}

int PcxImage::Width() const
{
    return HeaderField(kPcxXMax) - HeaderField(4) + 1;
}

int PcxImage::Height() const
{
    return HeaderField(10) - HeaderField(6) + 1;
}

int PcxImage::Load(const uint8_t* data, size_t length)
{
    if (m_loaded)
    {
        Release();
    }
    if (data == nullptr || length < static_cast<size_t>(kHeaderSize + kPaletteSize))
    {
        return -1;
    }
    for (int i = 0; i < kHeaderSize; ++i)
    {
        m_header[i] = data[i];
    }
    if (m_header[kPcxVersion] != 5)
    {
        return -2;
    }
    // Files written on a big-endian machine: an implausible xmax whose swapped bytes are plausible.
    const int xmax = HeaderField(kPcxXMax);
    const int swapped = static_cast<int16_t>((m_header[kPcxXMax] << 8) | m_header[kPcxXMax + 1]);
    if ((xmax > 1024 || xmax < 0) && swapped >= 1 && swapped <= 1023)
    {
        for (const int offset : kPcxSwappedFields)
        {
            const uint8_t low = m_header[offset];
            m_header[offset] = m_header[offset + 1];
            m_header[offset + 1] = low;
        }
    }
    m_palette.assign(data + length - kPaletteSize, data + length);

    const int64_t width = Width();
    const int64_t height = Height();
    if (width <= 0 || height <= 0 || width * height > kMaxPixels)
    {
        return -3;
    }
    const size_t count = static_cast<size_t>(width * height);
    try
    {
        m_pixels.assign(count, 0);
    }
    catch (const std::bad_alloc&)
    {
        m_pixels.clear();
        return -3;
    }
    size_t written = 0;
    size_t at = kHeaderSize;
    while (written < count && at < length)
    {
        const uint8_t byte = data[at++];
        if (byte < 0xC0)
        {
            m_pixels[written++] = byte;
            continue;
        }
        if (at >= length)
        {
            break;
        }
        const uint8_t value = data[at++];
        for (int run = byte & 0x3F; run > 0 && written < count; --run)
        {
            m_pixels[written++] = value;
        }
    }
    m_loaded = true;
    return 0;
}

size_t PcxImage::Encode()
{
    m_encoded.clear();
    if (m_pixels.empty())
    {
        return 0;
    }
    const size_t width = static_cast<size_t>(Width());
    std::vector<uint8_t> work;
    // Two bytes a pixel is the longest an encoding can be.
    work.reserve(2 * m_pixels.size());
    size_t column = 0;
    size_t i = 0;
    while (i < m_pixels.size())
    {
        const uint8_t value = m_pixels[i];
        size_t run = 1;
        while (i + run < m_pixels.size() && column + run < width && run < 63 && m_pixels[i + run] == value)
        {
            ++run;
        }
        if (run == 1 && value < 0xC0)
        {
            work.push_back(value);
        }
        else
        {
            work.push_back(static_cast<uint8_t>(0xC0 + run));
            work.push_back(value);
        }
        i += run;
        column += run;
        if (column >= width)
        {
            column = 0;
        }
    }
    m_encoded = std::move(work);
    return m_encoded.size();
}

void PcxImage::Release()
{
    if (!m_loaded)
    {
        return;
    }
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_encoded.clear();
    m_encoded.shrink_to_fit();
    m_palette.clear();
    m_palette.shrink_to_fit();
    m_loaded = false;
}

} // namespace tessmor
