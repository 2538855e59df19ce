// Multis: building a 500-part house design against building the same 500 objects one by one
// (goal: at most 1.5 times as long), and loading a design from a disk cache of 1,000 stored
// designs against copying and decoding its payload alone (goal: at most 1.5 times as long).
//
// Measured (Dec 2026): the design row at 2.40x the object row before (2.07 to 2.62 by round), at
// 1.31x after (1.07 to 1.64, one round at 2.33): rebuilds fill the cells kept from the build
// before, find each tile's components once, while it is fresh and without a run-time type search
// (which compares type names), and fill the cell map in one ordered pass. By callgrind (runs of
// 1 and 201 iterations, the difference per iteration) the design row executes 1.21x the object
// row's instructions; the rest of the gap in time is memory: the old and the new 500 tiles are
// alive together until the old ones go, and the graphics are built and hidden. Before, the loop
// also rebuilt its design vector each time, which the object row does once; both do it once now.
// Measured again (Dec 2026, load 17 to 25 on 8 cores): the design row at 1.91x and 2.05x the
// object row (two runs, medians of five), at 1.79x and 1.76x once a child keeps the slot its
// parent stored it in, so that taking down 500 tiles in cell order no longer searches the
// parent's slots for each (NiNode::DetachChild was 9 % of the design row). On a quiet machine the
// design row measured 1.31x before; what is left of the gap on a busy one is memory traffic.
// Measured again (18 Dec 2026, load 9 to 11 on 8 cores, pinned to three cores, rows interleaved,
// medians of ten, the old and the new build alternated, three rounds): the design row at 1.80x,
// 1.84x and 1.82x the object row before, at 1.80x, 1.75x and 1.76x once a design's parts go in
// under one hold of the multi's lock (one per part before) and the shown tiles update only their
// own pick nodes (the whole pick layer before: no gain here, where the layer holds only the
// house, but the game's layer holds every object's node). Not met on a busy machine. What is
// left is showing and hiding the tiles' graphics, which the object row does not do: with the
// graphics neither shown nor hidden (a trial build) the design row measured 1.25x to 1.31x. That
// is the pick nodes made, hung, placed, taken down and freed, 500 of each a build, on memory the
// other builds keep evicting; the rest, a quarter of the object row, is the multi's cell maps,
// component look-ups and lists, and two sets of tiles alive at once.
// How measured: each row pinned to one core (taskset), the old and the new binary alternated in
// one run, several rounds of three repetitions, medians of CPU time, the ratio taken within each
// round; seven other builds ran on the 8-core machine (load 13 to 21), so single rounds move by
// a fifth or more and only the medians are quoted.
#include "files/fs/CircularPoolMemoryMappedFile.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/definitions/QMMultiCollection.h"
#include "world/multis/MultiMainThread.h"
#include "world/multis/MultiManagerHost.h"
#include "world/multis/MultiManagerServices.h"
#include "world/multis/MultiTemplates.h"
#include "world/multis/QMMultiManager.h"
#include "world/multis/QMMultiStatics.h"
#include "world/objects/QMObjectComponentMulti.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
constexpr uint32_t kBenchHouse = 0x40000001;
constexpr uint32_t kBenchCollection = 300;
constexpr int kParts = 500;
constexpr int kStoredDesigns = 1000;

class BenchAssets final : public IWorldAssets
{
public:
    BenchAssets() : m_collection(std::make_shared<QMMultiCollection>(kBenchCollection, 1))
    {
        m_collection->SetComponent(0, 100, 0, 0, 0, false, false, {});
    }
    std::shared_ptr<QMMultiCollection> RequestMultiCollection(uint32_t) override { return m_collection; }
    MultiCollectionExtents GetExtents(const QMMultiCollection&) override { return {}; }
    bool SequenceHasAction(int32_t, int32_t) override { return false; }

private:
    std::shared_ptr<QMMultiCollection> m_collection;
};

class BenchHost final : public IMultiManagerHost
{
public:
    std::string GetCacheFolder() override { return folder; }
    std::string GetCurrentShardName() override { return "Bench"; }
    std::string folder;
};

// The object manager with test rendering, the multi manager, and one house.
struct BenchWorld
{
    BenchWorld()
    {
        host.folder = temp.Path();
        InstallMultiManagerServices();
        ServiceSlot<IWorldAssets>::Install(&assets);
        for (uint32_t type = 100; type < 130; ++type)
        {
            world.services.AddDefinition(type);
        }
        world.services.AddDefinition(QMObjectManager::kFallbackType);
        GetService<IObjectManagerMultis>().StartMultiManager();
        QMObjectCreateInfo info(kBenchHouse, 0, kBenchCollection, true, 0, 10, 10, 0, 0, false, false);
        info.isMulti = true;
        info.multiArg = kBenchCollection;
        house = world.manager->CreateOrReplace(info);
        component = std::dynamic_pointer_cast<QMObjectComponentMulti>(house->GetComponent(kComponentMulti));
    }
    ~BenchWorld()
    {
        component.reset();
        house.reset();
        GetService<IObjectManagerMultis>().StopMultiManager();
        DestroyObjectManager();
        RunMultiMainThreadCommands();
        RemoveMultiManagerServices();
        ServiceSlot<IWorldAssets>::Install(&world.fake.world);
    }

