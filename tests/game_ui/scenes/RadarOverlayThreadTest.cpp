// The radar reads a house while the multi-builder thread builds its designs again and again: the
// parts are read under the house's reader lock (ThreadSanitizer watches this program), and once
// the builder is idle the radar shows the last design.
#include "RadarTestSupport.h"

#include "core/threads/CorvThread.h"
#include "core/threads/ThreadManager.h"
#include "core/threads/WorkerThread.h"
#include "tests/support/world/MultiTestWorld.h"
#include "tests/world/multis/MultiTestMessages.h"
#include "world/multis/MultiDesignMessages.h"
#include "world/multis/MultiRequest.h"

#include <chrono>
#include <thread>

namespace RadarTest
{
namespace
{
constexpr std::array<uint8_t, 4> kWallBlue = {0, 0, 255, 255};
// Beside the origin, where the builder counts the house as near without a player.
constexpr int32_t kNearHouse = 12;
constexpr uint16_t kFirstWall = 100;
constexpr uint16_t kWallKinds = 20;

// Format-0 design entries: `count` walls on the 4 x 4 cells from the house, in turn.
std::vector<uint8_t> WallEntries(uint32_t count, uint32_t round)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < count; ++i)
    {
        const auto id = static_cast<uint16_t>(kFirstWall + (i + round) % kWallKinds);
        bytes.insert(bytes.end(),
                     {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), static_cast<uint8_t>(i % 4),
                      static_cast<uint8_t>(i / 4 % 4), static_cast<uint8_t>(i / 16)});
    }
    return bytes;
}

class RadarOverlayThread : public RadarFixture
{
protected:
    RadarOverlayThread()
    {
        threads.AddThread(new WorkerThread(2, "QM-MultiBuilderThread", CorvThread::kModeThreaded));
    }
    ~RadarOverlayThread() override
    {
        WaitForMultiBuilderIdle(1);
        RunMultiMainThreadCommands();
    }
    void SetUp() override
    {
        RadarFixture::SetUp();
        for (uint16_t type = kFirstWall; type < kFirstWall + kWallKinds; ++type)
            multis.world.services.AddDefinition(type)->SetRgb(0x0000FF);
        multis.assets.Add(kTestCollection, {{kFirstWall, -1, -1, 0}, {kFirstWall + 1, 1, 1, 0}});
    }

    thread_monitor::ThreadManager threads{false};
    ScopedMultiWorld multis;
};

TEST_F(RadarOverlayThread, TheRadarReadsAHouseWhileTheBuilderRebuildsIt)
{
    ASSERT_NE(multis.AddHouse(kTestHouse, kTestCollection, kNearHouse, kNearHouse), nullptr);
    qm_scenes::RadarTexture& radar = CentredRadar(kNearHouse, kNearHouse);
    ASSERT_TRUE(radar.IsValid());
    uint32_t revision = 0;
    for (uint32_t round = 0; round < 80; ++round)
    {
        const uint32_t count = 16 + round % 3 * 16;
        HandleHouseDesign(HouseDesignMessage(0, 0, kTestHouse, ++revision, static_cast<uint16_t>(count),
                                             WallEntries(count, round)));
        radar.ResetHouseOverlay();
        radar.Update();
        RunMultiMainThreadCommands();
        if (round % 8 == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    WaitForMultiBuilderIdle(1);
    RunMultiMainThreadCommands();
    radar.ResetHouseOverlay();
    radar.Update();
    for (int32_t dy = 0; dy < 4; ++dy)
    {
        for (int32_t dx = 0; dx < 4; ++dx)
            EXPECT_EQ(CellColour(radar, kNearHouse + dx, kNearHouse + dy), kWallBlue) << dx << "," << dy;
    }
}
} // namespace
} // namespace RadarTest
