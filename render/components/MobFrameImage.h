// The run-length frame images of mobile frame tables: finding a frame by (key, number), decoding
// it through a hued palette into a 32-bit image (edge texels blended by their coverage, mirrored
// about the anchor on request) and into a one-byte coverage mask. The composed mobile textures,
// the paperdoll and the portraits share this one decoder. Every offset and size comes from asset
// data and is checked against the frame table's record; a frame whose data ends early is not
// drawn at all, and every write is clipped to the destination.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QMMobFrameSet;

// The colours of one frame table's palette for one hue, in the composed image's layout
// (alpha, red, green, blue from the high byte down).
struct PaletteData
{
    std::vector<uint32_t> colours;
    uint32_t count = 0;
};

// One 16-byte frame image record of a table, with its run-length data bounded by the record.
struct MobFrameEntry
{
    static constexpr uint32_t kRecordSize = 16;

    uint16_t key = 0;
    uint16_t number = 0;
    // Texels relative to the anchor (the point under the feet); right and bottom exclusive.
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;
    // The record itself (its identity in draw records) and its data up to the table's end.
    const uint8_t* record = nullptr;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;

    int32_t Width() const { return right > left ? right - left : 0; }
    int32_t Height() const { return bottom > top ? bottom - top : 0; }
};

// A destination image: texel (column, row) at pixels[row * pitch + column] for columns below
// width and rows below height. The frame's anchor lies at (anchorColumn, anchorRow).
struct MobFrameTarget
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0; // in elements
    int32_t anchorColumn = 0;
    int32_t anchorRow = 0;
};

// The frame table's record count and offset; false when the table does not lie inside the record.
bool GetFrameTableBounds(const QMMobFrameSet& table, uint32_t& count, uint32_t& offset);
// The record at an index; empty outside the table or when its data offset leaves the record.
std::optional<MobFrameEntry> ReadFrameEntry(const QMMobFrameSet& table, uint32_t index);
// Bisection on (key, number) over the table's sorted records; empty when not there.
std::optional<MobFrameEntry> FindFrameEntry(const QMMobFrameSet& table, uint16_t key, uint16_t number);
// The table's palette for a hue (the layer palettes' own rule); empty when it has none.
std::shared_ptr<PaletteData> GetFramePalette(const QMMobFrameSet& table, int32_t hue);

// Whether the frame's data holds every row; a frame that does not is never drawn.
bool IsFrameDataComplete(const MobFrameEntry& frame);
// One texel blended per 8-bit channel: (d x (16 - w) + s x w) / 16.
uint32_t BlendFrameTexel(uint32_t destination, uint32_t source, uint32_t weight);

// Draws the frame through the palette (indices past its count are transparent black); false and
// nothing drawn when the frame is short or has no texels. Mirrored rows run right to left from
// column -left - 1 of the anchor.
bool DrawFrame(const MobFrameEntry& frame, const PaletteData& palette, uint32_t* pixels,
               const MobFrameTarget& target, bool mirrored);
// Writes the value at every texel the frame covers (edge texels in full); others unchanged.
bool DecodeFrameMask(const MobFrameEntry& frame, uint8_t* mask, const MobFrameTarget& target, uint8_t value);
