// The sound-region manager over zone files in a mounted archive: the hand-over of zones between
// the two buffers and the loader (without a thread manager, with a cooperative one and with
// threads of their own), start counts kept across zones, dynamic regions placed and removed with
// their models, the stream registry, and the lookups.
#include "audio/regions/SoundRegionManager.h"
#include "audio/filters/Filter.h"
#include "audio/regions/SoundRegion.h"
#include "audio/regions/ZoneDatLoadingThread.h"
#include "audio/system/SampleSound.h"
#include "core/threads/ThreadManager.h"
#include "tests/audio/system/SoundTestFiles.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

namespace CorvAudio
{
namespace
{

using qm::test::SoundSystemHarness;

std::vector<uint8_t> ZoneText(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// Zone files whose regions tell the zones apart: zone N holds regions N and 100 + N.
test::NamedFiles ZoneFiles()
{
    test::NamedFiles files;
    for (const int zone : {3, 4, 5, 6})
    {
        const std::string text = "[soundregion" + std::to_string(zone) +
                                 "]\nrecurrence=2\nsound_type=" + std::to_string(zone) +
                                 "\nsound0=hum,0.1-0.2,0.5-1,0,0\nshape0=1,0,0,0,10\n[soundregion" +
                                 std::to_string(100 + zone) + "]\n";
        files.emplace_back("regions/zone" + std::to_string(zone) + ".ini", ZoneText(text));
    }
    files.emplace_back(
        "regions/dynamic.ini",
        ZoneText("[Dynamic SoundRegion0]\nnif0=torch,7,4\n[Dynamic SoundRegion1]\nnif0=torch,7,2\n"
                 "nif1=brazier,8,3\n[Dynamic SoundRegion2]\nnif0=lamp,9,1\n"));
    files.emplace_back("flat.wav", test::ConstantWav(96000, 8000));
    return files;
}

std::string ZonePath(int zone)
{
    return "regions/zone" + std::to_string(zone) + ".ini";
}

// The thread mode new threads get, for a test's scope.
class ScopedThreadingMode
{
public:
    explicit ScopedThreadingMode(int32_t mode) : m_before(thread_monitor::ThreadManager::GetThreadingMode())
    {
        thread_monitor::ThreadManager::SetThreadingMode(mode);
    }
    ~ScopedThreadingMode() { thread_monitor::ThreadManager::SetThreadingMode(m_before); }

private:
    int32_t m_before;
};

class SoundRegionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_mounted);
        ASSERT_TRUE(m_sound.Started());
        ASSERT_NE(SoundRegionManager::GetInstance(), nullptr);
    }
    SoundRegionManager& Regions() { return *SoundRegionManager::GetInstance(); }
    // Requests the zone and updates until it is current (a bounded number of times).
    int UpdatesUntilCurrent(int zone)
    {
        Regions().RequestZone(zone, ZonePath(zone).c_str());
        for (int updates = 1; updates <= 5; ++updates)
        {
            Regions().Update(0.0f);
            if (Regions().GetCurrentZone() == zone)
                return updates;
        }
        return -1;
    }

    ScopedWorkingFolder m_folder;
    bool m_mounted = test::MountSoundArchive(m_folder, ZoneFiles());
    SoundSystemHarness m_sound;
};

TEST_F(SoundRegionManagerTest, ReturningToTheZoneBeforeSwapsBuffersWithoutALoad)
{
    EXPECT_EQ(Regions().GetLoader()->GetName(), std::string("IHM-SoundRegion"));
    EXPECT_EQ(Regions().GetLoader()->GetId(), SoundRegionManager::kLoaderThreadId);
    EXPECT_EQ(Regions().FindRegion(3), nullptr) << "no zone yet";

    EXPECT_EQ(UpdatesUntilCurrent(3), 2) << "the load starts in one update and is seen in the next";
    EXPECT_EQ(Regions().GetZoneInA(), 3);
    ASSERT_NE(Regions().FindRegion(3), nullptr);
    EXPECT_NE(Regions().FindRegion(103), nullptr);
    EXPECT_EQ(Regions().FindRegion(4), nullptr);

    EXPECT_EQ(UpdatesUntilCurrent(4), 2);
    EXPECT_EQ(Regions().GetZoneInB(), 4);
    EXPECT_EQ(Regions().GetLoadsStarted(), 2);
    ASSERT_NE(Regions().FindRegion(4), nullptr);
    EXPECT_EQ(Regions().FindRegion(3), nullptr);

    EXPECT_EQ(UpdatesUntilCurrent(3), 1);
    EXPECT_EQ(Regions().GetLoadsStarted(), 2) << "zone 3 was still in buffer A";
    EXPECT_NE(Regions().FindRegion(3), nullptr);

    EXPECT_EQ(UpdatesUntilCurrent(5), 2);
    EXPECT_EQ(Regions().GetZoneInB(), 5) << "the buffer that was not current took the load";
    EXPECT_EQ(Regions().GetZoneInA(), 3);
    EXPECT_EQ(Regions().FindRegion(-1), nullptr);
}

