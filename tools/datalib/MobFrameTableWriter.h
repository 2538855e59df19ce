// Mobile frame tables (asset type 16) built from frame images: the 40-byte header with the
// extents, the 4-byte palette entries, the sorted 16-byte frame records and their run-length
// data. Used by the tests, the fuzz seeds and the demonstration mobiles.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct MobFrameImageRecord
{
    uint16_t key = 0;
    uint16_t number = 1;
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    std::vector<uint8_t> runs;
    // Written in place of the true offset from the record to its data.
    std::optional<uint32_t> dataOffsetOverride;
};

struct MobFrameTableRecord
{
    // The table's declared extents: left, top, right, bottom.
    std::array<int16_t, 4> extents{0, 0, 0, 0};
    // b0 red, b1 green, b2 blue, b3 0 for an entry that takes the hue's ramp colour at b0.
    std::vector<std::array<uint8_t, 4>> palette;
    // Written in the order given (keep them sorted by key, number).
    std::vector<MobFrameImageRecord> frames;
};

std::vector<uint8_t> WriteMobFrameTable(const MobFrameTableRecord& table);

// Run-length rows of palette indices, width x height, row by row; index 0 is transparent (a skip)
// and every other index is an opaque texel of a run without edge texels.
std::vector<uint8_t> EncodeMobFrameRuns(int32_t width, int32_t height, const std::vector<uint8_t>& indices);
