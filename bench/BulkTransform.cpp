// Bulk point and normal transforms of 100,000 points: the installed routine against the
// generic one and against a plain loop the compiler vectorises.
#include "engine/core/math/NiProcessorRoutines.h"
#include "engine/core/math/NiTransform.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr size_t kPoints = 100000;
constexpr size_t kChunk = 50000; // the routines take 16-bit counts

struct Data
{
    Data()
    {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> c(-50, 50);
        for (NiPoint3& p : in)
            p = NiPoint3(c(rng), c(rng), c(rng));
        transform.m_Rotate.FromEulerAnglesXYZ(0.1f, 0.2f, 0.3f);
        transform.m_Translate = NiPoint3(1, 2, 3);
        transform.m_fScale = 1.5f;
    }
    std::vector<NiPoint3> in = std::vector<NiPoint3>(kPoints);
    std::vector<NiPoint3> out = std::vector<NiPoint3>(kPoints);
    NiTransform transform;
};

void RunChunks(benchmark::State& state, NiProcessorRoutines::TransformRoutine routine)
{
    Data data;
    for (auto _ : state)
    {
        for (size_t start = 0; start < kPoints; start += kChunk)
            routine(static_cast<uint16_t>(kChunk), data.in.data() + start, data.out.data() + start,
                    data.transform);
        benchmark::DoNotOptimize(data.out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}

void TransformPointsGeneric(benchmark::State& state)
{
    RunChunks(state, NiProcessorRoutines::TransformPointsGeneric);
}

void TransformPointsSpecific(benchmark::State& state)
{
    RunChunks(state, NiProcessorRoutines::TransformPointsSpecific);
}

void RotateVectorsGeneric(benchmark::State& state)
{
    RunChunks(state, NiProcessorRoutines::RotateVectorsGeneric);
}

void TransformPointsPlainLoop(benchmark::State& state)
{
    Data data;
    const NiTransform& t = data.transform;
    for (auto _ : state)
    {
        for (size_t i = 0; i < kPoints; ++i)
            data.out[i] = t.m_Rotate * data.in[i] * t.m_fScale + t.m_Translate;
        benchmark::DoNotOptimize(data.out.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kPoints));
}
} // namespace

BENCHMARK(TransformPointsGeneric);
BENCHMARK(TransformPointsSpecific);
BENCHMARK(RotateVectorsGeneric);
BENCHMARK(TransformPointsPlainLoop);
