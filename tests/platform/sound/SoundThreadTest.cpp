// The null output rendered on a thread of its own while the main thread keeps changing the
// voices (files, starts, ends, levels, rates, loops, stages, callbacks), with the service thread
// decoding compressed voices beside them: nothing is lost, every end callback comes from the
// rendering thread, and each natural end gives one.
#include "platform/sound/NullOutput.h"
#include "platform/sound/SoundCalls.h"
#include "tests/support/audio/NullSoundDriver.h"
#include "tests/support/audio/SoundImages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace plat::sound
{

namespace
{

std::atomic<int> g_threadedEnds{0};
std::atomic<int> g_endsOffTheRenderThread{0};
std::thread::id g_renderThread;

void CountThreadedEnd(SampleHandle sample)
{
    ++g_threadedEnds;
    if (std::this_thread::get_id() != g_renderThread)
    {
        ++g_endsOffTheRenderThread;
    }
    if (g_threadedEnds % 3 == 0)
    {
        AIL_register_EOB_callback(sample, nullptr);
    }
}

} // namespace

TEST(SoundThreadTest, TheNullOutputRendersOnAThreadWhileTheMainThreadChangesVoices)
{
    qm::test::NullSoundDriver driver(48000);
    ASSERT_NE(driver.Get(), nullptr);
    std::vector<std::vector<uint8_t>> images;
    images.push_back(qm::test::Pcm16WavImage(qm::test::SinePcm16(700, 48000, 500, 0.3f), 1, 48000));
    const std::vector<float> tone = qm::test::SineFrames(3000, 22050, 300, 0.3f, 2);
    for (qm::test::SoundCodec codec :
         {qm::test::SoundCodec::Flac, qm::test::SoundCodec::OggVorbis, qm::test::SoundCodec::ImaAdpcmWav})
    {
        std::vector<uint8_t> image = qm::test::EncodeSound(tone, 2, 22050, codec);
        if (!image.empty())
        {
            images.push_back(std::move(image));
        }
    }
    std::vector<SampleHandle> voices;
    for (int i = 0; i < 12; ++i)
    {
        voices.push_back(AIL_allocate_sample_handle(driver.Get()));
        ASSERT_NE(voices.back(), nullptr);
    }
    ProviderHandle lowPass = AIL_find_filter("LowPass Filter");
    ProviderHandle delay = AIL_find_filter("Delay Filter");

    g_threadedEnds = 0;
    g_endsOffTheRenderThread = 0;
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread render(
        [&]
        {
            g_renderThread = std::this_thread::get_id();
            std::vector<float> out(2 * 256);
            while (!stop.load())
            {
                RenderNullOutput(driver.Get(), out.data(), 256);
                ++blocks;
            }
        });

    uint32_t random = 12345;
    for (int step = 0; step < 3000; ++step)
    {
        random = random * 1103515245u + 12345u;
        SampleHandle voice = voices[(random >> 8) % voices.size()];
        const std::vector<uint8_t>& image = images[(random >> 12) % images.size()];
        switch ((random >> 16) % 12)
        {
        case 0:
            AIL_set_named_sample_file(voice, "x", image.data(), static_cast<int32_t>(image.size()), 0);
            AIL_register_EOB_callback(voice, CountThreadedEnd);
            break;
        case 1:
        case 2:
            AIL_start_sample(voice);
            break;
        case 3:
            AIL_end_sample(voice);
            break;
        case 4:
            AIL_set_sample_volume_pan(voice, 0.5f, static_cast<float>(random % 100) / 100.0f);
            break;
        case 5:
            AIL_set_sample_playback_rate(voice, 8000 + static_cast<int32_t>(random % 60000));
            break;
        case 6:
            AIL_set_sample_loop_count(voice, static_cast<int32_t>(random % 3));
            break;
        case 7:
        {
            AIL_set_sample_processor(voice, 1 + static_cast<int32_t>(random % 8),
                                     random % 2 ? lowPass : delay);
            const float value = 20.0f + static_cast<float>(random % 400);
            AIL_sample_stage_property(voice, 1 + static_cast<int32_t>(random % 8), "Max Delay Time", nullptr,
                                      &value, nullptr);
            AIL_sample_stage_property(voice, 1 + static_cast<int32_t>(random % 8), "Lowpass Cutoff", nullptr,
                                      &value, nullptr);
            break;
        }
        case 8:
            AIL_set_sample_ms_position(voice, static_cast<int32_t>(random % 120));
            break;
        case 9:
            AIL_set_sample_3D_position(voice, static_cast<float>(random % 50), 0.0f, 3.0f);
            AIL_set_sample_reverb_levels(voice, 1.0f, 0.5f);
            AIL_set_room_type(driver.Get(), static_cast<int32_t>(random % 26));
            break;
        case 10:
        {
            int32_t total = 0;
            int32_t current = 0;
            AIL_sample_ms_position(voice, &total, &current);
            EXPECT_LE(current, total);
            AIL_set_sample_occlusion(voice, static_cast<float>(random % 10) / 10.0f);
            break;
        }
        default:
            AIL_set_digital_master_volume_level(driver.Get(), static_cast<float>(random % 10) / 10.0f);
            break;
        }
        if (step % 64 == 0)
        {
            std::this_thread::yield();
        }
    }
    while (blocks.load() < 100)
    {
        std::this_thread::yield();
    }
    stop = true;
    render.join();
    EXPECT_EQ(g_endsOffTheRenderThread, 0) << "end callbacks run on the rendering thread";

    // Settled: every voice plays its file once more to its end, each end called back once.
    for (SampleHandle voice : voices)
    {
        AIL_end_sample(voice);
        ASSERT_EQ(AIL_set_named_sample_file(voice, "x", images[0].data(),
                                            static_cast<int32_t>(images[0].size()), 0),
                  1);
        AIL_register_EOB_callback(voice, CountThreadedEnd);
    }
    g_threadedEnds = 0;
    g_renderThread = std::this_thread::get_id();
    for (SampleHandle voice : voices)
    {
        AIL_start_sample(voice);
    }
    driver.Render(2000);
    EXPECT_EQ(g_threadedEnds, static_cast<int>(voices.size()));
    for (SampleHandle voice : voices)
    {
        EXPECT_EQ(AIL_sample_status(voice), kStatusDone);
    }
}

} // namespace plat::sound
