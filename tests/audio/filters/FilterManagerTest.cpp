// The filter manager over definition texts: sections and data lines, global filters and their
// stages, toggling, the room presets and the room filter's selection, the EAX rule of the delay,
// the occlusion curve, and a second load that lets go of everything pointing at the first set.
#include "audio/filters/FilterManager.h"
#include "audio/filters/Filter.h"
#include "audio/filters/FilterKinds.h"
#include "audio/system/SampleSound.h"
#include "core/static/ConstantTables.h"
#include "core/text/HashString.h"
#include "tests/audio/system/SoundTestFiles.h"
#include "tests/support/audio/SoundSystemHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using CorvAudio::test::ConstantWav;
using CorvAudio::test::kEffects;
using CorvAudio::test::MountSoundArchive;

void Load(FilterManager& manager, const std::string& text)
{
    manager.LoadFilterText(text.data(), text.size());
}

Filter* Find(const FilterManager& manager, const char* name)
{
    return manager.FindFilter(HashString(name));
}

TEST(FilterManagerTest, SectionLinesSelectTheKindOfTheLinesThatFollow)
{
    const struct
    {
        const char* text;
        const char* name;
        uint32_t typeKey; // 0: no filter is made
    } cases[] = {
        {"!,low-pass filter\n,Muffle,800,30,10,1,0\n", "Muffle", kAudioFilterKeys[1]},
        {"!,DELAY FILTER\n,Echo,300,100,0.5,0.2,40,5,0.8,0.1\n", "Echo", kAudioFilterKeys[0]},
        {"!,Compressor Filter\n,Squash,4,1\n", "Squash", kAudioFilterKeys[6]},
        {"!Low-Pass Filter\n,Muffle,800,30,10,1,0\n", "Muffle", 0},
        {"!,Unknown Filter\n,Muffle,800\n", "Muffle", 0},
        {"!,Capture Filter\n,Record\n", "Record", 0},
        {"Muffle,800\n", "Muffle", 0},
        {"!,Low-Pass Filter\n;,Muffle,800\n", "Muffle", 0},
        {"!,Low-Pass Filter\n,,800\n,\"Quoted, Name\",900\n", "Quoted, Name", kAudioFilterKeys[1]},
    };
    for (const auto& c : cases)
    {
        FilterManager manager;
        Load(manager, c.text);
        Filter* filter = Find(manager, c.name);
        if (c.typeKey == 0)
        {
            EXPECT_EQ(filter, nullptr) << c.text;
            EXPECT_FALSE(manager.HasFilters()) << c.text;
            continue;
        }
        ASSERT_NE(filter, nullptr) << c.text;
        EXPECT_EQ(filter->GetTypeHash(), c.typeKey) << c.text;
        EXPECT_EQ(manager.GetFilters().size(), 1u) << c.text;
    }
}

TEST(FilterManagerTest, GlobalFiltersAreActiveAndEachStagedOneTakesAStageWhileAnyIsFree)
{
    std::string text = "!,Delay Filter\n,AmbientGlobalEcho,300,100,0.5,0.2,40,5,0.8,0.1\n,Quiet,300\n";
    text += "!,Occlusion Filter\n,WallsGlobal,30,10\n!,Parametric Filter\n";
    for (int i = 1; i <= 8; ++i)
    {
        text += ",EqGlobal" + std::to_string(i) + ",1000,1,3,1\n";
    }
    FilterManager manager;
    Load(manager, text);

    Filter* echo = Find(manager, "AmbientGlobalEcho");
    ASSERT_NE(echo, nullptr);
    EXPECT_TRUE(echo->IsGlobal());
    EXPECT_TRUE(echo->IsActive());
    EXPECT_TRUE(echo->IsDistanceDriven());
    EXPECT_EQ(echo->GetStage(), 8) << "the top of the free stages";
    Filter* quiet = Find(manager, "Quiet");
    EXPECT_FALSE(quiet->IsGlobal());
    EXPECT_FALSE(quiet->IsActive());
    EXPECT_EQ(quiet->GetStage(), Filter::kNoStage);
    Filter* walls = Find(manager, "WallsGlobal");
    EXPECT_TRUE(walls->IsActive());
    EXPECT_EQ(walls->GetStage(), Filter::kNoStage) << "occlusion runs on no stage";
    for (int i = 1; i <= 7; ++i)
    {
        const std::string name = "EqGlobal" + std::to_string(i);
        EXPECT_EQ(Find(manager, name.c_str())->GetStage(), 8 - i) << name;
    }
    Filter* ninth = Find(manager, "EqGlobal8");
    EXPECT_TRUE(ninth->IsActive());
    EXPECT_EQ(ninth->GetStage(), Filter::kNoStage) << "all eight stages are taken";
    EXPECT_EQ(manager.FreeStageCount(), 0u);

    // Switched off, the echo gives stage 8 back, and the quiet delay takes it when switched on.
    manager.ToggleFilter(echo->GetId());
    EXPECT_FALSE(echo->IsActive());
    EXPECT_EQ(echo->GetStage(), Filter::kNoStage);
    manager.ToggleFilter(ninth->GetId());
    EXPECT_EQ(manager.FreeStageCount(), 1u) << "a filter without a stage gives none back";
    manager.ToggleFilter(quiet->GetId());
    EXPECT_TRUE(quiet->IsActive());
    EXPECT_EQ(quiet->GetStage(), 8);
}

