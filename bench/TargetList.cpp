// 500 mobiles around the player, each updated once per frame in the target list, beside the same
// 500 object look-ups in the object manager, in the same run. Goal: the updates within 2x of the
// look-ups (finding an entry must not walk the list).
// The mobiles have their name windows in the game's interface, as in play (no health bar is open).
// History, medians on one pinned core of a shared machine: first 273 to 279 us against 11.6 to
// 14.4 us of look-ups (about 24x); then about 7x; then 2.4 to 2.9x. Those runs had no interface, so
// every update tried to make the name window and failed. Measured on 18 December 2026 with the
// interface, 10 repetitions with the rows interleaved: six runs on six cores 1.85x to 1.95x
// (median 1.88x); after the look-up's small steps were inlined, five runs alternated with the build
// before on the same cores 1.61x to 1.79x (median 1.74x) against 1.84x to 2.02x (median 1.92x), and
// seven more runs while the host was busy (look-ups 14.3 to 15.2 us instead of about 13) 1.73x to
// 2.08x (median 1.81x). The second row (the object map changed before every frame) takes 37 to 43
// us. The goal is met at the median; single runs on a busy host still pass 2x now and then.
// What went, step by step: the player looked up twice and the notoriety a third time per update,
// run-time type searches for the components, copies of the party and pet lists, heap-built window
// names; the manager's locked searches (an entry keeps what the world's last look-up found, good
// while the manager's object map stays; the player is kept once for all entries) and the component
// look-ups (kept while the object's set of them stays); the lock around the manager's address; the
// standard hash map's division (the index is open addressing); the window look-ups by name (asked
// again only once some window was made or let go); the object's values the list does not use; the
// square root (a table over the list's range); a second party look-up. What stays is mostly
// memory: the entry, the object through its weak reference, its graphics and its status.
// Measured again later that day, after new entries were placed by where the player and the listed
// objects stand now (load 6.6 to 7.3, pinned to three cores, rows interleaved, medians of ten,
// three runs): 17.5 to 17.6 us against 8.8 to 9.0 us of look-ups, 1.94x to 2.01x: at the goal,
// with no room; single runs still reach it or pass it.
// Arrivals: 2,000 ground items in range listed one by one while each arrival changes the object
// map, against making the same items unlisted. Goal: the listed row within 30x of the unlisted
// one (the walk to each new entry's place, linear in the list's length, is most of it). Measured
// on 18 December 2026, 5 repetitions, medians, on a host busy with other builds: entries keeping
// their objects' cells 11.2 and 12.2 ms against 0.51 and 0.61 ms unlisted (about 20x); entries
// keeping only the distance of their last update 14.6 ms against 0.66 ms (22x); placing by looking
// each passed entry's object up again (every look-up a search after the map changed) 142 ms
// against 0.61 ms (233x).
#include "game_ui/actions/Targeting.h"
#include "game_ui/interface/InterfaceSingletons.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/ui/TemplateInterface.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "ui/core/CorvelInterface.h"
#include "ui/definitions/DefinitionRegistry.h"
#include "ui/definitions/InterfaceResources.h"
#include "world/objects/QMObjectCreateInfo.h"
#include "world/objects/QMObjectManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kMobiles = 500;
constexpr uint32_t kBody = 10000400;
constexpr uint32_t kPlayerSerial = 0x100;
constexpr int32_t kPlayerX = 1000;
constexpr int32_t kPlayerY = 2000;

constexpr const char* kTemplates = R"(<Interface><Windows>
  <Window name="OverheadTextWindow" handleinput="false"><Size><AbsPoint x="120" y="20"/></Size></Window>
</Windows></Interface>)";

// The game's interface with the overhead-name template, so that the first update gives every
// listed mobile its name window, as in play; no health bar is open.
struct NameWindowInterface
{
    NameWindowInterface()
    {
        CorvUi::GetDefinitionRegistry().Clear();
        qm_interface::CreateInterfaceHost(working.Folder() / "logs");
        StartTemplateInterface(*qm_interface::GetInterfaceHost(), bus, resources, working.Folder(),
                               kTemplates);
    }
    ~NameWindowInterface()
    {
        qm_interface::DestroyInterfaceHost();
        CorvUi::GetDefinitionRegistry().Clear();
    }

    ScopedWorkingFolder working;
    NullUiEventBus bus;
    CorvUi::InterfaceResources resources;
};

