// The audio singletons' life with the program: made once with the sound system started, ticked
// while it is started, torn down with every instance gone; without a driver the game runs silent.
#include "audio/system/AudioSingletons.h"
#include "audio/filters/Filter.h"
#include "audio/filters/FilterManager.h"
#include "audio/regions/SoundRegionManager.h"
#include "audio/system/Sound.h"
#include "audio/system/SoundSystem.h"
#include "core/threads/CorvThread.h"
#include "core/threads/ThreadManager.h"
#include "core/threads/Timer.h"
#include "platform/sound/NullOutput.h"
#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <list>

namespace CorvAudio
{
namespace
{

class AudioSingletonsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_clock->AdvanceMs(5000);
        InitTimer();
    }
    void TearDown() override
    {
        DestroyAudioSingletons();
        plat::sound::UseDeviceOutput();
        ResetTimer();
    }

    ScopedManualClock m_clock;
};

TEST_F(AudioSingletonsTest, TheThreeAreMadeOnceTickedAndTornDown)
{
    plat::sound::UseNullOutput();
    CreateAudioSingletons();
    SoundSystem* const sounds = SoundSystem::GetInstance();
    FilterManager* const filters = FilterManager::GetInstance();
    SoundRegionManager* const regions = SoundRegionManager::GetInstance();
    ASSERT_NE(sounds, nullptr);
    ASSERT_NE(filters, nullptr);
    ASSERT_NE(regions, nullptr);
    EXPECT_TRUE(sounds->IsStarted());

    CreateAudioSingletons(); // a second start-up keeps what is there
    EXPECT_EQ(SoundSystem::GetInstance(), sounds);
    EXPECT_EQ(FilterManager::GetInstance(), filters);
    EXPECT_EQ(SoundRegionManager::GetInstance(), regions);

    Sound* const reserved = sounds->ReserveSound(0);
    ASSERT_NE(reserved, nullptr);
    reserved->SetReserved(false); // nothing plays on it: the tick recycles it
    m_clock->AdvanceMs(40);
    UpdateAudioSingletons();
    EXPECT_EQ(sounds->GetLastUpdateMs(), static_cast<uint32_t>(GetTimeMs()));
    EXPECT_TRUE(sounds->GetActiveSounds().empty());
    EXPECT_EQ(sounds->FreeSampleSounds(), static_cast<size_t>(SoundSystem::kPoolSize));

    DestroyAudioSingletons();
    EXPECT_EQ(SoundSystem::GetInstance(), nullptr);
    EXPECT_EQ(FilterManager::GetInstance(), nullptr);
    EXPECT_EQ(SoundRegionManager::GetInstance(), nullptr);
    DestroyAudioSingletons(); // nothing is left: every step is skipped
    UpdateAudioSingletons();
}

TEST_F(AudioSingletonsTest, TheRegionLoaderThreadLivesWithTheSingletonsAndIdles)
{
    plat::sound::UseNullOutput();
    thread_monitor::ThreadManager threads(true);
    CreateAudioSingletons();
    CorvThread* const loader = threads.FindThread(SoundRegionManager::kLoaderThreadId);
    ASSERT_NE(loader, nullptr);
    EXPECT_STREQ(loader->GetName(), "IHM-SoundRegion");
    EXPECT_TRUE(loader->IsThreadedMode());
    std::list<FilterEntry> filters;
    SoundRegionManager::GetInstance()->CollectRegionFilters(0, 0, 0, false, filters);
    EXPECT_TRUE(filters.empty()) << "no region: a sample gets no filter";
    EXPECT_EQ(SoundRegionManager::GetInstance()->GetCurrentRegions(), nullptr);
    DestroyAudioSingletons();
    EXPECT_EQ(threads.FindThread(SoundRegionManager::kLoaderThreadId), nullptr);
}

TEST_F(AudioSingletonsTest, WithoutADriverTheSystemStaysUnstartedAndIsNotTicked)
{
    plat::sound::NullOutputFaults faults;
    faults.refused.push_back({}); // every format
    plat::sound::UseNullOutput(faults);
    CreateAudioSingletons();
    SoundSystem* const sounds = SoundSystem::GetInstance();
    ASSERT_NE(sounds, nullptr);
    EXPECT_NE(FilterManager::GetInstance(), nullptr);
    EXPECT_NE(SoundRegionManager::GetInstance(), nullptr);
    EXPECT_FALSE(sounds->IsStarted());
    m_clock->AdvanceMs(40);
    UpdateAudioSingletons();
    EXPECT_EQ(sounds->GetLastUpdateMs(), 0u);
    EXPECT_EQ(sounds->PlaySound(1, 0, 1, 0, 1, 1, 0.5f, 1, false, nullptr), nullptr);
}

} // namespace
} // namespace CorvAudio
