// A 512 x 512 window copied from a mapped facet image into a DXT1 texture, against memcpy of the
// same 128 block rows in the same run (goal: within 1.5 times); and one due redraw of the radar
// (its 256 x 256 texture cut and a house of 128 parts read and drawn over it) against the copy of
// the same rectangle alone (goal: within 1.5 times).
//
// Measured (Dec 2026, helpers building beside it, pinned to one core, medians of five, side by
// side, seven runs): the copy of the radar's rectangle 0.96 to 1.08 us, the due redraw 1.34 to
// 1.48 us, 1.24 to 1.44 times (1.39 the middle run): the goal is met. In the same runs before:
// the redraw 1.50 to 1.78 us, 1.53 to 1.69 times (1.62; measured earlier about 1.6 us, some 1.7
// times), while each painted block looked up its sixteen cells one by one and was decoded,
// painted and its encoding found again on every new image, and the kept pass marked a block once
// per row of the house; and first 3.9 us, some 4.1 times, while every new image read each house
// again under its lock and put its parts into the cell map, and encoded its painted blocks anew.
// A new image over the same unchanged houses takes back the cells of the last first pass, and a
// block copied as before is given the painting kept from those cells. What is left beside the
// copy (about three quarters of the redraw): the check of the kept pass (each house found again
// through the multi manager, its types' colours looked up, its blocks marked: about an eighth)
// and the walk and painting of the blocks (about a fifteenth).
// Measured again later that day (load 6.6 to 7.3, pinned to three cores, rows interleaved, medians
// of ten, three runs): the due redraw 0.83 to 0.89 us against 0.59 to 0.62 us for the rectangle's
// copy, 1.40 to 1.43 times: met.
#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "files/fs/FileLog.h"
#include "game_ui/maps/FacetMapImages.h"
#include "game_ui/scenes/RadarTexture.h"
#include "tests/support/FacetImageWriter.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/world/MultiTestWorld.h"
#include "world/data/QMFacetDefinition.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t kFacetSide = 2048;
constexpr uint32_t kWindow = 512;
constexpr uint32_t kOffset = 256;
constexpr uint32_t kRadarSide = 256;
constexpr int32_t kRadarCentre = 1024;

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

// The radar's rectangle around the centre, as its rebuild cuts it.
void BM_CopyRadarRectangle(benchmark::State& state)
{
    Facet();
    NiPixelDataPtr texture = new NiPixelData(kRadarSide, kRadarSide, NiPixelFormat::DXT1, 1, 1);
    const int32_t corner = kRadarCentre - static_cast<int32_t>(kRadarSide / 2);
    for (auto _ : state)
    {
        const qm_maps::MapWindow window = qm_maps::CopyFacetImageBlocks(
            0, 0, qm_maps::kWholeFacetArea, corner, corner, kRadarSide, kRadarSide, 0, texture);
        benchmark::DoNotOptimize(window);
        benchmark::DoNotOptimize(texture->GetPixels(0));
    }
}
BENCHMARK(BM_CopyRadarRectangle);

// A house of two layers of 8 x 8 walls beside the radar's centre.
struct RadarHouse
{
    RadarHouse()
    {
        multis.world.services.AddDefinition(100)->SetRgb(0xFF0000);
        multis.world.services.AddDefinition(101)->SetRgb(0x0000FF);
        std::vector<MultiTestAssets::Part> parts;
        for (int16_t dy = 0; dy < 8; ++dy)
        {
            for (int16_t dx = 0; dx < 8; ++dx)
            {
                parts.push_back({100, dx, dy, 0});
                parts.push_back({101, dx, dy, 10});
            }
        }
        multis.assets.Add(kTestCollection, parts);
        multis.AddHouse(kTestHouse, kTestCollection, kRadarCentre + 6, kRadarCentre - 6);
    }
    ScopedMultiWorld multis;
};

void BM_RadarDueRebuild(benchmark::State& state)
{
    Facet();
    static RadarHouse house;
    qm_scenes::RadarTexture radar;
    radar.SetWindowSize(200, 200, true, false);
    radar.SetCenter(kRadarCentre, kRadarCentre, 0, qm_maps::kWholeFacetArea, 0);
    for (auto _ : state)
    {
        qm_scenes::MarkRadarDirty();
        radar.Update();
        benchmark::DoNotOptimize(radar.GetPixels()->GetPixels(0));
    }
    if (!radar.IsValid())
        state.SkipWithError("the radar's image was not cut");
}
BENCHMARK(BM_RadarDueRebuild);
} // namespace
