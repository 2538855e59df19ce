// The per-character settings table: every row survives the character file and the script mirror,
// its defaults are the record's own, and the file keeps its exact form.
#include "SettingsFixture.h"

#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/SettingsMirror.h"

#include <sstream>
#include <string>

namespace
{

class CharacterSettingsSchemaTest : public ScriptSettingsFixture
{
protected:
    void SetUp() override
    {
        ScriptSettingsFixture::SetUp();
        RegisterSettingsVariables();
    }
};

// The text without the key bindings, which their own tests pin.
std::string WithoutKeyBindings(const std::string& text)
{
    std::istringstream lines(text);
    std::string result;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find("<KeyBinding ") == std::string::npos)
        {
            result += line + "\n";
        }
    }
    return result;
}

// Every element in writing order; the map and menu modes come from their script variables, the
// camera zoom from the world viewer.
const char* const kExpectedFile = R"xml(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<CharacterSettings>
    <Version Value="1.3" />
    <Interface custom_ui_scale="0.750000" custom_generic_gump_scale="1.130000">
        <Tooltips enabled="false" />
        <PartyInvitePopUp enabled="false" />
        <TipoftheDay enabled="false" />
        <OverheadChatFadeDelay index="4" />
        <SpeechHue hue="1153" />
        <LegacyChat enabled="true" />
        <LegacyContainers enabled="true" />
        <LegacyPaperdolls enabled="true" />
        <ShowChatWindow enabled="false" />
        <OverheadChat enabled="false" />
        <ScannedLegacyMacros enabled="true" />
        <QueriedLegacySettings enabled="true" />
        <ChatChannel name="Trade &amp; &lt;more&gt;" />
        <CameraZoom Value="20.2500" />
        <Containers otherView="Freeform" corpseView="Freeform">
            <Container id="55" view="List" />
        </Containers>
        <MapState mode="hidden" />
        <MenuBarState mode="docked" />
        <OpenContainers>1073746484,7</OpenContainers>
        <OpenPaperdolls>100</OpenPaperdolls>
        <OpenWindows>SkillsWindow,Map Window</OpenWindows>
        <SkillsWindow ShowModified="true" ShowCaps="true" />
        <WindowSettings>
            <WindowPositions name="SkillsWindow" x="10.000000" y="11.500000" width="300.000000" />
        </WindowSettings>
        <Hotbars />
        <Macros />
        <KeyBindings>
        </KeyBindings>
        <MouseOptions>
            <MouseScrollWheelUp action="Cycle Last Cursor Target" />
            <MouseScrollWheelDown action="None" />
        </MouseOptions>
        <Chat fade="false" log="true" visible_time="90.50" scroll_limit="-3">
            <ChatWindow ChatWindowName="Chat1" ChatRootWindowName="Root1" ChatTabName="Tab1">
                <ChatTab font="font_a" name="Main">
                    <Filter filter="1" />
                    <Filter filter="-1" />
                </ChatTab>
            </ChatWindow>
            <ChatWindow ChatWindowName="wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww" ChatRootWindowName="" ChatTabName="" />
        </Chat>
        <CustomSkills>
            <CustomSkill value="4" />
        </CustomSkills>
    </Interface>
    <Options>
        <AlwaysRun enabled="true" />
        <EnableAutorun enabled="false" />
        <EnablePathfinding enabled="false" />
        <CircleOfTranspareny enabled="true" />
        <QueryBeforeCriminalAction enabled="false" />
        <NoWarOnParty enabled="true" />
        <NoWarOnPets enabled="true" />
        <NoWarOnFriendly enabled="true" />
        <IgnoreMouseActionsOnSelf enabled="true" />
        <ShowNames Value="All" />
        <AlwaysAttack enabled="true" />
        <ShowCorpseNames enabled="true" />
        <ShowStatusValues enabled="true" />
        <HoldShiftToUnstack enabled="true" />
        <ShiftRightClickContextMenus enabled="true" />
        <targetQueueing enabled="true" />
        <LegacyTargeting enabled="true" />
        <ObjectHandle filter="LostItemsOnly" size="-80" />
        <MyLegacyBackpackType Value="Ghoul Skin" />
        <UIVariables>
            <StringVar name="s" value="text" />
            <BoolVar name="b" value="true" />
        </UIVariables>
    </Options>
</CharacterSettings>
)xml";

TEST_F(CharacterSettingsSchemaTest, TheFileKeepsItsExactForm)
{
    UserSettings& settings = GetUserSettings();
    InterfaceSettings& interface = settings.interface;
    interface.customUiScale = 0.75f;
    interface.customGenericGumpScale = 1.13f;
    interface.showTooltips = false;
    interface.partyInvitePopUp = false;
    interface.showTipoftheDay = false;
    interface.OverheadChatFadeDelay = 4.7f;
    interface.SpeechHue = 1153;
    interface.ShowChatWindow = false;
    interface.OverheadChat = false;
    interface.LegacyChat = true;
    interface.LegacyContainers = true;
    interface.LegacyPaperdolls = true;
    interface.defaultContainerMode = 2;
    interface.defaultCorpseMode = 7;
    interface.scannedLegacyMacros = true;
    interface.queriedLegacySettings = true;
    interface.mapMode = "atlas";
    interface.menuMode = "minimized";
    interface.SkillsWindowShowCaps = true;
    interface.SkillsWindowShowModified = true;
    interface.cameraZoom = 12.5f;
    interface.chatChannel = "Trade & <more>";
    interface.openContainers = {0x40001234, 7};
    interface.openPaperdolls = {100};
    interface.openWindows = {"SkillsWindow", "Map Window"};
    GameOptions& options = settings.gameOptions;
    options.alwaysRun = true;
    options.enableAutorun = false;
    options.enablePathfinding = false;
    options.circleOfTransEnabled = true;
    options.queryBeforeCriminalAction = false;
    options.noWarOnPets = true;
    options.noWarOnParty = true;
    options.noWarOnFriendly = true;
    options.ignoreMouseActionsOnSelf = true;
    options.alwaysAttack = true;
    options.showCorpseNames = true;
    options.showStrLabel = true;
    options.holdShiftToUnstack = true;
    options.shiftRightClickContextMenus = true;
    options.targetQueueing = true;
    options.legacyTargeting = true;
    options.showNames = 0;
    options.objectHandleFilter = 9;
    options.objectHandleSize = -80;
    options.mouseScrollUpAction = 11;
    options.mouseScrollDownAction = 40;
    options.myLegacyBackpackType = 3;
    options.enableChatLog = true;
    settings.chat.fadeText = false;
    settings.chat.visibleTime = 90.5f;
    settings.chat.scrollLimit = -3;
    settings.chat.windows = {
        ChatWindowSettings{"Chat1", "Root1", "Tab1", {ChatTabSettings{"Main", "font_a", {1, 0xFFFFFFFFu}}}},
        ChatWindowSettings{std::string(140, 'w'), "", "", {}}};
    services.cameraZoom = 20.25f;
    services.backpack = {55};
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.Names = {'SkillsWindow'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowPosX = {10}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowPosY = {11.5}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowWidth = {300}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowHeight = {0}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.ContainerViewModes.Ids = {55}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.ContainerViewModes.ViewModes = {'List'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.CustomSkills = {4}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.menuMode = 'docked'"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.StringNames = {'s'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.StringValues = {'text'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.BoolNames = {'b'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.BoolValues = {true}"));

    EXPECT_EQ(WithoutKeyBindings(FormatCharacterSettingsText()), kExpectedFile);
}

} // namespace
