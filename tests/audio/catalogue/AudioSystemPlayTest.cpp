// Catalogue playback on the null output: chances, monster scaling, groups that never repeat a
// member, voice limits and tags.
#include "audio/catalogue/AudioSystem.h"
#include "audio/catalogue/CatalogueCells.h"
#include "audio/system/SampleSound.h"
#include "core/text/HashString.h"
#include "core/threads/Rand15.h"
#include "tests/audio/system/SoundTestFiles.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace CorvAudio
{
namespace
{

using qm::test::SoundSystemHarness;

// A catalogue over four one-second tones in a mounted archive, with a poly group "crowd" of four
// voices in the given table mode (1 refuses, 0 replaces).
struct PlayingCatalogue
{
    ScopedWorkingFolder folder;
    bool mounted;
    SoundSystemHarness sound;
    AudioSystem catalogue;

    explicit PlayingCatalogue(const std::string& extraRows, int32_t polyMode = 0)
        : mounted(test::MountSoundArchive(folder, {{"a.wav", test::ConstantWav(48000, 8000)},
                                                   {"b.wav", test::ConstantWav(48000, 8000)},
                                                   {"c.wav", test::ConstantWav(48000, 8000)},
                                                   {"d.wav", test::ConstantWav(48000, 8000)}}))
    {
        sound->SetCategoryVolume(test::kEffects, 1.0f);
        CatalogueSources sources;
        sources.sounds = "!,POLYGROUPS\n#,x,crowd,x,4,0," + std::to_string(polyMode) +
                         ",250\n!,MONSTER SCALING\n#,x,x,x,0.5,20,0.1,50\n" +
                         ",0,s_default,,1,0.5,C,0,1,100,1,,,2\n" + extraRows;
        EXPECT_TRUE(mounted);
        EXPECT_TRUE(catalogue.InitFromSources(sources, ""));
    }
    Sound* Play(const char* name, bool positional = false, float x = 0.0f)
    {
        const CataloguePlacement placement =
            positional ? CataloguePlacement::At(x, 0.0f, 0.0f, 1.0f) : CataloguePlacement::Flat(1.0f);
        return catalogue.PlayHandle(catalogue.LookupName(name), 0, placement, 0, nullptr);
    }
    float Peak(uint32_t frames)
    {
        const std::vector<float> mix = sound.Render(frames);
        float peak = 0.0f;
        for (const float value : mix)
        {
            peak = std::max(peak, std::fabs(value));
        }
        return peak;
    }
};

TEST(AudioSystemPlayTest, AChanceOfZeroNeverPlaysAndOneAlwaysPlays)
{
    PlayingCatalogue loaded(",0,never,a.wav,*,*,*,*,*,*,0,,,*\n"
                            ",0,always,a.wav,*,*,*,*,*,*,1,,,*\n");
    Rand15Seed(7);
    for (int i = 0; i < 20; ++i)
    {
        Sound* reserved = loaded.sound->ReserveSound(0);
        ASSERT_NE(reserved, nullptr);
        EXPECT_EQ(loaded.catalogue.PlayHandle(loaded.catalogue.LookupName("never"), 0,
                                              CataloguePlacement::Flat(1.0f), 0, reserved),
                  nullptr);
        EXPECT_FALSE(reserved->IsReserved()) << "a dropped play gives its sound back";
    }
    loaded.sound.Tick(16);
    EXPECT_EQ(loaded.Peak(256), 0.0f);

    Sound* played = loaded.Play("always");
    ASSERT_NE(played, nullptr);
    loaded.sound.Tick(16);
    EXPECT_GT(loaded.Peak(256), 0.0f) << "the play is heard";
}

TEST(AudioSystemPlayTest, AMonsterScaleBendsTheNextPlayOnly)
{
    PlayingCatalogue loaded(",0,beast,a.wav,*,*,*,*,*,*,*,,,*\n");
    const struct
    {
        float scale;
        float pitch;
        float volume;
    } cases[] = {{2.0f, 0.8f, 0.55f}, {0.0f, 1.0f, 0.5f}, {1.2f, 0.9f, 0.51f}, {-4.0f, 1.2f, 0.25f}};
    for (const auto& c : cases)
    {
        loaded.catalogue.SetMonsterScale(c.scale);
        Sound* played = loaded.Play("beast");
        ASSERT_NE(played, nullptr) << c.scale;
        EXPECT_NEAR(played->GetRateFactor(), c.pitch, 1e-5f) << c.scale;
        EXPECT_NEAR(played->GetMaxVolume(), c.volume, 1e-5f) << c.scale;
        Sound* next = loaded.Play("beast");
        ASSERT_NE(next, nullptr);
        EXPECT_NEAR(next->GetRateFactor(), 1.0f, 1e-5f) << "the scale is used up";
        loaded.sound->StopAll();
        loaded.sound.Tick(16);
    }
}

TEST(AudioSystemPlayTest, AGroupNeverPlaysTheSameMemberTwiceInARow)
{
    PlayingCatalogue loaded("");
    AudioSystem& c = loaded.catalogue;
    c.Shutdown();
    CatalogueSources sources;
    sources.sounds = ",0,s_default,,1,0.5,C,0,1,100,1,,,2\n,0,one,a.wav,*,*,*,*,*,*,*,,,*\n"
                     ",0,two,b.wav,*,*,*,*,*,*,*,,,*\n,0,three,c.wav,*,*,*,*,*,*,*,,,*\n";
    sources.groups = ",trio,\"one,two,three\",1\n";
    ASSERT_TRUE(c.InitFromSources(sources, ""));
    const int32_t trio = CatalogueHandleId(c.LookupName("trio"));
    for (const uint32_t seed : {1u, 2u, 99u})
    {
        Rand15Seed(seed);
        int32_t previous = 0;
        int32_t seen[3] = {};
        for (int i = 0; i < 90; ++i)
        {
            ASSERT_NE(c.PlayHandle(c.LookupName("trio"), 0, CataloguePlacement::Flat(1.0f), 0, nullptr),
                      nullptr);
            const int32_t member = c.GetGroup(trio)->lastPlayed;
            EXPECT_NE(member, previous) << "seed " << seed << " play " << i;
            previous = member;
            ++seen[CatalogueHandleId(member) - CatalogueHandleId(c.LookupName("one"))];
            loaded.sound->StopAll();
            loaded.sound.Tick(16);
        }
        // A shuffle that would open with the member just played starts at its second member.
        for (const int32_t count : seen)
        {
            EXPECT_GE(count, 20) << "seed " << seed;
        }
    }
}

TEST(AudioSystemPlayTest, AFullPolyGroupDropsOrReplacesByItsMode)
{
    const std::string rows = ",0,voice,a.wav,*,*,*,*,*,*,*,crowd,,*\n";
    {
        PlayingCatalogue refusing(rows, 1);
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_NE(refusing.Play("voice"), nullptr) << i;
        }
        EXPECT_EQ(refusing.Play("voice"), nullptr) << "mode 1 in the table refuses the fifth";
    }
    PlayingCatalogue replacing(rows, 0);
    AudioSystem& c = replacing.catalogue;
    const int32_t crowd = CatalogueHandleId(c.LookupName("crowd"));
    // Three placed voices at 10, 30 and 20 and one flat voice.
    Sound* near = replacing.Play("voice", true, 10.0f);
    Sound* far = replacing.Play("voice", true, 30.0f);
    Sound* middle = replacing.Play("voice", true, 20.0f);
    Sound* flat = replacing.Play("voice");
    ASSERT_TRUE(near && far && middle && flat);
    EXPECT_EQ(c.GetPolyGroup(crowd)->playing, 4);

    ASSERT_NE(replacing.Play("voice", true, 15.0f), nullptr);
    EXPECT_TRUE(flat->IsFadingOut()) << "the flat voice goes first";
    EXPECT_FALSE(far->IsFadingOut());
    ASSERT_NE(replacing.Play("voice", true, 12.0f), nullptr);
    EXPECT_TRUE(far->IsFadingOut()) << "then the farthest placed one";
    EXPECT_FALSE(middle->IsFadingOut());
    EXPECT_EQ(replacing.Play("voice", true, 40.0f), nullptr)
        << "a placed play farther than every placed voice is dropped";
    EXPECT_EQ(c.GetPolyGroup(crowd)->playing, 4);
}

TEST(AudioSystemPlayTest, TagsPlayUntilTheirSoundsEnd)
{
    PlayingCatalogue loaded(",0,bark,a.wav,*,*,*,*,*,*,*,,Dog,*\n");
    EXPECT_FALSE(loaded.catalogue.IsTagPlaying(HashString("Dog")));
    Sound* bark = loaded.Play("bark");
    ASSERT_NE(bark, nullptr);
    EXPECT_TRUE(loaded.catalogue.IsTagPlaying(HashString("Dog")));
    EXPECT_FALSE(loaded.catalogue.IsTagPlaying(HashString("Cat")));
    bark->Stop(true);
    loaded.catalogue.Service();
    EXPECT_FALSE(loaded.catalogue.IsTagPlaying(HashString("Dog")));
}

struct DelayedStart
{
    int32_t calls = 0;
    int32_t handle = 0;
    Sound* sound = nullptr;
};

void NoteDelayedStart(int32_t handle, Sound* sound, void* data)
{
    DelayedStart* start = static_cast<DelayedStart*>(data);
    ++start->calls;
    start->handle = handle;
    start->sound = sound;
}

TEST(AudioSystemPlayTest, ADelayedPlayAnswersItsReservedSoundAtOnceAndStartsItLater)
{
    PlayingCatalogue loaded(",0,chime,a.wav,*,*,*,*,*,*,*,,,*\n");
    AudioSystem& c = loaded.catalogue;
    const int32_t chime = c.LookupName("chime");
    Sound* reserved = c.PlayHandle(chime, 500, CataloguePlacement::Flat(1.0f), 0, nullptr);
    ASSERT_NE(reserved, nullptr);
    EXPECT_TRUE(reserved->IsReserved());
    DelayedStart start;
    c.SetDelayedPlayCallback(chime, NoteDelayedStart, &start);

    loaded.sound.Tick(499);
    c.Service();
    loaded.sound.Tick(0);
    EXPECT_EQ(start.calls, 0);
    EXPECT_EQ(loaded.Peak(256), 0.0f) << "silent before the delay";

    loaded.sound.Tick(1);
    c.Service();
    loaded.sound.Tick(0);
    EXPECT_EQ(start.calls, 1);
    EXPECT_EQ(start.sound, reserved) << "the play uses the sound it answered";
    EXPECT_EQ(CatalogueHandleKind(start.handle), kCatalogueDelayedPlay);
    EXPECT_GT(loaded.Peak(256), 0.0f);
    c.Service();
    EXPECT_EQ(start.calls, 1) << "a started play runs its callback once";
}

TEST(AudioSystemPlayTest, ADelayedPlayThatFailsStopsItsSoundAndFreesItsEntry)
{
    PlayingCatalogue loaded(",0,never,a.wav,*,*,*,*,*,*,0,,,*\n"
                            ",1,neverstream,b.wav,*,*,*,*,*,*,0,,,*\n");
    AudioSystem& c = loaded.catalogue;
    // Half samples, half streams: the sound pools are smaller than the delayed plays.
    const int32_t handles[] = {c.LookupName("never"), c.LookupName("neverstream")};
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < AudioSystem::kMaxDelayedPlays; ++i)
        {
            ASSERT_NE(c.PlayHandle(handles[i % 2], 10, CataloguePlacement::Flat(1.0f), 0, nullptr), nullptr)
                << round << " " << i;
        }
        EXPECT_EQ(c.PlayHandle(handles[0], 10, CataloguePlacement::Flat(1.0f), 0, nullptr), nullptr)
            << "every entry is taken";
        loaded.sound.Tick(10);
        c.Service();
        loaded.sound.Tick(16);
    }
    EXPECT_EQ(loaded.sound->FreeSampleSounds(), 96u) << "every reserved sound went back";
    EXPECT_EQ(loaded.sound->FreeStreamSounds(), 96u);
}

