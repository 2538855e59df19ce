// Loading the sound catalogue from its CSV tables: sound rows with defaults and variants, the
// settings sections, groups, queues, loops and the references between them.
#include "audio/catalogue/AudioSystem.h"
#include "audio/catalogue/CatalogueCells.h"
#include "audio/system/SoundSystem.h"
#include "core/text/HashString.h"
#include "files/fs/FileSystem.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace CorvAudio
{
namespace
{

using qm::test::SoundSystemHarness;

// Columns after the first: type, name, file, pitch, volume, pan, fade, min, max, chance, poly
// group, tag, category code.
const char* const kDefaultsRow = ",0,s_default,,1,0.8,C,0,1,20,1,,,2\n";

struct LoadedCatalogue
{
    SoundSystemHarness sound;
    AudioSystem catalogue;

    explicit LoadedCatalogue(const CatalogueSources& sources)
    {
        EXPECT_TRUE(catalogue.InitFromSources(sources, "snd/"));
    }
    int32_t Id(const std::string& name, int32_t kind) const
    {
        const int32_t handle = catalogue.LookupName(name.c_str());
        EXPECT_EQ(CatalogueHandleKind(handle), kind) << name;
        return CatalogueHandleId(handle);
    }
    const CatalogueSoundRecord& Sound(const std::string& name) const
    {
        static const CatalogueSoundRecord kMissing;
        const CatalogueSoundRecord* record = catalogue.GetSound(Id(name, kCatalogueSound));
        EXPECT_NE(record, nullptr) << name;
        return record != nullptr ? *record : kMissing;
    }
    std::string SampleName(int32_t fileId)
    {
        const SoundFileRecord* record = sound->GetFileRecord(fileId);
        return record != nullptr ? record->fileName : "";
    }
};

TEST(AudioSystemLoadTest, NumberedVariantsBecomeSoundsOfAGroupWithTheirAlternates)
{
    CatalogueSources sources;
    sources.fileList = "step1.wav\nstep2.wav\nstep2_f.wav\nstepx.wav\nother.wav\n";
    sources.voiceFileList = "Step3_mono.wav\n";
    sources.sounds = std::string(kDefaultsRow) + ",0,steps,step#.wav,*,*,*,*,*,*,0.5,,,*\n";
    LoadedCatalogue loaded(sources);

    const int32_t group = loaded.Id("steps", kCatalogueGroup);
    const CatalogueGroupRecord* record = loaded.catalogue.GetGroup(group);
    ASSERT_NE(record, nullptr);
    const char* const variants[] = {"step1.wav", "step2.wav", "Step3_mono.wav"};
    ASSERT_EQ(record->members.size(), std::size(variants));
    EXPECT_FLOAT_EQ(record->chance, 0.5f);
    for (size_t i = 0; i < std::size(variants); ++i)
    {
        const std::string name = std::string("(steps)") + variants[i];
        EXPECT_EQ(record->members[i], loaded.catalogue.LookupName(name.c_str())) << name;
        const CatalogueSoundRecord& sound = loaded.Sound(name);
        EXPECT_FLOAT_EQ(sound.chance, 1.0f) << "a variant always plays once chosen";
        EXPECT_EQ(loaded.SampleName(sound.fileId), std::string("snd/") + variants[i]);
        EXPECT_EQ(sound.hasAlternate != 0, i == 1) << name;
    }
    const CatalogueSoundRecord& second = loaded.Sound("(steps)step2.wav");
    EXPECT_EQ(loaded.SampleName(second.alternateFileId), "snd/step2_f.wav");
    EXPECT_EQ(loaded.catalogue.FindSoundByFile(second.alternateFileId) + 1,
              loaded.Id("(steps)step2.wav", kCatalogueSound));
    EXPECT_EQ(loaded.catalogue.LookupName("(steps)step2_f.wav"), 0);
    EXPECT_EQ(loaded.catalogue.LookupName("(steps)stepx.wav"), 0);
    EXPECT_EQ(loaded.catalogue.LookupId("s_null"), 1) << "the silent sound is registered first";
}

TEST(AudioSystemLoadTest, SoundRowsTakeDefaultsForStarsAndDropWhatStaysNegative)
{
    const struct
    {
        const char* row;
        bool withDefaults;
        bool kept;
        float volumeMin;
        float chance;
        int32_t category;
    } cases[] = {
        {",0,a,a.wav,1,*,C,0,1,20,1,,,2\n", true, true, 0.8f, 1.0f, 1},
        {",0,a,a.wav,1,*,C,0,1,20,1,,,2\n", false, false, 0.0f, 0.0f, 0},
        {",0,a,a.wav,1,0.3-0.6,C,0,1,20,2,,,4\n", false, true, 0.3f, 1.0f, 3},
        {",0,a,a.wav,1,0.3,C,0,1,20,-1,,,1\n", false, true, 0.3f, 1.0f, 0},
        {",0,a,a.wav,1,0.3,C,0,1,20,0.25,,,9\n", false, true, 0.3f, 0.25f, 1},
        {",0,a,a.txt,1,0.3,C,0,1,20,1,,,1\n", true, false, 0.0f, 0.0f, 0},
        {",0,a,a.wav,1,0.3,C,0,1,20,1,,\n", true, false, 0.0f, 0.0f, 0},
        {",0,,a.wav,1,0.3,C,0,1,20,1,,,1\n", true, false, 0.0f, 0.0f, 0},
    };
    for (const auto& c : cases)
    {
        CatalogueSources sources;
        sources.sounds = std::string(c.withDefaults ? kDefaultsRow : "") + c.row;
        LoadedCatalogue loaded(sources);
        const int32_t handle = loaded.catalogue.LookupName("a");
        ASSERT_EQ(handle != 0, c.kept) << c.row;
        if (!c.kept)
        {
            continue;
        }
        const CatalogueSoundRecord& sound = loaded.Sound("a");
        EXPECT_FLOAT_EQ(sound.volumeMin, c.volumeMin) << c.row;
        EXPECT_FLOAT_EQ(sound.chance, c.chance) << c.row;
        EXPECT_EQ(sound.category, c.category) << c.row;
        EXPECT_FLOAT_EQ(sound.maxDistanceSquared, 400.0f) << c.row;
        EXPECT_EQ(loaded.catalogue.GetHandleType(handle), 0);
    }
}

TEST(AudioSystemLoadTest, SettingsSectionsReachTheSoundSystemAndThePolyGroups)
{
    CatalogueSources sources;
    sources.sounds = "!,Polygroups\n"
                     "#,x,crowd,x,100,100,1,250\n"
                     "#,x,steps,x,8,2,0,50\n"
                     "#,x,broken,x,8\n"
                     "!,the ROLLOFF FACTOR\n#,2.5\n"
                     "!,master volume\n#,0.75\n"
                     "!,MP3 limit\n#,3\n"
                     "!,Monster Scaling\n#,x,x,x,0.5,20,0.1,50\n"
                     "!,Theme Music\n#,1,s_theme_music,theme.mp3,1,1,C,2000,1,1,1,,,1\n"
                     "!,Default Parameter\n#" +
                     std::string(kDefaultsRow) + ",0,grunt,grunt.wav,*,*,*,*,*,*,*,steps:3,Beast,*\n";
    LoadedCatalogue loaded(sources);

    const CataloguePolyGroup* crowd = loaded.catalogue.GetPolyGroup(loaded.Id("crowd", kCataloguePolyGroup));
    ASSERT_NE(crowd, nullptr);
    EXPECT_EQ(crowd->maxVoices, 64);
    EXPECT_EQ(crowd->perFileLimit, 0);
    EXPECT_EQ(crowd->mode, 0) << "1 in the table refuses new sounds";
    EXPECT_FLOAT_EQ(crowd->fadeOutMs, 250.0f);
    const int32_t stepsHandle = loaded.catalogue.LookupName("steps");
    const CataloguePolyGroup* steps = loaded.catalogue.GetPolyGroup(CatalogueHandleId(stepsHandle));
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->perFileLimit, 2);
    EXPECT_EQ(steps->mode, 1);
    EXPECT_EQ(loaded.catalogue.LookupName("broken"), 0);

    EXPECT_FLOAT_EQ(loaded.catalogue.GetRolloffFactor(), 2.5f);
    EXPECT_FLOAT_EQ(loaded.catalogue.GetMasterScale(), 0.75f);
    EXPECT_EQ(loaded.sound->GetMp3Limit(), 3);
    EXPECT_FLOAT_EQ(loaded.catalogue.GetMonsterScaling().pitchLimit, 0.2f);
    EXPECT_FLOAT_EQ(loaded.catalogue.GetMonsterScaling().volumeLimit, 0.5f);
    EXPECT_FLOAT_EQ(loaded.catalogue.GetMonsterScaling().volumeSlope, 0.1f);

    const int32_t theme = loaded.Id("s_theme_music", kCatalogueSound);
    EXPECT_EQ(loaded.catalogue.GetThemeSoundId(), theme);
    EXPECT_EQ(loaded.catalogue.GetHandleType(loaded.catalogue.LookupName("s_theme_music")), 1);
    EXPECT_STREQ(loaded.sound->StreamName(loaded.catalogue.GetSound(theme)->fileId), "snd/theme.mp3");

    const CatalogueSoundRecord& grunt = loaded.Sound("grunt");
    EXPECT_EQ(grunt.polyGroup, stepsHandle);
    EXPECT_EQ(grunt.perFileLimit, 3);
    EXPECT_EQ(grunt.tag, HashString("Beast"));
}

TEST(AudioSystemLoadTest, GroupsQueuesAndLoopsResolveTheirMembersAfterLoading)
{
    CatalogueSources sources;
    sources.fileList = "roar1.wav\nroar2.wav\n";
    sources.sounds = std::string(kDefaultsRow) + ",0,hit_01,h1.wav,*,*,*,*,*,*,*,,,*\n"
                                                 ",0,hit_02,h2.wav,*,*,*,*,*,*,*,,,*\n"
                                                 ",0,hit_05,h5.wav,*,*,*,*,*,*,*,,,*\n"
                                                 ",0,roar,roar#.wav,*,*,*,*,*,*,*,,,*\n";
    sources.groups = ";comment\n"
                     ",hits,\"hit_01:02, *05, hit_09, later\",0.4\n"
                     ",numbered,hit_#\n"
                     ",later,hit_05\n"
                     ",empty,nothing\n"
                     ",roar,hit_01\n";
    sources.queues = ",march,\"hits, later, *ghost, hit_05, *01\",1000\n"
                     ",chain,march,-1\n"
                     ",none,ghost,-1\n"
                     ",nodelay,hits\n";
    sources.loops = ",engine,hit_01,hits,,300\n"
                    ",blank, , , ,100\n"
                    ",later,hit_02,,,0\n";
    LoadedCatalogue loaded(sources);
    AudioSystem& c = loaded.catalogue;

    const CatalogueGroupRecord* hits = c.GetGroup(loaded.Id("hits", kCatalogueGroup));
    ASSERT_NE(hits, nullptr);
    const std::vector<int32_t> expected = {c.LookupName("hit_01"), c.LookupName("hit_02"),
                                           c.LookupName("hit_05"), c.LookupName("later")};
    EXPECT_EQ(hits->members, expected) << "the unknown hit_09 is removed";
    EXPECT_FLOAT_EQ(hits->chance, 0.4f);
    const CatalogueGroupRecord* numbered = c.GetGroup(loaded.Id("numbered", kCatalogueGroup));
    ASSERT_NE(numbered, nullptr);
    EXPECT_EQ(numbered->members,
              (std::vector<int32_t>{c.LookupName("hit_01"), c.LookupName("hit_02"), c.LookupName("hit_05")}));
    const CatalogueGroupRecord* empty = c.GetGroup(loaded.Id("empty", kCatalogueGroup));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->members.empty());
    const CatalogueGroupRecord* roar = c.GetGroup(loaded.Id("roar", kCatalogueGroup));
    ASSERT_NE(roar, nullptr);
    EXPECT_EQ(roar->members.size(), 2u) << "a group made from variants keeps its members";

    const CatalogueQueueRecord* march = c.GetQueue(loaded.Id("march", kCatalogueQueue));
    ASSERT_NE(march, nullptr);
    ASSERT_EQ(march->memberCount, 4);
    const int32_t marchMembers[] = {c.LookupName("hits"), c.LookupName("later"), c.LookupName("hit_05"),
                                    c.LookupName("hit_01")};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(march->members[i], marchMembers[i]) << i;
    }
    EXPECT_EQ(march->stepDelay, 1000);
    const CatalogueQueueRecord* chain = c.GetQueue(loaded.Id("chain", kCatalogueQueue));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->stepDelay, -1);
    EXPECT_EQ(chain->members[0], c.LookupName("march"));
    const CatalogueQueueRecord* none = c.GetQueue(loaded.Id("none", kCatalogueQueue));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->memberCount, 0) << "a member that never appears is removed";
    EXPECT_EQ(c.GetHandleType(c.LookupName("none")), -1);
    EXPECT_EQ(c.LookupName("nodelay"), 0) << "the step delay is required";

    const CatalogueLoopRecord* engine = c.GetLoop(loaded.Id("engine", kCatalogueLoop));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->start, c.LookupName("hit_01"));
    EXPECT_EQ(engine->loop, c.LookupName("hits"));
    EXPECT_EQ(engine->end, 0);
    EXPECT_EQ(engine->mode, 2);
    EXPECT_FLOAT_EQ(engine->fadeMs, 300.0f);
    EXPECT_EQ(c.LookupName("blank"), 0);
    EXPECT_EQ(CatalogueHandleKind(c.LookupName("later")), kCatalogueGroup)
        << "a loop cannot take a group's name";
    EXPECT_EQ(c.GetHandleType(c.LookupName("march")), 0);
}

