// Frame records, the run-length walk and its two destinations (colour image and coverage mask).
#include "render/components/MobFrameImage.h"

#include "files/assets/Blob.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "world/definitions/QMMobFrameSet.h"

#include <cstring>

namespace
{
constexpr uint32_t kFrameTableCountAt = 32;
constexpr uint32_t kFrameTableOffsetAt = 36;
constexpr uint32_t kSolidWeight = 16;

template <typename T> T ReadFrameValue(const uint8_t* at)
{
    T value{};
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Walks the rows of a frame, calling visit(column, row, palette index, weight 1..16) for every
// texel the data gives inside the frame, weight 16 being a plain write. False when the data ends
// before the last row does, or the frame has no texels.
template <typename Visit> bool WalkFrameRuns(const MobFrameEntry& frame, Visit&& visit)
{
    const int32_t width = frame.Width();
    const int32_t height = frame.Height();
    if (width == 0 || height == 0 || frame.data == nullptr)
        return false;
    const uint8_t* at = frame.data;
    const uint8_t* const end = frame.data + frame.dataSize;
    int32_t column = 0;
    int32_t row = 0;
    const auto advance = [&](int32_t count)
    {
        column += count;
        while (column >= width && row < height)
        {
            column -= width;
            ++row;
        }
    };
    // One texel of a run: false when its index byte is missing.
    const auto texel = [&](uint32_t weight)
    {
        if (row >= height)
            return true;
        if (at == end)
            return false;
        visit(column, row, *at++, weight);
        advance(1);
        return true;
    };
    while (row < height)
    {
        if (at == end)
            return false;
        const uint8_t code = *at++;
        if (code < 128)
        {
            advance(code);
            continue;
        }
        if (at == end)
            return false;
        const uint8_t edges = *at++;
        const uint32_t lead = edges >> 4;
        const uint32_t trail = edges & 0x0Fu;
        if (lead != 0 && !texel(lead))
            return false;
        for (uint32_t i = 0; i < code - 128u; ++i)
            if (!texel(kSolidWeight))
                return false;
        if (trail != 0 && !texel(trail))
            return false;
    }
    return true;
}

// The destination index of a frame texel, or -1 outside the target.
int64_t FrameTargetIndex(const MobFrameEntry& frame, const MobFrameTarget& target, bool mirrored,
                         int32_t column, int32_t row)
{
    const int64_t x = int64_t{target.anchorColumn} +
                      (mirrored ? -int64_t{frame.left} - 1 - column : int64_t{frame.left} + column);
    const int64_t y = int64_t{target.anchorRow} + frame.top + row;
    if (x < 0 || y < 0 || x >= target.width || y >= target.height)
        return -1;
    return y * target.pitch + x;
}

bool IsTargetUsable(const MobFrameTarget& target)
{
    return target.width > 0 && target.height > 0 && target.pitch >= target.width;
}
} // namespace

bool GetFrameTableBounds(const QMMobFrameSet& table, uint32_t& count, uint32_t& offset)
{
    count = 0;
    offset = 0;
    const std::shared_ptr<Blob>& record = table.GetRecord();
    if (record == nullptr || record->GetData() == nullptr || record->GetSize() < kFrameTableOffsetAt + 4)
        return false;
    const uint8_t* const data = record->GetData();
    const uint32_t n = ReadFrameValue<uint32_t>(data + kFrameTableCountAt);
    const uint32_t at = ReadFrameValue<uint32_t>(data + kFrameTableOffsetAt);
    if (uint64_t{at} + uint64_t{n} * MobFrameEntry::kRecordSize > record->GetSize())
        return false;
    count = n;
    offset = at;
    return true;
}

std::optional<MobFrameEntry> ReadFrameEntry(const QMMobFrameSet& table, uint32_t index)
{
    uint32_t count = 0;
    uint32_t offset = 0;
    if (!GetFrameTableBounds(table, count, offset) || index >= count)
        return std::nullopt;
    const std::shared_ptr<Blob>& blob = table.GetRecord();
    const uint64_t size = blob->GetSize();
    const uint64_t start = uint64_t{offset} + uint64_t{index} * MobFrameEntry::kRecordSize;
    const uint8_t* const record = blob->GetData() + start;
    MobFrameEntry entry;
    entry.key = ReadFrameValue<uint16_t>(record);
    entry.number = ReadFrameValue<uint16_t>(record + 2);
    entry.left = ReadFrameValue<int16_t>(record + 4);
    entry.top = ReadFrameValue<int16_t>(record + 6);
    entry.right = ReadFrameValue<int16_t>(record + 8);
    entry.bottom = ReadFrameValue<int16_t>(record + 10);
    const uint64_t dataAt = start + ReadFrameValue<uint32_t>(record + 12);
    if (dataAt > size)
        return std::nullopt;
    entry.record = record;
    entry.data = blob->GetData() + dataAt;
    entry.dataSize = static_cast<size_t>(size - dataAt);
    return entry;
}

std::optional<MobFrameEntry> FindFrameEntry(const QMMobFrameSet& table, uint16_t key, uint16_t number)
{
    uint32_t count = 0;
    uint32_t offset = 0;
    if (!GetFrameTableBounds(table, count, offset))
        return std::nullopt;
    const uint8_t* const records = table.GetRecord()->GetData() + offset;
    const uint32_t wanted = uint32_t{key} << 16 | number;
    uint32_t low = 0;
    uint32_t high = count;
    while (low < high)
    {
        const uint32_t middle = low + (high - low) / 2;
        const uint8_t* const record = records + uint64_t{middle} * MobFrameEntry::kRecordSize;
        const uint32_t found =
            uint32_t{ReadFrameValue<uint16_t>(record)} << 16 | ReadFrameValue<uint16_t>(record + 2);
        if (found == wanted)
            return ReadFrameEntry(table, middle);
        if (found < wanted)
            low = middle + 1;
        else
            high = middle;
    }
    return std::nullopt;
}

std::shared_ptr<PaletteData> GetFramePalette(const QMMobFrameSet& table, int32_t hue)
{
    return QMObjectComponentAnimationMob::GetHuedPalette(table, hue);
}

bool IsFrameDataComplete(const MobFrameEntry& frame)
{
    return WalkFrameRuns(frame, [](int32_t, int32_t, uint8_t, uint32_t) {});
}

uint32_t BlendFrameTexel(uint32_t destination, uint32_t source, uint32_t weight)
{
    // Two channels at a time: each 8-bit product sum fits in the 16 bits between them.
    const uint32_t keep = kSolidWeight - weight;
    const uint32_t evenChannels =
        (((destination & 0x00FF00FFu) * keep + (source & 0x00FF00FFu) * weight) >> 4) & 0x00FF00FFu;
    const uint32_t oddChannels =
        ((((destination >> 8) & 0x00FF00FFu) * keep + ((source >> 8) & 0x00FF00FFu) * weight) >> 4) &
        0x00FF00FFu;
    return evenChannels | oddChannels << 8;
}

bool DrawFrame(const MobFrameEntry& frame, const PaletteData& palette, uint32_t* pixels,
               const MobFrameTarget& target, bool mirrored)
{
    if (pixels == nullptr || !IsTargetUsable(target) || !IsFrameDataComplete(frame))
        return false;
    const std::vector<uint32_t>& colours = palette.colours;
    WalkFrameRuns(frame,
                  [&](int32_t column, int32_t row, uint8_t index, uint32_t weight)
                  {
                      const int64_t at = FrameTargetIndex(frame, target, mirrored, column, row);
                      if (at < 0)
                          return;
                      const uint32_t colour = index < colours.size() ? colours[index] : 0;
                      pixels[at] =
                          weight == kSolidWeight ? colour : BlendFrameTexel(pixels[at], colour, weight);
                  });
    return true;
}

bool DecodeFrameMask(const MobFrameEntry& frame, uint8_t* mask, const MobFrameTarget& target, uint8_t value)
{
    if (mask == nullptr || !IsTargetUsable(target) || !IsFrameDataComplete(frame))
        return false;
    WalkFrameRuns(frame,
                  [&](int32_t column, int32_t row, uint8_t, uint32_t)
                  {
                      const int64_t at = FrameTargetIndex(frame, target, false, column, row);
                      if (at >= 0)
                          mask[at] = value;
                  });
    return true;
}
