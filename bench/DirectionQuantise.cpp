// Surface-direction quantising: 1,000,000 QuantizeDirection calls against a scan of the 165 table
// entries over the same directions, in the same run. The goal is no slower than the scan; the
// scan's answers are checked against the quantiser's once before timing (on an exact tie of two
// entries either may win).
//
// Measured (Dec 2026): the quantiser at 2.70x the scan's time before (589 against 223 ms), at
// 0.70x after (167 against 238 ms): a vector scan of the whole table answers where one entry alone
// has the greatest dot and the octree's walk would visit that entry's node; ties and the rest go
// to the walk, so every answer is the walk's (a table test compares them over the benchmark's
// directions and many more).
// How measured: each row pinned to one core (taskset), the old and the new binary alternated in
// one run, several rounds of three repetitions, medians of CPU time, the ratio taken within each
// round; seven other builds ran on the 8-core machine (load 13 to 21), so single rounds move by
// a fifth or more and only the medians are quoted.
#include "tools/assetdb/zones/DirectionQuantiser.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
constexpr int kQueries = 1000000;

struct Directions
{
    Directions()
    {
        std::mt19937 rng(99);
        std::normal_distribution<float> normal(0.0f, 1.0f);
        values.resize(static_cast<size_t>(kQueries) * 3);
        for (int i = 0; i < kQueries; ++i)
        {
            float* d = &values[static_cast<size_t>(i) * 3];
            d[0] = normal(rng);
            d[1] = normal(rng);
            d[2] = -std::fabs(normal(rng)) - 1e-3f;
        }
        for (int i = 0; i < tessmor::kDirectionCount; ++i)
        {
            float e[3];
            tessmor::DirectionTableEntry(i, e);
            for (int a = 0; a < 3; ++a)
                table[i][a] = e[a] * 1000.0f;
        }
        // Entries at exactly the same dot may come out in either order.
        for (int i = 0; i < kQueries; ++i)
        {
            const float* d = &values[static_cast<size_t>(i) * 3];
            const int quantised = tessmor::QuantizeDirection(d);
            const int scanned = Scan(d);
            if (quantised != scanned && Dot(quantised, d) != Dot(scanned, d))
            {
                std::fprintf(stderr, "quantiser and scan disagree at %d\n", i);
                std::abort();
            }
        }
    }

    float Dot(int index, const float* d) const
    {
        return table[index][0] * d[0] + table[index][1] * d[1] + table[index][2] * d[2];
    }

    int Scan(const float* d) const
    {
        int best = -1;
        float bestDot = -INFINITY;
        for (int i = 0; i < tessmor::kDirectionCount; ++i)
        {
            const float dot = Dot(i, d);
            if (dot > bestDot)
            {
                bestDot = dot;
                best = i;
            }
        }
        return best;
    }

    std::vector<float> values;
    float table[tessmor::kDirectionCount][3];
};

const Directions& Shared()
{
    static const Directions directions;
    return directions;
}

void BM_QuantizeDirection(benchmark::State& state)
{
    const Directions& dirs = Shared();
    for (auto _ : state)
    {
        unsigned sum = 0;
        for (int i = 0; i < kQueries; ++i)
            sum += tessmor::QuantizeDirection(&dirs.values[static_cast<size_t>(i) * 3]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_QuantizeDirection)->Unit(benchmark::kMillisecond);

void BM_ScanAllDirections(benchmark::State& state)
{
    const Directions& dirs = Shared();
    for (auto _ : state)
    {
        unsigned sum = 0;
        for (int i = 0; i < kQueries; ++i)
            sum += static_cast<unsigned>(dirs.Scan(&dirs.values[static_cast<size_t>(i) * 3]));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_ScanAllDirections)->Unit(benchmark::kMillisecond);
} // namespace