TEST(AudioSystemPlayTest, AnEventPlaysEveryElementTogether)
{
    PlayingCatalogue loaded(",0,left,a.wav,1,1,L1,*,*,*,*,,,*\n,0,right,b.wav,1,1,R1,*,*,*,*,,,*\n");
    AudioSystem& c = loaded.catalogue;
    c.LoadEvents(";events\n,both,Left and right\n,,left,10-20,50,,3\n,,right,7,100,,4\n"
                 ",,unknown,1,1,,1\n");
    const CatalogueEventRecord* both = c.GetEvent(CatalogueHandleId(c.LookupName("both")));
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->description, "Left and right");
    ASSERT_EQ(both->elements.size(), 3u);
    EXPECT_EQ(both->elements[0].rangeLow, 10);
    EXPECT_EQ(both->elements[0].rangeHigh, 20);
    EXPECT_FLOAT_EQ(both->elements[0].fraction, 0.5f);
    EXPECT_EQ(both->elements[1].rangeHigh, 7);
    EXPECT_EQ(both->elements[1].value, 4);
    EXPECT_EQ(both->elements[2].handle, 0);

    ASSERT_EQ(c.PlayHandle(c.LookupName("both"), 0, CataloguePlacement::Flat(1.0f), 0, nullptr), nullptr)
        << "the last element names nothing";
    loaded.sound.Tick(16);
    const std::vector<float> mix = loaded.sound.Render(64);
    EXPECT_GT(mix[0], 0.0f) << "the left sound";
    EXPECT_GT(mix[1], 0.0f) << "the right sound";
    EXPECT_NEAR(mix[0], mix[1], 1e-6f) << "both at once, one on each side";
}

