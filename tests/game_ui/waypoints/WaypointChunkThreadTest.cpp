// Chunk-load jobs queue their keys on their own threads while the main thread updates the
// manager, adds and removes server waypoints, places objects, runs script calls and passes, and
// while the object manager starts and ends the manager.
#include "WaypointTestSupport.h"

#include "game_ui/waypoints/WaypointScriptFunctions.h"
#include "game_ui/waypoints/WaypointSystem.h"
#include "script/LuaScriptHost.h"
#include "world/data/WorldCoordinates.h"
#include "world/objects/ObjectManagerServices.h"

#include <atomic>
#include <thread>

namespace qm_waypoints
{
namespace
{
TEST_F(WaypointManagerTest, ChunkJobThreadsQueueWhileTheMainThreadUpdates)
{
    constexpr int kJobs = 3;
    constexpr int kKeysPerJob = 300;
    m_services.canStartEffects = false;
    for (uint32_t serial = 1; serial <= 20; ++serial)
        m_manager.OnAddWaypoint(
            ServerRecord(serial, static_cast<uint16_t>(serial * 32), 40, 0, kUserType, 1, 0));
    m_services.canStartEffects = true;
    for (uint32_t serial = 1; serial <= 20; ++serial)
        m_services.loadedChunks.insert(MakeChunkKey(static_cast<int32_t>(serial * 32), 40, 0));

    std::atomic<int> finished{0};
    std::vector<std::thread> jobs;
    for (int job = 0; job < kJobs; ++job)
        jobs.emplace_back(
            [this, job, &finished]
            {
                for (int i = 0; i < kKeysPerJob; ++i)
                    m_manager.QueueLoadedChunk(MakeChunkKey((job * kKeysPerJob + i) % 20 * 32 + 32, 40, 0));
                finished.fetch_add(1);
            });
    LuaScriptHost host;
    ASSERT_TRUE(host.OpenState());
    RegisterWaypointScriptFunctions(host);
    const std::string calls = "QMCreateUserWaypoint(1, 64, 40, 0, towstring('Camp')) QMGetWaypointInfo(1) "
                              "QMSetWaypointDisplayMode('ATLAS') QMSetWaypointDisplayMode('RADAR')";
    uint32_t serial = 100;
    // A few rounds at least, even when the jobs are done before the first.
    constexpr uint32_t kMinimumRounds = 3;
    while (finished.load() < kJobs || serial < 100 + kMinimumRounds)
    {
        m_manager.Update(700);
        m_manager.OnAddWaypoint(ServerRecord(serial, 10, 10, 0, kShownType, 1, 0));
        m_manager.OnRemoveWaypoint(serial - 1);
        m_manager.OnObjectPlaced(serial % 20 + 1);
        EXPECT_TRUE(host.RunString(calls.c_str(), calls.size(), "ThreadTest"));
        ++serial;
    }
    for (std::thread& job : jobs)
        job.join();
    m_manager.Update(2000);
    m_manager.Update(0);
    // The queue drained and a pass ran: every waypoint ends with its effect.
    for (uint32_t shown = 1; shown <= 20; ++shown)
        EXPECT_TRUE(m_manager.FindServerWaypoint(shown)->HasGameViewEffect()) << shown;
    EXPECT_GT(m_manager.GetLocalWaypointCount(), 2u) << "the script calls made user waypoints";
}

TEST(WaypointSystemThreads, ChunkJobsFindTheManagerOrNoneWhileTheObjectManagerStartsAndEndsIt)
{
    RecordedWaypointServices services;
    ScopedService<IWaypointServices> scope(&services);
    InstallWaypointSystem();
    constexpr int kJobs = 3;
    std::atomic<bool> stop{false};
    std::atomic<int> queued{0};
    std::vector<std::thread> jobs;
    for (int job = 0; job < kJobs; ++job)
        jobs.emplace_back(
            [&stop, &queued, job]
            {
                for (uint32_t i = 0; !stop.load(); ++i)
                {
                    if (const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager())
                    {
                        manager->QueueLoadedChunk(
                            MakeChunkKey(static_cast<int32_t>((i + job) % 64) * 32, 0, 0));
                        queued.fetch_add(1);
                    }
                }
            });
    IObjectManagerWaypoints& objects = GetService<IObjectManagerWaypoints>();
    for (int round = 0; round < 200 || queued.load() == 0; ++round)
    {
        objects.StartWaypointManager();
        if (const std::shared_ptr<QMWaypointManager> manager = GetWaypointManager())
            manager->Update(2000);
        objects.StopWaypointManager();
    }
    stop.store(true);
    for (std::thread& job : jobs)
        job.join();
    EXPECT_EQ(GetWaypointManager(), nullptr);
    EXPECT_GT(queued.load(), 0);
    RemoveWaypointSystem();
}
} // namespace
} // namespace qm_waypoints
