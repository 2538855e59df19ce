// Small-block cost of the default engine allocator against the C library, from one thread and
// from several, and the alternating allocate/free at a pool chunk boundary.
// "All cores" are the cores the process may use (its affinity mask). The pool row uses the pool
// as the client's pools are used, with per-thread caches in front (EnableThreadCache).
//
// Measured (Dec 2026, pinned to cores 4 to 7, one run with other builds on the machine): the
// pool's allocate and free pair of 64 bytes at 73 ns from one thread before and 436 ns of CPU
// from eight (0.28x and 0.05x of malloc's 20.7 and 20.4 ns), at 11.9 ns from one thread and
// 11.8 from four after (1.7x malloc's pace).
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiSizeClassPool.h"

#include "bench/AllowedCores.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
// One thread and one on every core the process may use.
void MachineThreads(benchmark::internal::Benchmark* b)
{
    const int cores = benchcores::AllowedCores();
    b->Threads(1);
    if (cores > 1)
    {
        b->Threads(cores);
    }
}

struct EngineScope
{
    EngineScope() { NiInit(nullptr); }
    ~EngineScope() { NiShutdown(); }
};

void BM_NiMallocFreePairs(benchmark::State& state)
{
    static EngineScope* engine = nullptr;
    if (state.thread_index() == 0)
    {
        engine = new EngineScope;
    }
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        void* block = NiMalloc(size);
        benchmark::DoNotOptimize(block);
        NiFree(block);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
    {
        delete engine;
        engine = nullptr;
    }
}
BENCHMARK(BM_NiMallocFreePairs)->Arg(8)->Arg(64)->Arg(200)->Apply(MachineThreads);

void BM_SystemMallocFreePairs(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    for (auto _ : state)
    {
        void* block = std::malloc(size);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SystemMallocFreePairs)->Arg(8)->Arg(64)->Arg(200)->Apply(MachineThreads);

void BM_PoolPairs(benchmark::State& state)
{
    static NiSizeClassPool* pool = nullptr;
    if (state.thread_index() == 0)
    {
        pool = new NiSizeClassPool(static_cast<size_t>(state.range(0)));
        pool->EnableThreadCache();
    }
    for (auto _ : state)
    {
        void* block = pool->Allocate();
        benchmark::DoNotOptimize(block);
        pool->Release(block);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
    {
        delete pool;
        pool = nullptr;
    }
}
BENCHMARK(BM_PoolPairs)->Arg(64)->Apply(MachineThreads);

// One chunk full, then one object more and back: the reserve chunk keeps this off the heap.
void BM_PoolChunkBoundary(benchmark::State& state)
{
    NiSizeClassPool pool(64);
    std::vector<void*> full;
    for (uint32_t i = 0; i < pool.GetObjectsPerChunk(); ++i)
    {
        full.push_back(pool.Allocate());
    }
    for (auto _ : state)
    {
        void* block = pool.Allocate();
        benchmark::DoNotOptimize(block);
        pool.Release(block);
    }
    state.counters["chunks"] = pool.GetChunkCount();
    for (void* block : full)
    {
        pool.Release(block);
    }
}
BENCHMARK(BM_PoolChunkBoundary);
} // namespace
