// The sound library's start-ups and drivers: refused formats, the voice limit, matched
// shutdowns, refused images and the settings a driver reads back.
#include "platform/sound/NullOutput.h"
#include "platform/sound/SoundCalls.h"
#include "tests/support/audio/NullSoundDriver.h"
#include "tests/support/audio/SoundImages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <set>

namespace plat::sound
{

TEST(SoundDriverTest, OpenRefusesTheFaultedFormatsAndTakesTheRest)
{
    NullOutputFaults faults;
    faults.refused = {{0, 16, 0}, {48000, 8, 0}, {44100, 8, 0}, {0, 0, 224}};
    qm::test::NullSoundDriver started(48000, 2, faults);
    EXPECT_EQ(started.Get(), nullptr) << "48000 Hz at 16 bits is refused";

    struct Case
    {
        uint32_t rate;
        int32_t bits;
        int32_t speakerLayout;
        bool opens;
        int32_t channels;
    };
    const Case cases[] = {
        {44100, 16, 2, false, 0}, {22050, 16, 16, false, 0}, {48000, 8, 2, false, 0},
        {44100, 8, 2, false, 0},  {22050, 8, 2, true, 2},    {22050, 8, 224, false, 0},
        {11025, 8, 1, true, 1},   {22050, 24, 2, false, 0},  {0, 8, 2, false, 0},
    };
    for (const Case& c : cases)
    {
        DriverHandle driver = AIL_open_digital_driver(c.rate, c.bits, c.speakerLayout, 0);
        EXPECT_EQ(driver != nullptr, c.opens)
            << c.rate << " Hz, " << c.bits << " bits, layout " << c.speakerLayout;
        if (driver != nullptr)
        {
            const DriverFormat format = GetDriverFormat(driver);
            EXPECT_EQ(format.rate, c.rate);
            EXPECT_EQ(format.bits, c.bits);
            EXPECT_EQ(format.channels, c.channels);
            EXPECT_TRUE(format.null);
        }
        AIL_close_digital_driver(driver);
    }
}

TEST(SoundDriverTest, AVoiceLimitOfTenGivesTenHandlesThenNone)
{
    NullOutputFaults faults;
    faults.voiceLimit = 10;
    qm::test::NullSoundDriver driver(48000, 2, faults);
    ASSERT_NE(driver.Get(), nullptr);
    std::set<SampleHandle> handles;
    for (int i = 0; i < 10; ++i)
    {
        SampleHandle sample = AIL_allocate_sample_handle(driver.Get());
        ASSERT_NE(sample, nullptr) << "handle " << i;
        EXPECT_EQ(AIL_sample_status(sample), kStatusDone) << "nothing to play yet";
        handles.insert(sample);
    }
    EXPECT_EQ(handles.size(), 10u);
    EXPECT_EQ(AIL_allocate_sample_handle(driver.Get()), nullptr);
    AIL_release_sample_handle(*handles.begin());
    EXPECT_NE(AIL_allocate_sample_handle(driver.Get()), nullptr) << "a released handle is given again";
    EXPECT_EQ(AIL_allocate_sample_handle(driver.Get()), nullptr);
}

TEST(SoundDriverTest, ADriverHasSixtyFourVoices)
{
    qm::test::NullSoundDriver driver;
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_NE(AIL_allocate_sample_handle(driver.Get()), nullptr) << "handle " << i;
    }
    EXPECT_EQ(AIL_allocate_sample_handle(driver.Get()), nullptr);
}

TEST(SoundDriverTest, AShutdownWithoutAMatchingStartupDoesNothing)
{
    AIL_shutdown(); // never started: nothing happens
    UseNullOutput();
    EXPECT_EQ(AIL_open_digital_driver(48000, 16, 2, 0), nullptr) << "not started";
    ASSERT_EQ(AIL_startup(), 1);
    ASSERT_EQ(AIL_startup(), 1);
    DriverHandle driver = AIL_open_digital_driver(48000, 16, 2, 0);
    ASSERT_NE(driver, nullptr);
    AIL_shutdown();
    AIL_set_digital_master_volume_level(driver, 0.5f);
    EXPECT_EQ(AIL_digital_master_volume_level(driver), 0.5f) << "one start-up is still outstanding";
    AIL_shutdown();                   // the last one closes the driver
    AIL_shutdown();                   // a second tear-down is harmless
    AIL_close_digital_driver(driver); // so is closing a driver that is gone
    EXPECT_EQ(AIL_open_digital_driver(48000, 16, 2, 0), nullptr);
    ASSERT_EQ(AIL_startup(), 1);
    driver = AIL_open_digital_driver(48000, 16, 2, 0);
    EXPECT_NE(driver, nullptr) << "started again";
    AIL_close_digital_driver(driver);
    AIL_shutdown();
    UseDeviceOutput();
}

