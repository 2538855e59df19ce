// The game's audio events over the null output: the two tables, the play-sound and play-music
// messages through the game connection's dispatcher, music switching and war music with the pooled
// sound objects, the positional gain, the audio settings and the mute while inactive, and the
// "PlaySound" script function.
#include "audio/events/AudioEventHandler.h"
#include "audio/AudioSoundEffects.h"
#include "audio/catalogue/AudioSystem.h"
#include "audio/events/AudioServices.h"
#include "audio/events/AudioTables.h"
#include "audio/filters/FilterManager.h"
#include "audio/regions/SoundRegionManager.h"
#include "audio/system/SampleSound.h"
#include "audio/system/SoundSystem.h"
#include "core/events/Event.h"
#include "net/buffers/BasicNetBuffer.h"
#include "net/core/GameServerConnection.h"
#include "net/core/QMNetMessage.h"
#include "render/world/WorldViewerServices.h"
#include "script/LuaScriptHost.h"
#include "tests/audio/system/SoundTestFiles.h"
#include "tests/support/audio/SoundSystemHarness.h"
#include "ui/core/WindowSounds.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObject.h"
#include "world/objects/WorldStateServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace CorvAudio
{
namespace
{

using qm::test::SoundSystemHarness;
using test::ConstantWav;
using test::kPcmStep;
using test::MountSoundArchive;

constexpr uint64_t kFrameMs = 16;

// Objects take positions only while a world viewer exists.
class AudioViewer final : public IWorldViewerAccess
{
public:
    NiPoint3 GetHeightAxis() const override { return NiPoint3(0.0f, 1.0f, 0.0f); }
};

class AudioPlayer final : public IObjectDirectory
{
public:
    std::shared_ptr<IQMObject> FindObject(uint64_t) override { return nullptr; }
    bool DeleteObject(uint64_t) override { return false; }
    std::shared_ptr<IQMObject> GetPlayer() override { return player; }
    std::shared_ptr<const IQMObjectDefinition> GetObjectDefinition(uint32_t) override { return nullptr; }

    void PlaceAt(int32_t x, int32_t y, int32_t z)
    {
        player = std::make_shared<QMObject>();
        player->SetPosition(QMCellPosition{x, y, z});
    }

    std::shared_ptr<QMObject> player;
};

class AudioFacet final : public IObjectManagerWorldData
{
public:
    uint8_t GetCurrentFacet() override { return facet; }
    uint8_t facet = 0;
};

std::string SoundTableText()
{
    return "number,file\n"
           "20,\"a.wav\",x\n"
           "500,e500.wav\n"
           "3,e3.wav\n"
           "7,\n"
           "20,b.wav\n";
}

std::string MusicTableText()
{
    return "number,file,loop\n"
           "8,m8.wav,1\n"
           "9,m9.wav,1\n"
           "10,m10.wav,1\n"
           "5,m5.wav,1\n"
           "38,m38.wav,1\n"
           "75,m75.wav,1\n";
}

std::vector<uint8_t> Text(const std::string& text)
{
    return {text.begin(), text.end()};
}

QMNetMessageReceivePtr Received(const std::vector<uint8_t>& whole)
{
    auto buffer = std::make_shared<BasicNetBuffer>();
    buffer->Append(whole.data(), static_cast<uint32_t>(whole.size()));
    return std::make_shared<QMNetMessageReceive>(buffer, 1, whole[0]);
}

class AudioEventHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sound.Started());
        AudioEventHandler::ResetState();
        ASSERT_TRUE(MountSoundArchive(m_folder, {{"data/audio/audio_sounds.csv", Text(SoundTableText())},
                                                 {"data/audio/audio_music.csv", Text(MusicTableText())},
                                                 {"data/audio/a.wav", ConstantWav(4800, 1000)},
                                                 {"data/audio/b.wav", ConstantWav(4800, 2000)},
                                                 {"data/audio/e500.wav", ConstantWav(4800, 3000)},
                                                 {"data/audio/e3.wav", ConstantWav(48000, 4000)},
                                                 {"data/audio/m8.wav", ConstantWav(48000, 5000)},
                                                 {"data/audio/m9.wav", ConstantWav(48000, 6000)},
                                                 {"data/audio/m10.wav", ConstantWav(48000, 7000)},
                                                 {"data/audio/m5.wav", ConstantWav(48000, 8000)},
                                                 {"data/audio/m38.wav", ConstantWav(48000, 9000)},
                                                 {"data/audio/m75.wav", ConstantWav(48000, 10000)}}));
        AudioEventHandler::LoadSoundTable();
        AudioEventHandler::LoadMusicTable();
        AudioEventHandler::ApplyAudioSettings(AudioSettings{});
    }
    void TearDown() override { AudioEventHandler::ResetState(); }

    // The file the music sound plays, "" when none plays.
    std::string PlayingTrack()
    {
        const SampleSound* const music = AudioEventHandler::GetPlayingMusic();
        return music != nullptr ? std::string(m_sound->GetFileRecord(music->GetFileId())->fileName) : "";
    }
    int32_t UsedFileRecords()
    {
        int32_t used = 0;
        for (int32_t id = 1; id <= 64; ++id)
        {
            used += m_sound->GetFileRecord(id)->fileName[0] != '\0' ? 1 : 0;
        }
        return used;
    }
    // The level of the mix once the output's level changes have settled, in sample steps of the
    // files.
    float MixLevel()
    {
        const std::vector<float> out = m_sound.Render(2048);
        return out[out.size() - 2] / kPcmStep;
    }

    SoundSystemHarness m_sound;
    ScopedWorkingFolder m_folder;
    AudioViewer m_viewer;
    ScopedService<IWorldViewerAccess> m_viewerSlot{&m_viewer};
    AudioPlayer m_player;
    ScopedService<IObjectDirectory> m_playerSlot{&m_player};
    AudioFacet m_facet;
    ScopedService<IObjectManagerWorldData> m_facetSlot{&m_facet};
};

