// Expands DXT1, DXT3 and DXT5 pixel data to 32-bit RGBA, block by block.
#pragma once

#include "engine/core/NiPixelData.h"

#include <cstdint>

class NiDXTDecoder
{
public:
    NiDXTDecoder();

    // New RGBA32 pixel data of the source's size, levels and faces; null for other formats.
    NiPixelDataPtr Decompress(const NiPixelData& source);

private:
    using AlphaRoutine = void (*)(const NiDXTDecoder& decoder, const uint8_t* block, uint8_t* out);
    using ColorRoutine = void (*)(const uint8_t* block, uint8_t* out, bool fourColor);

    static void DecodeExplicitAlpha(const NiDXTDecoder& decoder, const uint8_t* block, uint8_t* out);
    static void DecodeInterpolatedAlpha(const NiDXTDecoder& decoder, const uint8_t* block, uint8_t* out);
    static void DecodeColor(const uint8_t* block, uint8_t* out, bool fourColor);

    // The low and high nibble of each byte, widened to 8 bits.
    uint8_t m_aucNibbleTable[256][2];
};