TEST(AudioSystemPlayTest, TheThemeLoopsUntilStopped)
{
    PlayingCatalogue loaded("!,THEME MUSIC\n#,0,s_theme_music,a.wav,1,1,C,200,1,1,1,,,2\n");
    AudioSystem& c = loaded.catalogue;
    EXPECT_FALSE(c.IsThemePlaying());
    c.PlayTheme();
    ASSERT_TRUE(c.IsThemePlaying());
    loaded.sound.Tick(16);
    loaded.sound.Render(48000 + 4800);
    loaded.sound.Tick(16);
    EXPECT_TRUE(c.IsThemePlaying()) << "past the one-second file's end";
    EXPECT_GT(loaded.Peak(256), 0.0f);
    c.StopTheme();
    EXPECT_FALSE(c.IsThemePlaying());
}

// The queue "abc" of the files a, b and c, stepping by `delay`.
std::string QueueRows()
{
    return ",0,a,a.wav,1,1,C,0,1,10,1,,,2\n,0,b,b.wav,1,1,C,0,1,10,1,,,2\n,0,c,c.wav,1,1,C,0,1,10,1,,,2\n";
}

TEST(AudioSystemPlayTest, AQueueWithAStepDelayStartsAMemberEachDelay)
{
    PlayingCatalogue loaded(QueueRows());
    AudioSystem& c = loaded.catalogue;
    c.Shutdown();
    CatalogueSources sources;
    sources.sounds = ",0,s_default,,1,0.5,C,0,1,100,1,,,2\n" + QueueRows();
    sources.queues = ",abc,\"a,b,c\",1000\n";
    ASSERT_TRUE(c.InitFromSources(sources, ""));
    const auto playing = [&](const char* name)
    { return loaded.sound->CountPlayingSamples(c.GetSound(CatalogueHandleId(c.LookupName(name)))->fileId); };
    // The first step waits until the clock reads one delay (a player starts with a last step at 0).
    loaded.sound.Tick(1000);
    Sound* carrier = c.PlayHandle(c.LookupName("abc"), 0, CataloguePlacement::Flat(1.0f), 0, nullptr);
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(playing("a"), 0) << "the service takes the first step";
    const struct
    {
        uint64_t advanceMs;
        int32_t a, b, cc;
    } steps[] = {{0, 1, 0, 0}, {999, 1, 0, 0}, {1, 1, 1, 0}, {1000, 1, 1, 1}};
    for (const auto& step : steps)
    {
        loaded.sound.Tick(step.advanceMs); // the order of the audio tick
        c.Service();
        loaded.sound->Update();
        EXPECT_EQ(playing("a"), step.a) << step.advanceMs;
        EXPECT_EQ(playing("b"), step.b) << step.advanceMs;
        EXPECT_EQ(playing("c"), step.cc) << step.advanceMs;
    }
    ASSERT_EQ(carrier->GetKind(), 0);
    EXPECT_EQ(static_cast<SampleSound*>(carrier)->GetFileId(),
              c.GetSound(CatalogueHandleId(c.LookupName("c")))->fileId)
        << "the last member plays in the carrier";
    for (int i = 0; i < 3; ++i)
    {
        loaded.sound.Render(48000);
        loaded.sound.Tick(1000);
        c.Service();
        loaded.sound->Update();
    }
    EXPECT_EQ(playing("a") + playing("b") + playing("c"), 0) << "the finished queue plays nothing more";
}

