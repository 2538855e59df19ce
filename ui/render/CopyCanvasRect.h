// The rectangle copy between canvases. Pixels are addressed only through a view over each
// canvas and the copy is cut to both views, so it never reads or writes outside either image.
// Equal formats (same format code and pixel size) copy byte for byte; the one conversion is
// 8-bit alpha into 32-bit colour, written as white with that alpha (glyph pages). Other pairs are
// refused with one UI-log line.
#pragma once

#include <cstdint>

namespace CorvUi
{
class Canvas;

// Copies the rectangle (sourceX, sourceY, width, height) of the source to (x, y) of the
// destination; a negative width or height means up to the source's edge. Returns the number of
// pixels written (0 when nothing was: empty intersection, no destination pixels, refused formats).
// The destination's pixel data is marked changed when anything was written.
uint32_t CopyCanvasRect(Canvas& destination, int32_t x, int32_t y, const Canvas& source, int32_t sourceX,
                        int32_t sourceY, int32_t width, int32_t height);

// The whole source at (x, y) of the destination.
uint32_t CopyCanvasRect(Canvas& destination, int32_t x, int32_t y, const Canvas& source);
} // namespace CorvUi
