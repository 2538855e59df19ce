// The item-properties cache against the formatting it cannot avoid, in the same run: a burst of
// 100 property lists of 10 lines each stored (parsed records, formatted, cached) beside the
// string-table lookups and token replacements of the same 1000 lines alone. Goal: storing within
// 1.5x of the formatting alone. Also the recently-used operations, which stay O(1) as the cache
// fills (Find on caches of 500 to 5000 entries).
#include "core/text/StringEdit.h"
#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/LanguageSettings.h"
#include "game_ui/items/QMItemPropertiesManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kObjects = 100;
constexpr uint32_t kLines = 10;

struct BenchLanguage
{
    BenchLanguage()
    {
        auto table = std::make_shared<LocalizedStringTableAsset>();
        for (uint32_t i = 0; i < kLines; ++i)
            table->SetString(1060000 + i, u"property ~1_VALUE~ with ~2_OTHER~ in it");
        settings = CreateLanguageSettings();
        settings->SetTableLoader([table](uint32_t) -> LanguageSettings::TablePtr { return table; });
    }
    LanguageSettings* settings;
};

std::vector<qm_items::PropertyRecord> Records(uint32_t object)
{
    std::vector<qm_items::PropertyRecord> records;
    for (uint32_t i = 0; i < kLines; ++i)
    {
        std::u16string args =
            u"value " + std::u16string(1, static_cast<char16_t>(u'a' + object % 26)) + u"\tother";
        SwapWideStringBytes(args);
        records.push_back({1060000 + i, args});
    }
    return records;
}

void BM_StorePropertyBurst(benchmark::State& state)
{
    static BenchLanguage language;
    std::vector<std::vector<qm_items::PropertyRecord>> burst;
    for (uint32_t object = 0; object < kObjects; ++object)
        burst.push_back(Records(object));
    qm_items::QMItemPropertiesManager manager;
    uint32_t revision = 0;
    for (auto _ : state)
    {
        ++revision;
        for (uint32_t object = 0; object < kObjects; ++object)
            manager.StoreProperties(0x40000000 + object, revision, burst[object]);
    }
    benchmark::DoNotOptimize(manager.GetEntryCount());
}
BENCHMARK(BM_StorePropertyBurst);

void BM_FormattingAlone(benchmark::State& state)
{
    static BenchLanguage language;
    std::vector<std::vector<qm_items::PropertyRecord>> burst;
    for (uint32_t object = 0; object < kObjects; ++object)
        burst.push_back(Records(object));
    for (auto _ : state)
    {
        for (const auto& records : burst)
        {
            for (const qm_items::PropertyRecord& record : records)
            {
                std::u16string text = language.settings->GetString(record.id, kLanguageEnglish);
                language.settings->ReplaceTokensFromArgs(record.args, text);
                CapitalizeWords(text);
                benchmark::DoNotOptimize(text.data());
            }
        }
    }
}
BENCHMARK(BM_FormattingAlone);

void BM_FindRecentlyUsed(benchmark::State& state)
{
    static BenchLanguage language;
    qm_items::QMItemPropertiesManager manager;
    const auto entries = static_cast<uint32_t>(state.range(0));
    for (uint32_t serial = 1; serial <= entries; ++serial)
        manager.StoreProperties(serial, 1, {});
    uint32_t next = 1;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(manager.Find(next));
        next = next % entries + 1;
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FindRecentlyUsed)->Arg(500)->Arg(1000)->Arg(2500)->Arg(5000)->Complexity(benchmark::o1);
} // namespace
