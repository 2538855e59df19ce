// The per-character settings table: every row survives the character file and the script mirror,
// its defaults are the record's own, and the file keeps its exact form.
#include "app/settings/CharacterSettingsSchema.h"

#include "SettingsFixture.h"

#include "app/input/KeyBindingText.h"
#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/SettingsMirror.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The hotbar and macro systems: what they were given to read comes back when they write.
class HotbarAndMacroStore : public RecordingSettingsServices
{
public:
    void ReadHotbars(const TiXmlElement* element) override { hotbars = Kept(element); }
    void WriteHotbars(TiXmlElement& element) override { element.SetAttribute("kept", hotbars); }
    void ReadMacros(const TiXmlElement* element) override { macros = Kept(element); }
    void WriteMacros(TiXmlElement& element) override { element.SetAttribute("kept", macros); }

    std::string hotbars;
    std::string macros;

private:
    static std::string Kept(const TiXmlElement* element)
    {
        const char* text = element != nullptr ? element->Attribute("kept") : nullptr;
        return text != nullptr ? text : "";
    }
};

// The same store noting the order in which the file reaches the two systems.
class OrderedHotbarAndMacroStore : public HotbarAndMacroStore
{
public:
    void ReadHotbars(const TiXmlElement* element) override
    {
        calls.push_back("read hotbars");
        HotbarAndMacroStore::ReadHotbars(element);
    }
    void WriteHotbars(TiXmlElement& element) override
    {
        calls.push_back("write hotbars");
        HotbarAndMacroStore::WriteHotbars(element);
    }
    void ReadMacros(const TiXmlElement* element) override
    {
        calls.push_back("read macros");
        HotbarAndMacroStore::ReadMacros(element);
    }
    void WriteMacros(TiXmlElement& element) override
    {
        calls.push_back("write macros");
        HotbarAndMacroStore::WriteMacros(element);
    }

    std::vector<std::string> calls;
};

class CharacterSettingsSchemaTest : public ScriptSettingsFixture
{
protected:
    void SetUp() override
    {
        ScriptSettingsFixture::SetUp();
        RegisterSettingsVariables();
    }

    void Save() { ASSERT_TRUE(SaveCharacterSettings("account", "Shard One", "Hero")); }
    void Load() { LoadCharacterSettings("account", "Shard One", "Hero"); }
};

using RowValues = std::vector<std::pair<std::string, SettingValue>>;

// A value of the row other than its default, exact in the file's notation; a list gets two items.
void SetRowAwayFromDefault(const SettingField& row, void* record, int salt)
{
    const SettingRef ref = row.ref(record);
    switch (ref.Type())
    {
    case SettingType::kBool:
        ref.SetNumber(row.defaultNumber != 0.0 ? 0.0 : 1.0);
        return;
    case SettingType::kText:
        ref.Set("Value " + std::to_string(salt));
        return;
    case SettingType::kIdList:
        ref.Set(std::to_string(1000 + salt) + "," + std::to_string(2000 + salt));
        return;
    case SettingType::kTextList:
        ref.Set("Window " + std::to_string(salt) + ",Other");
        return;
    case SettingType::kList:
        for (int item = 1; item <= 2; ++item)
        {
            void* added = ref.Append();
            for (const SettingField& itemRow : row.itemFields)
            {
                SetRowAwayFromDefault(itemRow, added, salt * 10 + item);
            }
        }
        return;
    case SettingType::kInt:
    case SettingType::kUInt:
    case SettingType::kFloat:
        break;
    }
    double value = row.defaultNumber + 1.0 + salt % 3;
    if (!row.names.empty())
    {
        value = std::fmod(row.defaultNumber + 1.0, static_cast<double>(row.names.size()));
    }
    else if (row.range != SettingRange::kAny)
    {
        value = std::round((row.minimum + row.maximum) * 50.0) / 100.0;
    }
    ref.SetNumber(value);
}

void SetEveryRowAwayFromDefault(UserSettings& settings)
{
    const std::span<const SettingField> rows = GetCharacterSettingFields();
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].ref)
        {
            SetRowAwayFromDefault(rows[i], &settings, static_cast<int>(i));
        }
    }
}

