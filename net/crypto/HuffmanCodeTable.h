// The fixed Huffman code of the game server's stream, shared by the decoder and the test tools.
#pragma once

#include <cstdint>

struct HuffmanCode
{
    int32_t bitLength;
    int32_t value;
};

constexpr int32_t kHuffmanSymbolCount = 257;
constexpr int32_t kHuffmanEndOfUnit = 256;

extern const HuffmanCode kHuffmanCodes[kHuffmanSymbolCount];
