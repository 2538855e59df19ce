// The game-data tables: column rules, edge rows, lookups, and loading from the package archives
// with the error line for a missing file.
#include "files/gamedata/GameData.h"

#include "files/fs/FileSystem.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/FileLogCapture.h"
#include "tools/datalib/QmpWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
class GameDataTest : public ::testing::Test
{
protected:
    void SetUp() override { UnloadGameData(); }
    void TearDown() override { UnloadGameData(); }

    static void Load(GameDataTable table, const std::string& text)
    {
        ASSERT_TRUE(LoadGameDataTableFromText(table, text.data(), text.size()));
    }
};

TEST_F(GameDataTest, AbilitiesSkipTwoHeaderLinesAndStoreTheirColumns)
{
    Load(GameDataTable::Abilities, "id,internal,text,name,1,2,3,4,5,6,7,8,mode\n"
                                   "second header line\r\n"
                                   "12,skipped,Strike hard,Strike,1,2,3,4,5,6,7,65564,Current\r\n");
    EXPECT_EQ(FindAbilityRecord(0), nullptr) << "the second line is a header too";
    const AbilityRecord* record = FindAbilityRecord(12);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->text, "Strike hard");
    EXPECT_STREQ(record->name, "Strike");
    EXPECT_EQ(record->values[0], 1);
    EXPECT_EQ(record->values[7], 65564);
    EXPECT_STREQ(record->targetMode, "Current");
}

TEST_F(GameDataTest, TheLaterOfTwoRowsWithOneIdWins)
{
    Load(GameDataTable::LegacyTerrainMap, "id,a,b\n5,1,2\n5,3,4\n");
    const LegacyTerrainRecord* record = FindLegacyTerrainRecord(5);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->value1, 3);
    EXPECT_EQ(record->value2, 4);
}

TEST_F(GameDataTest, AnEmptyLineStoresAZeroRecordUnderKeyZero)
{
    Load(GameDataTable::LegacyContainers, "h\n60,1,2,3,4,box.tga\n\n61,5,6,7,8,chest.tga\n");
    const LegacyContainerRecord* empty = FindLegacyContainerRecord(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->left, 0);
    EXPECT_EQ(empty->bottom, 0);
    EXPECT_STREQ(empty->textureName, "");
    const LegacyContainerRecord* chest = FindLegacyContainerRecord(61);
    ASSERT_NE(chest, nullptr);
    EXPECT_EQ(chest->left, 5);
    EXPECT_EQ(chest->top, 6);
    EXPECT_EQ(chest->right, 7);
    EXPECT_EQ(chest->bottom, 8);
    EXPECT_STREQ(chest->textureName, "chest.tga");
}

TEST_F(GameDataTest, ALongTextFieldIsCutAndItsRestStartsTheNextColumn)
{
    const std::string name(63, 'n');
    Load(GameDataTable::LegacyContainers, "h\n7,1,2,3,4," + name + "1234567,tail\n");
    const LegacyContainerRecord* record = FindLegacyContainerRecord(7);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(std::string(record->textureName), name);

    // In the mob-art table the cut-off rest becomes the skipped column that follows.
    Load(GameDataTable::MobArt, "h\n9," + name + "abcdefg,x\n");
    ASSERT_NE(FindMobArtRecord(9), nullptr);
    EXPECT_EQ(std::string(FindMobArtRecord(9)->name), name);
}

TEST_F(GameDataTest, ACutTextFieldLeavesItsRestToTheNextIntegerColumn)
{
    // The bug-report row: id, name text id, skipped text 512, server id. A 520-character text
    // leaves 9 characters, then the comma, for the server id column, which reads them by atoi.
    const std::string text = std::string(511, 'x') + "123456789";
    Load(GameDataTable::BugReport, "h\n3,1044,x" + text + ",77\n");
    const BugReportRecord* record = FindBugReportRecord(3);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->nameTextId, 1044);
    EXPECT_EQ(record->serverId, 0) << "the rest starts with x";
    Load(GameDataTable::BugReport, "h\n4,1045," + std::string(511, 'y') + "42,77\n");
    ASSERT_NE(FindBugReportRecord(4), nullptr);
    EXPECT_EQ(FindBugReportRecord(4)->serverId, 42);
}

TEST_F(GameDataTest, AQuotedCommaStaysInTheTextAndTheQuotesGo)
{
    Load(GameDataTable::LegacyContainers, "h\n8,1,2,3,4,\"bag, small\"\n");
    ASSERT_NE(FindLegacyContainerRecord(8), nullptr);
    EXPECT_STREQ(FindLegacyContainerRecord(8)->textureName, "bag, small");

    Load(GameDataTable::SkillData, "h\n1,1044060,1044061,2,\"Alchemy, the art\",0,\"x,y\",12\n");
    const SkillRecord* skill = FindSkillRecord(1);
    ASSERT_NE(skill, nullptr);
    EXPECT_EQ(skill->nameTextId, 1044060);
    EXPECT_EQ(skill->descriptionTextId, 1044061);
    EXPECT_EQ(skill->value3, 2);
    EXPECT_EQ(skill->entitlementMask, 0);
    EXPECT_EQ(skill->iconId, 12);
}