struct TargetListWorld
{
    TargetListWorld()
    {
        world.services.AddDefinition(kBody);
        QMObjectCreateInfo self(kPlayerSerial, 0, kBody, true, 0, kPlayerX, kPlayerY, 0, 2, false, false);
        world.manager->CreatePlayer(self);
        for (int i = 0; i < kMobiles; ++i)
        {
            const uint32_t serial = 0x1000 + static_cast<uint32_t>(i);
            QMObjectCreateInfo info(serial, 0, kBody, true, 0, kPlayerX + i % 25 - 12, kPlayerY + i / 25 - 10,
                                    0, 0, false, false);
            if (world.manager->CreateOrReplace(info) != nullptr)
                ids.push_back(serial);
        }
        for (const uint64_t id : ids)
            targeting.UpdateTargetListEntry(id);
    }

    NameWindowInterface ui;
    ScopedObjectManagerWorld world;
    qm_actions::Targeting targeting;
    std::vector<uint64_t> ids;
};

void BM_TargetListUpdates500(benchmark::State& state)
{
    TargetListWorld bench;
    const CorvUi::CorvelInterface* ui = qm_interface::GetInterfaceHost();
    if (ui == nullptr || ui->FindWindow("OverheadTextWindow_" + std::to_string(bench.ids.back())) == nullptr)
    {
        state.SkipWithError("the mobiles got no name windows");
        return;
    }
    for (auto _ : state)
    {
        for (const uint64_t id : bench.ids)
            bench.targeting.UpdateTargetListEntry(id);
    }
    state.counters["listed"] = static_cast<double>(bench.targeting.GetTargetList().size());
}
BENCHMARK(BM_TargetListUpdates500)->Unit(benchmark::kMicrosecond);

// Beside the goal: the same updates when the object map counts a change before every frame (as
// when an object comes or goes), so that each entry searches for its object again every frame.
void BM_TargetListUpdates500AfterAChange(benchmark::State& state)
{
    TargetListWorld bench;
    for (auto _ : state)
    {
        bench.world.manager->RemoveObjects({});
        for (const uint64_t id : bench.ids)
            bench.targeting.UpdateTargetListEntry(id);
    }
}
BENCHMARK(BM_TargetListUpdates500AfterAChange)->Unit(benchmark::kMicrosecond);

// New entries while the object map changes with every arrival, as in a server's item flood: 2,000
// ground items in range arrive one by one beside the 500 listed mobiles, each made in the manager
// and then listed (they leave again untimed), against making the same items without listing them.
// Placing an entry must not look the listed objects up: after every arrival each look-up is a
// search, and the list grows with the flood.
constexpr int kArrivals = 2000;
constexpr uint32_t kArrivalItemType = 0x0EED;

template <bool kListed> void ItemArrivals(benchmark::State& state)
{
    TargetListWorld bench;
    bench.world.services.AddDefinition(kArrivalItemType);
    uint32_t serial = 0x100000;
    std::vector<uint64_t> arrived;
    arrived.reserve(kArrivals);
    for (auto _ : state)
    {
        for (int i = 0; i < kArrivals; ++i)
        {
            QMObjectCreateInfo info(++serial, 0, kArrivalItemType, true, 0, kPlayerX + i % 41 - 20,
                                    kPlayerY + i / 41 % 41 - 20, 0, 0, false, false);
            if (bench.world.manager->CreateOrReplace(info) == nullptr)
                continue;
            arrived.push_back(serial);
            if (kListed)
                bench.targeting.UpdateTargetListEntry(serial);
        }
        state.PauseTiming();
        state.counters["listed"] = static_cast<double>(bench.targeting.GetTargetList().size());
        for (const uint64_t id : arrived)
        {
            bench.targeting.RemoveFromTargetList(id);
            bench.world.manager->DeleteObject(id);
        }
        arrived.clear();
        state.ResumeTiming();
    }
}

void BM_ItemArrivalsListed2000(benchmark::State& state)
{
    ItemArrivals<true>(state);
}
BENCHMARK(BM_ItemArrivalsListed2000)->Unit(benchmark::kMillisecond);

void BM_ItemArrivalsUnlisted2000(benchmark::State& state)
{
    ItemArrivals<false>(state);
}
BENCHMARK(BM_ItemArrivalsUnlisted2000)->Unit(benchmark::kMillisecond);

void BM_ObjectLookUps500(benchmark::State& state)
{
    TargetListWorld bench;
    for (auto _ : state)
    {
        for (const uint64_t id : bench.ids)
            benchmark::DoNotOptimize(bench.world.manager->FindObject(id));
    }
}
BENCHMARK(BM_ObjectLookUps500)->Unit(benchmark::kMicrosecond);
} // namespace
