// The settings mirror over a real script host: the pushed tables and constants, the values read
// back with what each change sets off, the query-window answers and the chat settings.
#include "SettingsFixture.h"

#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/SettingsMirror.h"

#include <filesystem>

namespace
{

class SettingsMirrorTest : public ScriptSettingsFixture
{
protected:
    void SetUp() override
    {
        ScriptSettingsFixture::SetUp();
        RegisterSettingsVariables();
        services.events.clear();
    }
};

TEST_F(SettingsMirrorTest, PushWritesEveryTableWithItsScriptTypes)
{
    auto& settings = GetUserSettings();
    settings.graphics.fullScreen.width = 1600;
    settings.graphics.viewportSize.x = 0.5f;
    settings.graphics.lastUserName = "tester";
    settings.graphics.SetFootstepsEnabled(false);
    settings.interface.defaultCorpseMode = 2;
    settings.gameOptions.objectHandleSize = -1;
    settings.language.type = 3;
    PushSettingsToScript(true);

    EXPECT_EQ(Count(kUserSettingsUpdatedEventId), 1);
    EXPECT_EQ(Number("SystemData.Settings.Resolution.fullScreen.width"), 1600);
    EXPECT_EQ(Number("SystemData.Settings.Resolution.viewportSize.x"), 0.5);
    EXPECT_TRUE(Boolean("SystemData.Settings.Resolution.showShadows"));
    EXPECT_EQ(Number("SystemData.Settings.Optimization.cacheSize"), 256);
    EXPECT_EQ(String("SystemData.Settings.Interface.customUiName"), "UserInterface");
    EXPECT_EQ(String("SystemData.Settings.Interface.defaultContainerMode"), "Grid");
    EXPECT_EQ(String("SystemData.Settings.Interface.defaultCorpseMode"), "Freeform");
    EXPECT_EQ(Number("SystemData.Settings.Interface.scannedLegacyMacrosSelection"), 0);
    EXPECT_EQ(Number("UserData.Settings.Login.lastShardSelected"), 42);
    EXPECT_EQ(String("UserData.Settings.Login.lastUserName"), "tester");
    EXPECT_EQ(Number("SystemData.Settings.Language.type"), 3);
    EXPECT_FALSE(Boolean("SystemData.Settings.Sound.footsteps.enabled"));
    EXPECT_EQ(Number("SystemData.Settings.Sound.music.volume"), 1.0);
    EXPECT_EQ(Number("SystemData.Settings.GameOptions.objectHandleSize"), -1);
    EXPECT_EQ(Number("SystemData.Settings.GameOptions.mouseScrollDownAction"), 1);
    std::u16string binding;
    ASSERT_TRUE(ScriptVarGetWStringByName("SystemData.Settings.Keybindings.ZOOM_IN", binding));
    EXPECT_EQ(binding, u"Num Pad: Plus");
}

struct ConstantRow
{
    const char* name;
    double value;
};

TEST_F(SettingsMirrorTest, NamedConstantsAndRegisteredTables)
{
    const ConstantRow rows[] = {
        {"SystemData.Settings.Language.LANGUAGE_ENU", 1},
        {"SystemData.Settings.Language.LANGUAGE_DEU", 5},
        {"SystemData.Settings.Language.LANGUAGE_CHINESE_TRADITIONAL", 8},
        {"SystemData.Settings.GameOptions.SHOWNAMES_NONE", 2},
        {"SystemData.Settings.GameOptions.MOUSESCROLL_ZOOM_IN_CAMERA", 0},
        {"SystemData.Settings.GameOptions.MOUSESCROLL_CYCLE_CURSOR_TARGET", 11},
        {"SystemData.Settings.GameOptions.MOUSESCROLL_NONE", 13},
        {"SystemData.Settings.LegacyBackpackStyle.LEGACY_BACKPACK_GHOUL_SKIN", 3},
        {"SystemData.Settings.ObjectHandleFilter.eDynamicFilter", 0},
        {"SystemData.Settings.ObjectHandleFilter.eLostItemsOnlyFilter", 6},
    };
    for (const ConstantRow& row : rows)
    {
        EXPECT_EQ(Number(row.name), row.value) << row.name;
    }
    EXPECT_TRUE(Boolean("SystemData.Settings.Profanity.BadWordFilter"));
    EXPECT_EQ(String("SystemData.Directories.Interface"), "UserInterface");
    EXPECT_EQ(Number("#SystemData.Settings.Interface.WindowPositions.Names"), 0);
    EXPECT_EQ(Number("#SystemData.Settings.Interface.UIVariables.ColorAlphaValues"), 0);
    EXPECT_EQ(String("type(Settings.LoadChatSettings)"), "function");
}

TEST_F(SettingsMirrorTest, AWidthChangedWhileWindowedIsStoredWithoutANewDisplayMode)
{
    ASSERT_TRUE(Run("SystemData.Settings.Resolution.fullScreen.width = 1280"));
    ApplySettingsFromScript();
    EXPECT_EQ(GetGraphicsSettings().fullScreen.width, 1280u);
    EXPECT_EQ(services.displayApplies, 0);

    ASSERT_TRUE(Run("SystemData.Settings.Resolution.useFullScreen = true"));
    ApplySettingsFromScript();
    EXPECT_EQ(services.displayApplies, 1);
}

TEST_F(SettingsMirrorTest, OnlyAChangedHouseContentsSettingRaisesTheWorldManagersNotice)
{
    ApplySettingsFromScript();
    EXPECT_EQ(services.houseContentsNotices, 0);

    ASSERT_TRUE(Run("SystemData.Settings.Optimization.bDisplayAllHouseContents = true"));
    ApplySettingsFromScript();
    EXPECT_TRUE(GetGraphicsSettings().bDisplayAllHouseContents);
    EXPECT_EQ(services.houseContentsNotices, 1);

    ApplySettingsFromScript();
    EXPECT_EQ(services.houseContentsNotices, 1);
}

struct LanguageCase
{
    double scriptType;
    int32_t stored;
};

TEST_F(SettingsMirrorTest, ScriptLanguagesOutsideOneToEightBecomeEnglish)
{
    for (const LanguageCase c :
         {LanguageCase{6, 6}, LanguageCase{12, 1}, LanguageCase{0, 1}, LanguageCase{2, 2}})
    {
        ASSERT_TRUE(Run("SystemData.Settings.Language.type = " + std::to_string(c.scriptType)));
        ApplySettingsFromScript();
        EXPECT_EQ(GetUserSettings().language.type, c.stored) << c.scriptType;
    }
    ASSERT_FALSE(services.languages.empty());
    EXPECT_EQ(services.languages.back().first, 2);
}

TEST_F(SettingsMirrorTest, ContainerModesNeedTheExactNameAndTheLodStaysBelowFour)
{
    ASSERT_TRUE(Run("SystemData.Settings.Interface.defaultContainerMode = 'grid'"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.defaultCorpseMode = 'List'"));
    ASSERT_TRUE(Run("SystemData.Settings.Resolution.particleLOD = 5"));
    ApplySettingsFromScript();
    const auto& settings = GetUserSettings();
    EXPECT_EQ(settings.interface.defaultContainerMode, 1u);
    EXPECT_EQ(settings.interface.defaultCorpseMode, 0u);
    EXPECT_EQ(settings.graphics.particleLOD, 3u);
    PushSettingsToScript(false);
    EXPECT_EQ(Number("SystemData.Settings.Resolution.particleLOD"), 3);
}

TEST_F(SettingsMirrorTest, InterfaceChangesPostWindowsSettingsUpdatedButGameOptionsDoNot)
{
    ASSERT_TRUE(Run("SystemData.Settings.GameOptions.alwaysRun = true"));
    EXPECT_FALSE(ApplySettingsFromScript());
    EXPECT_TRUE(GetUserSettings().gameOptions.alwaysRun);
    EXPECT_EQ(Count(kWindowsSettingsUpdatedEventId), 0);

    ASSERT_TRUE(Run("SystemData.Settings.Interface.customUiScale = 0.75"));
    EXPECT_TRUE(ApplySettingsFromScript());
    EXPECT_EQ(Count(kWindowsSettingsUpdatedEventId), 1);

    ASSERT_TRUE(Run("SystemData.Settings.Interface.customGenericGumpScale = 5"));
    EXPECT_TRUE(ApplySettingsFromScript());
    EXPECT_FLOAT_EQ(GetUserSettings().interface.customGenericGumpScale, 1.2f);
    EXPECT_EQ(services.gumpScales, (std::vector<float>{1.2f}));

    ASSERT_TRUE(Run("SystemData.Settings.Interface.customUiName = '../elsewhere'"));
    ApplySettingsFromScript();
    EXPECT_EQ(GetUserSettings().interface.customUiName, "UserInterface");
}

TEST_F(SettingsMirrorTest, ChangesSetOffTheirEffects)
{
    services.hasTarget = true;
    ASSERT_TRUE(Run("SystemData.Settings.GameOptions.showNames = 0"));
    ASSERT_TRUE(Run("SystemData.Settings.GameOptions.legacyTargeting = true"));
    ASSERT_TRUE(Run("SystemData.Settings.GameOptions.enableChatLog = true"));
    ASSERT_TRUE(Run("SystemData.Settings.Resolution.gamma = 1.5"));
    ASSERT_TRUE(Run("SystemData.Settings.Resolution.showShadows = false"));
    ASSERT_TRUE(Run("SystemData.Settings.Optimization.cacheSize = 64"));
    ASSERT_TRUE(Run("SystemData.Settings.Sound.footsteps.enabled = false"));
    ASSERT_TRUE(Run("SystemData.Settings.Sound.master.volume = 0.25"));
    EXPECT_TRUE(ApplySettingsFromScript());

    const auto& settings = GetUserSettings();
    EXPECT_EQ(services.queuedEvents, (std::vector<uint32_t>{kShowNamesUpdatedEventId}));
    EXPECT_EQ(services.nameRequests, 1);
    EXPECT_FALSE(services.hasTarget);
    EXPECT_EQ(services.emptyTargetPublishes, 1);
    EXPECT_FLOAT_EQ(settings.graphics.gamma, 1.5f) << "the record takes the script's value";
    EXPECT_EQ(services.gammas, (std::vector<float>{1.0f}));
    EXPECT_EQ(services.shadows, (std::vector<bool>{false}));
    ASSERT_EQ(services.budgets.size(), 1u);
    EXPECT_FALSE(settings.graphics.IsFootstepsEnabled());
    EXPECT_FLOAT_EQ(settings.graphics.master.volume, 0.25f);
    EXPECT_EQ(services.soundApplies, 1);
}

TEST_F(SettingsMirrorTest, UserSettingsChangedSavesBothFiles)
{
    ASSERT_TRUE(Run("SystemData.Settings.GameOptions.alwaysRun = true"));
    ApplySettingsFromScript();
    EXPECT_TRUE(std::filesystem::exists(SettingsPath()));
    EXPECT_TRUE(std::filesystem::exists(GetCharacterSettingsPath("account", "Shard One", "Hero")));
    EXPECT_EQ(Count(kCharacterSettingsUpdatedEventId), 1);

    services.character.clear();
    std::filesystem::remove(SettingsPath());
    SaveAllSettings();
    EXPECT_TRUE(std::filesystem::exists(SettingsPath())) << "without a character only the user file";
}

TEST_F(SettingsMirrorTest, QueryWindowAnswersImportMacrosAndChooseTheFlavour)
{
    ASSERT_TRUE(Run("SystemData.Settings.Interface.scannedLegacyMacrosSelection = 1"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.queriedLegacySettingsSelection = 2"));
    ProcessQueryWindowSelections();
    const auto& settings = GetUserSettings();
    EXPECT_EQ(services.macroImports, 1);
    EXPECT_TRUE(settings.gameOptions.legacyTargeting);
    EXPECT_TRUE(settings.interface.LegacyChat);
    EXPECT_TRUE(settings.interface.scannedLegacyMacros);
    EXPECT_TRUE(settings.interface.queriedLegacySettings);
    EXPECT_TRUE(Boolean("SystemData.Settings.Interface.queriedLegacySettings"));
    EXPECT_EQ(Count(kUserSettingsUpdatedEventId), 1);
}

TEST_F(SettingsMirrorTest, ChatSettingsAreWrittenAtTheirPlacesByTheScriptFunction)
{
    ChatWindowSettings window;
    window.windowName = "ChatWindow1";
    window.rootWindowName = "Root";
    window.tabName = "Tab1";
    window.tabs.push_back(ChatTabSettings{"General", "font_chat", {3, 9}});
    GetUserSettings().chat.windows = {window};
    ASSERT_TRUE(Run("Settings.LoadChatSettings()"));
    EXPECT_EQ(Number("SystemData.Settings.Chat.numWindows"), 1);
    EXPECT_TRUE(Boolean("SystemData.Settings.Chat.fadeText"));
    EXPECT_EQ(Number("SystemData.Settings.Chat.scrollLimit"), 500);
    EXPECT_EQ(String("SystemData.Settings.Chat.Windows[1].rootName"), "Root");
    EXPECT_EQ(String("SystemData.Settings.Chat.Windows[1].Tabs[1].font"), "font_chat");
    EXPECT_EQ(Number("SystemData.Settings.Chat.Windows[1].Tabs[1].numFilters"), 2);
    EXPECT_EQ(Number("SystemData.Settings.Chat.Windows[1].Tabs[1].Filters[2]"), 9);
}

} // namespace