TEST_F(GameDataTest, IntegerColumnsFollowAtoi)
{
    Load(GameDataTable::WeaponAbility, "h\n 20,a,b, -7x,99999999999\nnot a number,a,b,1,2\n21\n");
    const WeaponAbilityRecord* record = FindWeaponAbilityRecord(20);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->value1, -7);
    EXPECT_EQ(record->value2, INT32_MAX) << "clamped to 32 bits";
    ASSERT_NE(FindWeaponAbilityRecord(0), nullptr) << "a first column that is no number is key 0";
    EXPECT_EQ(FindWeaponAbilityRecord(0)->value1, 1);
    ASSERT_NE(FindWeaponAbilityRecord(21), nullptr) << "missing columns read as 0";
    EXPECT_EQ(FindWeaponAbilityRecord(21)->value2, 0);
}

TEST_F(GameDataTest, AnOverLongLineIsCutWithoutHarm)
{
    Load(GameDataTable::LegacyTerrainMap, "h\n30,1," + std::string(5000, '9') + "\n31,4,5\n");
    ASSERT_NE(FindLegacyTerrainRecord(30), nullptr);
    EXPECT_EQ(FindLegacyTerrainRecord(30)->value2, INT32_MAX);
    ASSERT_NE(FindLegacyTerrainRecord(31), nullptr);
    EXPECT_EQ(FindLegacyTerrainRecord(31)->value1, 4);
}

TEST_F(GameDataTest, EquipConversionIsAskedWithTheColumnsSwapped)
{
    Load(GameDataTable::EquipConv, "a,b,x,y,z\n100,200,1,2,3\n");
    EXPECT_EQ(FindEquipConversion(100, 200), nullptr);
    const EquipConversionRecord* record = FindEquipConversion(200, 100);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->x, 1);
    EXPECT_EQ(record->y, 2);
    EXPECT_EQ(record->z, 3);
}

TEST_F(GameDataTest, LoadsFromTheArchivesAndReportsEachMissingFile)
{
    ScopedWorkingFolder working;
    QmpWriter writer;
    writer.Add("data/gamedata/abilities.csv", TextBytes("h1\nh2\n1,x,Heal,Heal,0,0,0,0,0,0,0,5,Self\n"), 1);
    writer.Add("data/gamedata/skilldata.csv", TextBytes("h\n1,10,11,0,x,0,y,3\n"), 0);
    writer.Add("data/gamedata/bugreport.csv", TextBytes(""), 0);
    ASSERT_TRUE(writer.WriteFile(working.Folder() / "MainMisc.qmp"));
    ASSERT_TRUE(FileSystem::MountArchive((working.Folder() / "MainMisc.qmp").c_str()));
    // A loose file is never read: the tables come from the archives only.
    ASSERT_TRUE(FileSystem::CreateDirectoryPath("data/gamedata"));
    FILE* loose = std::fopen("data/gamedata/mobart.csv", "w");
    ASSERT_NE(loose, nullptr);
    std::fputs("h\n1,loose,x\n", loose);
    std::fclose(loose);

    FileLogCapture log;
    LoadGameData();
    ASSERT_NE(FindAbilityRecord(1), nullptr);
    EXPECT_STREQ(FindAbilityRecord(1)->targetMode, "Self");
    ASSERT_NE(FindSkillRecord(1), nullptr);
    EXPECT_EQ(FindSkillRecord(1)->iconId, 3);
    EXPECT_EQ(FindMobArtRecord(1), nullptr);

    const std::vector<std::string> lines = log.Texts();
    const std::vector<std::string> expected = {
        "Loading game data...\n",
        "Failed to open data file: data/gamedata/mobart.csv!\n",
        "Failed to open data file: data/gamedata/bugreport.csv!\n",
        "Failed to open data file: data/gamedata/weaponability.csv!\n",
        "Failed to open data file: data/gamedata/legacyterrainmap.csv!\n",
        "Failed to open data file: data/gamedata/legacycontainers.csv!\n",
        "Failed to open data file: data/gamedata/equipconv.csv!\n",
        "Data load complete.\n",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(log.ErrorCount(), 6u);

    EXPECT_FALSE(LoadMobArtTable());
    EXPECT_TRUE(ReloadSkillDataTable());
    ASSERT_NE(FindSkillRecord(1), nullptr);

    UnloadGameData();
    EXPECT_EQ(FindAbilityRecord(1), nullptr);
    EXPECT_EQ(FindSkillRecord(1), nullptr);
    LoadGameData();
    EXPECT_NE(FindAbilityRecord(1), nullptr) << "a second load fills the tables again";
}

TEST(GameDataNamesTest, FileNamesInLoadOrder)
{
    const char* expected[kGameDataTableCount] = {
        "data/gamedata/abilities.csv",        "data/gamedata/mobart.csv",
        "data/gamedata/skilldata.csv",        "data/gamedata/bugreport.csv",
        "data/gamedata/weaponability.csv",    "data/gamedata/legacyterrainmap.csv",
        "data/gamedata/legacycontainers.csv", "data/gamedata/equipconv.csv",
    };
    for (size_t i = 0; i < kGameDataTableCount; ++i)
        EXPECT_STREQ(GetGameDataFileName(static_cast<GameDataTable>(i)), expected[i]);
}
} // namespace
