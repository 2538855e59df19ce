// Server side of the game stream's compression: encodes bytes into units of the fixed Huffman
// code, each closed by the end marker and zero filler up to the byte boundary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One unit holding the given bytes.
std::vector<uint8_t> EncodeHuffmanUnit(const uint8_t* data, size_t size);
inline std::vector<uint8_t> EncodeHuffmanUnit(const std::vector<uint8_t>& data)
{
    return EncodeHuffmanUnit(data.data(), data.size());
}
// Appends one unit to out.
void AppendHuffmanUnit(std::vector<uint8_t>& out, const uint8_t* data, size_t size);
