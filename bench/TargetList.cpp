// 500 mobiles around the player, each updated once per frame in the target list, beside the same
// 500 object look-ups in the object manager, in the same run. Goal: the updates within 2x of the
// look-ups (finding an entry must not walk the list).
// Medians of 5 on one pinned core of a shared, loaded machine, both builds interleaved: before,
// 273 to 279 us against 11.6 to 14.4 us of look-ups (about 24x); now 85 to 92 us against 11.6 to
// 12.8 us (about 7x). What went: the player looked up twice and the notoriety a third time per
// update (now one look-up of the player's id and cell, and the notoriety read from the object's
// own snapshot), run-time type searches for the graphics and status components, copies of the
// party and pet lists, and heap-built window names. What stays: an update is the look-up itself
// (about a quarter of its time), the player's cell under the manager's lock, the graphics and
// status components from the object's map, the entry's index, and two window names formatted and
// asked of the interface (the health bar's and the overhead name's): the goal of 2x leaves room
// for the look-up and one more of its size, less than these steps of the update take.
#include "game_ui/actions/Targeting.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "world/objects/QMObjectCreateInfo.h"
#include "world/objects/QMObjectManager.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int kMobiles = 500;
constexpr uint32_t kBody = 10000400;
constexpr uint32_t kPlayerSerial = 0x100;
constexpr int32_t kPlayerX = 1000;
constexpr int32_t kPlayerY = 2000;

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

    ScopedObjectManagerWorld world;
    qm_actions::Targeting targeting;
    std::vector<uint64_t> ids;
};

void BM_TargetListUpdates500(benchmark::State& state)
{
    TargetListWorld bench;
    for (auto _ : state)
    {
        for (const uint64_t id : bench.ids)
            bench.targeting.UpdateTargetListEntry(id);
    }
    state.counters["listed"] = static_cast<double>(bench.targeting.GetTargetList().size());
}
BENCHMARK(BM_TargetListUpdates500)->Unit(benchmark::kMicrosecond);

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