TEST(AudioSystemLoadTest, InitReadsTheTablesOfTheFolderAndPrefixFromLooseFiles)
{
    ScopedTempFolder folder;
    ASSERT_TRUE(folder.WriteFile("audio/audio_filelist.csv", "bell1.wav\nbell2.wav\n"));
    ASSERT_TRUE(folder.WriteFile("sfx/town_sounds.csv",
                                 std::string(kDefaultsRow) + ",0,bell,bell#.wav,*,*,*,*,*,*,*,,,*\n"));
    ASSERT_TRUE(folder.WriteFile("sfx/town_queues.csv", ",peal,bell,-1\n"));
    ASSERT_TRUE(folder.WriteFile("sfx/town_loops.csv", ",toll,,peal,,0\n"));
    ASSERT_TRUE(folder.WriteFile("sfx/sounds.csv", ",0,wrong,wrong.wav,1,1,C,0,1,1,1,,,1\n"));
    FileSystem::SetRootPath((folder.Path() + "/").c_str());
    SoundSystemHarness sound;
    AudioSystem catalogue;
    const bool initialised = catalogue.Init("sfx", "town_", "");
    FileSystem::SetRootPath("");
    ASSERT_TRUE(initialised);
    EXPECT_EQ(catalogue.LookupName("wrong"), 0) << "only the prefixed tables are read";
    EXPECT_EQ(CatalogueHandleKind(catalogue.LookupName("bell")), kCatalogueGroup);
    const CatalogueSoundRecord* bell =
        catalogue.GetSound(CatalogueHandleId(catalogue.LookupName("(bell)bell2.wav")));
    ASSERT_NE(bell, nullptr);
    EXPECT_STREQ(sound->GetFileRecord(bell->fileId)->fileName, "sfx/bell2.wav");
    const CatalogueLoopRecord* toll = catalogue.GetLoop(CatalogueHandleId(catalogue.LookupName("toll")));
    ASSERT_NE(toll, nullptr);
    EXPECT_EQ(toll->loop, catalogue.LookupName("peal"));
    EXPECT_EQ(catalogue.GetHandleType(catalogue.LookupName("toll")), 0)
        << "a loop without a start part plays its loop part first";
}

