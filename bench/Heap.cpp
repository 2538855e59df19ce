// Allocation throughput of the small-block pools and the general heap against the C library's
// malloc in the same run (one and four threads; 16, 64, 128, 1024 and 65536 bytes), and the
// memory taken by one million 32-byte blocks, each repetition in a fresh process. Ratios to malloc
// (of single runs, means and medians) are printed after the table.
#include "app/memory/CorvelMemoryAllocator.h"
#include "app/memory/MemoryRouting.h"
#include "core/heap/GeneralAllocator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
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
        // As the client's allocators run it: small chunks through per-thread caches.
        h->EnableThreadCache();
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
    static void* Alloc(size_t n) { return BenchHeap().CachedMalloc(n); }
    static void Free(void* p) { BenchHeap().CachedFree(p); }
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

constexpr size_t kMillionCount = 1000000;
constexpr size_t kMillionSize = 32;
constexpr const char* kMeasureOption = "--measure-million32=";

// The resident memory one million 32-byte blocks add in this process.
template <typename A> size_t MillionBlocksGrowth()
{
    std::vector<void*> blocks(kMillionCount);
    // The first read of the figures pages in the C library's number parsing after the kernel
    // has taken them (32 pages of code, in every row alike); a first read thrown away keeps the
    // reader's own pages out of the growth.
    ResidentBytes();
    const size_t before = ResidentBytes();
    for (size_t i = 0; i < kMillionCount; ++i)
    {
        blocks[i] = A::Alloc(kMillionSize);
        static_cast<char*>(blocks[i])[0] = 1;
    }
    const size_t peak = ResidentBytes() - before;
    for (size_t i = 0; i < kMillionCount; ++i)
    {
        A::Free(blocks[i]);
    }
    return peak;
}

// Growth is only seen once per process, so every repetition measures in a fresh copy of this
// program started for that one measurement.
size_t MeasureInFreshProcess(const char* allocator)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
    {
        return 0;
    }
    self[length] = '\0';
    const std::string command = std::string("'") + self + "' " + kMeasureOption + allocator;
    size_t peak = 0;
    if (std::FILE* child = popen(command.c_str(), "r"))
    {
        unsigned long long value = 0;
        if (std::fscanf(child, "%llu", &value) == 1)
        {
            peak = static_cast<size_t>(value);
        }
        pclose(child);
    }
    return peak;
}

void MillionBlocks(benchmark::State& state, const char* allocator)
{
    size_t peak = 0;
    for (auto _ : state)
    {
        peak = MeasureInFreshProcess(allocator);
    }
    if (peak == 0)
    {
        state.SkipWithError("the measuring process reported nothing");
        return;
    }
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["payload_MB"] = static_cast<double>(kMillionCount * kMillionSize) / 1e6;
    state.counters["peak_over_payload"] =
        static_cast<double>(peak) / static_cast<double>(kMillionCount * kMillionSize);
}

// The child side of MeasureInFreshProcess: prints the growth and nothing else.
bool RunMeasurement(int argc, char** argv)
{
    const size_t optionLength = std::strlen(kMeasureOption);
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], kMeasureOption, optionLength) != 0)
        {
            continue;
        }
        const std::string name = argv[i] + optionLength;
        size_t peak = 0;
        if (name == "pools")
        {
            peak = MillionBlocksGrowth<Pools>();
        }
        else if (name == "heap")
        {
            peak = MillionBlocksGrowth<Heap>();
        }
        else if (name == "glibc")
        {
            peak = MillionBlocksGrowth<Glibc>();
        }
        std::printf("%zu\n", peak);
        return true;
    }
    return false;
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
    for (const char* allocator : {"pools", "heap", "glibc"})
    {
        benchmark::RegisterBenchmark((std::string("million32/") + allocator).c_str(), MillionBlocks,
                                     allocator)
            ->Iterations(1);
    }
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
            // Ratios of a spread (standard deviation, variation) mean nothing: only single runs,
            // means and medians are compared.
            const bool comparable = run.run_type == Run::RT_Iteration || run.aggregate_name == "mean" ||
                                    run.aggregate_name == "median";
            const auto items = run.counters.find("items_per_second");
            if (comparable && items != run.counters.end())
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
    if (RunMeasurement(argc, argv))
    {
        return 0;
    }
    Register();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
