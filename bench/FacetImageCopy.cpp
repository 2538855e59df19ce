// A 512 x 512 window copied from a mapped facet image into a DXT1 texture, against memcpy of the
// same 128 block rows in the same run (goal: within 1.5 times).
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "files/fs/FileLog.h"
#include "game_ui/maps/FacetMapImages.h"
#include "tests/support/FacetImageWriter.h"
#include "tests/support/ScopedTempFolder.h"
#include "world/data/QMFacetDefinition.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kFacetSide = 2048;
constexpr uint32_t kWindow = 512;
constexpr uint32_t kOffset = 256;

struct MappedFacet
{
    MappedFacet()
    {
        SetFileLogSink([](FileLogLevel, const char*) {});
        NiInit(nullptr);
        auto definition = std::make_shared<QMFacetDefinition>(0, 1, kFacetSide, kFacetSide, 0, 0, 0);
        qm_maps::SetFacetDefinitionSource([definition](uint32_t) { return definition; });
        qm_maps::SetFacetImageFolder(folder.Path() + "/");
        bytes = facetimage::TracedFacetImage(kFacetSide, kFacetSide, 1, 1);
        folder.WriteFile(qm_maps::BuildFacetImageName(0, 0), bytes);
        qm_maps::LoadFacetImage(0);
    }
    ScopedTempFolder folder;
    std::vector<uint8_t> bytes;
};

MappedFacet& Facet()
{
    static MappedFacet facet;
    return facet;
}

void BM_CopyFacetImageBlocks(benchmark::State& state)
{
    Facet();
    NiPixelDataPtr texture = new NiPixelData(kWindow, kWindow, NiPixelFormat::DXT1, 1, 1);
    for (auto _ : state)
    {
        const qm_maps::MapWindow window = qm_maps::CopyFacetImageBlocks(
            0, 0, qm_maps::kWholeFacetArea, kOffset, kOffset, kWindow, kWindow, 0, texture);
        benchmark::DoNotOptimize(window);
        benchmark::DoNotOptimize(texture->GetPixels(0));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWindow * kWindow / 2);
}
BENCHMARK(BM_CopyFacetImageBlocks);

void BM_MemcpyRows(benchmark::State& state)
{
    const std::vector<uint8_t>& source = Facet().bytes;
    std::vector<uint8_t> destination(kWindow * kWindow / 2);
    const size_t rowBytes = kWindow / 4 * 8;
    const size_t sourceRowBytes = kFacetSide / 4 * 8;
    for (auto _ : state)
    {
        for (size_t row = 0; row < kWindow / 4; ++row)
            std::memcpy(destination.data() + row * rowBytes,
                        source.data() + 128 + (row + kOffset / 4) * sourceRowBytes + kOffset / 4 * 8,
                        rowBytes);
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kWindow * kWindow / 2);
}
BENCHMARK(BM_MemcpyRows);
} // namespace