TEST(FilterManagerTest, RoomPresetsAreFoundByNameInAnyCase)
{
    const struct
    {
        const char* name;
        int32_t type;
    } cases[] = {
        {"Sewer Pipe", 21}, {"sewer pipe", 21}, {"SEWER PIPE", 21},    {"Sewer", 0},      {"Generic", 0},
        {"PADDED_CELL", 1}, {"Hall", 12},       {"Carpeted Hall", 11}, {"Psychotic", 25}, {"", 0},
        {"Hall ", 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(RoomTypeFromName(c.name), c.type) << c.name;
    }
    FilterManager manager;
    Load(manager, "!,Room Reverb\n,Drain,sewer pipe,1,0.5\n,Shed,Sewer,1,0.5\n");
    EXPECT_EQ(static_cast<RoomReverbFilter*>(Find(manager, "Drain"))->GetRoomType(), 21);
    EXPECT_EQ(static_cast<RoomReverbFilter*>(Find(manager, "Shed"))->GetRoomType(), 0);
}

class FilterManagerDriverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sound.Started());
        ASSERT_TRUE(MountSoundArchive(m_folder, {{"flat.wav", ConstantWav(96000, 8000)}}));
        m_sound->SetCategoryVolume(kEffects, 1.0f);
        ASSERT_TRUE(m_sound->LoadSample(1, "flat.wav"));
        m_sound->WaitForSampleLoads();
    }
    void TearDown() override { m_sound->StopAll(); }

    CorvAudio::SampleSound* Play3D(float x)
    {
        return m_sound->Play3DSound(1, x, 0, 0, 1, 100, 0, kEffects, 0, 1, 1, 1, true, false, nullptr);
    }

    qm::test::SoundSystemHarness m_sound;
    ScopedWorkingFolder m_folder;
};

TEST_F(FilterManagerDriverTest, RoomFiltersAreSelectedAndAnotherKindOnlyClearsTheSelection)
{
    FilterManager& manager = m_sound.Filters();
    Load(manager,
         "!,Room Reverb\n,Great Hall,Hall,1,0.5\n!,Delay Filter\n,Echo,300,100,0.5,0.2,40,5,0.8,0.1\n"
         "!,Reverb Filter\n,Cellar,2,0.01,0.5,1,0.4\n");
    Filter* hall = Find(manager, "Great Hall");
    Filter* cellar = Find(manager, "Cellar");
    ASSERT_NE(hall, nullptr);
    plat::sound::MixDriver* const driver = m_sound->GetDriver();

    manager.SelectRoomFilter(hall->GetId());
    EXPECT_EQ(manager.CurrentRoomFilter(), hall);
    EXPECT_TRUE(hall->IsActive());
    EXPECT_EQ(plat::sound::AIL_room_type(driver), 12);

    manager.SelectRoomFilter(HashString("Nothing of that name"));
    EXPECT_EQ(manager.CurrentRoomFilter(), hall) << "an unknown id changes nothing";

    manager.SelectRoomFilter(cellar->GetId());
    EXPECT_EQ(manager.CurrentRoomFilter(), cellar);
    EXPECT_FALSE(hall->IsActive());
    EXPECT_EQ(plat::sound::AIL_room_type(driver), 0) << "the room preset was switched off";

    manager.SelectRoomFilter(Find(manager, "Echo")->GetId());
    EXPECT_EQ(manager.CurrentRoomFilter(), nullptr) << "a delay is no room filter";
    EXPECT_FALSE(cellar->IsActive());
    EXPECT_FALSE(Find(manager, "Echo")->IsActive());
}

