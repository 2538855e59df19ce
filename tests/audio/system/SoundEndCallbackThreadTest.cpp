// The end of a sample played out on the mixer's thread reaches the user's callback once, on the
// main thread, in the tick after it.
#include "audio/system/SampleSound.h"
#include "audio/system/SoundSystem.h"
#include "tests/audio/system/SoundTestFiles.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace CorvAudio
{
namespace
{

struct EndRecord
{
    int calls = 0;
    std::thread::id thread;
    Sound* sound = nullptr;
};

void RecordEnd(Sound* sound, void* user)
{
    auto* record = static_cast<EndRecord*>(user);
    ++record->calls;
    record->thread = std::this_thread::get_id();
    record->sound = sound;
}

TEST(SoundEndCallbackThreadTest, ACallbackRegisteredWhileTheFileLoadsRunsOnceOnTheMainThreadAfterTheEnd)
{
    ScopedWorkingFolder folder;
    ASSERT_TRUE(test::MountSoundArchive(folder, {{"blip.wav", test::ConstantWav(3000, 5000)}}));
    qm::test::SoundSystemHarness sound;
    sound->SetCategoryVolume(1, 1.0f);
    ASSERT_TRUE(sound->RegisterSampleFile(2, "blip.wav"));
    SampleSound* sample = sound->PlaySound(2, 0, 1, 0, 1, 1, 0.5f, 1, false, nullptr);
    ASSERT_NE(sample, nullptr);
    ASSERT_TRUE(sample->IsWaitingForLoad());
    EndRecord record;
    ASSERT_TRUE(sound->RegisterEndCallback(sample, &RecordEnd, &record));

    sound.Tick(10); // the load is collected, the sample starts and its registration follows
    ASSERT_GE(sample->GetHandleIndex(), 0);
    EXPECT_EQ(record.calls, 0);

    // The mixer renders on a thread of its own, as the output device's would.
    std::atomic<bool> rendered{false};
    std::thread mixer(
        [&]
        {
            for (int block = 0; block < 20; ++block)
            {
                sound.Render(256);
            }
            rendered = true;
        });
    mixer.join();
    ASSERT_TRUE(rendered);
    EXPECT_EQ(record.calls, 0) << "nothing runs on the mixer's thread";

    sound.Tick(10);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.thread, std::this_thread::get_id());
    EXPECT_EQ(record.sound, sample);
    EXPECT_TRUE(sound->GetActiveSounds().empty());
    sound.Tick(10);
    EXPECT_EQ(record.calls, 1) << "once";
}

TEST(SoundEndCallbackThreadTest, ASampleThatEndedBeforeItsCallbackWasRegisteredStillGetsItOnce)
{
    ScopedWorkingFolder folder;
    ASSERT_TRUE(test::MountSoundArchive(folder, {{"tick.wav", test::ConstantWav(300, 5000)}}));
    qm::test::SoundSystemHarness sound;
    sound->SetCategoryVolume(1, 1.0f);
    ASSERT_TRUE(sound->RegisterSampleFile(2, "tick.wav"));
    ASSERT_NE(sound->PlaySound(2, 0, 1, 0, 1, 1, 0.5f, 1, false, nullptr), nullptr);
    sound.Tick(10); // loaded
    SampleSound* sample = sound->PlaySound(2, 0, 1, 0, 1, 1, 0.5f, 1, false, nullptr);
    ASSERT_NE(sample, nullptr);
    ASSERT_GE(sample->GetHandleIndex(), 0) << "a loaded file starts at once";
    // The mixer's thread plays it out before the caller gets to register.
    std::thread mixer([&] { sound.Render(1024); });
    mixer.join();
    EndRecord record;
    ASSERT_TRUE(sound->RegisterEndCallback(sample, &RecordEnd, &record));
    sound.Tick(10);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.sound, sample);
    sound.Render(256);
    sound.Tick(10);
    EXPECT_EQ(record.calls, 1) << "once";
}

} // namespace
} // namespace CorvAudio