// The values of the rows (those the file keeps, with `inFile`), by path; lists item by item.
void CollectRowValues(std::span<const SettingField> rows, void* record, const std::string& prefix,
                      bool inFile, RowValues& values)
{
    for (const SettingField& row : rows)
    {
        if (!row.ref || (inFile && row.section == nullptr))
        {
            continue;
        }
        const std::string path = prefix + (row.name != nullptr ? row.name : "value");
        const SettingRef ref = row.ref(record);
        if (ref.Type() != SettingType::kList)
        {
            values.emplace_back(path, ref.Get());
            continue;
        }
        values.emplace_back(path + ".count", static_cast<uint32_t>(ref.Count()));
        for (size_t i = 0; i < ref.Count(); ++i)
        {
            CollectRowValues(row.itemFields, ref.Item(i), path + "[" + std::to_string(i) + "].", false,
                             values);
        }
    }
}

RowValues FileRowValues(UserSettings& settings)
{
    RowValues values;
    CollectRowValues(GetCharacterSettingFields(), &settings, "", true, values);
    return values;
}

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

// A hotbar slot holding a macro reference finds its macro only when the macros came first; the
// file keeps the hotbars first all the same.
TEST_F(CharacterSettingsSchemaTest, TheMacrosAreReadBeforeTheHotbarsAndWrittenAfterThem)
{
    OrderedHotbarAndMacroStore store;
    const ScopedService<ISettingsUserActions> userActions(&store);
    store.hotbars = "bar 1";
    store.macros = "macro 1";
    Save();
    EXPECT_EQ(store.calls, (std::vector<std::string>{"write hotbars", "write macros"}));
    const std::string text = FormatCharacterSettingsText();
    EXPECT_LT(text.find("<Hotbars kept=\"bar 1\" />"), text.find("<Macros kept=\"macro 1\" />"));
    EXPECT_EQ(text.find("<Macros", text.find("<Macros") + 1), std::string::npos) << "one Macros element";

    store.hotbars.clear();
    store.macros.clear();
    store.calls.clear();
    Load();
    EXPECT_EQ(store.calls, (std::vector<std::string>{"read macros", "read hotbars"}));
    EXPECT_EQ(store.macros, "macro 1");
    EXPECT_EQ(store.hotbars, "bar 1");
}

TEST_F(CharacterSettingsSchemaTest, TheTableDefaultsAreTheRecordsOwn)
{
    UserSettings fresh;
    for (const SettingField& row : GetCharacterSettingFields())
    {
        if (row.ref)
        {
            EXPECT_EQ(row.ref(fresh).Get(), row.Default()) << row.name;
        }
    }
}