TEST(AudioSystemPlayTest, AQueueWithoutADelayPlaysItsMembersBackToBack)
{
    PlayingCatalogue loaded("");
    AudioSystem& c = loaded.catalogue;
    c.Shutdown();
    CatalogueSources sources;
    sources.sounds = ",0,s_default,,1,0.5,C,0,1,100,1,,,2\n" + QueueRows();
    sources.queues = ",abc,\"a,b,c\",-1\n";
    ASSERT_TRUE(c.InitFromSources(sources, ""));
    const auto playing = [&](const char* name)
    { return loaded.sound->CountPlayingSamples(c.GetSound(CatalogueHandleId(c.LookupName(name)))->fileId); };
    ASSERT_NE(c.PlayHandle(c.LookupName("abc"), 0, CataloguePlacement::Flat(1.0f), 0, nullptr), nullptr);
    loaded.sound.Tick(16);
    EXPECT_EQ(playing("a"), 1) << "the first member starts at once";
    EXPECT_EQ(playing("b"), 0);
    for (const char* next : {"b", "c"})
    {
        loaded.sound.Render(48000 + 480); // the member plays out on the output
        loaded.sound.Tick(16);            // its end reaches the queue
        loaded.sound.Tick(16);
        EXPECT_EQ(playing(next), 1) << next;
    }
}