TEST_F(SoundRegionManagerTest, AMissingZoneFileGivesAnEmptyZone)
{
    Regions().RequestZone(9, "regions/zone9.ini");
    Regions().Update(0.0f);
    Regions().Update(0.0f);
    EXPECT_EQ(Regions().GetCurrentZone(), 9);
    ASSERT_NE(Regions().GetCurrentRegions(), nullptr);
    EXPECT_TRUE(Regions().GetCurrentRegions()->empty());
}

TEST_F(SoundRegionManagerTest, StartCountsOfRecurringRegionsSurviveZoneChanges)
{
    ASSERT_EQ(UpdatesUntilCurrent(3), 2);
    Regions().FindRegion(3)->startCount = 2;
    Regions().FindRegion(103)->startCount = 1; // no recurrence: not kept
    ASSERT_EQ(UpdatesUntilCurrent(4), 2);
    ASSERT_EQ(UpdatesUntilCurrent(3), 1);
    EXPECT_EQ(Regions().FindRegion(3)->startCount, 2) << "back in the buffer that kept it";

    // A reset keeps the counts of the recurring regions, and a new load of the zone restores them.
    Regions().Reset();
    EXPECT_EQ(Regions().GetCurrentZone(), -1);
    EXPECT_EQ(Regions().GetCurrentRegions(), nullptr);
    ASSERT_EQ(UpdatesUntilCurrent(3), 2);
    EXPECT_EQ(Regions().FindRegion(3)->startCount, 2);
    EXPECT_EQ(Regions().FindRegion(103)->startCount, 0);

    Regions().ResetHistory();
    Regions().Reset();
    ASSERT_EQ(UpdatesUntilCurrent(3), 2);
    EXPECT_EQ(Regions().FindRegion(3)->startCount, 0) << "the history was forgotten";
}

TEST_F(SoundRegionManagerTest, NothingHappensWhileTheSoundSystemIsNotStarted)
{
    m_sound->Terminate();
    Regions().RequestZone(3, ZonePath(3).c_str());
    Regions().Update(0.0f);
    Regions().Update(0.0f);
    Regions().LoadDynamicRegions("regions/dynamic.ini");
    EXPECT_EQ(Regions().GetRequestedZone(), -1);
    EXPECT_EQ(Regions().GetLoadsStarted(), 0);
    EXPECT_TRUE(Regions().GetDynamicTemplates().empty());
}

TEST_F(SoundRegionManagerTest, AModelPlacedTwiceGivesEachBoundTemplateOneInstanceWithTwoSpheres)
{
    Regions().LoadDynamicRegions("regions/dynamic.ini");
    ASSERT_EQ(Regions().GetDynamicTemplates().size(), 3u);
    Regions().PlaceDynamicRegion(7, 10, 20, 0);
    Regions().PlaceDynamicRegion(7, 30, 40, 0);
    Regions().PlaceDynamicRegion(9, 0, 0, 0);
    std::vector<SoundRegion>& instances = Regions().GetDynamicInstances();
    ASSERT_EQ(instances.size(), 3u);
    const float radii[] = {4.0f, 2.0f};
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(instances[i].dynamicNumber, i);
        EXPECT_EQ(instances[i].number, i);
        ASSERT_EQ(instances[i].shapes.size(), 2u);
        EXPECT_EQ(instances[i].shapes[1].type, RegionShape::kPositionalSphere);
        EXPECT_FLOAT_EQ(instances[i].shapes[1].x, 30.0f);
        EXPECT_FLOAT_EQ(instances[i].shapes[1].radius, radii[i]);
        EXPECT_FLOAT_EQ(instances[i].shapes[1].radiusSq, radii[i] * radii[i]);
    }

    Regions().RemoveDynamicRegion(7, 10, 20, 0);
    ASSERT_EQ(instances.size(), 3u);
    EXPECT_EQ(instances[0].shapes.size(), 1u);
    EXPECT_EQ(instances[0].shapes[0].index, 0) << "renumbered";
    EXPECT_EQ(instances[0].shapeCount, 1);
    Regions().RemoveDynamicRegion(7, 1, 1, 1); // no sphere there
    EXPECT_EQ(instances.size(), 3u);
    Regions().RemoveDynamicRegion(7, 30, 40, 0);
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(instances[0].dynamicNumber, 2);
}