TEST_F(FilterManagerDriverTest, WithEaxOnDelaysNeitherAttachNorUpdate)
{
    for (const bool eax : {false, true})
    {
        ASSERT_EQ(m_sound->SetEaxEnabled(eax), eax) << eax;
        FilterManager& manager = m_sound.Filters();
        Load(manager, "!,Delay Filter\n,GlobalEcho,300,100,0.5,0.2,40,5,0.8,0.1\n");
        Filter* echo = Find(manager, "GlobalEcho");
        CorvAudio::SampleSound* sample = Play3D(20);
        ASSERT_NE(sample, nullptr);
        float mix = -1.0f;
        const int32_t known = plat::sound::AIL_sample_stage_property(sample->Voice(), echo->GetStage(), "Mix",
                                                                     &mix, nullptr, nullptr);
        if (eax)
        {
            EXPECT_EQ(known, 0) << "no delay runs on the stage";
        }
        else
        {
            EXPECT_EQ(known, 1);
            // Distance 20 between 5 and 40: t = (400 - 25) / (1600 - 25).
            const float t = 375.0f / 1575.0f;
            EXPECT_NEAR(mix, 0.1f + (0.8f - 0.1f) * t, 1e-5f);
        }
        m_sound->StopAll();
        m_sound.Tick(10);
    }
}

TEST_F(FilterManagerDriverTest, OcclusionGrowsWithTheLogarithmOfTheDistance)
{
    FilterManager& manager = m_sound.Filters();
    Load(manager, "!,Occlusion Filter\n,WallsGlobal,30,10\n,Walls,30,10\n");
    CorvAudio::SampleSound* sample = Play3D(0);
    ASSERT_NE(sample, nullptr);
    Filter* walls = Find(manager, "WallsGlobal");
    const struct
    {
        float distance;
        float occlusion;
    } cases[] = {{5, 0.0f}, {10, 0.0f}, {20, 0.836296f}, {30, 1.0f}, {45, 1.0f}};
    for (const auto& c : cases)
    {
        walls->Update(sample->Voice(), c.distance * c.distance, true);
        EXPECT_NEAR(plat::sound::AIL_sample_occlusion(sample->Voice()), c.occlusion, 1e-4f) << c.distance;
    }
    Filter* inactive = Find(manager, "Walls");
    inactive->Update(sample->Voice(), 900.0f, true);
    EXPECT_EQ(plat::sound::AIL_sample_occlusion(sample->Voice()), 0.0f) << "inactive: no occlusion";
}

TEST_F(FilterManagerDriverTest, ASecondLoadLetsGoOfTheRoomFilterAndEverySoundsFilters)
{
    FilterManager& manager = m_sound.Filters();
    Load(manager, "!,Room Reverb\n,Great Hall,Hall,1,0.5\n!,Parametric Filter\n,Eq,1000,1,3,1\n");
    manager.SelectRoomFilter(Find(manager, "Great Hall")->GetId());
    CorvAudio::SampleSound* sample = Play3D(0);
    ASSERT_NE(sample, nullptr);
    sample->SetFilterEnabled(Find(manager, "Eq")->GetId(), true);
    ASSERT_EQ(sample->GetFilters().size(), 1u);

    Load(manager, "!,Parametric Filter\n,Eq,2000,1,3,1\n");
    EXPECT_EQ(manager.CurrentRoomFilter(), nullptr);
    EXPECT_TRUE(sample->GetFilters().empty());
    EXPECT_TRUE(sample->GetPendingFilters().empty());
    EXPECT_EQ(plat::sound::AIL_room_type(m_sound->GetDriver()), 0);
    m_sound.Tick(10); // the sound's update touches no filter of the first set
    EXPECT_EQ(manager.FreeStageCount(), 8u);
}

TEST_F(FilterManagerDriverTest, ClosingAndReopeningTheDriverSwitchesGlobalFiltersOffAndOnAgain)
{
    FilterManager& manager = m_sound.Filters();
    Load(manager, "!,Low-Pass Filter\n,MuffleGlobal,1000,30,0,1,1\n,Muffle,1000,30,0,1,1\n");
    Filter* global = Find(manager, "MuffleGlobal");
    manager.CloseFilters();
    EXPECT_FALSE(global->IsActive());
    EXPECT_EQ(manager.FreeStageCount(), 8u);
    manager.ReopenFilters();
    EXPECT_TRUE(global->IsActive());
    EXPECT_EQ(global->GetStage(), 8);
    EXPECT_FALSE(Find(manager, "Muffle")->IsActive()) << "only the global filters come back";
}

} // namespace
