// A server's pile of items on one cell: placing 25,000 and 200,000 items on a single cell of the
// object grid against placing as many spread over the grid's cells, about ten to a cell (goal: the
// pile within 3x of the spread items in processor time and 200,000 placed well under a second;
// each new item of the pile used to walk the whole cell, 8 seconds for 25,000 and no end in sight
// for 200,000). Measured on a loaded 8-core machine: 25,000 piled 30.6 ms of processor time
// against 10.1 ms spread; 200,000 piled 324 ms against 119 ms (829 ms and 320 ms wall time).
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/objects/QMObjectCreateInfo.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kPileItemType = 3000;

// A fresh manager and the items, stored but not yet placed.
struct PileBench
{
    explicit PileBench(uint32_t count)
    {
        world.services.AddDefinition(kPileItemType);
        items.reserve(count);
        for (uint32_t serial = 1; serial <= count; ++serial)
        {
            QMObjectCreateInfo info(serial, 0, kPileItemType, false, 0, 0, 0, 0, 0, false, false);
            items.push_back(world.manager->CreateOrReplace(info));
        }
    }

    ScopedObjectManagerWorld world;
    std::vector<QMObjectPtr> items;
};

template <bool kPile> void PlaceItems(benchmark::State& state)
{
    const auto count = static_cast<uint32_t>(state.range(0));
    constexpr int32_t kSide = QMObjectManager::kGridSize;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto bench = std::make_unique<PileBench>(count);
        state.ResumeTiming();
        for (uint32_t i = 0; i < count; ++i)
        {
            const auto cell = static_cast<int32_t>(i % (kSide * kSide));
            const int32_t x = kPile ? 0 : cell % kSide;
            const int32_t y = kPile ? 0 : cell / kSide;
            benchmark::DoNotOptimize(bench->world.manager->AddToGrid(x, y, bench->items[i]));
        }
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
}

void BM_PileOnOneCell(benchmark::State& state)
{
    PlaceItems<true>(state);
}
BENCHMARK(BM_PileOnOneCell)->Arg(25000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SpreadOverTheGrid(benchmark::State& state)
{
    PlaceItems<false>(state);
}
BENCHMARK(BM_SpreadOverTheGrid)->Arg(25000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace
