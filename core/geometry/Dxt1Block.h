// The DXT1 (BC1) colour block codec on its own, for code that needs nothing else of the geometry
// helpers.
#pragma once

#include <cstdint>

// Pixels are 16 of 4 bytes each (red, green, blue, alpha); a block is the 8-byte BC1 form.
void EncodeDxt1Block(const uint8_t pixels[64], uint8_t block[8]);
void DecodeDxt1Block(const uint8_t block[8], uint8_t pixels[64]);
