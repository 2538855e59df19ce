// The compressed gump message (0xDD): its record, the zlib blocks of layout and text, and the
// text lines. Every length comes from the server, so each is checked against the bytes present.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QMNetMessageReceive;

// An inflated block may not claim more than this; larger claims are refused before any
// allocation.
constexpr uint32_t kMaxInflatedGumpBlock = 1u << 20;

struct CompressedGumpRecord
{
    uint32_t serial = 0;
    uint32_t gumpId = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint32_t layoutLength = 0;
    std::vector<uint8_t> layout;
    uint32_t lineCount = 0;
    uint32_t textLength = 0;
    std::vector<uint8_t> text;
};

// Reads the message body behind its length field. A missing word reads 0; a block length beyond
// the bytes left refuses the whole gump (false) before anything is allocated.
bool ReadCompressedGumpRecord(QMNetMessageReceive& message, CompressedGumpRecord& record);

// A 4-byte big-endian size, then a zlib stream of that many bytes. Size 0 gives an empty result.
// On any failure (short block, size above kMaxInflatedGumpBlock, zlib error) the output is left
// as it was. On success the output holds exactly the bytes zlib produced.
bool InflateGumpBlock(const std::vector<uint8_t>& block, std::vector<uint8_t>& out);

// Up to lineCount lines of a 16-bit count and that many UTF-16 units, all big-endian; decoding
// stops at the first line that is not whole.
void DecodeGumpTextLines(const std::vector<uint8_t>& bytes, uint32_t lineCount,
                         std::vector<std::u16string>& out);
