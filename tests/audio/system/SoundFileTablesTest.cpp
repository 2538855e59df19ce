// The sound-file and stream tables: names, the MP3 test, free ids, stream ids and the MP3 limit.
#include "audio/system/SoundFileTables.h"
#include "audio/system/SoundSystem.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>

namespace CorvAudio
{
namespace
{

using qm::test::SoundSystemHarness;

TEST(SoundFileTablesTest, RegisteringANameKeepsItsFirst255CharactersAndSpotsMp3Anywhere)
{
    SoundSystemHarness sound;
    const struct
    {
        const char* name;
        bool mp3;
    } cases[] = {{"music/Theme.MP3", true}, {"a.mp3.bak", true}, {"mp3.wav", false},
                 {"x.Mp", false},           {"", false},         {".mP3", true}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(sound->RegisterSampleFile(10, c.name)) << c.name;
        EXPECT_STREQ(sound->GetFileRecord(10)->fileName, c.name);
        EXPECT_EQ(sound->GetFileRecord(10)->isMp3 != 0, c.mp3) << c.name;
        ASSERT_TRUE(sound->RegisterStream(10, c.name));
        EXPECT_STREQ(sound->StreamName(10), c.name);
    }
    const std::string longName(300, 'n');
    ASSERT_TRUE(sound->RegisterSampleFile(25000, longName.c_str()));
    EXPECT_EQ(std::string(sound->GetFileRecord(25000)->fileName), longName.substr(0, 255));
    ASSERT_TRUE(sound->RegisterStream(100, longName.c_str()));
    EXPECT_EQ(std::string(sound->StreamName(100)), longName.substr(0, 255));
    EXPECT_EQ(sound->GetFileRecord(10)->state, kFileEmpty) << "registering loads nothing";

    EXPECT_FALSE(sound->RegisterSampleFile(0, "a.wav"));
    EXPECT_FALSE(sound->RegisterSampleFile(25001, "a.wav"));
    EXPECT_EQ(sound->GetFileRecord(0), nullptr);
    EXPECT_EQ(sound->GetFileRecord(25001), nullptr);
    EXPECT_FALSE(sound->RegisterStream(101, "a.wav"));
    EXPECT_EQ(sound->StreamName(0), nullptr);
    EXPECT_EQ(SoundSystem::MaxSampleFiles(), 25000);
    EXPECT_EQ(SoundSystem::MaxStreams(), 100);
}

TEST(SoundFileTablesTest, StreamsTakeTheLowestFreeIdUntilTheTableIsFull)
{
    SoundSystem idle;
    EXPECT_EQ(idle.AddStream("a.ogg"), -1) << "before the start";
    EXPECT_EQ(idle.FindFreeStreamId(), -1);
    EXPECT_FALSE(idle.ClearStream(1));
    EXPECT_EQ(idle.FindFreeSampleId(), -2);
    EXPECT_EQ(idle.TotalLoadedBytes(), -2);

    SoundSystemHarness sound;
    EXPECT_EQ(sound->AddStream("a.ogg"), 1);
    EXPECT_EQ(sound->AddStream("b.ogg"), 2);
    EXPECT_TRUE(sound->ClearStream(1));
    EXPECT_STREQ(sound->StreamName(1), "");
    EXPECT_EQ(sound->AddStream("c.ogg"), 1) << "a cleared id is used again";
    for (int32_t id = 3; id <= 100; ++id)
    {
        ASSERT_EQ(sound->AddStream("more.ogg"), id);
    }
    EXPECT_EQ(sound->FindFreeStreamId(), 0);
    EXPECT_EQ(sound->AddStream("one too many.ogg"), -2);
    sound->ClearAllStreams();
    EXPECT_EQ(sound->FindFreeStreamId(), 1);
}

TEST(SoundFileTablesTest, AFreeSampleIdIsTheLowestEmptyRecordWhateverItsName)
{
    SoundSystemHarness sound;
    EXPECT_EQ(sound->FindFreeSampleId(), 1);
    for (const int32_t state : {kFileLoaded, kFileLoading, kFileFailed})
    {
        sound->GetFileRecord(state)->state = state; // records 1 to 3, names empty
    }
    sound->RegisterSampleFile(4, "named.wav");
    EXPECT_EQ(sound->FindFreeSampleId(), 4) << "a name alone does not take a record";
    for (int32_t id = 1; id <= 3; ++id)
    {
        sound->GetFileRecord(id)->state = kFileEmpty;
    }
}

TEST(SoundFileTablesTest, RecordsKeepTheirValuesAndPlacesAcrossTheWholeIdRangeUntilARestart)
{
    SoundSystemHarness sound;
    // Every record of the first 256 ids taken: the lowest free one lies beyond them.
    for (int32_t id = 1; id <= 256; ++id)
    {
        sound->GetFileRecord(id)->state = kFileLoaded;
    }
    EXPECT_EQ(sound->FindFreeSampleId(), 257);
    EXPECT_EQ(sound->TotalLoadedBytes(), 0);
    const int32_t ids[] = {1, 256, 257, 512, 513, 24999, 25000};
    const SoundFileRecord* places[std::size(ids)] = {};
    for (size_t i = 0; i < std::size(ids); ++i)
    {
        const std::string name = "file" + std::to_string(ids[i]) + ".wav";
        ASSERT_TRUE(sound->RegisterSampleFile(ids[i], name.c_str()));
        places[i] = sound->GetFileRecord(ids[i]);
    }
    for (size_t i = 0; i < std::size(ids); ++i)
    {
        const std::string name = "file" + std::to_string(ids[i]) + ".wav";
        EXPECT_EQ(sound->GetFileRecord(ids[i]), places[i]) << "a record does not move: sounds keep it";
        EXPECT_STREQ(sound->GetFileRecord(ids[i])->fileName, name.c_str());
    }
    // A second start-up empties every record, in place.
    ASSERT_TRUE(sound->Initialize());
    for (size_t i = 0; i < std::size(ids); ++i)
    {
        EXPECT_EQ(sound->GetFileRecord(ids[i]), places[i]);
        EXPECT_STREQ(sound->GetFileRecord(ids[i])->fileName, "") << ids[i];
        EXPECT_EQ(sound->GetFileRecord(ids[i])->state, kFileEmpty) << ids[i];
    }
    EXPECT_EQ(sound->FindFreeSampleId(), 1);
}

TEST(SoundFileTablesTest, TheMp3LimitCountsPlacesAndTheOverrideLetsOneMorePassOnce)
{
    SoundSystemHarness sound;
    EXPECT_EQ(sound->GetMp3Limit(), 7);
    for (int i = 0; i < 7; ++i)
    {
        ASSERT_TRUE(sound->TakeMp3Slot());
    }
    EXPECT_EQ(sound->GetMp3Playing(), 7);
    EXPECT_FALSE(sound->TakeMp3Slot());
    sound->SetMp3LimitOverride(true);
    EXPECT_TRUE(sound->TakeMp3Slot());
    EXPECT_EQ(sound->GetMp3Playing(), 7) << "the override does not count";
    EXPECT_FALSE(sound->TakeMp3Slot()) << "and is used up";

    sound->RegisterSampleFile(1, "a.mp3");
    sound->RegisterSampleFile(2, "b.wav");
    sound->RegisterStream(3, "c.MP3");
    sound->ReleaseMp3Slot(2, true);
    EXPECT_EQ(sound->GetMp3Playing(), 7) << "not an MP3";
    sound->ReleaseMp3Slot(1, true);
    sound->ReleaseMp3Slot(3, false);
    EXPECT_EQ(sound->GetMp3Playing(), 5);
    for (const int32_t id : {0, 101})
    {
        sound->ReleaseMp3Slot(id, false);
    }
    sound->ReleaseMp3Slot(25001, true);
    EXPECT_EQ(sound->GetMp3Playing(), 5);
    sound->SetMp3Limit(2);
    EXPECT_EQ(sound->GetMp3Limit(), 2);
    for (int i = 0; i < 6; ++i)
    {
        sound->ReleaseMp3Slot(1, true);
    }
    EXPECT_EQ(sound->GetMp3Playing(), 0) << "never below 0";
}

} // namespace
} // namespace CorvAudio