TEST(SoundDriverTest, SettingsReadBack)
{
    qm::test::NullSoundDriver driver;
    DriverHandle d = driver.Get();
    ASSERT_NE(d, nullptr);
    AIL_set_digital_master_volume_level(d, 0.6f);
    EXPECT_EQ(AIL_digital_master_volume_level(d), 0.6f);
    EXPECT_EQ(AIL_3D_rolloff_factor(d), 1.0f);
    AIL_set_3D_rolloff_factor(d, 2.5f);
    EXPECT_EQ(AIL_3D_rolloff_factor(d), 2.5f);
    AIL_set_speaker_configuration(d, nullptr, 0, 3.0f);
    int32_t speakers = 0;
    float falloff = 0.0f;
    AIL_speaker_configuration(d, &speakers, &falloff);
    EXPECT_EQ(speakers, 2);
    EXPECT_EQ(falloff, 3.0f);
    EXPECT_EQ(AIL_room_type(d), 0);
    AIL_set_room_type(d, 21);
    EXPECT_EQ(AIL_room_type(d), 21);
    AIL_set_room_type(d, 26);
    AIL_set_room_type(d, -1);
    EXPECT_EQ(AIL_room_type(d), 21) << "types outside 0 to 25 are ignored";
    AIL_set_redist_directory("miles");
    AIL_serve();
}

TEST(SoundDriverTest, UnreadableImagesAreRefusedAndLeaveNothingToPlay)
{
    qm::test::NullSoundDriver driver;
    SampleHandle sample = AIL_allocate_sample_handle(driver.Get());
    ASSERT_NE(sample, nullptr);
    const std::vector<uint8_t> good = qm::test::Pcm16WavImage(std::vector<int16_t>(100, 1000), 1, 22050);
    ASSERT_EQ(
        AIL_set_named_sample_file(sample, "good.wav", good.data(), static_cast<int32_t>(good.size()), 0), 1);
    EXPECT_EQ(AIL_sample_status(sample), kStatusLoaded);

    std::vector<uint8_t> noFormat = good;
    std::memcpy(noFormat.data() + 12, "junk", 4);
    std::vector<uint8_t> noise(3000);
    for (size_t i = 0; i < noise.size(); ++i)
    {
        noise[i] = static_cast<uint8_t>(i * 7919 >> 3);
    }
    std::vector<uint8_t> riffNoise = noise;
    std::memcpy(riffNoise.data(), "RIFF\xff\xff\xff\x7fWAVE", 12);
    const std::vector<uint8_t> header(good.begin(), good.begin() + 20);
    const struct
    {
        const char* what;
        const std::vector<uint8_t>* image;
    } cases[] = {{"a WAV without its format chunk", &noFormat},
                 {"noise", &noise},
                 {"noise behind a RIFF header", &riffNoise},
                 {"a cut header", &header}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(AIL_set_named_sample_file(sample, "bad.wav", c.image->data(),
                                            static_cast<int32_t>(c.image->size()), 0),
                  0)
            << c.what;
        EXPECT_EQ(AIL_sample_status(sample), kStatusDone) << c.what;
        AIL_start_sample(sample);
        EXPECT_EQ(AIL_sample_status(sample), kStatusDone) << c.what << ": nothing starts";
    }
    EXPECT_EQ(AIL_set_named_sample_file(sample, "none.wav", nullptr, 100, 0), 0);
    EXPECT_EQ(AIL_set_named_sample_file(sample, "empty.wav", good.data(), 0, 0), 0);
}

TEST(SoundDriverTest, AFailingDecoderRefusesEveryImage)
{
    NullOutputFaults faults;
    faults.decoderFails = true;
    qm::test::NullSoundDriver driver(48000, 2, faults);
    SampleHandle sample = AIL_allocate_sample_handle(driver.Get());
    ASSERT_NE(sample, nullptr);
    const std::vector<uint8_t> good = qm::test::Pcm16WavImage(std::vector<int16_t>(100, 1000), 1, 22050);
    EXPECT_EQ(
        AIL_set_named_sample_file(sample, "good.wav", good.data(), static_cast<int32_t>(good.size()), 0), 0);
}

// A WAV header whose data chunk claims everything behind it, over a mapping that costs no memory
// until it is touched; only the header is ever read.
TEST(SoundDriverTest, ImagesOver256MiBAreRefused)
{
    qm::test::NullSoundDriver driver;
    SampleHandle sample = AIL_allocate_sample_handle(driver.Get());
    ASSERT_NE(sample, nullptr);
    const size_t limit = size_t{256} << 20;
    const size_t mapped = limit + 4096;
    void* region =
        mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(region, MAP_FAILED);
    std::vector<uint8_t> header = qm::test::Pcm16WavImage({}, 1, 22050);
    const uint32_t claimed = 0x7FFFFFF0u;
    std::memcpy(header.data() + 40, &claimed, 4);
    std::memcpy(region, header.data(), header.size());
    EXPECT_EQ(AIL_set_named_sample_file(sample, "huge.wav", region, static_cast<int32_t>(limit + 2), 0), 0);
    EXPECT_EQ(AIL_set_named_sample_file(sample, "large.wav", region, static_cast<int32_t>(limit), 0), 1)
        << "256 MiB is still taken";
    AIL_release_sample_handle(sample);
    munmap(region, mapped);
}

} // namespace plat::sound
