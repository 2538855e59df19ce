// Writer of small 8-bit PCX files for the PCX reader's tests and fuzz seeds: a header with the
// given bounds (optionally with its 16-bit fields big-endian), run-length pixel data given as
// bytes, and a 256-colour palette at the end.
#pragma once

#include <cstdint>
#include <vector>

namespace pcxtest
{

struct PcxFile
{
    uint8_t version = 5;
    int16_t xmin = 0;
    int16_t ymin = 0;
    int16_t xmax = 0;
    int16_t ymax = 0;
    uint16_t bytesPerLine = 0;
    bool bigEndian = false;
    // The bytes after the header: runs and literals as they stand in the file.
    std::vector<uint8_t> data;
    // 768 bytes; empty gives a grey ramp.
    std::vector<uint8_t> palette;
};

// Pixels as literals, with 0xC1 before each value of 192 or more.
inline std::vector<uint8_t> LiteralRuns(const std::vector<uint8_t>& pixels)
{
    std::vector<uint8_t> out;
    for (const uint8_t p : pixels)
    {
        if (p >= 0xC0)
        {
            out.push_back(0xC1);
        }
        out.push_back(p);
    }
    return out;
}

inline std::vector<uint8_t> WritePcx(const PcxFile& file)
{
    std::vector<uint8_t> bytes(128, 0);
    bytes[0] = 10;
    bytes[1] = file.version;
    bytes[2] = 1;
    bytes[3] = 8;
    auto put = [&](int offset, uint16_t value)
    {
        bytes[offset + (file.bigEndian ? 1 : 0)] = static_cast<uint8_t>(value);
        bytes[offset + (file.bigEndian ? 0 : 1)] = static_cast<uint8_t>(value >> 8);
    };
    put(4, static_cast<uint16_t>(file.xmin));
    put(6, static_cast<uint16_t>(file.ymin));
    put(8, static_cast<uint16_t>(file.xmax));
    put(10, static_cast<uint16_t>(file.ymax));
    put(12, 72);
    put(14, 72);
    bytes[65] = 1;
    put(66, file.bytesPerLine != 0 ? file.bytesPerLine : static_cast<uint16_t>(file.xmax - file.xmin + 1));
    put(68, 1);
    bytes.insert(bytes.end(), file.data.begin(), file.data.end());
    if (file.palette.size() == 768)
    {
        bytes.insert(bytes.end(), file.palette.begin(), file.palette.end());
    }
    else
    {
        for (int i = 0; i < 256; ++i)
        {
            for (int c = 0; c < 3; ++c)
            {
                bytes.push_back(static_cast<uint8_t>(i));
            }
        }
    }
    return bytes;
}

} // namespace pcxtest
