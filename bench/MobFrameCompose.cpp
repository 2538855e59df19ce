// Composing a mobile's picture on a cache miss: three run-length layers (body, shirt, cloak with
// edge texels) decoded through their palettes into one 32-bit image, against copying an image of
// the same size (the bandwidth floor). Texels per second are reported for both.
#include "render/components/MobAnimTexture.h"
#include "tests/support/BlobBytes.h"
#include "tools/datalib/MobFrameTableWriter.h"
#include "world/definitions/QMMobFrameSet.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
// A layer of width x height with a solid middle, edge-blended sides and transparent margins.
MobFrameImageRecord BenchLayer(int16_t width, int16_t height, int16_t margin)
{
    MobFrameImageRecord frame;
    frame.left = static_cast<int16_t>(-width / 2);
    frame.top = static_cast<int16_t>(-height);
    frame.right = static_cast<int16_t>(width - width / 2);
    frame.bottom = 0;
    for (int16_t row = 0; row < height; ++row)
    {
        const int solid = width - 2 * margin - 2;
        frame.runs.push_back(static_cast<uint8_t>(margin));
        frame.runs.push_back(static_cast<uint8_t>(128 + solid));
        frame.runs.push_back(0x88);
        for (int i = 0; i < solid + 2; ++i)
            frame.runs.push_back(static_cast<uint8_t>(1 + (row + i) % 200));
        frame.runs.push_back(static_cast<uint8_t>(margin));
    }
    return frame;
}

MobDrawRecords BenchRecords()
{
    static std::vector<std::shared_ptr<QMMobFrameSet>> tables;
    static auto palette = std::make_shared<PaletteData>();
    if (tables.empty())
    {
        palette->colours.resize(256);
        for (uint32_t i = 0; i < 256; ++i)
            palette->colours[i] = 0xFF000000u | i << 16 | (255 - i) << 8 | (i * 7 & 0xFF);
        palette->count = 256;
        const int16_t sizes[3][3] = {{44, 90, 6}, {36, 50, 4}, {50, 80, 3}};
        for (const auto& size : sizes)
        {
            MobFrameTableRecord table;
            table.frames.push_back(BenchLayer(size[0], size[1], size[2]));
            tables.push_back(std::make_shared<QMMobFrameSet>(MakeBlobFromBytes(WriteMobFrameTable(table))));
        }
    }
    MobDrawRecords records;
    for (const auto& table : tables)
    {
        MobDrawRecord record;
        record.frameTable = table;
        record.frame = *ReadFrameEntry(*table, 0);
        record.palette = palette;
        record.x = 0;
        record.y = 10;
        records.push_back(record);
    }
    return records;
}

void BM_ComposeThreeLayers(benchmark::State& state)
{
    const MobDrawRecords records = BenchRecords();
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;
    for (auto _ : state)
    {
        MobAnimTextureCache::ComposePixels(records, width, height, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["texels/s"] =
        benchmark::Counter(static_cast<double>(width) * height * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComposeThreeLayers);

void BM_CopySameSizeImage(benchmark::State& state)
{
    const MobDrawRecords records = BenchRecords();
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> source;
    MobAnimTextureCache::ComposePixels(records, width, height, source);
    std::vector<uint32_t> copy(source.size());
    for (auto _ : state)
    {
        std::memcpy(copy.data(), source.data(), source.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["texels/s"] =
        benchmark::Counter(static_cast<double>(width) * height * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopySameSizeImage);
} // namespace
