// Allocation throughput of the small-block pools and the general heap against the C library's
// malloc in the same run (one and four threads; 16, 64, 128, 1024 and 65536 bytes), and the
// memory taken by one million 32-byte blocks. Ratios to malloc are printed after the table.
#include "app/memory/CorvelMemoryAllocator.h"
#include "app/memory/MemoryRouting.h"
#include "core/heap/GeneralAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
using QN::Allocator::GeneralAllocator;

constexpr int kBatch = 64;
constexpr size_t kSizes[] = {16, 64, 128, 1024, 65536};

GeneralAllocator& BenchHeap()
{
    static GeneralAllocator* heap = []
    {
        auto* h = new GeneralAllocator();
        // Blocks of 64 KiB stay in the core so the heap itself is measured, not the system.
        h->SetOption(GeneralAllocator::kOptionMMapThreshold, 1 << 24);
        return h;
    }();
    return *heap;
}

struct Glibc
{
    static void* Alloc(size_t n) { return std::malloc(n); }
    static void Free(void* p) { std::free(p); }
};
struct Heap
{
    static void* Alloc(size_t n) { return BenchHeap().Malloc(n); }
    static void Free(void* p) { BenchHeap().Free(p); }
};
struct Pools
{
    static void* Alloc(size_t n) { return GetSMBAllocator()->Alloc(n, 0); }
    static void Free(void* p) { GetSMBAllocator()->Free(p); }
};

// Each iteration allocates a batch of blocks, touches them and frees them again.
template <typename A> void Throughput(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
        {
            blocks[i] = A::Alloc(size);
            static_cast<char*>(blocks[i])[0] = static_cast<char>(i);
        }
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i)
        {
            A::Free(blocks[i]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

size_t ResidentBytes()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
        {
            resident = 0;
        }
        std::fclose(f);
    }
    return static_cast<size_t>(resident) * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// The resident memory one million 32-byte blocks add, against their payload.
template <typename A> void MillionBlocks(benchmark::State& state)
{
    constexpr size_t kCount = 1000000;
    constexpr size_t kSize = 32;
    std::vector<void*> blocks(kCount);
    size_t peak = 0;
    for (auto _ : state)
    {
        const size_t before = ResidentBytes();
        for (size_t i = 0; i < kCount; ++i)
        {
            blocks[i] = A::Alloc(kSize);
            static_cast<char*>(blocks[i])[0] = 1;
        }
        peak = ResidentBytes() - before;
        for (size_t i = 0; i < kCount; ++i)
        {
            A::Free(blocks[i]);
        }
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["payload_MB"] = static_cast<double>(kCount * kSize) / 1e6;
    state.counters["peak_over_payload"] = static_cast<double>(peak) / static_cast<double>(kCount * kSize);
}

void Register()
{
    for (int threads : {1, 4})
    {
        for (size_t size : kSizes)
        {
            benchmark::RegisterBenchmark("glibc", Throughput<Glibc>)
                ->Arg(static_cast<int64_t>(size))
                ->Threads(threads)
                ->UseRealTime();
            benchmark::RegisterBenchmark("heap", Throughput<Heap>)
                ->Arg(static_cast<int64_t>(size))
                ->Threads(threads)
                ->UseRealTime();
            if (size <= 128)
            {
                benchmark::RegisterBenchmark("pools", Throughput<Pools>)
                    ->Arg(static_cast<int64_t>(size))
                    ->Threads(threads)
                    ->UseRealTime();
            }
        }
    }
    // Resident memory is measured in a fresh order: pools and heap before malloc grows its arena.
    benchmark::RegisterBenchmark("million32/pools", MillionBlocks<Pools>)->Iterations(1);
    benchmark::RegisterBenchmark("million32/heap", MillionBlocks<Heap>)->Iterations(1);
    benchmark::RegisterBenchmark("million32/glibc", MillionBlocks<Glibc>)->Iterations(1);
}

// Prints the usual table, then each allocator's throughput as a multiple of malloc's.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            const auto items = run.counters.find("items_per_second");
            if (items != run.counters.end())
            {
                m_rates[run.benchmark_name()] = items->second.value;
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nThroughput relative to glibc malloc (above 1 is faster):\n");
        for (const auto& [name, rate] : m_rates)
        {
            if (name.rfind("glibc", 0) == 0)
            {
                continue;
            }
            const std::string base = "glibc" + name.substr(name.find('/'));
            const auto glibc = m_rates.find(base);
            if (glibc != m_rates.end() && glibc->second > 0)
            {
                std::printf("  %-32s %6.2fx\n", name.c_str(), rate / glibc->second);
            }
        }
    }

private:
    std::map<std::string, double> m_rates;
};
} // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
