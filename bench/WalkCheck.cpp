// The walk check's cost per step over crowded cells: 64 statics stacked in the target cell and
// 16 in the start cell (a many-floored building), for a straight step and for a diagonal step,
// which checks three target cells; empty cells for comparison.
#include "world/movement/WalkCheck.h"
#include "tests/support/world/FakeWalkWorld.h"

#include <benchmark/benchmark.h>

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
} // namespace
