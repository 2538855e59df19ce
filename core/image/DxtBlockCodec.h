// Compression and expansion of single 4x4 colour blocks of DXT1, DXT3 and DXT5 textures for the
// data-build tools: 24 endpoint-search encoders (two palette modes, four weightings, three
// qualities), the alpha-half encoders, the three block decoders and the compositing of a block
// through DXT3 alpha.
// Pixels are A8R8G8B8 words, 16 to a block in row-major order.
#pragma once

#include <cstdint>

namespace tessmor
{

// Writes the 8-byte DXT1 colour block. `weights` is read only by columns 6 to 11: 16 bytes (one
// weight a pixel) for columns 6 to 8, 48 bytes (blue, green, red weights a pixel) for 9 to 11.
using ColorBlockEncoder = void (*)(uint8_t* block, const uint32_t* pixels, const uint8_t* weights);

constexpr int kColorBlockEncoderRows = 2;
constexpr int kColorBlockEncoderColumns = 12;

// Row 0: four-colour blocks; row 1: three colours with index 3 for transparent pixels (alpha
// below 128). Columns 0-2: fixed channel weights; 3-5: times the pixel's alpha; 6-8: times the
// weight map; 9-11: the channel weight map. Within each group of three, quality 0, 1, 2.
extern const ColorBlockEncoder ColorBlockEncoderTable[kColorBlockEncoderRows * kColorBlockEncoderColumns];

// Calls the encoder at (row, column) of the table; without a weight map columns 6 to 11 find
// every weight 0 and take their unweighted fallback. Rows and columns out of range write nothing.
void EncodeColorBlock(int row, uint8_t* block, const uint32_t* pixels, int column,
                      const uint8_t* weights = nullptr);

// Expands the 8-byte block; in three-colour mode index 3 is transparent black, written only when
// `overwrite` is true.
void DecodeDxt1Block(uint32_t* pixels, const uint8_t* block, bool overwrite);
// Expands the 16-byte block: explicit 4-bit alpha, then the colour half, whose endpoints' order
// chooses its mode as in DXT1 unless `fourColour` (the way a graphics card reads it) is set.
void DecodeDxt3Block(uint32_t* pixels, const uint8_t* block, bool fourColour = false);
// Expands the 16-byte block: the interpolated alpha half (eight levels when the first endpoint is
// the greater, else six with 0 and 255), then the colour half, always in four-colour mode.
void DecodeDxt5Block(uint32_t* pixels, const uint8_t* block);

// Writes the 8-byte DXT3 alpha half: each pixel's alpha rounded to 4 bits.
void EncodeDxt3AlphaBlock(uint8_t* alphaHalf, const uint32_t* pixels);
// Writes the 8-byte DXT5 alpha half: the eight-level ramp between the block's extremes, or the
// six-level one between the extremes other than 0 and 255 when that errs less.
void EncodeDxt5AlphaBlock(uint8_t* alphaHalf, const uint32_t* pixels);

// `coverage` 0 keeps the destination, 256 takes the source colour with alpha 255.
uint32_t BlendPixel(uint32_t destination, uint32_t source, uint32_t coverage);
// Blends each source pixel into its destination with the 8-byte DXT3 alpha half as coverage.
void CompositeAlphaBlock(const uint32_t* source, uint32_t* destination, const uint8_t* alphaHalf);

} // namespace tessmor