TEST_F(AudioEventHandlerTest, TheTablesKeepTheLastLineOfANumberAndReadTheLoopField)
{
    ASSERT_NE(AudioEventHandler::FindSoundFile(20), nullptr);
    EXPECT_EQ(*AudioEventHandler::FindSoundFile(20), "b.wav");
    EXPECT_EQ(AudioEventHandler::FindSoundFile(21), nullptr);

    SoundTable sounds;
    const std::string soundText = "id,file\nabc,c.wav\n12,\"x,y.wav\"\n";
    ParseSoundTable(soundText.data(), soundText.size(), sounds);
    ASSERT_EQ(sounds.count(0), 1u) << "a number that does not parse is 0";
    EXPECT_EQ(sounds[0].fileName, "c.wav");
    EXPECT_EQ(sounds[12].fileName, "x,y.wav");

    MusicTable music;
    const std::string musicText = "id,file,loop\n10,m.mp3,7\n11,n.mp3,0\n12,o.mp3\n";
    ParseMusicTable(musicText.data(), musicText.size(), music);
    const struct
    {
        int32_t number;
        bool loop;
    } cases[] = {{10, true}, {11, false}, {12, false}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(music.count(c.number), 1u) << c.number;
        EXPECT_EQ(music[c.number].loop, c.loop) << c.number;
    }
    const std::string longName = "id,file\n4," + std::string(300, 'n') + "\n";
    ParseSoundTable(longName.data(), longName.size(), sounds);
    EXPECT_EQ(sounds[4].fileName.size(), kMaxTableFileName);
}

