// The demonstration data set as the client's first run meets it: every game-data table opens
// from its archive and holds the rows the builder wrote.
#include "tools/datalib/WorldDataWriter.h"

#include "files/fs/FileSystem.h"
#include "files/gamedata/GameData.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/FileLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(DemoWorldDataTest, EveryGameDataTableLoadsFromTheDemoArchive)
{
    ScopedWorkingFolder working;
    const std::string archive = working.Folder() / "facet0.qmp";
    ASSERT_TRUE(MakeDemoWorldData().WriteArchive(archive));
    ASSERT_TRUE(FileSystem::MountArchive(archive.c_str()));

    UnloadGameData();
    FileLogCapture log;
    LoadGameData();
    EXPECT_EQ(log.ErrorCount(), 0u);
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Loading game data...\n", "Data load complete.\n"}));

    const AbilityRecord* strike = FindAbilityRecord(2);
    ASSERT_NE(strike, nullptr);
    EXPECT_STREQ(strike->name, "Strike");
    EXPECT_STREQ(strike->targetMode, "Current");
    EXPECT_EQ(strike->values[2] & 0xFFFF, 2) << "the number the use request sends";
    ASSERT_NE(FindMobArtRecord(401), nullptr);
    EXPECT_STREQ(FindMobArtRecord(401)->name, "hound");
    ASSERT_NE(FindSkillRecord(3), nullptr);
    EXPECT_EQ(FindSkillRecord(3)->entitlementMask, 4);
    EXPECT_EQ(FindSkillRecord(3)->iconId, 5003);
    ASSERT_NE(FindBugReportRecord(1), nullptr);
    EXPECT_EQ(FindBugReportRecord(1)->serverId, 1);
    ASSERT_NE(FindWeaponAbilityRecord(2), nullptr);
    EXPECT_EQ(FindWeaponAbilityRecord(2)->value2, 3);
    ASSERT_NE(FindLegacyTerrainRecord(4), nullptr);
    EXPECT_EQ(FindLegacyTerrainRecord(4)->value1, 2);
    ASSERT_NE(FindLegacyContainerRecord(60), nullptr);
    EXPECT_STREQ(FindLegacyContainerRecord(60)->textureName, "demo_backpack");
    ASSERT_NE(FindEquipConversion(5100, 401), nullptr);
    EXPECT_EQ(FindEquipConversion(5100, 401)->x, 5102);
    UnloadGameData();
}