TEST(AudioSystemPlayTest, RegionEntryPointsAnswerAsAnEmptyCatalogueWithoutOne)
{
    SoundSystemHarness sound;
    ASSERT_EQ(AudioSystem::GetInstance(), nullptr);
    EXPECT_EQ(AudioSystem::LookupNameOfInstance("anything"), 0);
    EXPECT_EQ(AudioSystem::GetHandleTypeOfInstance(MakeCatalogueHandle(kCatalogueSound, 1)), -1);
    EXPECT_FALSE(AudioSystem::IsStreamHandleOfInstance(MakeCatalogueHandle(kCatalogueSound, 1)));
    Sound* reserved = sound->ReserveSound(0);
    ASSERT_NE(reserved, nullptr);
    EXPECT_EQ(AudioSystem::PlayForRegionAt(reserved, MakeCatalogueHandle(kCatalogueSound, 2), 1.0f, 1.0f,
                                           2.0f, 3.0f),
              nullptr);
    EXPECT_FALSE(reserved->IsReserved()) << "given back";
}

TEST(AudioSystemPlayTest, RegionPlaysNeedPlaybackEnabledAndTellStreams)
{
    PlayingCatalogue loaded(",0,drip,a.wav,*,*,*,*,*,*,*,,,*\n,1,river,b.wav,*,*,*,*,*,*,*,,,*\n");
    const int32_t drip = loaded.catalogue.LookupName("drip");
    const int32_t river = loaded.catalogue.LookupName("river");
    EXPECT_FALSE(AudioSystem::IsStreamHandleOfInstance(drip));
    EXPECT_TRUE(AudioSystem::IsStreamHandleOfInstance(river));
    EXPECT_EQ(AudioSystem::GetHandleTypeOfInstance(river), 1);

    AudioSystem::SetPlaybackEnabled(false);
    Sound* refused = loaded.sound->ReserveSound(0);
    EXPECT_EQ(AudioSystem::PlayForRegion(refused, drip, 1.0f), nullptr);
    EXPECT_FALSE(refused->IsReserved());
    AudioSystem::SetPlaybackEnabled(true);
    Sound* played = AudioSystem::PlayForRegion(loaded.sound->ReserveSound(0), drip, 1.0f);
    ASSERT_NE(played, nullptr);
    loaded.sound.Tick(16);
    EXPECT_GT(loaded.Peak(256), 0.0f);
    Sound* placed = AudioSystem::PlayForRegionAt(loaded.sound->ReserveSound(0), drip, 1.0f, 3.0f, 0.0f, 0.0f);
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->IsPositional());
}

