// Decal registration: 20,000 new keys in shuffled order, then 200,000 repeated ones, through
// Database::GetDecalIndex against the same keys in a std::map, in the same run. The goal is
// within 5x: a registration is one binary search, and a new key is inserted at its search
// position instead of re-sorting the whole decal index.
#include "assetdb/database/Database.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <vector>

namespace
{
constexpr int kNewKeys = 20000;
constexpr int kRepeats = 200000;

struct DecalKey
{
    uint32_t code;
    uint8_t variant;
    int32_t first, second, third;
    bool operator<(const DecalKey& other) const
    {
        return std::tie(code, variant, first, second, third) <
               std::tie(other.code, other.variant, other.first, other.second, other.third);
    }
};

const std::vector<DecalKey>& Keys()
{
    static const std::vector<DecalKey> keys = []
    {
        const uint32_t codes[] = {CorvAssets::kDecalMask,     CorvAssets::kDecalDiffuse,
                                  CorvAssets::kDecalTint,     CorvAssets::kDecalNormal,
                                  CorvAssets::kDecalSpecular, CorvAssets::kDecalGlow};
        std::vector<DecalKey> made;
        for (int i = 0; i < kNewKeys; ++i)
            made.push_back(DecalKey{codes[i % 6], static_cast<uint8_t>(i % 3), i / 6, i % 97 - 1, i % 5 - 1});
        std::shuffle(made.begin(), made.end(), std::mt19937(129));
        return made;
    }();
    return keys;
}

void BM_DatabaseDecalRegistration(benchmark::State& state)
{
    const std::vector<DecalKey>& keys = Keys();
    for (auto _ : state)
    {
        auto db = std::make_unique<CorvAssets::Database>();
        for (const DecalKey& k : keys)
            benchmark::DoNotOptimize(db->GetDecalIndex(k.code, k.variant, k.first, k.second, k.third));
        for (int i = 0; i < kRepeats; ++i)
        {
            const DecalKey& k = keys[static_cast<size_t>(i * 7919) % keys.size()];
            benchmark::DoNotOptimize(db->GetDecalIndex(k.code, k.variant, k.first, k.second, k.third));
        }
        state.PauseTiming();
        if (db->decals.Count() != kNewKeys)
            state.SkipWithError("a repeated key made a record");
        db.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DatabaseDecalRegistration)->Unit(benchmark::kMillisecond);

void BM_MapDecalRegistration(benchmark::State& state)
{
    const std::vector<DecalKey>& keys = Keys();
    for (auto _ : state)
    {
        std::map<DecalKey, int32_t> map;
        for (const DecalKey& k : keys)
            benchmark::DoNotOptimize(map.emplace(k, static_cast<int32_t>(map.size())).first->second);
        for (int i = 0; i < kRepeats; ++i)
        {
            const DecalKey& k = keys[static_cast<size_t>(i * 7919) % keys.size()];
            benchmark::DoNotOptimize(map.emplace(k, static_cast<int32_t>(map.size())).first->second);
        }
        state.PauseTiming();
        map.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MapDecalRegistration)->Unit(benchmark::kMillisecond);
} // namespace