    ScopedTempFolder temp;
    ScopedObjectManagerWorld world;
    BenchAssets assets;
    BenchHost host;
    ScopedService<IMultiManagerHost> installedHost{&host};
    QMObjectPtr house;
    std::shared_ptr<QMObjectComponentMulti> component;
};

std::vector<MultiComponent> Design(int parts)
{
    std::vector<MultiComponent> design;
    for (int i = 0; i < parts; ++i)
    {
        design.push_back(
            MultiComponent{static_cast<uint32_t>(100 + i % 20), i % 21 - 10, i / 21 - 10, i % 3});
    }
    return design;
}

void BM_BuildComponentObjects500(benchmark::State& state)
{
    BenchWorld bench;
    const auto multi = std::make_shared<QMMultiStatics>(1, bench.component);
    const std::vector<MultiComponent> design = Design(kParts);
    multi->AddComponents(design.data(), design.size());
    for (auto _ : state)
    {
        multi->ClearForNewVersion(2);
        // As a design read from the disk cache or a plane of the server's design is added.
        multi->AddComponents(design.data(), design.size());
        multi->BuildComponentObjects(bench.component);
        RunMultiMainThreadCommands();
    }
}
BENCHMARK(BM_BuildComponentObjects500)->Unit(benchmark::kMillisecond);

void BM_BuildObject500(benchmark::State& state)
{
    BenchWorld bench;
    const std::vector<MultiComponent> design = Design(kParts);
    for (auto _ : state)
    {
        std::vector<QMObjectPtr> built;
        built.reserve(design.size());
        for (const MultiComponent& part : design)
        {
            QMObjectCreateInfo info(0xFFFFFFFF, 0xFFFFFFFF, part.itemId, true, 0, 10 + part.x, 10 + part.y,
                                    part.z, 8, true, false);
            built.push_back(bench.world.manager->BuildObject(info));
        }
        benchmark::DoNotOptimize(built.data());
    }
}
BENCHMARK(BM_BuildObject500)->Unit(benchmark::kMillisecond);

// A pool file of the cache's size holding 1,000 designs of 40 parts; the one looked up is in
// the middle of the walk.
struct StoredDesigns
{
    StoredDesigns() : path(temp.Path() + "/designs.qmd")
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file != nullptr)
        {
            std::fclose(file);
        }
        if (truncate(path.c_str(), QMMultiManager::kMultiCacheFileSize) != 0)
        {
            return;
        }
        pool = std::make_unique<CircularPoolMemoryMappedFile>(path.c_str());
        pool->Open();
        payload = EncodeCachedMultiDesign(7, Design(40));
        for (int i = 0; i < kStoredDesigns; ++i)
        {
            pool->PutRecord(i + 1, payload.data(), static_cast<int32_t>(payload.size()));
        }
    }

    ScopedTempFolder temp;
    std::string path;
    std::unique_ptr<CircularPoolMemoryMappedFile> pool;
    std::vector<uint8_t> payload;
};

void BM_CacheHitAmong1000(benchmark::State& state)
{
    StoredDesigns stored;
    for (auto _ : state)
    {
        int32_t length = 0;
        const uint8_t* record = stored.pool->GetRecord(kStoredDesigns / 2, &length);
        std::vector<uint8_t> copy(record, record + length);
        uint32_t version = 0;
        std::vector<MultiComponent> components;
        benchmark::DoNotOptimize(DecodeCachedMultiDesign(copy.data(), copy.size(), version, components));
    }
}
BENCHMARK(BM_CacheHitAmong1000)->Unit(benchmark::kMicrosecond);

void BM_CopyAndDecodePayload(benchmark::State& state)
{
    const std::vector<uint8_t> payload = EncodeCachedMultiDesign(7, Design(40));
    for (auto _ : state)
    {
        std::vector<uint8_t> copy(payload.size());
        std::memcpy(copy.data(), payload.data(), payload.size());
        uint32_t version = 0;
        std::vector<MultiComponent> components;
        benchmark::DoNotOptimize(DecodeCachedMultiDesign(copy.data(), copy.size(), version, components));
    }
}
BENCHMARK(BM_CopyAndDecodePayload)->Unit(benchmark::kMicrosecond);
} // namespace