// A catalogue over a start, a loop and an end part, one second each and each at its own level, and
// the loop "wind" of them with the given fade time.
struct LoopingCatalogue
{
    ScopedWorkingFolder folder;
    bool mounted;
    SoundSystemHarness sound;
    AudioSystem catalogue;

    explicit LoopingCatalogue(const std::string& loopRows)
        : mounted(test::MountSoundArchive(folder, {{"start.wav", test::ConstantWav(48000, 4000)},
                                                   {"loop.wav", test::ConstantWav(48000, 16000)},
                                                   {"end.wav", test::ConstantWav(48000, 8000)},
                                                   {"river.wav", test::ConstantWav(48000, 8000)}}))
    {
        sound->SetCategoryVolume(test::kEffects, 1.0f);
        CatalogueSources sources;
        sources.sounds = ",0,start,start.wav,1,1,C,0,1,10,1,,,2\n,0,loop,loop.wav,1,1,C,0,1,10,1,,,2\n"
                         ",0,end,end.wav,1,1,C,0,1,10,1,,,2\n,1,stream,river.wav,1,1,C,0,1,10,1,,,2\n";
        sources.loops = loopRows;
        EXPECT_TRUE(mounted);
        EXPECT_TRUE(catalogue.InitFromSources(sources, ""));
    }
    int32_t Playing(const char* name)
    {
        return sound->CountPlayingSamples(
            catalogue.GetSound(CatalogueHandleId(catalogue.LookupName(name)))->fileId);
    }
    // Renders the frames, then runs the audio tick as the client does: the sound system, then the
    // catalogue's service.
    void Advance(uint32_t frames)
    {
        sound.Render(frames);
        sound.Tick(frames / 48);
        catalogue.Service();
    }
    float Level()
    {
        const std::vector<float> mix = sound.Render(256);
        return std::fabs(mix.back());
    }
};