TEST(AudioSystemLoadTest, TheNameMapRefusesDuplicatesAndExhaustedKinds)
{
    LoadedCatalogue loaded(CatalogueSources{});
    AudioSystem& c = loaded.catalogue;
    EXPECT_FALSE(c.InitFromSources(CatalogueSources{}, "")) << "already initialised";
    EXPECT_EQ(c.RegisterName("s_null", kCatalogueGroup), 0);
    int32_t last = 0;
    for (int32_t i = 0; i < AudioSystem::kMaxPolyGroups; ++i)
    {
        last = c.RegisterName(("pg" + std::to_string(i)).c_str(), kCataloguePolyGroup);
        EXPECT_EQ(last, i + 1);
    }
    EXPECT_EQ(c.RegisterName("one too many", kCataloguePolyGroup), 0);
    c.UnregisterName("pg7");
    EXPECT_EQ(c.LookupId("pg7"), 0);
    EXPECT_EQ(c.RegisterName("again", kCataloguePolyGroup), 8) << "the freed id is reused";
    EXPECT_EQ(c.RegisterName("x", 6), 0) << "kind 6 names nothing";
    EXPECT_EQ(c.GetHandleType(0), -1);
    EXPECT_EQ(c.GetHandleType(c.LookupName("pg1")), -1);
    EXPECT_EQ(c.FindSoundByFile(12345), AudioSystem::kMaxSounds);
    c.Shutdown();
    EXPECT_EQ(c.LookupName("pg1"), 0);
}

} // namespace
} // namespace CorvAudio
