// 3-D placement on rendered buffers: the gain by distance from the listener, silence beyond the
// maximum distance, the rolloff factor, and the side a source is heard on.
#include "platform/sound/SoundCalls.h"
#include "tests/support/audio/NullSoundDriver.h"
#include "tests/support/audio/SoundImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace plat::sound
{

namespace
{

// A voice of constant level 0.5, so that a rendered frame shows the two gains.
struct SpatialVoice
{
    std::vector<uint8_t> image;
    SampleHandle handle = nullptr;
};

SpatialVoice LoadConstant(const qm::test::NullSoundDriver& driver)
{
    SpatialVoice voice;
    voice.image = qm::test::Pcm16WavImage(std::vector<int16_t>(1000, 16384), 1, 48000);
    voice.handle = AIL_allocate_sample_handle(driver.Get());
    EXPECT_EQ(AIL_set_named_sample_file(voice.handle, "hum.wav", voice.image.data(),
                                        static_cast<int32_t>(voice.image.size()), 0),
              1);
    return voice;
}

struct HeardGains
{
    float left;
    float right;
};

HeardGains HearAt(float x, float y, float z, float minDistance, float maxDistance, int32_t silentBeyondMax,
                  float rolloff, float levelLeft = 1.0f, float levelRight = 1.0f)
{
    qm::test::NullSoundDriver driver(48000);
    AIL_set_3D_rolloff_factor(driver.Get(), rolloff);
    AIL_set_listener_3D_position(driver.Get(), 10.0f, 0.0f, 10.0f);
    SpatialVoice voice = LoadConstant(driver);
    AIL_set_sample_3D_position(voice.handle, 10.0f + x, y, 10.0f + z);
    AIL_set_sample_3D_distances(voice.handle, maxDistance, minDistance, silentBeyondMax);
    AIL_set_sample_3D_orientation(voice.handle, 0, 0, 1, 0, 1, 0);
    AIL_set_sample_volume_levels(voice.handle, levelLeft, levelRight);
    AIL_start_sample(voice.handle);
    const std::vector<float> out = driver.Render(1);
    return {out[0] / 0.5f, out[1] / 0.5f};
}

} // namespace

TEST(SoundSpatialTest, TheGainFallsWithDistanceAndStopsBeyondTheMaximum)
{
    const struct
    {
        float distance;
        float maxDistance;
        int32_t silentBeyondMax;
        float rolloff;
        float gain;
    } cases[] = {
        {2.0f, 40.0f, 1, 1.0f, 1.0f}, // inside the minimum distance
        {4.0f, 40.0f, 1, 1.0f, 1.0f}, // at it
        {8.0f, 40.0f, 1, 1.0f, 0.5f}, // twice it
        {8.0f, 40.0f, 1, 2.0f, 1.0f / 3.0f}, {16.0f, 40.0f, 1, 1.0f, 0.25f},
        {41.0f, 40.0f, 1, 1.0f, 0.0f}, // beyond the maximum: silent
        {80.0f, 40.0f, 0, 1.0f, 0.1f}, // or held at the maximum's gain
    };
    for (const auto& c : cases)
    {
        // Straight ahead: the same on both sides.
        const HeardGains heard =
            HearAt(0.0f, 0.0f, c.distance, 4.0f, c.maxDistance, c.silentBeyondMax, c.rolloff);
        EXPECT_NEAR(heard.left, c.gain, 1e-5f) << c.distance << " away, rolloff " << c.rolloff;
        EXPECT_NEAR(heard.right, c.gain, 1e-5f) << c.distance << " away, rolloff " << c.rolloff;
    }
}

TEST(SoundSpatialTest, ASourceIsHeardOnTheListenersSideOfIt)
{
    const HeardGains right = HearAt(8.0f, 0.0f, 0.0f, 4.0f, 100.0f, 1, 1.0f);
    EXPECT_NEAR(right.left, 0.0f, 1e-6f);
    EXPECT_NEAR(right.right, 0.5f, 1e-6f);
    const HeardGains left = HearAt(-4.0f, 0.0f, 0.0f, 4.0f, 100.0f, 1, 1.0f);
    EXPECT_NEAR(left.left, 1.0f, 1e-6f);
    EXPECT_NEAR(left.right, 0.0f, 1e-6f);
    // Half way between ahead and right: pan 0.5 + 0.5 cos 45°, the left side at 2 (1 - pan).
    const HeardGains between = HearAt(2.0f, 0.0f, 2.0f, 4.0f, 100.0f, 1, 1.0f);
    EXPECT_NEAR(between.left, 1.0f - 0.7071068f, 1e-5f);
    EXPECT_NEAR(between.right, 1.0f, 1e-6f);
    // Times the explicit levels.
    const HeardGains scaled = HearAt(8.0f, 0.0f, 0.0f, 4.0f, 100.0f, 1, 1.0f, 0.2f, 0.6f);
    EXPECT_NEAR(scaled.right, 0.3f, 1e-6f);
}

TEST(SoundSpatialTest, TheListenersOrientationTurnsTheSides)
{
    qm::test::NullSoundDriver driver(48000);
    // Facing +x with +y up: +z lies to the listener's left.
    AIL_set_listener_3D_orientation(driver.Get(), 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    SpatialVoice voice = LoadConstant(driver);
    AIL_set_sample_3D_position(voice.handle, 0.0f, 0.0f, 2.0f);
    AIL_set_sample_3D_distances(voice.handle, 100.0f, 4.0f, 1);
    AIL_start_sample(voice.handle);
    const std::vector<float> out = driver.Render(1);
    EXPECT_NEAR(out[0], 0.5f, 1e-6f);
    EXPECT_NEAR(out[1], 0.0f, 1e-6f);
}

} // namespace plat::sound
