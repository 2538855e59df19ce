// A visibility pass over 1000 waypoints (a third on another facet, a third of a hidden type)
// against a plain loop asking the same visibility question of the same records without keeping
// the lists. Goal: the pass within 2x of the loop (compare BM_WaypointPass with
// BM_WaypointVisibleLoop).
#include "game_ui/waypoints/QMWaypointManager.h"
#include "world/definitions/QMWaypointInitData.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
using namespace qm_waypoints;

// The world shows facet 0; no effects, so a pass measures only the lists.
class BenchWaypointServices : public IWaypointServices
{
public:
    bool GetWorldFacet(int32_t& facet) override
    {
        facet = 0;
        return true;
    }
};

struct WaypointBenchWorld
{
    WaypointBenchWorld() : scope(&services)
    {
        QMWaypointInitData data;
        data.SetType(0, {1, false, {{{0, 1}, {0, 1}, {0, 0}}}});
        data.SetType(1, {2, false, {{{0, 0}, {0, 0}, {0, 0}}}});
        manager.Initialize(&data);
        for (uint32_t serial = 1; serial <= 1000; ++serial)
        {
            WaypointServerRecord record;
            record.serial = serial;
            record.x = static_cast<uint16_t>(serial);
            record.y = 10;
            record.facet = static_cast<uint8_t>(serial % 3 == 0 ? 1 : 0);
            record.type = static_cast<uint16_t>(serial % 3 == 1 ? 1 : 0);
            record.flags = QMWaypoint::kFixedPositionFlag;
            manager.OnAddWaypoint(record);
            waypoints.push_back(manager.FindServerWaypoint(serial));
        }
    }

    BenchWaypointServices services;
    ScopedService<IWaypointServices> scope;
    QMWaypointManager manager;
    std::vector<QMWaypointPtr> waypoints;
};

void BM_WaypointPass(benchmark::State& state)
{
    WaypointBenchWorld world;
    for (auto _ : state)
    {
        world.manager.UpdateVisibility();
        benchmark::DoNotOptimize(world.manager.GetListedWaypointCount());
    }
}
BENCHMARK(BM_WaypointPass);

void BM_WaypointVisibleLoop(benchmark::State& state)
{
    WaypointBenchWorld world;
    for (auto _ : state)
    {
        size_t shown = 0;
        for (const QMWaypointPtr& waypoint : world.waypoints)
        {
            shown += world.manager.IsVisible(*waypoint, kRadarMode) ? 1 : 0;
            shown += world.manager.IsVisible(*waypoint, kGameViewMode) ? 1 : 0;
        }
        benchmark::DoNotOptimize(shown);
    }
}
BENCHMARK(BM_WaypointVisibleLoop);
} // namespace
