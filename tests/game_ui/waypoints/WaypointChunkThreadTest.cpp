// Chunk-load jobs queue their keys on their own threads while the main thread updates the
// manager, adds and removes server waypoints and runs passes.
#include "WaypointTestSupport.h"

#include "world/data/WorldCoordinates.h"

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
    uint32_t serial = 100;
    while (finished.load() < kJobs)
    {
        m_manager.Update(700);
        m_manager.OnAddWaypoint(ServerRecord(serial, 10, 10, 0, kShownType, 1, 0));
        m_manager.OnRemoveWaypoint(serial - 1);
        ++serial;
    }
    for (std::thread& job : jobs)
        job.join();
    m_manager.Update(2000);
    m_manager.Update(0);
    // The queue drained and a pass ran: every waypoint ends with its effect.
    for (uint32_t shown = 1; shown <= 20; ++shown)
        EXPECT_TRUE(m_manager.FindServerWaypoint(shown)->HasGameViewEffect()) << shown;
}
} // namespace
} // namespace qm_waypoints
