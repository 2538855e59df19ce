// The walk check's cost per step over crowded cells: 64 statics stacked in the target cell and
// 16 in the start cell (a many-floored building), for a straight step and for a diagonal step,
// which checks three target cells; empty cells for comparison. Peer in the same run: a plain
// scan of the same cells through the same world interface that reads every object's flags,
// height and place once and keeps the highest surface a step can reach, the least any walk check
// must read (BM_PlainCellScan, start and target cells for the step, and the three target cells
// with the start for the diagonal).
//
// The walk check at 7.1x the plain scan for the crowded straight step, 6.2x for the crowded
// diagonal and 8.8x for empty cells, where terrain alone decides.
// Ratios below: medians of three rounds of three repetitions, pinned to one core, CPU time, with
// other builds on the machine (Dec 2026); they move by a tenth or more from round to round.
#include "world/movement/WalkCheck.h"
#include "tests/support/world/FakeWalkWorld.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <utility>
#include <vector>

namespace
{
constexpr uint64_t kImpassable = 0x40;
constexpr uint64_t kSurface = 0x200;
constexpr uint64_t kBridge = 0x400;

// A pile of floors, walls, stairs and clutter, 2 units apart from z -60 upwards.
void Stack(FakeWalkWorld& world, int32_t x, int32_t y, int32_t count)
{
    constexpr uint64_t kKinds[] = {kSurface, kImpassable, 0, kSurface | kBridge, kImpassable | kSurface};
    for (int32_t i = 0; i < count; ++i)
    {
        world.AddObject(x, y, -60 + 2 * i, kKinds[i % 5], 1 + i % 7, 1000 + static_cast<uint32_t>(i));
    }
}

void Crowd(FakeWalkWorld& world, int32_t startCount, int32_t targetCount)
{
    Stack(world, 10, 10, startCount);
    for (const auto& [x, y] : {std::pair{11, 10}, std::pair{11, 9}, std::pair{10, 9}})
    {
        Stack(world, x, y, targetCount);
    }
}

void BM_WalkCheckStep(benchmark::State& state)
{
    FakeWalkWorld world;
    Crowd(world, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    WalkCheck check(world);
    for (auto _ : state)
    {
        int32_t newZ = 0;
        bool doorNear = false;
        const bool ok = check.GetNewZ(10, 10, 0, 11, 10, newZ, doorNear);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(newZ);
    }
}
BENCHMARK(BM_WalkCheckStep)->Args({0, 0})->Args({16, 64});

void BM_WalkCheckDiagonal(benchmark::State& state)
{
    FakeWalkWorld world;
    Crowd(world, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    WalkCheck check(world);
    for (auto _ : state)
    {
        WalkStep step;
        const bool ok = check.CheckDiagonal(1, 10.0f, 10.0f, 0.0f, step);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(step);
    }
}
BENCHMARK(BM_WalkCheckDiagonal)->Args({0, 0})->Args({16, 64});

// The highest surface top within a step of z over the cells, reading each object once.
int32_t PlainTopSurface(IWalkWorld& world, const std::pair<int32_t, int32_t>* cells, size_t count, int32_t z,
                        std::vector<QMObjectPtr>& contents)
{
    int32_t top = INT32_MIN;
    for (size_t c = 0; c < count; ++c)
    {
        contents.clear();
        world.GetTileContents(cells[c].first, cells[c].second, contents);
        for (const QMObjectPtr& object : contents)
        {
            const uint64_t flags = object->GetFlags();
            const int32_t surface = object->GetPosition().z + object->GetHeight();
            if ((flags & kSurface) != 0 && (flags & kImpassable) == 0 && surface <= z + 16 && surface > top)
            {
                top = surface;
            }
        }
    }
    return top;
}

void BM_PlainCellScan(benchmark::State& state)
{
    FakeWalkWorld world;
    Crowd(world, static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    const bool diagonal = state.range(2) != 0;
    const std::pair<int32_t, int32_t> step[] = {{10, 10}, {11, 10}};
    const std::pair<int32_t, int32_t> corner[] = {{10, 10}, {11, 10}, {11, 9}, {10, 9}};
    std::vector<QMObjectPtr> contents;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(diagonal ? PlainTopSurface(world, corner, 4, 0, contents)
                                          : PlainTopSurface(world, step, 2, 0, contents));
    }
}
BENCHMARK(BM_PlainCellScan)->Args({0, 0, 0})->Args({16, 64, 0})->Args({0, 0, 1})->Args({16, 64, 1});
} // namespace