TEST_F(SoundRegionManagerTest, TheStreamRegistryForgetsSoundsThatStoppedPlaying)
{
    m_sound->SetCategoryVolume(test::kEffects, 1.0f);
    ASSERT_TRUE(m_sound->LoadSample(1, "flat.wav"));
    m_sound->WaitForSampleLoads();
    Sound* playing = m_sound->PlaySound(1, 0, test::kEffects, 0, 1, 1, 0.5f, 1, true, nullptr);
    ASSERT_NE(playing, nullptr);
    EXPECT_FALSE(Regions().IsStreamPlaying(4));
    Regions().RegisterStream(4, playing);
    EXPECT_TRUE(Regions().IsStreamPlaying(4));
    m_sound->StopAll();
    m_sound.Tick(10);
    EXPECT_FALSE(Regions().IsStreamPlaying(4));
    Regions().RegisterStream(4, nullptr);
    EXPECT_FALSE(Regions().IsStreamPlaying(4));
}

// With a thread manager that polls its threads on the main thread, a reset during a parse runs
// the parse rather than waiting for a pass that never comes.
TEST(SoundRegionManagerLoaderTest, ACooperativeLoaderRunsInTheThreadManagersPassAndInAReset)
{
    ScopedThreadingMode cooperative(0);
    thread_monitor::ThreadManager threads(false);
    ScopedWorkingFolder folder;
    ASSERT_TRUE(test::MountSoundArchive(folder, ZoneFiles()));
    SoundSystemHarness sound;
    SoundRegionManager& regions = *SoundRegionManager::GetInstance();
    ASSERT_EQ(regions.GetLoader(), threads.FindThread(SoundRegionManager::kLoaderThreadId));
    EXPECT_FALSE(regions.GetLoader()->IsThreadedMode());

    regions.RequestZone(3, ZonePath(3).c_str());
    regions.Update(0.0f);
    regions.Update(0.0f);
    EXPECT_EQ(regions.GetCurrentZone(), -1) << "the pass has not run the loader yet";
    threads.Update();
    EXPECT_TRUE(ZoneDatLoadingThread::IsIdle());
    regions.Update(0.0f);
    EXPECT_EQ(regions.GetCurrentZone(), 3);

    regions.RequestZone(4, ZonePath(4).c_str());
    regions.Update(0.0f);
    EXPECT_FALSE(ZoneDatLoadingThread::IsIdle());
    regions.Reset();
    EXPECT_TRUE(ZoneDatLoadingThread::IsIdle());
    EXPECT_EQ(regions.GetCurrentZone(), -1);
}

TEST(SoundRegionManagerLoaderTest, ALoadLeftPendingAtShutdownIsDropped)
{
    ScopedThreadingMode cooperative(0);
    thread_monitor::ThreadManager threads(false);
    ScopedWorkingFolder folder;
    ASSERT_TRUE(test::MountSoundArchive(folder, ZoneFiles()));
    {
        SoundSystemHarness sound;
        SoundRegionManager& regions = *SoundRegionManager::GetInstance();
        regions.RequestZone(3, ZonePath(3).c_str());
        regions.Update(0.0f);
        EXPECT_FALSE(ZoneDatLoadingThread::IsIdle());
    } // the sound system is terminated first: the manager's reset does nothing
    EXPECT_TRUE(ZoneDatLoadingThread::IsIdle());
    EXPECT_EQ(threads.FindThread(SoundRegionManager::kLoaderThreadId), nullptr);
    threads.Update();
}

// Rapid zone requests while the main thread keeps updating, with the loader on a thread of its
// own: the zone requested last becomes current with its own regions.
TEST(SoundRegionManagerLoaderTest, RapidZoneRequestsOnTheLoaderThreadEndInTheLastZone)
{
    thread_monitor::ThreadManager threads(true);
    ScopedWorkingFolder folder;
    ASSERT_TRUE(test::MountSoundArchive(folder, ZoneFiles()));
    SoundSystemHarness sound;
    SoundRegionManager& regions = *SoundRegionManager::GetInstance();
    ASSERT_NE(regions.GetLoader(), nullptr);
    EXPECT_TRUE(regions.GetLoader()->IsThreadedMode());
    const int sequence[] = {3, 4, 3, 5, 6, 3, 4, 5};
    for (int round = 0; round < 20; ++round)
    {
        for (const int zone : sequence)
        {
            regions.RequestZone(zone, ZonePath(zone).c_str());
            for (int i = 0; i < 3; ++i)
            {
                regions.Update(0.0f);
                std::list<FilterEntry> filters;
                regions.CollectRegionFilters(0, 0, 0, false, filters);
            }
        }
    }
    regions.RequestZone(6, ZonePath(6).c_str());
    for (int i = 0; i < 2000 && regions.GetCurrentZone() != 6; ++i)
    {
        regions.Update(0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(regions.GetCurrentZone(), 6);
    ASSERT_NE(regions.FindRegion(6), nullptr);
    EXPECT_NE(regions.FindRegion(106), nullptr);
    EXPECT_EQ(regions.GetCurrentRegions()->size(), 2u);
}

} // namespace
} // namespace CorvAudio
