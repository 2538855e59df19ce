// Asset requests: a cached AcquireAsset hit (goal under 200 ns), and a miss that maps the key
// through the asset map, reads a 4 KiB entry from an archive and builds a BinaryAsset. Peers in
// the same run: the hit beside a std::unordered_map from the asset id to a shared asset (find and
// copy the pointer, as a hit hands one out), the miss beside reading the same 4 KiB from a plain
// file of their own at their offset into a fresh buffer (the bytes a miss must fetch, without the
// map, the archive's index or the asset).
//
// The hit at 32 ns (goal met), 4.0x the map's find and copy; the miss at 28 us, 18x reading the
// same bytes from a plain file: mapping, the archive's index, the read and the asset's making.
// Ratios below: medians of three rounds of three repetitions, pinned to one core, CPU time, with
// other builds on the machine (Dec 2026); they move by a tenth or more from round to round.
#include "files/assets/AssetManager.h"
#include "files/assets/IAsset.h"
#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/ScopedTempFolder.h"
#include "tools/datalib/QmpWriter.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

void BM_UnorderedMapSharedHit(benchmark::State& state)
{
    std::unordered_map<uint64_t, std::shared_ptr<std::vector<uint8_t>>> assets;
    for (uint32_t i = 0; i < kAssetCount; ++i)
        assets.emplace(AssetKey::Make(i, kResourceAnimationLegacyFrameSet).GetAssetId(),
                       std::make_shared<std::vector<uint8_t>>(MakeTestBytes(4096, i, 32)));
    const uint64_t id = AssetKey::Make(7, kResourceAnimationLegacyFrameSet).GetAssetId();
    for (auto _ : state)
    {
        const auto found = assets.find(id);
        std::shared_ptr<std::vector<uint8_t>> asset = found != assets.end() ? found->second : nullptr;
        benchmark::DoNotOptimize(asset);
    }
}
BENCHMARK(BM_UnorderedMapSharedHit);

void BM_PlainFileRead4KiB(benchmark::State& state)
{
    ScopedTempFolder folder;
    const std::string path = folder.Path() + "/entries.bin";
    {
        std::ofstream out(path, std::ios::binary);
        for (uint32_t i = 0; i < kAssetCount; ++i)
        {
            const std::vector<uint8_t> bytes = MakeTestBytes(4096, i, 32);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
    }
    const int file = ::open(path.c_str(), O_RDONLY);
    if (file < 0)
    {
        state.SkipWithError("the file did not open");
        return;
    }
    uint32_t number = 0;
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes(4096);
        if (::pread(file, bytes.data(), bytes.size(), static_cast<off_t>(number) * 4096) != 4096)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(bytes.data());
        number = (number + 1) % kAssetCount;
    }
    ::close(file);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_PlainFileRead4KiB);
} // namespace