TEST(AudioSystemPlayTest, ALoopCrossFadesFromItsStartIntoItsLoopPartAndEndsWithItsEndPart)
{
    LoopingCatalogue loaded(",wind,start,loop,end,200\n");
    AudioSystem& c = loaded.catalogue;
    Sound* held = c.PlayHandle(c.LookupName("wind"), 0, CataloguePlacement::Flat(1.0f), 0, nullptr);
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->IsReserved()) << "the loop part's sound waits for its part";
    loaded.Advance(0);
    EXPECT_EQ(loaded.Playing("start"), 1);
    EXPECT_EQ(loaded.Playing("loop"), 0);
    const float startLevel = loaded.Level();
    EXPECT_GT(startLevel, 0.0f);

    loaded.Advance(48000 / 2);
    EXPECT_EQ(loaded.Playing("loop"), 0) << "half a second left: more than the fade";
    loaded.Advance(48000 * 35 / 100);
    EXPECT_EQ(loaded.Playing("loop"), 1) << "the fade time reaches the start part's end";
    ASSERT_EQ(held->GetKind(), 0);
    EXPECT_EQ(static_cast<SampleSound*>(held)->GetFileId(),
              c.GetSound(CatalogueHandleId(c.LookupName("loop")))->fileId)
        << "the loop part plays in the sound the caller holds";
    EXPECT_TRUE(held->IsLooping());
    EXPECT_TRUE(held->IsFadingIn());

    for (int i = 0; i < 4; ++i)
    {
        loaded.Advance(48000);
    }
    EXPECT_EQ(loaded.Playing("start"), 0);
    EXPECT_EQ(loaded.Playing("loop"), 1) << "the loop part loops on past its length";
    const float loopLevel = loaded.Level();
    EXPECT_NEAR(loopLevel, startLevel * 4.0f, 1e-3f) << "only the loop part is heard, at full volume";

    c.ReleaseLoopSound(held);
    EXPECT_TRUE(held->IsFadingOut());
    EXPECT_EQ(loaded.Playing("end"), 1) << "the end part follows";
    loaded.Advance(48000 / 2);
    EXPECT_EQ(loaded.Playing("loop"), 0);
    EXPECT_NEAR(loaded.Level(), startLevel * 2.0f, 1e-3f) << "only the end part is heard";
    loaded.Advance(48000);
    loaded.Advance(16 * 48);
    EXPECT_EQ(loaded.Playing("end"), 0) << "the end part plays once";
    EXPECT_EQ(loaded.Level(), 0.0f);
}

TEST(AudioSystemPlayTest, ALoopWithoutAFadeStepsAsEachPartEnds)
{
    const struct
    {
        const char* rows;
        const char* ending; // "stop" stops the loop part's sound, "release" gives it back
    } cases[] = {{",wind,start,loop,end,0\n", "stop"},
                 {",wind,start,loop,end,0\n", "release"},
                 {",wind,,loop,end,0\n", "stop"}};
    for (const auto& kase : cases)
    {
        LoopingCatalogue loaded(kase.rows);
        AudioSystem& c = loaded.catalogue;
        const bool hasStart = std::string(kase.rows).find("start") != std::string::npos;
        Sound* held = c.PlayHandle(c.LookupName("wind"), 0, CataloguePlacement::Flat(1.0f), 0, nullptr);
        ASSERT_NE(held, nullptr) << kase.rows;
        loaded.Advance(0);
        EXPECT_EQ(loaded.Playing("start"), hasStart ? 1 : 0) << kase.rows;
        EXPECT_EQ(loaded.Playing("loop"), hasStart ? 0 : 1) << "without a start part the loop starts at once";
        if (hasStart)
        {
            loaded.Advance(48000 - 256);
            EXPECT_EQ(loaded.Playing("loop"), 0) << "no cross-fade without a fade time";
            loaded.Advance(512); // the start part's end reaches its callback
            loaded.Advance(0);
            EXPECT_EQ(loaded.Playing("start"), 0);
            EXPECT_EQ(loaded.Playing("loop"), 1) << kase.rows;
        }
        EXPECT_FALSE(held->IsFadingIn()) << "at full volume at once";
        if (std::string(kase.ending) == "stop")
        {
            held->Stop(true);
            loaded.Advance(0);
        }
        else
        {
            c.ReleaseLoopSound(held);
        }
        EXPECT_EQ(loaded.Playing("loop"), 0) << kase.ending;
        EXPECT_EQ(loaded.Playing("end"), 1) << kase.ending;
    }
}

