// The per-character file and the agreement file: the round trip, the reading rules, the window
// filtering, names that must stay inside their folder, and the mended texts.
#include "SettingsFixture.h"

#include "app/input/KeyBindingText.h"
#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/SettingsDefaults.h"
#include "app/settings/SettingsMirror.h"

#include <tinyxml.h>

#include <filesystem>
#include <fstream>

namespace
{

class CharacterSettingsFileTest : public ScriptSettingsFixture
{
protected:
    void SetUp() override
    {
        ScriptSettingsFixture::SetUp();
        RegisterSettingsVariables();
        services.events.clear();
    }

    std::string CharacterPath() const { return GetCharacterSettingsPath("account", "Shard One", "Hero"); }

    void WriteCharacterFile(const std::string& body) const
    {
        const std::filesystem::path path = CharacterPath();
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\" ?>\n<CharacterSettings><Version Value=\"1.3\" />" << body
            << "</CharacterSettings>";
    }

    void Load() { LoadCharacterSettings("account", "Shard One", "Hero"); }
    void Save() { ASSERT_TRUE(SaveCharacterSettings("account", "Shard One", "Hero")); }

    // The window names the file holds.
    std::vector<std::string> SavedWindowNames()
    {
        std::string text;
        std::ifstream file(CharacterPath(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(file), {});
        TiXmlDocument document;
        document.Parse(text.c_str());
        std::vector<std::string> names;
        const TiXmlElement* windows =
            document.RootElement()->FirstChildElement("Interface")->FirstChildElement("WindowSettings");
        for (const TiXmlElement* w = windows->FirstChildElement(); w != nullptr; w = w->NextSiblingElement())
        {
            names.emplace_back(w->Attribute("name"));
        }
        return names;
    }
};

TEST_F(CharacterSettingsFileTest, ARoundTripKeepsTheCharactersSettingsAndTables)
{
    auto& settings = GetUserSettings();
    settings.interface.customUiScale = 0.75f;
    settings.interface.customGenericGumpScale = 1.1f;
    settings.interface.showTooltips = false;
    settings.interface.OverheadChatFadeDelay = 4.7f;
    settings.interface.SpeechHue = 1153;
    settings.interface.LegacyContainers = true;
    settings.interface.defaultContainerMode = 2;
    settings.interface.defaultCorpseMode = 0;
    settings.interface.openContainers = {0x40001234, 7};
    settings.interface.openPaperdolls = {100};
    settings.interface.openWindows = {"SkillsWindow", "MapWindow"};
    settings.interface.SkillsWindowShowCaps = true;
    settings.gameOptions.alwaysRun = true;
    settings.gameOptions.circleOfTransEnabled = true;
    settings.gameOptions.showNames = 2;
    settings.gameOptions.objectHandleFilter = 4;
    settings.gameOptions.objectHandleSize = 80;
    settings.gameOptions.myLegacyBackpackType = 2;
    settings.gameOptions.mouseScrollUpAction = 8;
    settings.gameOptions.mouseScrollDownAction = 13;
    settings.gameOptions.targetQueueing = true;
    settings.gameOptions.enableChatLog = true;
    settings.chat.visibleTime = 90.0f;
    settings.chat.scrollLimit = 300;
    settings.chat.windows = {
        ChatWindowSettings{"Chat1", "Root1", "Tab1", {ChatTabSettings{"Main", "font", {1, 2}}}}};
    settings.keyBindings[7] = []
    {
        KeyBinding b;
        input::ParseKeyBindingText("Left Shift+F12", b);
        return b;
    }();
    services.chatChannel = "Trade";
    services.cameraZoom = 20.5f;
    services.backpack = {55};
    ASSERT_TRUE(
        Run("SystemData.Settings.Interface.WindowPositions.Names = {'SkillsWindow', 'ContainerWindow_55'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowPosX = {10, 20}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowPosY = {11, 21}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowWidth = {300, 0}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowHeight = {200, 0}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.ContainerViewModes.Ids = {55, 66}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.ContainerViewModes.ViewModes = {'List', 'Grid'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.CustomSkills = {4, 9}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.mapMode = 'atlas'"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.StringNames = {'s'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.StringValues = {'text'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.BoolNames = {'b'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.BoolValues = {true}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.NumberNames = {'n'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.NumberValues = {2.5}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.ColorNames = {'c'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.ColorRedValues = {255}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.ColorGreenValues = {128}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.ColorBlueValues = {0}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.ColorAlphaValues = {1}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.WStringNames = {'w'}"));
    LuaVariablePath path;
    ASSERT_TRUE(ScriptVarPathFromName(path, "SystemData.Settings.Interface.UIVariables.WStringValues"));
    ASSERT_TRUE(ScriptVarSetWStringTable(path, {u"\u65e5\u672c"}));
    Save();
    EXPECT_EQ(Count(kCharacterSettingsUpdatedEventId), 1);

    ClearCharacterScriptVariables();
    ResetCharacterSettingsToDefaults(false);
    settings.chat = ChatSettings{};
    settings.interface.customUiScale = 1.0f;
    services.events.clear();
    Load();

    EXPECT_FLOAT_EQ(settings.interface.customUiScale, 0.75f);
    EXPECT_FLOAT_EQ(settings.interface.customGenericGumpScale, 1.1f);
    EXPECT_FALSE(settings.interface.showTooltips);
    EXPECT_FLOAT_EQ(settings.interface.OverheadChatFadeDelay, 4.0f) << "written as a whole number";
    EXPECT_EQ(settings.interface.SpeechHue, 1153u);
    EXPECT_TRUE(settings.interface.LegacyContainers);
    EXPECT_EQ(settings.interface.defaultContainerMode, 2u);
    EXPECT_EQ(settings.interface.defaultCorpseMode, 0u);
    EXPECT_EQ(settings.interface.chatChannel, "Trade");
    EXPECT_FLOAT_EQ(settings.interface.cameraZoom, 20.5f);
    EXPECT_EQ(settings.interface.mapMode, "atlas");
    EXPECT_EQ(settings.interface.openContainers, (std::vector<uint64_t>{0x40001234, 7}));
    EXPECT_EQ(services.reopenedContainers, (std::vector<uint64_t>{0x40001234, 7}));
    EXPECT_EQ(services.pendingUseItems, (std::vector<uint64_t>{100}));
    EXPECT_EQ(services.reopenedWindows, (std::vector<std::string>{"SkillsWindow", "MapWindow"}));
    EXPECT_TRUE(settings.interface.SkillsWindowShowCaps);
    EXPECT_TRUE(settings.gameOptions.alwaysRun);
    EXPECT_TRUE(settings.gameOptions.circleOfTransEnabled);
    EXPECT_EQ(settings.gameOptions.showNames, 2u);
    EXPECT_EQ(settings.gameOptions.objectHandleFilter, 4u);
    EXPECT_EQ(settings.gameOptions.objectHandleSize, 80);
    EXPECT_EQ(settings.gameOptions.myLegacyBackpackType, 2u);
    EXPECT_EQ(settings.gameOptions.mouseScrollUpAction, 8u);
    EXPECT_EQ(settings.gameOptions.mouseScrollDownAction, 13u);
    EXPECT_TRUE(settings.gameOptions.targetQueueing);
    EXPECT_TRUE(settings.gameOptions.enableChatLog);
    EXPECT_FLOAT_EQ(settings.chat.visibleTime, 90.0f);
    EXPECT_EQ(settings.chat.scrollLimit, 300);
    ASSERT_EQ(settings.chat.windows.size(), 1u);
    EXPECT_EQ(settings.chat.windows[0].rootWindowName, "Root1");
    ASSERT_EQ(settings.chat.windows[0].tabs.size(), 1u);
    EXPECT_EQ(settings.chat.windows[0].tabs[0].filters, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(input::KeyBindingToText(settings.keyBindings[7]), u"Left Shift+F12");

    EXPECT_EQ(Number("#SystemData.Settings.Interface.WindowPositions.Names"), 2);
    EXPECT_EQ(Number("SystemData.Settings.Interface.WindowPositions.WindowWidth[1]"), 300);
    EXPECT_EQ(Number("SystemData.Settings.Interface.WindowPositions.WindowWidth[2]"), 0);
    EXPECT_EQ(Number("#SystemData.Settings.Interface.ContainerViewModes.Ids"), 1)
        << "66 is not in the backpack";
    EXPECT_EQ(Number("SystemData.Settings.Interface.CustomSkills[2]"), 9);
    EXPECT_EQ(String("SystemData.Settings.Interface.UIVariables.StringValues[1]"), "text");
    EXPECT_TRUE(Boolean("SystemData.Settings.Interface.UIVariables.BoolValues[1]"));
    EXPECT_EQ(Number("SystemData.Settings.Interface.UIVariables.NumberValues[1]"), 2.5);
    EXPECT_EQ(Number("SystemData.Settings.Interface.UIVariables.ColorGreenValues[1]"), 128);
    std::vector<std::u16string> wide;
    ASSERT_TRUE(ScriptVarGetWStringTable(path, wide));
    EXPECT_EQ(wide, (std::vector<std::u16string>{u"\u65e5\u672c"}));
    EXPECT_EQ(Count(kUserSettingsUpdatedEventId), 1);
    EXPECT_EQ(Count(kCharacterSettingsUpdatedEventId), 1);
    EXPECT_EQ(Count(kWindowsSettingsUpdatedEventId), 1);
}

TEST_F(CharacterSettingsFileTest, OnlyOwnContainersAndTheOwnPaperdollKeepTheirWindowPositions)
{
    services.backpack = {4001};
    services.playerId = 77;
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.Names = {'ContainerWindow_4001', "
                    "'ContainerWindow_4002', 'PaperdollWindow77', 'PaperdollWindow78', 'Radar'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowPosX = {1, 2, 3, 4, 5}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowPosY = {1, 2, 3, 4, 5}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowWidth = {0, 0, 0, 0, 0}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowHeight = {0, 0, 0, 0, 0}"));
    Save();
    EXPECT_EQ(SavedWindowNames(),
              (std::vector<std::string>{"ContainerWindow_4001", "PaperdollWindow77", "Radar"}));
}

TEST_F(CharacterSettingsFileTest, NamesWithPathCharactersStayInsideTheirFolder)
{
    const std::filesystem::path folder = std::filesystem::path(services.folder);
    for (const char* name : {"../../../escape", "..", "a/b\\c", "/etc/passwd", ""})
    {
        const std::filesystem::path path = GetCharacterSettingsPath("../acc", "..", name);
        const std::filesystem::path relative = path.lexically_normal().lexically_relative(folder);
        ASSERT_FALSE(relative.empty()) << name;
        EXPECT_NE(*relative.begin(), "..") << path;
        EXPECT_EQ(std::distance(relative.begin(), relative.end()), 3) << path;
        EXPECT_TRUE(SaveCharacterSettings("../acc", "..", name));
        EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
    }
    const std::filesystem::path agreement = GetAgreementPath("../../x");
    EXPECT_EQ(agreement.parent_path().parent_path(), folder);
}

TEST_F(CharacterSettingsFileTest, ReadingRulesOfTheFile)
{
    auto& settings = GetUserSettings();
    settings.interface.openContainers = {9};
    WriteCharacterFile("<Interface custom_ui_scale=\"7\">"
                       "<Chat visible_time=\"15\" />"
                       "<OpenContainers />"
                       "<OpenPaperdolls>5,x,6</OpenPaperdolls>"
                       "<Containers otherView=\"grid\" corpseView=\"Freeform\" />"
                       "<MouseOptions><MouseScrollWheelUp action=\"target next enemy\" />"
                       "<MouseScrollWheelDown action=\"Jump\" /></MouseOptions>"
                       "<Tooltips enabled=\"maybe\" />"
                       "</Interface>"
                       "<Options><ShowNames Value=\"approaching\" /><ObjectHandle filter=\"npcvendor\" />"
                       "<MyLegacyBackpackType Value=\"polar bear\" /></Options>");
    settings.gameOptions.showNames = 0;
    settings.interface.defaultContainerMode = 0;
    Load();
    EXPECT_FLOAT_EQ(settings.interface.customUiScale, 1.0f);
    EXPECT_FLOAT_EQ(settings.chat.visibleTime, 60.0f);
    EXPECT_EQ(settings.interface.openContainers, (std::vector<uint64_t>{9}))
        << "an empty element leaves the list";
    EXPECT_EQ(settings.interface.openPaperdolls, (std::vector<uint64_t>{5, 6}));
    EXPECT_EQ(settings.interface.defaultContainerMode, 0u) << "view names are exact";
    EXPECT_EQ(settings.interface.defaultCorpseMode, 2u);
    EXPECT_EQ(settings.gameOptions.mouseScrollUpAction, 4u);
    EXPECT_EQ(settings.gameOptions.mouseScrollDownAction, 1u);
    EXPECT_TRUE(settings.interface.showTooltips);
    EXPECT_EQ(settings.interface.mapMode, "radar");
    EXPECT_EQ(settings.gameOptions.showNames, 1u);
    EXPECT_EQ(settings.gameOptions.objectHandleFilter, 3u);
    EXPECT_EQ(settings.gameOptions.myLegacyBackpackType, 2u);
}

TEST_F(CharacterSettingsFileTest, WithoutAValidFileTheCharacterGetsTheDefaults)
{
    auto& settings = GetUserSettings();
    settings.gameOptions.alwaysRun = true;
    settings.interface.scannedLegacyMacros = true;
    WriteCharacterFile("");
    std::filesystem::path path = CharacterPath();
    std::ofstream(path, std::ios::binary)
        << "<CharacterSettings><Version Value=\"1.2\" /></CharacterSettings>";
    Load();
    EXPECT_FALSE(settings.gameOptions.alwaysRun);
    EXPECT_FALSE(settings.interface.scannedLegacyMacros);
    EXPECT_EQ(settings.interface.chatChannel, "Help");
    EXPECT_EQ(services.hotbarResets, 1);
    EXPECT_EQ(Count(kCharacterSettingsUpdatedEventId), 1);
    EXPECT_EQ(Count(kWindowsSettingsUpdatedEventId), 1);

    // A first login writes nothing; the next save creates the file with the defaults.
    std::filesystem::remove(path);
    Load();
    EXPECT_FALSE(std::filesystem::exists(path));
    Save();
    EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(CharacterSettingsFileTest, WideVariablesAndTheChatChannelComeBackWhole)
{
    // 100 three-byte characters: 300 bytes of UTF-8, cut at a character boundary to 255.
    const std::u16string longText(100, u'\u3042');
    const std::u16string mediumText(60, u'\u3042'); // 180 bytes: once lost, now read back
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.WStringNames = {'long', 'medium'}"));
    LuaVariablePath path;
    ASSERT_TRUE(ScriptVarPathFromName(path, "SystemData.Settings.Interface.UIVariables.WStringValues"));
    ASSERT_TRUE(ScriptVarSetWStringTable(path, {longText, mediumText}));
    services.chatChannel = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"; // a channel name in Japanese
    Save();
    ClearCharacterScriptVariables();
    Load();
    std::vector<std::u16string> values;
    ASSERT_TRUE(ScriptVarGetWStringTable(path, values));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], std::u16string(85, u'\u3042'));
    EXPECT_EQ(values[1], mediumText);
    EXPECT_EQ(GetUserSettings().interface.chatChannel, services.chatChannel);
}

TEST_F(CharacterSettingsFileTest, CollectingAndClearingAtTheEndOfPlay)
{
    services.openContainers = {1, 2};
    services.openPaperdolls = {3};
    services.openWindows = {"W"};
    CollectOpenWindows();
    const auto& interface = GetUserSettings().interface;
    EXPECT_EQ(interface.openContainers, (std::vector<uint64_t>{1, 2}));
    EXPECT_EQ(interface.openPaperdolls, (std::vector<uint64_t>{3}));
    EXPECT_EQ(interface.openWindows, (std::vector<std::string>{"W"}));

    ASSERT_TRUE(Run("SystemData.Settings.Interface.CustomSkills = {1}; GumpData = {x = 1}"));
    ClearCharacterScriptVariables();
    EXPECT_EQ(Number("#SystemData.Settings.Interface.CustomSkills"), 0);
    EXPECT_EQ(String("type(GumpData)"), "nil");
}

TEST_F(CharacterSettingsFileTest, TheAgreementCountsOnlyWithItsStamp)
{
    EXPECT_FALSE(IsAgreementAccepted());
    ASSERT_TRUE(WriteAgreementAccepted());
    EXPECT_TRUE(IsAgreementAccepted());
    EXPECT_TRUE(IsAgreementAccepted("account"));
    EXPECT_FALSE(IsAgreementAccepted("other"));
    EXPECT_FALSE(IsAgreementAccepted(""));
    EXPECT_FALSE(WriteAgreementAccepted(""));

    std::ifstream file(GetAgreementPath("account"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(text.find("<Login>"), std::string::npos) << text;
    EXPECT_NE(text.find("<LoginAgreement lastAgreementStamp=\"1470235741\" />"), std::string::npos) << text;
}

TEST_F(CharacterSettingsFileTest, AnAgreementWithAnotherStampIsNotAccepted)
{
    const std::filesystem::path path = GetAgreementPath("account");
    std::filesystem::create_directories(path.parent_path());
    struct Case
    {
        const char* text;
        bool accepted;
    };
    for (const Case c : {Case{"<Login><loginagreement lastAgreementStamp=\"1470235741\" /></Login>", true},
                         Case{"<Login><LoginAgreement lastAgreementStamp=\"1470235740\" /></Login>", false},
                         Case{"<Login><LoginAgreement /></Login>", false}, Case{"<Login><Login", false}})
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
        EXPECT_EQ(IsAgreementAccepted(), c.accepted) << c.text;
    }
}

} // namespace