TEST_F(AudioEventHandlerTest, ThePlaySoundMessageReachesTheSoundEffectsThroughTheDispatcher)
{
    ASSERT_TRUE(CreateGameServerConnection());
    QMAudioCallback callback;
    AudioEventHandler::RegisterHandlers(&callback);
    const MessageHandlerMap& handlers = GetGameServerConnection()->GetHandlerMap();
    m_player.PlaceAt(100, 200, -5);

    ASSERT_TRUE(
        DispatchMessage(handlers, 0x54, Received({0x54, 1, 0x01, 0xF4, 0, 0, 0, 100, 0, 200, 0xFF, 0xFB})));
    ASSERT_EQ(m_sound->GetActiveSounds().size(), 1u);
    const auto* played = static_cast<const SampleSound*>(m_sound->GetActiveSounds()[0]);
    EXPECT_STREQ(m_sound->GetFileRecord(played->GetFileId())->fileName, "data/audio/e500.wav");
    EXPECT_FLOAT_EQ(played->GetVolume(), 1.0f) << "played at the player's own cell (100, 200, -5)";

    DispatchMessage(handlers, 0x54, Received({0x54, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
    DispatchMessage(handlers, 0x54, Received({0x54, 3, 0x01, 0xF4, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(m_sound->GetActiveSounds().size(), 1u) << "sound 0xFFFF and mode 3 play nothing";
    m_sound.Tick(kFrameMs);
    EXPECT_NEAR(MixLevel() / 0.81f, 3000.0f, 1.0f);

    DispatchMessage(handlers, 0x54, Received({0x54, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    m_sound.Tick(kFrameMs);
    EXPECT_TRUE(m_sound->GetActiveSounds().empty()) << "mode 2 stops every sound";
    EXPECT_EQ(MixLevel(), 0.0f);

    AudioSettings effectsOff;
    effectsOff.effects.enabled = false;
    AudioEventHandler::ApplyAudioSettings(effectsOff);
    DispatchMessage(handlers, 0x54, Received({0x54, 0, 0x01, 0xF4, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(m_sound->GetActiveSounds().empty()) << "effects off drops the message";
    EXPECT_EQ(AudioEventHandler::PlaySoundEffect(500, 0, 0, 0, 0), nullptr) << "and mutes categories 1 to 4";
    DestroyGameServerConnection();
}

TEST_F(AudioEventHandlerTest, ThePlayMusicMessageKeepsTwelveBitsAndStopsOnTheirHighestValue)
{
    ASSERT_TRUE(CreateGameServerConnection());
    QMAudioCallback callback;
    AudioEventHandler::RegisterHandlers(&callback);
    const MessageHandlerMap& handlers = GetGameServerConnection()->GetHandlerMap();
    const struct
    {
        uint8_t high;
        uint8_t low;
        int32_t current;
        const char* playing;
    } cases[] = {
        {0xF0, 0x0A, 10, "data/audio/m10.wav"}, {0x0F, 0xFF, 10, ""},
        {0x10, 0x05, 5, "data/audio/m5.wav"},   {0x1F, 0xFF, 5, ""},
        {0x00, 0x09, 9, "data/audio/m9.wav"},   {0xFF, 0xFF, 9, ""},
    };
    for (const auto& c : cases)
    {
        DispatchMessage(handlers, 0x6D, Received({0x6D, c.high, c.low}));
        m_sound.Tick(4000); // past the fade of a stopped track
        m_sound.Tick(kFrameMs);
        EXPECT_EQ(AudioEventHandler::GetCurrentMusicNumber(), c.current) << int(c.high) << " " << int(c.low);
        EXPECT_EQ(PlayingTrack(), c.playing) << int(c.high) << " " << int(c.low);
    }

    AudioSettings musicOff;
    musicOff.music.enabled = false;
    AudioEventHandler::ApplyAudioSettings(musicOff);
    DispatchMessage(handlers, 0x6D, Received({0x6D, 0x00, 0x08}));
    EXPECT_EQ(AudioEventHandler::GetCurrentMusicNumber(), 9) << "music off drops the message";
    DestroyGameServerConnection();
}

TEST_F(AudioEventHandlerTest, MusicSwitchesTracksInOneRecordAndTheStoppedTrackDoesNotResume)
{
    AudioEventHandler::PlayMusic(8);
    AudioEventHandler::PlayMusic(8);
    m_sound.Tick(kFrameMs);
    EXPECT_EQ(m_sound->GetActiveSounds().size(), 1u) << "track 8 twice plays it once";
    EXPECT_EQ(PlayingTrack(), "data/audio/m8.wav");
    const SampleSound* const first = AudioEventHandler::GetPlayingMusic();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsLooping());

    AudioEventHandler::PlayMusic(AudioEventHandler::kStopMusic);
    m_sound.Tick(4000);
    m_sound.Tick(kFrameMs);
    EXPECT_EQ(PlayingTrack(), "");
    AudioEventHandler::PlayMusic(8);
    m_sound.Tick(kFrameMs);
    EXPECT_EQ(PlayingTrack(), "") << "the stopped track's number does nothing";
    AudioEventHandler::PlayMusic(9);
    m_sound.Tick(kFrameMs);
    EXPECT_EQ(PlayingTrack(), "data/audio/m9.wav");
    AudioEventHandler::PlayMusic(10);
    m_sound.Tick(kFrameMs);
    EXPECT_EQ(PlayingTrack(), "data/audio/m10.wav");
    EXPECT_EQ(UsedFileRecords(), 1) << "every track is loaded into the one music record";

    AudioEventHandler::PlayMusic(77);
    m_sound.Tick(kFrameMs);
    EXPECT_EQ(PlayingTrack(), "") << "a track the table does not name ends the current one";
    EXPECT_EQ(UsedFileRecords(), 1) << "and loads nothing";
}

TEST_F(AudioEventHandlerTest, APooledFormerMusicSoundPlayingAnEffectIsLeftAloneByMusicAndWarMusic)
{
    AudioEventHandler::PlayMusic(8);
    m_sound.Tick(kFrameMs);
    SampleSound* const music = AudioEventHandler::GetPlayingMusic();
    ASSERT_NE(music, nullptr);
    AudioEventHandler::PlayMusic(AudioEventHandler::kStopMusic);
    m_sound.Tick(4000);
    m_sound.Tick(kFrameMs);
    ASSERT_TRUE(m_sound->GetActiveSounds().empty());

    // Every pooled sound plays an effect, so the former music object is among them.
    for (size_t i = 0; i < SoundSystem::kPoolSize; ++i)
    {
        ASSERT_NE(AudioEventHandler::PlaySoundEffect(3, 0, 0, 0, 0), nullptr) << i;
    }
    ASSERT_TRUE(music->IsPlaying());
    AudioEventHandler::StartWarMusic();
    EXPECT_EQ(AudioEventHandler::GetSavedMusicNumber(), -1);
    EXPECT_TRUE(music->IsPlaying()) << "the effect in the former music object plays on";
    AudioEventHandler::PlayMusic(9);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_EQ(music->GetCategory(), 1);
}

TEST_F(AudioEventHandlerTest, WarMusicFollowsTheFacetAndReturnsToTheSavedTrack)
{
    const struct
    {
        uint8_t facet;
        const char* war;
    } cases[] = {{5, "data/audio/m75.wav"}, {0, "data/audio/m38.wav"}, {2, "data/audio/m38.wav"}};
    for (const auto& c : cases)
    {
        m_facet.facet = c.facet;
        AudioEventHandler::PlayMusic(8);
        m_sound.Tick(kFrameMs);
        AudioEventHandler::StartWarMusic();
        m_sound.Tick(kFrameMs);
        EXPECT_EQ(AudioEventHandler::GetSavedMusicNumber(), 8) << int(c.facet);
        EXPECT_EQ(PlayingTrack(), c.war) << int(c.facet);
        AudioEventHandler::RestoreMusic();
        m_sound.Tick(kFrameMs);
        EXPECT_EQ(PlayingTrack(), "data/audio/m8.wav") << int(c.facet);
    }

    AudioEventHandler::StopMusic();
    m_sound.Tick(4000);
    m_sound.Tick(kFrameMs);
    AudioEventHandler::StartWarMusic();
    m_sound.Tick(kFrameMs);
    EXPECT_EQ(AudioEventHandler::GetSavedMusicNumber(), -1);
    EXPECT_EQ(PlayingTrack(), "data/audio/m38.wav");
    AudioEventHandler::RestoreMusic();
    m_sound.Tick(4000);
    m_sound.Tick(kFrameMs);
    EXPECT_EQ(PlayingTrack(), "") << "no track to return to: the war track fades out";
}

TEST_F(AudioEventHandlerTest, APositionalEffectIsAttenuatedByItsDistanceToThePlayer)
{
    AudioEventHandler::PlaySoundEffect(20, 1, 0, 0, 0);
    m_sound.Tick(kFrameMs);
    const float fullLevel = MixLevel();
    EXPECT_NEAR(fullLevel / 0.81f, 2000.0f, 1.0f) << "no player: full gain";
    m_sound->StopAll();
    m_sound.Tick(kFrameMs);

    m_player.PlaceAt(1000, 1000, 7);
    const struct
    {
        int32_t dx;
        float gain;
    } cases[] = {{0, 1.0f},
                 {12, 1.0f - 12 * 0.041666668f * 0.9f},
                 {-12, 1.0f - 12 * 0.041666668f * 0.9f},
                 {26, 1.0f - 26 * 0.041666668f * 0.9f},
                 {27, 0.0f},
                 {300, 0.0f}};
    for (const auto& c : cases)
    {
        SampleSound* const played = AudioEventHandler::PlaySoundEffect(20, 1, 1000 + c.dx, 1000, 7);
        ASSERT_NE(played, nullptr) << c.dx << ": played also at gain 0";
        EXPECT_NEAR(played->GetVolume(), c.gain, 1e-6f) << c.dx;
        m_sound.Tick(kFrameMs);
        EXPECT_NEAR(MixLevel(), fullLevel * c.gain, 0.5f) << c.dx;
        m_sound->StopAll();
        m_sound.Tick(kFrameMs);
    }
    EXPECT_NEAR(1.0f - 12 * 0.041666668f * 0.9f, 0.55f, 1e-6f);
}

TEST_F(AudioEventHandlerTest, UnknownAndNamelessNumbersPlayNothingAndRefusedPlaysTakeNoNewRecords)
{
    EXPECT_EQ(AudioEventHandler::PlaySoundEffect(0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(AudioEventHandler::PlaySoundEffect(999, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(AudioEventHandler::PlaySoundEffect(999, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(AudioEventHandler::PlaySoundEffect(7, 1, 0, 0, 0), nullptr) << "a nameless record";
    EXPECT_EQ(AudioEventHandler::FindSoundFile(999), nullptr) << "no record is made for an unknown number";
    EXPECT_EQ(UsedFileRecords(), 0);

    // Refused positional plays of a known number keep its one record.
    AudioSettings effectsSilent;
    effectsSilent.effects.volume = 0.0f;
    AudioEventHandler::ApplyAudioSettings(effectsSilent);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(AudioEventHandler::PlaySoundEffect(20, 1, 0, 0, 0), nullptr);
    }
    EXPECT_LE(UsedFileRecords(), 1);
    AudioEventHandler::ApplyAudioSettings(AudioSettings{});
    EXPECT_NE(AudioEventHandler::PlaySoundEffect(20, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(UsedFileRecords(), 1);

    // With the music volume at 0 every track is refused, all in the one music record.
    AudioSettings musicSilent;
    musicSilent.music.volume = 0.0f;
    AudioEventHandler::ApplyAudioSettings(musicSilent);
    for (const uint16_t track : {8, 9, 10})
    {
        AudioEventHandler::PlayMusic(track);
    }
    EXPECT_EQ(AudioEventHandler::GetPlayingMusic(), nullptr);
    EXPECT_EQ(UsedFileRecords(), 2);
}

TEST_F(AudioEventHandlerTest, SettingsSetTheMasterAndCategoryVolumes)
{
    const struct
    {
        AudioSettings settings;
        float master;
        float effects;
        float music;
    } cases[] = {
        {{{true, 0.8f}, {true, 0.6f}, {true, 0.4f}}, 0.8f, 0.6f, 0.4f},
        {{{false, 0.8f}, {true, 0.6f}, {true, 0.4f}}, 0.0f, 0.6f, 0.4f},
        {{{true, 0.8f}, {false, 0.6f}, {true, 0.4f}}, 0.8f, 0.0f, 0.4f},
        {{{true, 0.8f}, {true, 0.6f}, {false, 0.4f}}, 0.8f, 0.6f, 0.0f},
        {{{true, 1.0f}, {true, 1.5f}, {true, -1.0f}}, 1.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases)
    {
        AudioEventHandler::ApplyAudioSettings(c.settings);
        EXPECT_NEAR(AudioEventHandler::GetMasterVolume(), c.master, 1e-3f);
        EXPECT_FLOAT_EQ(AudioEventHandler::GetEffectsVolume(), c.effects);
        EXPECT_FLOAT_EQ(m_sound->CategoryVolume(4), c.effects) << "categories 1 to 4";
        EXPECT_FLOAT_EQ(AudioEventHandler::GetMusicVolume(), c.music);
    }
}

TEST_F(AudioEventHandlerTest, DeactivationMutesAndOnlyTheActivationAfterItRestores)
{
    AudioSettings settings;
    settings.master.volume = 0.8f;
    AudioEventHandler::ApplyAudioSettings(settings);
    AudioEventHandler::ProcessEvent(AudioEventHandler::kEventActivated);
    EXPECT_NEAR(AudioEventHandler::GetMasterVolume(), 0.8f, 1e-3f)
        << "an unmatched activation changes nothing";

    AudioEventHandler::PlaySoundEffect(3, 0, 0, 0, 0);
    m_sound.Tick(kFrameMs);
    const float heard = MixLevel();
    EXPECT_GT(heard, 0.0f);
    AudioEventHandler::Get().HandleEvent(*std::make_unique<Event>(AudioEventHandler::kEventDeactivated));
    AudioEventHandler::ProcessEvent(AudioEventHandler::kEventDeactivated);
    EXPECT_NEAR(AudioEventHandler::GetMasterVolume(), 0.0f, 1e-3f);
    m_sound.Tick(kFrameMs);
    EXPECT_EQ(MixLevel(), 0.0f);
    AudioEventHandler::ProcessEvent(0x20030);
    AudioEventHandler::ProcessEvent(AudioEventHandler::kEventActivated);
    EXPECT_NEAR(AudioEventHandler::GetMasterVolume(), 0.8f, 1e-3f) << "a second deactivation saved nothing";
    m_sound.Tick(kFrameMs);
    EXPECT_NEAR(MixLevel(), heard, 0.5f);
}

TEST_F(AudioEventHandlerTest, ThePlaySoundFunctionTruncatesItsNumbersAndChecksItsArguments)
{
    LuaScriptHost host;
    ASSERT_TRUE(host.RegisterFunction("PlaySound", &AudioEventHandler::PlaySoundFunction));
    ASSERT_TRUE(host.OpenState());
    std::vector<std::string> messages;
    host.SetMessageSink([&messages](int, std::string_view text) { messages.emplace_back(text); });
    m_player.PlaceAt(100, 210, -5);

    ASSERT_TRUE(host.RunString("PlaySound(1, 500.7, 100.9, 200.2, -5.7)", 39, "t"));
    ASSERT_EQ(m_sound->GetActiveSounds().size(), 1u);
    const auto* played = static_cast<const SampleSound*>(m_sound->GetActiveSounds()[0]);
    EXPECT_STREQ(m_sound->GetFileRecord(played->GetFileId())->fileName, "data/audio/e500.wav");
    EXPECT_NEAR(played->GetVolume(), 1.0f - 10 * 0.041666668f * 0.9f, 1e-6f) << "at (100, 200, -5)";

    const std::string others[] = {"PlaySound(7, 500, 0, 0, 0)", "PlaySound(0, 0, 0, 0, 0)"};
    for (const std::string& call : others)
    {
        EXPECT_TRUE(host.RunString(call.c_str(), call.size(), "t")) << call;
    }
    EXPECT_EQ(m_sound->GetActiveSounds().size(), 1u);

    const std::string wrong[] = {"PlaySound(0, 500, 0, 0)", "PlaySound(0, 'x', 0, 0, 0)"};
    for (const std::string& call : wrong)
    {
        messages.clear();
        host.RunString(call.c_str(), call.size(), "t");
        bool reported = false;
        for (const std::string& message : messages)
        {
            reported = reported || message.find("Invalid Parameters") != std::string::npos;
        }
        EXPECT_TRUE(reported) << call;
    }
    EXPECT_EQ(m_sound->GetActiveSounds().size(), 1u);
}

TEST_F(AudioEventHandlerTest, TheInstalledServicesPlayTheLowerLevelsSoundsAndMusic)
{
    InstallAudioServices();
    m_player.PlaceAt(0, 0, 0);
    const struct
    {
        const char* script;
        bool plays;
    } scripts[] = {{"3", true},    {"20", true},     {" 3", false}, {"3x", false},
                   {"abc", false}, {"65539", false}, {"", false}};
    for (const auto& c : scripts)
    {
        GetService<CorvUi::IWindowSounds>().PlaySoundScript(c.script);
        EXPECT_EQ(m_sound->GetActiveSounds().size(), c.plays ? 1u : 0u) << c.script;
        m_sound->StopAll();
        m_sound.Tick(kFrameMs);
    }

    GetService<IWorldViewerSound>().PlaySoundEffect(500, 1, 12, 0, 0);
    ASSERT_EQ(m_sound->GetActiveSounds().size(), 1u);
    EXPECT_NEAR(m_sound->GetActiveSounds()[0]->GetVolume(), 1.0f - 12 * 0.041666668f * 0.9f, 1e-6f);
    GetService<IWorldStateAudio>().PlaySoundEffect(3);
    EXPECT_EQ(m_sound->GetActiveSounds().size(), 2u);
    GetService<IWorldStateAudio>().PlayMusic(9);
    m_sound.Tick(kFrameMs);
    EXPECT_EQ(PlayingTrack(), "data/audio/m9.wav");

    const std::shared_ptr<IPlayingSound> effect =
        GetService<IAudioSoundEffects>().PlaySoundEffect(3, 1, 0, 0, 0);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsPlaying());
    effect->Stop();
    m_sound.Tick(kFrameMs);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(GetService<IAudioSoundEffects>().PlaySoundEffect(999, 1, 0, 0, 0), nullptr);
    RemoveAudioServices();
    EXPECT_EQ(ServiceSlot<IAudioSoundEffects>::GetInstalled(), nullptr);
}

TEST_F(AudioEventHandlerTest, TheTickServicesACatalogueWhenOneExists)
{
    AudioEventHandler::Update(); // without a catalogue: nothing to service
    AudioSystem catalogue;
    CatalogueSources sources;
    sources.sounds = ",0,later,data/audio/b.wav,1,1,C,0,1,10,1,,,2\n";
    ASSERT_TRUE(catalogue.InitFromSources(sources, ""));
    ASSERT_NE(catalogue.PlayHandle(catalogue.LookupName("later"), 100,
                                   CorvAudio::CataloguePlacement::Flat(1.0f), 0, nullptr),
              nullptr);
    m_sound.Clock().AdvanceMs(99);
    AudioEventHandler::Update();
    AudioEventHandler::Update();
    EXPECT_EQ(MixLevel(), 0.0f) << "still waiting";
    m_sound.Clock().AdvanceMs(1);
    AudioEventHandler::Update();
    AudioEventHandler::Update();
    EXPECT_GT(MixLevel(), 1000.0f) << "the delayed play started in the tick";
}

TEST(AudioEventHandlerLifeTest, InitializeMakesTheSingletonsAndBindingsAndTerminateLeavesNothingToPlayOn)
{
    AudioEventHandler::ResetState();
    ScopedWorkingFolder folder;
    ASSERT_TRUE(MountSoundArchive(folder, {{"data/audio/audio_sounds.csv", Text(SoundTableText())},
                                           {"data/audio/audio_music.csv", Text(MusicTableText())},
                                           {"data/audio/e3.wav", ConstantWav(4800, 4000)}}));
    plat::sound::UseNullOutput({});
    for (int run = 0; run < 2; ++run)
    {
        ASSERT_TRUE(CreateGameServerConnection());
        LuaScriptHost host;
        ASSERT_TRUE(host.OpenState());
        AudioEventHandler::Initialize(&host);
        ASSERT_NE(SoundSystem::GetInstance(), nullptr) << run;
        EXPECT_TRUE(SoundSystem::GetInstance()->IsStarted()) << run;
        EXPECT_NE(FilterManager::GetInstance(), nullptr) << run;
        EXPECT_NE(SoundRegionManager::GetInstance(), nullptr) << run;
        const MessageHandlerMap& handlers = GetGameServerConnection()->GetHandlerMap();
        EXPECT_NE(handlers.handlers[0x54], nullptr) << run;
        EXPECT_NE(handlers.handlers[0x6D], nullptr) << run;
        const std::string probe = "kind = type(PlaySound)";
        ASSERT_TRUE(host.RunString(probe.c_str(), probe.size(), "t"));
        LuaVariablePath path;
        LuaData kind;
        ASSERT_TRUE(host.MakeVariablePath(0, path, "kind"));
        ASSERT_TRUE(host.ReadAtPath(path, LuaData::kString, kind));
        EXPECT_EQ(kind.GetString(), "function") << run;
        ASSERT_NE(AudioEventHandler::FindSoundFile(3), nullptr) << run << ": the tables are read";
        AudioEventHandler::ApplyAudioSettings(AudioSettings{});
        EXPECT_NE(AudioEventHandler::PlaySoundEffect(3, 0, 0, 0, 0), nullptr) << run;
        // The first run ends inactive; its mute does not reach the next sound system.
        AudioEventHandler::ProcessEvent(run == 0 ? AudioEventHandler::kEventDeactivated
                                                 : AudioEventHandler::kEventActivated);
        EXPECT_NEAR(AudioEventHandler::GetMasterVolume(), run == 0 ? 0.0f : 1.0f, 1e-3f) << run;

        AudioEventHandler::Terminate();
        EXPECT_EQ(SoundSystem::GetInstance(), nullptr) << run;
        EXPECT_EQ(FilterManager::GetInstance(), nullptr) << run;
        EXPECT_EQ(SoundRegionManager::GetInstance(), nullptr) << run;
        EXPECT_EQ(AudioEventHandler::PlaySoundEffect(3, 0, 0, 0, 0), nullptr) << run;
        AudioEventHandler::PlayMusic(8);
        AudioEventHandler::Update();
        EXPECT_NE(AudioEventHandler::FindSoundFile(3), nullptr) << run << ": the tables stay";
        DestroyGameServerConnection();
    }
    plat::sound::UseDeviceOutput();
    AudioEventHandler::ResetState();
}

} // namespace
} // namespace CorvAudio
