// Small-block cost of the default engine allocator against the C library, from one thread and
// from several, and the alternating allocate/free at a pool chunk boundary.
// "All cores" are the cores the process may use (its affinity mask). The pool rows use a pool as
// the default allocator holds its pools, with no cache of the pool's own: blocks reach the pools
// only through the default allocator's per-thread caches (the NiMalloc row), which refill and
// flush them in batches of ThreadBlockCache::kBatch under one hold of the lock, as BM_PoolBatches
// does; the object-by-object pairs of BM_PoolPairs take the lock each time. A pool has no thread
// cache of its own: the default allocator serves engine starts given no allocator (tools, tests),
// and the client starts the engine with QMLodestarAllocator, over its general heaps.
//
// Measured (Dec 2026, pinned to cores 4 to 7, the earlier binary and this one alternated over
// two runs of three rounds of three repetitions, medians, load 12 to 20): the pool pair of 64
// bytes with the pool's own cache turned on, as the row measured before, 5.0 to 5.7 ns from one
// thread; without it, 37.3 to 39.5 ns from one thread (5.8x malloc's 6.2 to 6.7) and 75 to 628 ns
// of CPU from four, where the lock is fought over. A batch of 32 objects taken and given back:
// 323 to 346 ns (10 to 11 ns an object) from one thread, 514 to 799 ns of CPU (16 to 25 an
// object) from four. NiMalloc and NiFree of 64 bytes, the path engine code takes: 7.8 to 8.1 ns
// from one thread and 7.8 to 8.3 of CPU from four (1.2x malloc's 6.2 to 6.7 and 6.4 to 7.1).
#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiSizeClassPool.h"

#include "bench/AllowedCores.h"
#include "core/heap/ThreadBlockCache.h"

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

// A refill and a flush of one thread cache's batch, as the default allocator's caches use a pool;
// items are objects.
void BM_PoolBatches(benchmark::State& state)
{
    static NiSizeClassPool* pool = nullptr;
    if (state.thread_index() == 0)
    {
        pool = new NiSizeClassPool(static_cast<size_t>(state.range(0)));
    }
    constexpr int kBatch = QN::Allocator::ThreadBlockCache::kBatch;
    void* objects[kBatch];
    for (auto _ : state)
    {
        const int given = pool->AllocateBatch(objects, kBatch);
        benchmark::DoNotOptimize(objects);
        pool->ReleaseBatch(objects, given);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    if (state.thread_index() == 0)
    {
        delete pool;
        pool = nullptr;
    }
}
BENCHMARK(BM_PoolBatches)->Arg(64)->Apply(MachineThreads);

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
