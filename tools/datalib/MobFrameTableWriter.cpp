// Mobile frame tables and their run-length rows.
#include "tools/datalib/MobFrameTableWriter.h"

#include "tools/datalib/RecordWriter.h"

#include <algorithm>

std::vector<uint8_t> WriteMobFrameTable(const MobFrameTableRecord& table)
{
    constexpr uint32_t kHeaderSize = 40;
    constexpr uint32_t kRecordSize = 16;
    const auto paletteCount = static_cast<uint32_t>(table.palette.size());
    const auto frameCount = static_cast<uint32_t>(table.frames.size());
    const uint32_t recordsAt = kHeaderSize + paletteCount * 4;
    RecordWriter writer;
    writer.U32(0).U32(0).U32(0).U32(0);
    for (const int16_t extent : table.extents)
        writer.Put(extent);
    writer.U32(paletteCount).U32(kHeaderSize).U32(frameCount).U32(recordsAt);
    for (const auto& entry : table.palette)
        writer.Bytes(entry.data(), entry.size());
    uint32_t dataAt = recordsAt + frameCount * kRecordSize;
    for (uint32_t i = 0; i < frameCount; ++i)
    {
        const MobFrameImageRecord& frame = table.frames[i];
        const uint32_t recordAt = recordsAt + i * kRecordSize;
        writer.U16(frame.key)
            .U16(frame.number)
            .Put(frame.left)
            .Put(frame.top)
            .Put(frame.right)
            .Put(frame.bottom);
        writer.U32(frame.dataOffsetOverride.value_or(dataAt - recordAt));
        dataAt += static_cast<uint32_t>(frame.runs.size());
    }
    for (const MobFrameImageRecord& frame : table.frames)
        writer.Bytes(frame.runs.data(), frame.runs.size());
    return writer.Take();
}

std::vector<uint8_t> EncodeMobFrameRuns(int32_t width, int32_t height, const std::vector<uint8_t>& indices)
{
    std::vector<uint8_t> runs;
    const size_t total = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    size_t at = 0;
    while (at < total)
    {
        const uint8_t index = at < indices.size() ? indices[at] : 0;
        size_t length = 1;
        if (index == 0)
        {
            while (length < 127 && at + length < total &&
                   (at + length >= indices.size() || indices[at + length] == 0))
                ++length;
            runs.push_back(static_cast<uint8_t>(length));
        }
        else
        {
            while (length < 127 && at + length < total && at + length < indices.size() &&
                   indices[at + length] != 0)
                ++length;
            runs.push_back(static_cast<uint8_t>(128 + length));
            runs.push_back(0);
            runs.insert(runs.end(), indices.begin() + static_cast<std::ptrdiff_t>(at),
                        indices.begin() + static_cast<std::ptrdiff_t>(at + length));
        }
        at += length;
    }
    return runs;
}
