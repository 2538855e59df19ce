// The demonstration sounds and music as the game's audio events play them: every number of the
// two tables plays its own file, heard by its tones in the rendered mix.
#include "tests/support/audio/DemoAudio.h"
#include "audio/events/AudioEventHandler.h"
#include "audio/system/SampleSound.h"
#include "audio/system/SoundSystem.h"
#include "files/fs/FileSystem.h"
#include "net/buffers/BasicNetBuffer.h"
#include "net/core/GameServerConnection.h"
#include "net/core/QMNetMessage.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/audio/SoundImages.h"
#include "tests/support/audio/SoundSystemHarness.h"
#include "tests/support/audio/ToneDetect.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/TestShard.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using qm::test::SoundSystemHarness;
using qm::test::ToneStandsOut;

constexpr int kMixRate = 48000;
constexpr uint64_t kFrameMs = 16;

// Every demonstration tone, and frequencies between them for the noise floor.
std::vector<double> AllFrequencies()
{
    std::vector<double> all = {2300.0, 2600.0, 3000.0};
    for (const demo_audio::DemoSound& sound : demo_audio::kSounds)
        all.push_back(sound.frequency);
    for (const demo_audio::DemoTrack& track : demo_audio::kTracks)
    {
        all.push_back(track.first);
        all.push_back(track.second);
    }
    return all;
}

class DemoAudioTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sound.Started());
        ASSERT_TRUE(qm::test::LoadDemoAudio(m_folder));
        AudioEventHandler::ApplyAudioSettings(AudioSettings{});
    }
    void TearDown() override { AudioEventHandler::ResetState(); }

    SoundSystemHarness m_sound;
    ScopedWorkingFolder m_folder;
};

TEST_F(DemoAudioTest, EveryEffectPlaysItsOwnTone)
{
    for (const demo_audio::DemoSound& sound : demo_audio::kSounds)
    {
        ASSERT_NE(AudioEventHandler::FindSoundFile(static_cast<int32_t>(sound.number)), nullptr)
            << sound.number;
        ASSERT_NE(AudioEventHandler::PlaySoundEffect(static_cast<uint16_t>(sound.number), 0, 0, 0, 0),
                  nullptr)
            << sound.number;
        m_sound.Tick(kFrameMs);
        const std::vector<float> mix = m_sound.Render(kMixRate / 5);
        EXPECT_TRUE(
            ToneStandsOut(mix, 2, kMixRate, kMixRate / 50, kMixRate / 10, sound.frequency, AllFrequencies()))
            << sound.number << " (" << qm::test::CodecName(sound.codec) << ")";
        m_sound->StopAll();
        m_sound.Tick(kFrameMs);
    }
}

TEST_F(DemoAudioTest, EveryTrackLoopsItsTwoTonesInTurn)
{
    for (const demo_audio::DemoTrack& track : demo_audio::kTracks)
    {
        AudioEventHandler::PlayMusic(static_cast<uint16_t>(track.number));
        m_sound.Tick(kFrameMs);
        const std::string* const file = AudioEventHandler::FindMusicFile(static_cast<int32_t>(track.number));
        ASSERT_NE(file, nullptr) << track.number;
        const bool asked = qm::test::EncodeSound({0.0f, 0.1f}, 1, 22050, track.codec).size() > 0;
        EXPECT_EQ(*file == track.file, asked)
            << track.number << ": the codec asked for when it can be written";
        const CorvAudio::SampleSound* const music = AudioEventHandler::GetPlayingMusic();
        ASSERT_NE(music, nullptr) << track.number;
        EXPECT_TRUE(music->IsLooping()) << track.number;
        // Two whole loops: first tone, second tone, and the first again.
        const std::vector<float> mix = m_sound.Render(kMixRate * 5 / 2);
        const size_t window = kMixRate / 50;
        for (const auto& [second, frequency] :
             {std::pair{0.5, track.first}, std::pair{1.5, track.second}, std::pair{2.3, track.first}})
        {
            EXPECT_TRUE(ToneStandsOut(mix, 2, kMixRate, static_cast<size_t>(second * kMixRate), window,
                                      frequency, AllFrequencies()))
                << track.number << " at " << second << " s";
        }
    }
}

TEST_F(DemoAudioTest, TheShardsSoundStepPlaysItsTrackAndItsEffectBesideThePlayer)
{
    static_assert(scripted_world::kSoundTrack == demo_audio::kShardTrack);
    static_assert(scripted_world::kSoundEffect == demo_audio::kShardSound);
    ShardConfig config;
    const char* off[] = {"testshard", "--sounds", "0"};
    std::string error;
    ASSERT_TRUE(ParseShardArguments(3, off, config, error)) << error;
    EXPECT_FALSE(config.soundStep);
    EXPECT_TRUE(MakeDemonstrationShardConfig().soundStep);
    const char* on[] = {"testshard", "--sounds", "1"};
    ASSERT_TRUE(ParseShardArguments(3, on, config, error)) << error;
    const std::vector<ScriptedWorldStep> steps = BuildScriptedWorld(config);
    ASSERT_FALSE(steps.empty());
    ASSERT_EQ(steps.back().name, "sounds");

    ASSERT_TRUE(CreateGameServerConnection());
    QMAudioCallback callback;
    AudioEventHandler::RegisterHandlers(&callback);
    for (const std::vector<uint8_t>& message : steps.back().messages)
    {
        auto buffer = std::make_shared<BasicNetBuffer>();
        buffer->Append(message.data(), static_cast<uint32_t>(message.size()));
        EXPECT_TRUE(DispatchMessage(GetGameServerConnection()->GetHandlerMap(), message[0],
                                    std::make_shared<QMNetMessageReceive>(buffer, 1, message[0])));
    }
    DestroyGameServerConnection();
    m_sound.Tick(kFrameMs);
    EXPECT_EQ(AudioEventHandler::GetCurrentMusicNumber(), demo_audio::kShardTrack);
    ASSERT_EQ(m_sound->GetActiveSounds().size(), 2u) << "the track and the effect";
    const std::vector<float> mix = m_sound.Render(kMixRate / 2);
    const demo_audio::DemoSound* bell = nullptr;
    for (const demo_audio::DemoSound& sound : demo_audio::kSounds)
        bell = sound.number == demo_audio::kShardSound ? &sound : bell;
    ASSERT_NE(bell, nullptr);
    EXPECT_TRUE(
        ToneStandsOut(mix, 2, kMixRate, kMixRate / 20, kMixRate / 50, bell->frequency, AllFrequencies(), 1.0))
        << "the effect";
}

} // namespace
