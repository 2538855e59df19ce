// Filling a 12-member script table (eight numbers, four wide texts) with the member setters
// (SetLuaMemberInt, SetLuaMemberWString: the member appended to one table path on every call,
// looked up, set, the path given back) against the host's SetNumber and SetWString on twelve
// ready paths, in the same run. Goal: within 1.3x, and no heap allocation per scalar set
// ("allocations_per_number", counted by the global allocation functions).
//
// Measured (Dec 2026): 1.19x by the median of six rounds (single rounds 1.02x to 1.32x; about
// 3.5 us against 3.0 us a table), no allocation per number for either. How measured: each round
// pinned to one core (taskset), five repetitions, medians of real time, the ratio taken within
// each round; other builds ran on the 8-core machine (load about 20), so single rounds move by a
// tenth or more.
#include "CountingAllocator.h"

#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace
{
constexpr std::array<const char*, 8> kNumberMembers = {"containerId", "myGoldBalance", "myPlatBalance",
                                                       "myTradeGold", "myTradePlat",   "theirGold",
                                                       "theirPlat",   "flags"};
constexpr std::array<const char*, 4> kTextMembers = {"tradeName", "playerName", "Title", "Author"};
constexpr const char* kTable = "WindowData.TradeInfo";
constexpr const char16_t* kText = u"Tamsin the Wanderer";

struct BenchHost
{
    BenchHost()
    {
        host.OpenState();
        SetScriptVarHost(&host);
        host.MakeVariablePath(0, table, kTable);
        // Bound once: the measured fills only set.
        Fill(0);
    }
    ~BenchHost() { SetScriptVarHost(nullptr); }

    void Fill(int32_t value)
    {
        for (const char* member : kNumberMembers)
            SetLuaMemberInt(table, member, value);
        for (const char* member : kTextMembers)
            SetLuaMemberWString(table, member, kText);
    }

    LuaScriptHost host;
    LuaVariablePath table;
};

void BM_MemberSettersFillTable(benchmark::State& state)
{
    BenchHost bench;
    int32_t value = 1;
    for (auto _ : state)
        bench.Fill(value++);
    state.counters["per_table"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    // The numbers alone, to count what one scalar set allocates.
    const uint64_t before = benchalloc::ThreadAllocations();
    constexpr int kSets = 1000;
    for (int i = 0; i < kSets; ++i)
        SetLuaMemberInt(bench.table, kNumberMembers[static_cast<size_t>(i) % kNumberMembers.size()], i);
    state.counters["allocations_per_number"] =
        static_cast<double>(benchalloc::ThreadAllocations() - before) / kSets;
}
BENCHMARK(BM_MemberSettersFillTable);

void BM_HostSettersOnReadyPaths(benchmark::State& state)
{
    BenchHost bench;
    std::array<LuaVariablePath, kNumberMembers.size()> numbers;
    std::array<LuaVariablePath, kTextMembers.size()> texts;
    for (size_t i = 0; i < numbers.size(); ++i)
    {
        numbers[i] = bench.table;
        bench.host.MakeVariablePath(-1, numbers[i], kNumberMembers[i]);
    }
    for (size_t i = 0; i < texts.size(); ++i)
    {
        texts[i] = bench.table;
        bench.host.MakeVariablePath(-1, texts[i], kTextMembers[i]);
    }
    double value = 1;
    for (auto _ : state)
    {
        for (const LuaVariablePath& path : numbers)
            bench.host.SetNumber(path, value);
        for (const LuaVariablePath& path : texts)
            bench.host.SetWString(path, kText);
        value += 1;
    }
    state.counters["per_table"] =
        benchmark::Counter(1.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);

    const uint64_t before = benchalloc::ThreadAllocations();
    constexpr int kSets = 1000;
    for (int i = 0; i < kSets; ++i)
        bench.host.SetNumber(numbers[static_cast<size_t>(i) % numbers.size()], i);
    state.counters["allocations_per_number"] =
        static_cast<double>(benchalloc::ThreadAllocations() - before) / kSets;
}
BENCHMARK(BM_HostSettersOnReadyPaths);
} // namespace
