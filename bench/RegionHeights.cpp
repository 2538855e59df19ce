// Terrain height queries of a loaded region: 1,000,000 RegionLoader::HeightAt calls over a region
// of 4 x 4 zones (2 x 2 sectors each) against bilinear sampling of one plain float grid holding
// the same heights, in the same run. The goal is within 3x: a query is four sample look-ups
// through the patch grid and a blend over one triangle of the cell.
#include "tests/support/AssetTestData.h"
#include "tests/support/assetdb/ZoneTree.h"
#include "tools/assetdb/zones/RegionLoader.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kZonesPerSide = 4;
constexpr int kZoneSectors = 2;
constexpr int kSectors = kZonesPerSide * kZoneSectors;
constexpr int kSamples = kSectors * tessmor::kPatchSamples;
constexpr int kQueries = 1000000;

struct Fixture
{
    Fixture()
    {
        std::string zonesDat = "[region001]\n";
        for (int zy = 0; zy < kZonesPerSide; ++zy)
        {
            for (int zx = 0; zx < kZonesPerSide; ++zx)
            {
                const int zone = 1 + zy * kZonesPerSide + zx;
                zonesDat += zonetest::ZoneTree::ZoneSection(zone, 1, zx * kZoneSectors, zy * kZoneSectors,
                                                            kZoneSectors, kZoneSectors);
                tree.Zone(zone, kZoneSectors, kZoneSectors);
                const std::string folder = zonetest::ZoneFolder(zone);
                const int pixels = kZoneSectors * tessmor::kPatchSamples;
                tree.Bytes(folder + "/terrain.pcx",
                           zonetest::MapImage(
                               pixels, pixels,
                               [zone](int row, int column)
                               { return static_cast<uint8_t>((row * 7 + column * 13 + zone * 31) & 255); }));
                tree.Bytes(folder + "/offset.pcx",
                           zonetest::MapImage(pixels, pixels,
                                              [](int row, int column) {
                                                  return static_cast<uint8_t>((row / 16 + column / 32) & 15);
                                              }));
            }
        }
        tree.Text("zones.dat", zonesDat);
        if (!tree.Mount(working.Path()))
            return;
        region = tessmor::RegionLoader::Load(1, true, false, false, false);
        if (region == nullptr)
            return;
        // The same heights in one grid; the far row and column repeat the last sample as the
        // region's own queries do at the covered area's edge.
        grid.assign(static_cast<size_t>(kSamples + 1) * (kSamples + 1), 0.0f);
        for (int y = 0; y <= kSamples; ++y)
        {
            for (int x = 0; x <= kSamples; ++x)
                grid[static_cast<size_t>(y) * (kSamples + 1) + x] =
                    region->HeightSample(std::min(x, kSamples - 1), std::min(y, kSamples - 1));
        }
        std::mt19937 random(131);
        std::uniform_real_distribution<float> where(0.0f, kSectors * 8192.0f - 64.0f);
        for (int i = 0; i < kQueries; ++i)
            queries.push_back({where(random), where(random)});
    }

    float GridHeight(float x, float y) const
    {
        const float fx = x * 0.015625f;
        const float fy = y * 0.015625f;
        const float x0 = std::floor(fx);
        const float y0 = std::floor(fy);
        const size_t ix = static_cast<size_t>(x0);
        const size_t iy = static_cast<size_t>(y0);
        const float dx = fx - x0;
        const float dy = fy - y0;
        const float* row = grid.data() + iy * (kSamples + 1) + ix;
        const float* next = row + kSamples + 1;
        return (row[0] * (1 - dx) + row[1] * dx) * (1 - dy) + (next[0] * (1 - dx) + next[1] * dx) * dy;
    }

    ScopedWorkingFolder working;
    zonetest::ZoneTree tree;
    std::unique_ptr<tessmor::RegionLoader> region;
    std::vector<float> grid;
    struct Query
    {
        float x, y;
    };
    std::vector<Query> queries;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// Sums the height of every query, as `height` (fixture, x, y) answers it.
template <class Height> void SumHeights(benchmark::State& state, Height height)
{
    Fixture& f = Shared();
    if (f.region == nullptr)
    {
        state.SkipWithError("the region did not load");
        return;
    }
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (const Fixture::Query& q : f.queries)
            sum += height(f, q.x, q.y);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_RegionHeightAt(benchmark::State& state)
{
    SumHeights(state, [](Fixture& f, float x, float y) { return f.region->HeightAt(x, y); });
}
BENCHMARK(BM_RegionHeightAt)->Unit(benchmark::kMillisecond);

void BM_PlainGridBilinear(benchmark::State& state)
{
    SumHeights(state, [](Fixture& f, float x, float y) { return f.GridHeight(x, y); });
}
BENCHMARK(BM_PlainGridBilinear)->Unit(benchmark::kMillisecond);
} // namespace
