// A server's flood of waypoint adds: as many new server waypoints as the manager keeps
// (QMWaypointManager::kMaxServerWaypoints) added one message at a time, against the same records
// stored in a map (goal: within 5x of the map; each add used to run a visibility pass over every
// waypoint, so the flood grew with the square of its size). Measured on a loaded 8-core machine:
// 0.95 ms of processor time for the 4096 adds against 0.52 ms for the map.
#include "game_ui/waypoints/QMWaypointManager.h"
#include "world/definitions/QMWaypointInitData.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
using namespace qm_waypoints;

// The world shows facet 0; no effects and no mini-models, so the adds measure only the lists.
class FloodWaypointServices : public IWaypointServices
{
public:
    bool GetWorldFacet(int32_t& facet) override
    {
        facet = 0;
        return true;
    }
};

std::vector<WaypointServerRecord> FloodRecords()
{
    std::vector<WaypointServerRecord> records(QMWaypointManager::kMaxServerWaypoints);
    for (uint32_t i = 0; i < records.size(); ++i)
    {
        records[i].serial = i + 1;
        records[i].x = static_cast<uint16_t>(i);
        records[i].y = 10;
        records[i].type = static_cast<uint16_t>(i % 2);
        records[i].flags = QMWaypoint::kFixedPositionFlag;
    }
    return records;
}

void BM_WaypointFloodAdds(benchmark::State& state)
{
    FloodWaypointServices services;
    ScopedService<IWaypointServices> scope(&services);
    const std::vector<WaypointServerRecord> records = FloodRecords();
    QMWaypointInitData data;
    data.SetType(0, {1, false, {{{0, 1}, {0, 1}, {0, 0}}}});
    data.SetType(1, {2, false, {{{0, 0}, {0, 0}, {0, 0}}}});
    for (auto _ : state)
    {
        state.PauseTiming();
        auto manager = std::make_unique<QMWaypointManager>();
        manager->Initialize(&data);
        state.ResumeTiming();
        for (const WaypointServerRecord& record : records)
            manager->OnAddWaypoint(record);
        benchmark::DoNotOptimize(manager->GetListedWaypointCount());
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WaypointFloodAdds)->Unit(benchmark::kMillisecond);

void BM_WaypointRecordsIntoAMap(benchmark::State& state)
{
    const std::vector<WaypointServerRecord> records = FloodRecords();
    for (auto _ : state)
    {
        std::map<uint32_t, std::shared_ptr<QMWaypoint>> stored;
        for (const WaypointServerRecord& record : records)
            stored.emplace(record.serial, std::make_shared<QMWaypoint>(record));
        benchmark::DoNotOptimize(stored.size());
    }
}
BENCHMARK(BM_WaypointRecordsIntoAMap)->Unit(benchmark::kMillisecond);
} // namespace
