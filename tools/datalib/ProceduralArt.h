// Procedural art for the demonstration data, the fixtures and the benchmarks: small images drawn
// from formulas (written as 32-bit Targa files), the hue list with its 256 x 2 hue bitmaps, and
// the hue texture rows that match them.
#pragma once

#include "tools/datalib/HueTextureWriter.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Pixels row by row from the top, 0xAARRGGBB.
struct ArtImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
};

// Squares of `cell` pixels in two colours.
ArtImage MakeCheckerArt(uint32_t width, uint32_t height, uint32_t cell, uint32_t first, uint32_t second);
// A tree: a brown trunk under a round green crown, transparent around them.
ArtImage MakeTreeArt(uint32_t width, uint32_t height);
// A round bush of yellow-green leaves filling the image's lower part; clear elsewhere.
ArtImage MakeBushArt(uint32_t width, uint32_t height);
// A ground diamond of planks, transparent outside the diamond.
ArtImage MakeFloorArt(uint32_t width, uint32_t height);
// An item: a rounded body in `colour` (0xAARRGGBB), lit from the top, with a dark rim;
// transparent around it.
ArtImage MakeItemArt(uint32_t width, uint32_t height, uint32_t colour);
// A soft white disc fading to transparent, for light sprites.
ArtImage MakeGlowArt(uint32_t size);

// A sheet of `columns` x `rows` square cels of `cell` pixels, a flame in each (white-hot at the
// base, orange at the tips, transparent around), flickering from cel to cel, row by row.
ArtImage MakeFlameSheetArt(uint32_t cell, uint32_t columns, uint32_t rows);

// Uncompressed true-colour Targa (image type 2, 32 bits, top-down).
std::vector<uint8_t> WriteTga32(const ArtImage& image);

// One hue: its representative colour and its 256-entry ramp, packed 0xAABBGGRR.
struct HueBitmap
{
    uint32_t number = 0;
    uint32_t representative = 0;
    std::array<uint32_t, 256> ramp{};
};

// A 256 x 2 bitmap at 32 bits per pixel, bottom-up: the bottom row starts with the representative
// colour, the top row is the ramp. `pixelOffset` moves the pixels (at least 54).
std::vector<uint8_t> WriteHueBitmap(const HueBitmap& hue, uint32_t pixelOffset = 54);
// The hue with a saturated colour of its own (a ramp from black to that colour).
HueBitmap MakeDemoHue(uint32_t number);
// Hues 1 to 60 and 2500.
std::vector<uint32_t> DemoHueNumbers();
// "number,name" lines, LF-ended.
std::string MakeHueListCsv(const std::vector<HueBitmap>& hues);
// The hue texture rows of the hues (hue id = number), entries 0xAARRGGBB.
std::vector<HueRamp> HueTextureRamps(const std::vector<HueBitmap>& hues);
