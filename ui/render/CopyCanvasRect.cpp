// Copying a rectangle between canvases, cut to both images: byte for byte, from alpha to colour, or
// between 32-bit layouts whose colour components lie in another byte order.
#include "ui/render/CopyCanvasRect.h"

#include "engine/core/NiPixelData.h"
#include "ui/definitions/UiLogSink.h"
#include "ui/render/Canvas.h"
#include "ui/render/PixelView.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace CorvUi
{
namespace
{
constexpr int32_t kCanvasFormatRgba = NiPixelFormat::FORMAT_RGBA;
constexpr int32_t kCanvasFormatOneChannel = NiPixelFormat::FORMAT_ONE_CHANNEL;

// The byte of the alpha component in a 32-bit pixel of 8-bit components; -1 when there is none.
int32_t CanvasAlphaByte(const NiPixelData& data)
{
    const NiPixelFormat& format = data.GetPixelFormat();
    int32_t offset = 0;
    for (uint32_t i = 0; i < format.GetNumComponents(); ++i)
    {
        NiPixelFormat::ComponentDesc desc{};
        if (!format.GetComponent(i, desc))
            return -1;
        if (desc.m_ucBPC != 8)
            return -1;
        if (desc.m_eComponent == NiPixelFormat::COMP_ALPHA)
            return offset;
        ++offset;
    }
    return -1;
}

// The byte of each of red, green, blue and alpha in a 32-bit pixel of four 8-bit components;
// false for any other layout. A format without alpha reports -1 for it.
bool CanvasComponentBytes(const NiPixelData& data, int32_t (&bytes)[4])
{
    const NiPixelFormat& format = data.GetPixelFormat();
    if (format.GetBitsPerPixel() != 32 || format.GetNumComponents() != 4)
        return false;
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = -1;
    for (uint32_t i = 0; i < 4; ++i)
    {
        NiPixelFormat::ComponentDesc desc{};
        if (!format.GetComponent(i, desc) || desc.m_ucBPC != 8)
            return false;
        if (desc.m_eComponent <= NiPixelFormat::COMP_ALPHA)
            bytes[desc.m_eComponent] = static_cast<int32_t>(i);
    }
    return bytes[0] >= 0 && bytes[1] >= 0 && bytes[2] >= 0;
}
} // namespace

uint32_t CopyCanvasRect(Canvas& destination, int32_t x, int32_t y, const Canvas& source, int32_t sourceX,
                        int32_t sourceY, int32_t width, int32_t height)
{
    const PixelView to(destination);
    const PixelView from(source);
    if (!to.Base || !from.Base)
        return 0;

    // The format code alone does not tell the byte order: RGBA32 and BGRA32 share it, and a plain
    // copy between them would swap red and blue.
    bool plain = to.Format == from.Format && to.BytesPerPixel == from.BytesPerPixel;
    int32_t fromBytes[4] = {};
    int32_t toBytes[4] = {};
    bool reorder = false;
    if (plain && to.BytesPerPixel == 4 && CanvasComponentBytes(*from.PixelData, fromBytes) &&
        CanvasComponentBytes(*to.PixelData, toBytes))
    {
        reorder = !std::equal(std::begin(fromBytes), std::end(fromBytes), std::begin(toBytes));
        plain = !reorder;
    }
    int32_t alphaByte = -1;
    if (!plain && !reorder)
    {
        if (from.Format == kCanvasFormatOneChannel && from.BytesPerPixel == 1 &&
            to.Format == kCanvasFormatRgba && to.BytesPerPixel == 4)
            alphaByte = CanvasAlphaByte(*to.PixelData);
        if (alphaByte < 0)
        {
            WriteUiLog(nullptr, kUiLogFilterError,
                       "Canvas copy from format %d (%u bytes) to format %d (%u bytes) is not supported",
                       from.Format, from.BytesPerPixel, to.Format, to.BytesPerPixel);
            return 0;
        }
    }

    // Work in 64 bits so that no sum of coordinates and sizes can wrap.
    int64_t sx = sourceX, sy = sourceY, dx = x, dy = y;
    int64_t w = width < 0 ? static_cast<int64_t>(from.Width) - sx : width;
    int64_t h = height < 0 ? static_cast<int64_t>(from.Height) - sy : height;
    // Cut the rectangle to the source.
    if (sx < 0)
    {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0)
    {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    w = std::min<int64_t>(w, static_cast<int64_t>(from.Width) - sx);
    h = std::min<int64_t>(h, static_cast<int64_t>(from.Height) - sy);
    // And to the destination.
    if (dx < 0)
    {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0)
    {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    w = std::min<int64_t>(w, static_cast<int64_t>(to.Width) - dx);
    h = std::min<int64_t>(h, static_cast<int64_t>(to.Height) - dy);
    if (w <= 0 || h <= 0)
        return 0;

    for (int64_t row = 0; row < h; ++row)
    {
        const uint8_t* in = from.Start + (sy + row) * from.Pitch + sx * from.BytesPerPixel;
        uint8_t* out = to.Base + (dy + row) * to.Pitch + dx * to.BytesPerPixel;
        if (plain)
        {
            std::memcpy(out, in, static_cast<size_t>(w) * to.BytesPerPixel);
            continue;
        }
        if (reorder)
        {
            for (int64_t column = 0; column < w; ++column, in += 4, out += 4)
            {
                for (size_t component = 0; component < 4; ++component)
                {
                    if (toBytes[component] < 0)
                        continue;
                    out[toBytes[component]] = fromBytes[component] >= 0 ? in[fromBytes[component]] : 0xFF;
                }
            }
            continue;
        }
        for (int64_t column = 0; column < w; ++column, out += 4)
        {
            std::memset(out, 0xFF, 4);
            out[alphaByte] = in[column];
        }
    }
    to.PixelData->MarkAsChanged();
    return static_cast<uint32_t>(w * h);
}

uint32_t CopyCanvasRect(Canvas& destination, int32_t x, int32_t y, const Canvas& source)
{
    return CopyCanvasRect(destination, x, y, source, 0, 0, -1, -1);
}
} // namespace CorvUi
