// What a pixel copy needs to address level 0 of a canvas's pixels: a snapshot taken once, owning
// nothing, valid while the pixel data lives.
#pragma once

#include <cstdint>

class NiPixelData;

namespace CorvUi
{
class Canvas;

struct PixelView
{
    // Over a canvas's pixel data; a canvas without pixel data gives an empty view (all zero).
    explicit PixelView(const Canvas& canvas);
    // Over pixel data that no canvas holds (may be null: an empty view).
    explicit PixelView(const NiPixelData* pixelData);

    NiPixelData* PixelData = nullptr;
    uint8_t* Base = nullptr; // pixel (0, 0) of level 0; null for block-compressed formats
    uint8_t* Start = nullptr;
    uint32_t Pitch = 0; // Width x BytesPerPixel
    uint32_t BytesPerPixel = 0;
    uint32_t Width = 0;
    uint32_t Height = 0;
    int32_t Format = 0;

private:
    void Fill(const NiPixelData* pixelData);
};
} // namespace CorvUi
