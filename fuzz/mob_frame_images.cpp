// Fuzz target: arbitrary bytes as a mobile frame table (asset type 16): every frame record it
// declares is looked up, decoded through its hued palettes into a small image (plain and
// mirrored) and into a coverage mask, all of which must stay inside the record and the targets.
#include "files/assets/Blob.h"
#include "files/fs/FileSystem.h"
#include "render/components/MobFrameImage.h"
#include "world/definitions/QMMobFrameSet.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kMaxFrames = 64;
constexpr int32_t kSide = 96;

std::shared_ptr<Blob> CopyFrameTable(const uint8_t* data, size_t size)
{
    auto blob = std::make_shared<Blob>();
    if (size > 0)
    {
        auto* copy = static_cast<uint8_t*>(FileSystem::AllocateBuffer(size, "fuzz"));
        std::memcpy(copy, data, size);
        blob->Assign(copy, static_cast<uint32_t>(size));
    }
    return blob;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const QMMobFrameSet table(CopyFrameTable(data, size));
    const std::shared_ptr<PaletteData> palette = GetFramePalette(table, 0);
    const std::shared_ptr<PaletteData> shadow = GetFramePalette(table, 0x4001);
    const PaletteData empty;
    std::vector<uint32_t> image(static_cast<size_t>(kSide * kSide));
    std::vector<uint8_t> mask(static_cast<size_t>(kSide * kSide));
    const MobFrameTarget target{kSide, kSide, kSide, kSide / 2, kSide - 8};
    uint32_t count = 0;
    uint32_t offset = 0;
    GetFrameTableBounds(table, count, offset);
    for (uint32_t i = 0; i < count && i < kMaxFrames; ++i)
    {
        const auto entry = ReadFrameEntry(table, i);
        if (!entry)
            continue;
        FindFrameEntry(table, entry->key, entry->number);
        DrawFrame(*entry, palette != nullptr ? *palette : empty, image.data(), target, false);
        DrawFrame(*entry, shadow != nullptr ? *shadow : empty, image.data(), target, true);
        DecodeFrameMask(*entry, mask.data(), target, 0xFF);
    }
    return 0;
}
