// Asset requests: a cached AcquireAsset hit (goal under 200 ns), and a miss that maps the key
// through the asset map, reads a 4 KiB entry from an archive and builds a BinaryAsset.
#include "files/assets/AssetManager.h"
#include "files/assets/IAsset.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tools/datalib/QmpWriter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
constexpr uint32_t kAssetCount = 256;

// A working folder holding MainMisc.qmp with a pattern-mapped 4 KiB asset per number.
struct AssetSetup
{
    AssetSetup()
    {
        QmpWriter writer;
        writer.Add(
            "Data/assetmap.xml",
            TextBytes(
                R"(<m><patternmap resourcetype="25" directory="data/raw/" prefix="r" padding="5" suffix=".bin"/></m>)"),
            1);
        for (uint32_t i = 0; i < kAssetCount; ++i)
            writer.Add("data/raw/r" + std::string(5 - std::to_string(i).size(), '0') + std::to_string(i) +
                           ".bin",
                       MakeTestBytes(4096, i, 32), 1);
        writer.WriteFile(working.Folder() / "MainMisc.qmp");
        CreateAssetManager();
        GetAssetManager()->MountPackages();
    }
    ScopedWorkingFolder working;
};

void BM_AcquireAssetCachedHit(benchmark::State& state)
{
    AssetSetup setup;
    AssetManager& manager = *GetAssetManager();
    const AssetKey key = AssetKey::Make(7, kResourceAnimationLegacyFrameSet);
    if (!manager.AcquireAsset(key, false))
        state.SkipWithError("asset did not load");
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.AcquireAsset(key, false));
}
BENCHMARK(BM_AcquireAssetCachedHit);

void BM_AcquireAssetMissMapReadBuild(benchmark::State& state)
{
    AssetSetup setup;
    AssetManager& manager = *GetAssetManager();
    uint32_t number = 0;
    for (auto _ : state)
    {
        // Bypassing the cache makes every call a full load that replaces the cached entry.
        auto asset = manager.AcquireAsset(AssetKey::Make(number, kResourceAnimationLegacyFrameSet), true);
        if (!asset || asset->GetMemorySize() != 4096)
            state.SkipWithError("asset did not load");
        number = (number + 1) % kAssetCount;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_AcquireAssetMissMapReadBuild);
} // namespace