TEST(AudioSystemPlayTest, ALoopWhoseSoundStopsDuringItsStartPartEndsThere)
{
    LoopingCatalogue loaded(",wind,start,loop,end,0\n");
    AudioSystem& c = loaded.catalogue;
    Sound* held = c.PlayHandle(c.LookupName("wind"), 0, CataloguePlacement::Flat(1.0f), 0, nullptr);
    ASSERT_NE(held, nullptr);
    loaded.Advance(0);
    ASSERT_EQ(loaded.Playing("start"), 1);
    held->Stop(true);
    loaded.Advance(0);
    EXPECT_EQ(loaded.Playing("end"), 1) << "the end part follows at once";
    loaded.Advance(48000 + 512);
    loaded.Advance(0);
    EXPECT_EQ(loaded.Playing("loop"), 0) << "the start part's end plays nothing into a sound given up";
}

TEST(AudioSystemPlayTest, TwentyLoopsPlayAtOnceAndResetPlayersFreesThem)
{
    LoopingCatalogue loaded(",wind,,stream,,0\n");
    AudioSystem& c = loaded.catalogue;
    const int32_t wind = c.LookupName("wind");
    EXPECT_EQ(c.GetHandleType(wind), 1) << "a loop of a stream part";
    for (int i = 0; i < AudioSystem::kMaxLoopPlayers; ++i)
    {
        ASSERT_NE(c.PlayHandle(wind, 0, CataloguePlacement::Flat(1.0f), 0, nullptr), nullptr) << i;
    }
    Sound* refused = loaded.sound->ReserveSound(1);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(c.PlayHandle(wind, 0, CataloguePlacement::Flat(1.0f), 0, refused), nullptr);
    EXPECT_FALSE(refused->IsReserved()) << "given back";

    c.ResetPlayers();
    Sound* again = c.PlayHandle(wind, 0, CataloguePlacement::Flat(1.0f), 0, nullptr);
    ASSERT_NE(again, nullptr) << "every player is free again";
    EXPECT_EQ(again->GetKind(), 1);

    // A sound no loop holds is only stopped.
    Sound* plain = c.PlayHandle(c.LookupName("end"), 0, CataloguePlacement::Flat(1.0f), 0, nullptr);
    ASSERT_NE(plain, nullptr);
    c.ReleaseLoopSound(plain);
    loaded.Advance(0);
    EXPECT_EQ(loaded.Playing("end"), 0);
}

TEST(AudioSystemPlayTest, ALoopOfAPartThatCannotPlayGivesItsSoundBack)
{
    LoopingCatalogue loaded(",broken,start,missing,end,0\n,self,self,,,0\n");
    AudioSystem& c = loaded.catalogue;
    Sound* reserved = loaded.sound->ReserveSound(0);
    ASSERT_NE(reserved, nullptr);
    // The start part plays and then the unresolved loop part fails: no end part.
    ASSERT_NE(c.PlayHandle(c.LookupName("broken"), 0, CataloguePlacement::Flat(1.0f), 0, reserved), nullptr);
    loaded.Advance(0);
    EXPECT_EQ(loaded.Playing("start"), 1);
    EXPECT_TRUE(reserved->IsReserved());
    loaded.Advance(48000 + 256);
    loaded.Advance(0);
    EXPECT_FALSE(reserved->IsReserved());
    EXPECT_EQ(loaded.Playing("end"), 0) << "a failed part ends the loop without its end part";
    // A loop that starts with itself runs out of players instead of recursing.
    EXPECT_EQ(c.PlayHandle(c.LookupName("self"), 0, CataloguePlacement::Flat(1.0f), 0, nullptr), nullptr);
    EXPECT_NE(c.PlayHandle(c.LookupName("broken"), 0, CataloguePlacement::Flat(1.0f), 0, nullptr), nullptr)
        << "and frees them again";
}

} // namespace
} // namespace CorvAudio