TEST_F(CharacterSettingsSchemaTest, EveryRowRoundTripsThroughTheFile)
{
    HotbarAndMacroStore store;
    const ScopedService<ISettingsUserActions> userActions(&store);
    store.hotbars = "bar 1";
    store.macros = "macro 1";
    UserSettings& settings = GetUserSettings();
    SetEveryRowAwayFromDefault(settings);
    for (const SettingField& row : GetCharacterSettingFields())
    {
        if (row.ref && !row.ref(settings).IsList())
        {
            EXPECT_NE(row.ref(settings).Get(), row.Default()) << row.name;
        }
    }
    ASSERT_TRUE(input::ParseKeyBindingText("Left Shift+F12", settings.keyBindings[7]));
    // The live sources agree with the record, and the script holds the record's map and menu modes.
    services.cameraZoom = settings.interface.cameraZoom;
    services.chatChannel = settings.interface.chatChannel;
    services.backpack = {55};
    PushSettingsToScript(false);
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.Names = {'SkillsWindow'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowPosX = {10}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowPosY = {11.5}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowWidth = {300}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.WindowPositions.WindowHeight = {200}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.ContainerViewModes.Ids = {55}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.ContainerViewModes.ViewModes = {'List'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.CustomSkills = {4}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.NumberNames = {'n'}"));
    ASSERT_TRUE(Run("SystemData.Settings.Interface.UIVariables.NumberValues = {2.5}"));
    const RowValues written = FileRowValues(settings);
    const std::string text = FormatCharacterSettingsText();
    Save();

    settings = UserSettings{};
    ClearCharacterScriptVariables();
    store.hotbars.clear();
    store.macros.clear();
    Load();

    const RowValues read = FileRowValues(settings);
    ASSERT_EQ(read.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i)
    {
        EXPECT_EQ(read[i].first, written[i].first);
        EXPECT_EQ(read[i].second, written[i].second) << written[i].first;
    }
    // The elements their owners read and write come back too: the file is written as it was read.
    EXPECT_EQ(store.hotbars, "bar 1");
    EXPECT_EQ(store.macros, "macro 1");
    EXPECT_EQ(FormatCharacterSettingsText(), text);
}

TEST_F(CharacterSettingsSchemaTest, EveryMirroredRowIsPushedAndReadBack)
{
    UserSettings& settings = GetUserSettings();
    SetEveryRowAwayFromDefault(settings);
    RowValues pushed;
    CollectRowValues(GetCharacterSettingFields(), &settings, "", false, pushed);
    PushSettingsToScript(false);
    PushChatSettings();

    // Each value at its script variable: a list's count and items under the list's numbered tables.
    const auto expectAt = [this](const SettingField& row, const SettingRef& ref, const std::string& path)
    {
        const SettingValue value = ref.Get();
        if (row.Has(kSettingScriptName))
        {
            EXPECT_EQ(String(path), row.names[static_cast<size_t>(ref.GetNumber())]) << path;
        }
        else if (const auto* text = std::get_if<std::string>(&value))
        {
            EXPECT_EQ(String(path), *text) << path;
        }
        else if (std::holds_alternative<bool>(value))
        {
            EXPECT_EQ(Boolean(path), std::get<bool>(value)) << path;
        }
        else
        {
            EXPECT_FLOAT_EQ(static_cast<float>(Number(path)), static_cast<float>(ref.GetNumber())) << path;
        }
    };
    const std::function<void(std::span<const SettingField>, void*, const std::string&)> expectRows =
        [&](std::span<const SettingField> rows, void* record, const std::string& base)
    {
        for (const SettingField& row : rows)
        {
            const SettingRef ref = row.ref(record);
            const std::string path = row.name != nullptr ? base + "." + row.name : base;
            if (ref.Type() != SettingType::kList)
            {
                expectAt(row, ref, path);
                continue;
            }
            EXPECT_EQ(Number(base + "." + row.countName), static_cast<double>(ref.Count())) << path;
            for (size_t i = 0; i < ref.Count(); ++i)
            {
                expectRows(row.itemFields, ref.Item(i), path + "[" + std::to_string(i + 1) + "]");
            }
        }
    };
    size_t mirrored = 0;
    for (const SettingField& row : GetCharacterSettingFields())
    {
        if (row.scriptTable != nullptr)
        {
            ++mirrored;
            expectRows(std::span<const SettingField>(&row, 1), &settings, row.scriptTable);
        }
    }
    EXPECT_GT(mirrored, GetCharacterSettingFields().size() / 2);

    ResetCharacterSettingFields(settings, 0);
    ApplySettingsFromScript();
    RowValues readValues;
    CollectRowValues(GetCharacterSettingFields(), &settings, "", false, readValues);
    const std::map<std::string, SettingValue> read(readValues.begin(), readValues.end());
    const std::map<std::string, SettingValue> sent(pushed.begin(), pushed.end());
    for (const SettingField& row : GetCharacterSettingFields())
    {
        if (row.scriptTable != nullptr && !row.Has(kSettingScriptByName) && !row.Has(kSettingPushOnly))
        {
            EXPECT_EQ(read.at(row.name), sent.at(row.name)) << row.name << " is read back";
        }
    }
    // Two changed rows that refresh the shown names refresh them once.
    EXPECT_EQ(
        std::count(services.queuedEvents.begin(), services.queuedEvents.end(), kShowNamesUpdatedEventId), 1);
}

TEST_F(CharacterSettingsSchemaTest, AGumpScaleThatIsNotANumberReadsBackAsTheSmallest)
{
    GetUserSettings().interface.customGenericGumpScale = 1.1f;
    ASSERT_TRUE(Run("SystemData.Settings.Interface.customGenericGumpScale = 0/0"));
    EXPECT_TRUE(ApplySettingsFromScript());
    EXPECT_FLOAT_EQ(GetUserSettings().interface.customGenericGumpScale, 1.06f);
    EXPECT_EQ(services.gumpScales, (std::vector<float>{1.06f}));
}

struct FadeDelayCase
{
    float delay;
    const char* written;
};

TEST_F(CharacterSettingsSchemaTest, AFadeDelayIsWrittenAsTheNearestWholeNumberWithinThirtyTwoBits)
{
    for (const FadeDelayCase c :
         {FadeDelayCase{4.7f, "4"}, FadeDelayCase{-3.5f, "-3"}, FadeDelayCase{1e10f, "2147483647"},
          FadeDelayCase{-1e10f, "-2147483648"}, FadeDelayCase{std::nanf(""), "0"}})
    {
        GetUserSettings().interface.OverheadChatFadeDelay = c.delay;
        const std::string element = std::string("<OverheadChatFadeDelay index=\"") + c.written + "\" />";
        EXPECT_NE(FormatCharacterSettingsText().find(element), std::string::npos) << c.delay;
    }
}

} // namespace
