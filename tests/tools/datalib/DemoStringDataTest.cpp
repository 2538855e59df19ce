// The demonstration data's English string table read back as the client reads it: from the
// archive through the asset map and the localized-string factory into the language settings,
// which name the user's folders and, through the skill table, every skill.
#include "tools/datalib/WorldDataWriter.h"

#include "files/assets/AssetManager.h"
#include "files/assets/LocalizedStringFactory.h"
#include "files/gamedata/GameData.h"
#include "files/strings/FolderNameStrings.h"
#include "files/strings/LanguageSettings.h"
#include "tests/support/AssetTestData.h"
#include "tools/shardlib/PropertyMessageBuilders.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{
class DemoStringDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The run command's layout: the archive in the client's working folder.
        ASSERT_TRUE(MakeDemoWorldData().WriteArchive(m_working.Folder() / "facet0.qmp"));
        ASSERT_TRUE(CreateAssetManager());
        GetAssetManager()->MountPackages();
        GetAssetManager()->GetRegistry().Register(15, std::make_shared<LocalizedStringFactory>());
    }

    ScopedWorkingFolder m_working;
    LanguageSettings m_language;
};

TEST_F(DemoStringDataTest, TheUserFoldersHaveTheProductsNames)
{
    const struct
    {
        uint32_t id;
        const char16_t* name;
    } folders[] = {{kFolderNameProduct, u"QMClient"},        {kFolderNameClient, u"Client"},
                   {kFolderNameSettings, u"Settings"},       {kFolderNameShaderCache, u"ShaderCache"},
                   {kFolderNameScreenshots, u"Screenshots"}, {kFolderNameSharedFirst, u"Hotbar"},
                   {kFolderNameSharedSecond, u"Files"}};
    for (const auto& folder : folders)
    {
        const std::u16string name = m_language.GetSystemLanguageString(folder.id);
        EXPECT_EQ(name, folder.name) << folder.id;
        EXPECT_EQ(name.find_first_of(u"/\\:*?\"<>|"), std::u16string::npos) << "a name safe for a folder";
    }
}

TEST_F(DemoStringDataTest, TheTestShardsPropertyLinesNameTheirItems)
{
    std::u16string line = m_language.GetString(scripted_world::kPropertyNameText, 1);
    m_language.ReplaceTokens(line, {u"copper coins"});
    EXPECT_EQ(line, u"copper coins");
    line = m_language.GetString(scripted_world::kPropertyWeightText, 1);
    m_language.ReplaceTokens(line, {u"5"});
    EXPECT_EQ(line, u"Weight: 5 stones");
}

TEST_F(DemoStringDataTest, EverySkillOfTheSkillTableHasANameAndADescription)
{
    UnloadGameData();
    LoadGameData();
    std::set<std::u16string> names;
    for (uint32_t skill = 1; skill <= demo_strings::kSkillCount; ++skill)
    {
        const SkillRecord* record = FindSkillRecord(skill);
        ASSERT_NE(record, nullptr) << skill;
        EXPECT_EQ(record->value3, static_cast<int32_t>(skill - 1)) << "listed in the server's order";
        const std::u16string name = m_language.GetString(static_cast<uint32_t>(record->nameTextId), 1);
        EXPECT_FALSE(name.empty()) << skill;
        EXPECT_FALSE(m_language.GetString(static_cast<uint32_t>(record->descriptionTextId), 1).empty())
            << skill;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), demo_strings::kSkillCount) << "no two skills share a name";
    EXPECT_EQ(m_language.GetString(static_cast<uint32_t>(FindSkillRecord(1)->nameTextId), 1), u"Herbcraft");
    EXPECT_EQ(FindSkillRecord(3)->entitlementMask, 4) << "sailing needs the harbour flag";
    EXPECT_EQ(FindSkillRecord(demo_strings::kSkillCount + 1), nullptr);
    UnloadGameData();
}
} // namespace
