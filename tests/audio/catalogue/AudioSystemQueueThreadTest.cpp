// A queue that steps as each member ends, while the mix is rendered on a thread of its own as the
// output device's would be: every member follows the end of the one before, on the main thread,
// and the queue's completion runs once.
#include "audio/catalogue/AudioSystem.h"
#include "audio/catalogue/CatalogueCells.h"
#include "audio/system/Sound.h"
#include "tests/audio/system/SoundTestFiles.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace CorvAudio
{
namespace
{

struct QueueCompletionRecord
{
    int calls = 0;
    std::thread::id thread;
};

void NoteQueueCompletion(void* data)
{
    auto* record = static_cast<QueueCompletionRecord*>(data);
    ++record->calls;
    record->thread = std::this_thread::get_id();
}

TEST(AudioSystemQueueThreadTest, BackToBackMembersFollowEndsRenderedOnAnotherThread)
{
    ScopedWorkingFolder folder;
    ASSERT_TRUE(test::MountSoundArchive(folder, {{"one.wav", test::ConstantWav(2400, 6000)},
                                                 {"two.wav", test::ConstantWav(2400, 6000)},
                                                 {"three.wav", test::ConstantWav(2400, 6000)}}));
    qm::test::SoundSystemHarness sound;
    sound->SetCategoryVolume(test::kEffects, 1.0f);
    AudioSystem catalogue;
    CatalogueSources sources;
    sources.sounds = ",0,one,one.wav,1,1,C,0,1,10,1,,,2\n,0,two,two.wav,1,1,C,0,1,10,1,,,2\n"
                     ",0,three,three.wav,1,1,C,0,1,10,1,,,2\n";
    sources.queues = ",steps,\"one,two,three\",-1\n";
    ASSERT_TRUE(catalogue.InitFromSources(sources, ""));
    const char* names[] = {"one", "two", "three"};
    std::vector<int32_t> files;
    for (const char* name : names)
    {
        files.push_back(catalogue.GetSound(CatalogueHandleId(catalogue.LookupName(name)))->fileId);
    }

    Sound* carrier =
        catalogue.PlayHandle(catalogue.LookupName("steps"), 0, CataloguePlacement::Flat(1.0f), 0, nullptr);
    ASSERT_NE(carrier, nullptr);
    QueueCompletionRecord completion;
    ASSERT_TRUE(catalogue.SetQueueCompletion(carrier, NoteQueueCompletion, &completion));
    EXPECT_FALSE(catalogue.SetQueueCompletion(nullptr, NoteQueueCompletion, &completion));

    // The mixer renders a block each time the main thread lets it, while that thread ticks, so
    // that every member is seen playing.
    std::atomic<bool> stop{false};
    std::atomic<int> allowed{0};
    std::atomic<int> rendered{0};
    std::thread mixer(
        [&]
        {
            while (!stop)
            {
                if (rendered < allowed)
                {
                    sound.Render(256);
                    ++rendered;
                }
                std::this_thread::yield();
            }
        });
    // The main thread runs the audio tick until the queue is over, noting the order the members
    // were heard in; at most one plays at a time.
    std::vector<int32_t> heard;
    bool overlapped = false;
    for (int tick = 0; tick < 20000 && completion.calls == 0; ++tick)
    {
        ++allowed;
        // The block is rendered before the tick, however loaded the machine: the ticks never
        // run ahead of the sound they step.
        while (rendered < allowed)
            std::this_thread::yield();
        sound.Tick(1);
        catalogue.Service();
        int32_t playing = 0;
        for (size_t i = 0; i < files.size(); ++i)
        {
            if (sound->CountPlayingSamples(files[i]) > 0)
            {
                ++playing;
                if (heard.empty() || heard.back() != static_cast<int32_t>(i))
                {
                    heard.push_back(static_cast<int32_t>(i));
                }
            }
        }
        overlapped = overlapped || playing > 1;
        std::this_thread::yield();
    }
    stop = true;
    mixer.join();

    EXPECT_EQ(completion.calls, 1);
    EXPECT_EQ(completion.thread, std::this_thread::get_id()) << "the completion runs on the tick's thread";
    EXPECT_EQ(heard, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_FALSE(overlapped) << "each member starts when the one before has ended";
    EXPECT_FALSE(carrier->IsReserved()) << "the finished queue gives its carrier back";
    EXPECT_FALSE(catalogue.SetQueueCompletion(carrier, NoteQueueCompletion, &completion));
}

} // namespace
} // namespace CorvAudio
