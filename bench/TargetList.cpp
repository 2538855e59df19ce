// 500 mobiles around the player, each updated once per frame in the target list, beside the same
// 500 object look-ups in the object manager, in the same run. Goal: the updates within 2x of the
// look-ups (finding an entry must not walk the list).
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
