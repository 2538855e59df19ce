// The terrain simplifier on a 1025-side grid of rough heights: building the two triangle trees
// with their error pass (about 4 million nodes), then refining to 20,000 triangles and making the
// skirted shape. No peer fits: no library or plain loop makes these trees and errors short of a
// second simplifier, and a bare pass over the million heights would measure memory traffic, not
// the work; the rows are followed against their own earlier figures.
#include "engine/core/NiInit.h"
#include "tools/assetdb/zones/TerrainMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t kSide = 1025;
constexpr uint32_t kBudget = 20000;

const std::vector<float>& Grid()
{
    static const std::vector<float> grid = []
    {
        std::mt19937 rng(1025);
        std::uniform_real_distribution<float> noise(0.0f, 4.0f);
        std::vector<float> values;
        values.reserve(static_cast<size_t>(kSide) * kSide * 3);
        for (uint32_t y = 0; y < kSide; ++y)
        {
            for (uint32_t x = 0; x < kSide; ++x)
            {
                // Rolling hills with some noise: heights at or below 0.
                const float hills = 40.0f * (1.0f + std::sin(x * 0.013f) * std::cos(y * 0.021f));
                values.push_back(static_cast<float>(x));
                values.push_back(static_cast<float>(y));
                values.push_back(-hills - noise(rng));
            }
        }
        return values;
    }();
    return grid;
}

void BM_TerrainMeshBuild(benchmark::State& state)
{
    static const bool started = (NiInit(nullptr), true);
    benchmark::DoNotOptimize(started);
    const std::vector<float>& grid = Grid();
    for (auto _ : state)
    {
        tessmor::TerrainMesh mesh(grid.data(), kSide);
        benchmark::DoNotOptimize(mesh.ActiveTriangles());
    }
}
BENCHMARK(BM_TerrainMeshBuild)->Unit(benchmark::kMillisecond);

void BM_TerrainMeshRefineTo20000(benchmark::State& state)
{
    static const bool started = (NiInit(nullptr), true);
    benchmark::DoNotOptimize(started);
    const std::vector<float>& grid = Grid();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto mesh = std::make_unique<tessmor::TerrainMesh>(grid.data(), kSide);
        state.ResumeTiming();
        mesh->Refine(kBudget);
        const NiTriShapePtr shape = mesh->BuildShape();
        benchmark::DoNotOptimize(static_cast<NiTriShape*>(shape));
        state.PauseTiming();
        mesh.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TerrainMeshRefineTo20000)->Unit(benchmark::kMillisecond);
} // namespace
