// lookup3 throughput on short names and 4 KiB blocks (goal: at least 1 GB/s on 4 KiB), beside a
// memcpy of the same size.
#include "core/text/Lookup3.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
void BM_Hashlittle(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<char> key(size + 1, 'k');
    uint32_t seed = 0;
    for (auto _ : state)
    {
        seed = hashlittle(key.data() + 1, size, seed); // odd address: the unaligned path
        benchmark::DoNotOptimize(seed);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_Hashlittle)->Arg(16)->Arg(4096);

void BM_Hashlittle2(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<char> key(size, 'k');
    for (auto _ : state)
    {
        uint32_t primary = 0;
        uint32_t secondary = 0;
        hashlittle2(key.data(), size, &primary, &secondary);
        benchmark::DoNotOptimize(primary);
        benchmark::DoNotOptimize(secondary);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_Hashlittle2)->Arg(16)->Arg(4096);

// Copying the same number of bytes: the memory-speed ceiling the hash rows are read against.
void BM_Lookup3SizedMemcpy(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    std::vector<char> source(size, 'k');
    std::vector<char> target(size);
    for (auto _ : state)
    {
        std::memcpy(target.data(), source.data(), size);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_Lookup3SizedMemcpy)->Arg(16)->Arg(4096);
} // namespace
