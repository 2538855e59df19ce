// The key-binding slots with their defaults, the text forms and the parser, the owner search,
// the character file's "KeyBindings" element, the script side, and the rebuilding of the action
// mapper through the real input path.
#include "InputTestFixture.h"

#include "../settings/SettingsFixture.h"
#include "app/input/KeyBindingSlots.h"
#include "app/input/KeyBindingText.h"
#include "app/input/KeyBindings.h"
#include "app/settings/SettingsDefaults.h"
#include "core/text/TextConvert.h"
#include "tests/support/render/KeyActionRecorder.h"

#include <tinyxml.h>

#include <string>
#include <vector>

namespace
{

std::string BindingText(const KeyBinding& binding)
{
    return Utf16ToUtf8String(input::KeyBindingToText(binding));
}

KeyBinding Parse(const std::string& text)
{
    KeyBinding binding;
    binding.keyCount = 0;
    input::ParseKeyBindingText(text, binding);
    return binding;
}

struct SlotRow
{
    const char* name;
    uint16_t actionId;
    int32_t mode;
    const char* modern;
    const char* legacy;
};

const SlotRow kSlotRows[] = {
    {"CANCEL", 28, 0, "Escape", "Escape"},
    {"FORWARD", 5, 2, "Up", "Up"},
    {"BACKWARD", 6, 2, "Down", "Down"},
    {"LEFT", 3, 2, "Left", "Left"},
    {"RIGHT", 4, 2, "Right", "Right"},
    {"MELEE_ATTACK", 62, 0, "W", "Tab"},
    {"USE_PRIMARY_ATTACK", 85, 0, "E", "Left Alt+E"},
    {"USE_SECONDARY_ATTACK", 86, 0, "R", "Left Alt+D"},
    {"NEXT_GROUP_TARGET", 39, 0, "G", ""},
    {"NEXT_ENEMY_TARGET", 40, 0, "Tab", ""},
    {"NEXT_FRIENDLY_TARGET", 41, 0, "Left Control+Tab", ""},
    {"NEXT_FOLLOWER_TARGET", 42, 0, "", ""},
    {"NEXT_OBJECT_TARGET", 43, 0, "", ""},
    {"NEXT_TARGET", 44, 0, "", ""},
    {"PREVIOUS_GROUP_TARGET", 45, 0, "", ""},
    {"PREVIOUS_ENEMY_TARGET", 46, 0, "", ""},
    {"PREVIOUS_FRIENDLY_TARGET", 47, 0, "", ""},
    {"PREVIOUS_FOLLOWER_TARGET", 48, 0, "", ""},
    {"PREVIOUS_OBJECT_TARGET", 49, 0, "", ""},
    {"PREVIOUS_TARGET", 50, 0, "", ""},
    {"NEAREST_GROUP_TARGET", 51, 0, "", ""},
    {"NEAREST_ENEMY_TARGET", 52, 0, "N", ""},
    {"NEAREST_FRIENDLY_TARGET", 53, 0, "Left Control+N", ""},
    {"NEAREST_FOLLOWER_TARGET", 54, 0, "", ""},
    {"NEAREST_OBJECT_TARGET", 55, 0, "", ""},
    {"NEAREST_TARGET", 56, 0, "", ""},
    {"TARGET_SELF", 29, 0, "Left Control+F1", ""},
    {"TARGET_GROUP_MEMBER_1", 30, 0, "Left Control+F2", ""},
    {"TARGET_GROUP_MEMBER_2", 31, 0, "Left Control+F3", ""},
    {"TARGET_GROUP_MEMBER_3", 32, 0, "Left Control+F4", ""},
    {"TARGET_GROUP_MEMBER_4", 33, 0, "Left Control+F5", ""},
    {"TARGET_GROUP_MEMBER_5", 34, 0, "Left Control+F6", ""},
    {"TARGET_GROUP_MEMBER_6", 35, 0, "Left Control+F7", ""},
    {"TARGET_GROUP_MEMBER_7", 36, 0, "Left Control+F8", ""},
    {"TARGET_GROUP_MEMBER_8", 37, 0, "Left Control+F9", ""},
    {"TARGET_GROUP_MEMBER_9", 38, 0, "Left Control+F10", ""},
    {"CURSOR_TARGET_CURRENT", 57, 0, "", ""},
    {"CURSOR_TARGET_LAST", 58, 0, "", ""},
    {"CURSOR_TARGET_SELF", 59, 0, "", ""},
    {"CYCLE_LAST_CURSOR_TARGET", 60, 0, "", ""},
    {"CLEAR_TARGET_QUEUE", 61, 0, "", ""},
    {"PAPERDOLL_CHARACTER_WINDOW", 21, 0, "C", "Left Alt+P"},
    {"BACKPACK_WINDOW", 20, 0, "I", "Left Alt+I"},
    {"SKILLS_WINDOW", 82, 0, "K", "Left Alt+K"},
    {"WORLD_MAP_WINDOW", 22, 0, "M", "Left Alt+R"},
    {"QUEST_LOG_WINDOW", 23, 0, "L", "Left Alt+L"},
    {"TOGGLE_ALWAYS_RUN", 27, 0, "", ""},
    {"ZOOM_IN", 7, 2, "Num Pad: Plus", "Left Alt+Num Pad: Plus"},
    {"ZOOM_OUT", 8, 2, "Num Pad: -", "Left Alt+Num Pad: -"},
    {"ZOOM_RESET", 9, 0, "*", "Left Alt+*"},
    {"SCREENSHOT", 63, 0, "Print Screen", "Print Screen"},
    {"TOGGLE_UI", 66, 0, "Left Shift+A", "Left Alt+Left Shift+A"},
    {"RELOAD_UI", 68, 0, "Left Control+R", "Left Control+R"},
    {"TOGGLE_CIRCLE_OF_TRANSPARENCY", 18, 0, "Left Control+C", "Left Control+C"},
    {"FORWARD_TURN", 93, 2, "Left Control+Up", "Left Control+Up"},
    {"BACKWARD_TURN", 94, 2, "Left Control+Down", "Left Control+Down"},
    {"LEFT_TURN", 91, 2, "Left Control+Left", "Left Control+Left"},
    {"RIGHT_TURN", 92, 2, "Left Control+Right", "Left Control+Right"},
    {"CYCLE_CHAT_FORWARD", 89, 0, "Left Control+W", "Left Control+W"},
    {"CYCLE_CHAT_BACKWARD", 90, 0, "Left Control+Q", "Left Control+Q"},
    {"QUIT_GAME", 95, 0, "", ""},
    {"LOG_OUT", 96, 0, "", ""},
};

TEST(KeyBindingSlotTest, SlotsActionsModesAndBothDefaultFlavours)
{
    const auto table = input::GetKeyBindingSlotTable();
    ASSERT_EQ(table.size(), std::size(kSlotRows));
    input::KeyBindingSlots modern{};
    input::KeyBindingSlots legacy{};
    input::CopyDefaultKeyBindings(false, modern);
    input::CopyDefaultKeyBindings(true, legacy);
    for (size_t i = 0; i < table.size(); ++i)
    {
        const SlotRow& row = kSlotRows[i];
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(table[i].actionName, row.name);
        EXPECT_EQ(table[i].actionId, row.actionId);
        EXPECT_EQ(table[i].mode, row.mode);
        EXPECT_EQ(BindingText(modern[i]), row.modern);
        EXPECT_EQ(BindingText(legacy[i]), row.legacy);
        EXPECT_EQ(modern[i].device, KeyBinding::kKeyboard);
        EXPECT_EQ(legacy[i].device, KeyBinding::kKeyboard);
        EXPECT_EQ(modern[i].index, i);
        // Every default survives its own display text.
        EXPECT_TRUE(input::KeyBindingsEqual(Parse(row.modern), modern[i]));
    }
}

TEST(KeyBindingSlotTest, TheApplyOrderNamesEverySlotOnce)
{
    const auto order = input::GetKeyBindingApplyOrder();
    std::vector<int> seen(input::GetKeyBindingSlotTable().size(), 0);
    for (uint8_t slot : order)
    {
        ASSERT_LT(slot, seen.size());
        ++seen[slot];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), static_cast<long>(seen.size()));
    EXPECT_STREQ(input::GetKeyBindingSlotTable()[order.front()].actionName, "FORWARD");
    EXPECT_STREQ(input::GetKeyBindingSlotTable()[order.back()].actionName, "LOG_OUT");
}

TEST(KeyBindingSlotTest, SlotNamesMatchInAnyLetterCase)
{
    EXPECT_EQ(input::FindKeyBindingSlot("cancel"), 0);
    EXPECT_EQ(input::FindKeyBindingSlot("Log_Out"), 61);
    EXPECT_EQ(input::FindKeyBindingSlot("JUMP"), -1);
    EXPECT_EQ(input::FindKeyBindingSlot(nullptr), -1);
}

struct ParseCase
{
    const char* text;
    uint32_t device;
    std::vector<uint16_t> codes;
};

class KeyBindingParseTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(KeyBindingParseTest, ParsesWithinItsBounds)
{
    const ParseCase& c = GetParam();
    const KeyBinding binding = Parse(c.text);
    EXPECT_EQ(binding.device, c.device);
    ASSERT_EQ(binding.keyCount, c.codes.size());
    for (size_t i = 0; i < c.codes.size(); ++i)
    {
        EXPECT_EQ(binding.keys[i], c.codes[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KeyBindingParseTest,
    ::testing::Values(ParseCase{"Mouse 3", 2, {2}}, ParseCase{"Mouse 5", 2, {4}},
                      // The number is always read from the seventh character of the whole text.
                      ParseCase{"xMouse 3", 1, {}}, ParseCase{"Mouse 0", 1, {}}, ParseCase{"Mouse 6", 1, {}},
                      ParseCase{"Mouse", 1, {}}, ParseCase{"Mouse 99999999999", 1, {}},
                      ParseCase{"Left Control+R", 1, {29, 19}},
                      ParseCase{"  Left Control  +  R ", 1, {29, 19}},
                      ParseCase{"Left Control+Nonsense+R", 1, {29, 19}}, ParseCase{"", 1, {}},
                      ParseCase{"Left Alt+Num Pad: Plus", 1, {56, 78}},
                      // A sixth recognised key is dropped.
                      ParseCase{"A+B+C+D+E+F", 1, {30, 48, 46, 32, 18}}, ParseCase{"+++", 1, {}}));

TEST(KeyBindingTextTest, DisplayAndShortTexts)
{
    KeyBinding chord = Parse("Left Control+F2");
    EXPECT_EQ(BindingText(chord), "Left Control+F2");
    EXPECT_EQ(Utf16ToUtf8String(input::KeyBindingToShortText(chord)), "F2");
    KeyBinding mouse = Parse("Mouse 3");
    EXPECT_EQ(BindingText(mouse), "Mouse 3");
    EXPECT_EQ(Utf16ToUtf8String(input::KeyBindingToShortText(mouse)), "M3");
    KeyBinding other;
    other.device = 7;
    other.keyCount = 1;
    EXPECT_EQ(BindingText(other), "");
    EXPECT_EQ(BindingText(KeyBinding{}), "");
}

TEST(KeyBindingTextTest, AVeryLongTextIsLookedAtOnlyToItsBufferSize)
{
    const std::string text = "A+" + std::string(260, ' ') + "+B";
    // "+B" lies past the 255 bytes that are read.
    EXPECT_EQ(Parse(text).keyCount, 1);
}

TEST(KeyBindingTextTest, EqualityIsDeviceCountAndCodesInOrder)
{
    EXPECT_TRUE(input::KeyBindingsEqual(Parse("Left Control+R"), Parse("Left Control+R")));
    EXPECT_FALSE(input::KeyBindingsEqual(Parse("Left Control+R"), Parse("R+Left Control")));
    EXPECT_FALSE(input::KeyBindingsEqual(Parse("Mouse 1"), Parse("Escape")));
}

class KeyBindingSettingsTest : public ScriptSettingsFixture
{
};

TEST_F(KeyBindingSettingsTest, OwnerSearchReportsTheLaterSlotThenHotbarThenMacro)
{
    auto& slots = GetUserSettings().keyBindings;
    const KeyBinding chord = Parse("Left Control+R");
    slots[3] = chord;
    int32_t hotbar = -1;
    int32_t item = -1;
    int32_t kind = 0;
    ASSERT_TRUE(FindKeyBindingOwner(chord, false, hotbar, item, kind));
    EXPECT_EQ(hotbar, 0);
    EXPECT_EQ(item, 52) << "RELOAD_UI holds the chord too and comes later";
    EXPECT_EQ(kind, input::kOwnerKeyBindingSlot);

    EXPECT_FALSE(FindKeyBindingOwner(chord, true, hotbar, item, kind)) << "hotbars only";

    services.hotbarBinding = &chord;
    ASSERT_TRUE(FindKeyBindingOwner(chord, false, hotbar, item, kind));
    EXPECT_EQ(kind, input::kOwnerHotbar);
    EXPECT_EQ(hotbar, 3);
    EXPECT_EQ(item, 7);

    services.macroBinding = &chord;
    ASSERT_TRUE(FindKeyBindingOwner(chord, false, hotbar, item, kind));
    EXPECT_EQ(kind, input::kOwnerMacro);
    EXPECT_EQ(hotbar, input::kMacroHotbarId);
    EXPECT_EQ(item, 12);

    EXPECT_FALSE(FindKeyBindingOwner(KeyBinding{}, false, hotbar, item, kind)) << "no keys is never found";
}

TEST_F(KeyBindingSettingsTest, FileSectionRoundTripsThroughThePendingList)
{
    auto& settings = GetUserSettings();
    settings.keyBindings[0] = Parse("Mouse 4");
    settings.keyBindings[11] = Parse("Left Shift+F11");
    TiXmlElement written("KeyBindings");
    WriteKeyBindingsSection(written);
    int count = 0;
    for (const TiXmlElement* child = written.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        EXPECT_STREQ(child->Value(), "KeyBinding");
        ++count;
    }
    EXPECT_EQ(count, 62);
    EXPECT_STREQ(written.FirstChildElement()->Attribute("key"), "Mouse 4");

    input::CopyDefaultKeyBindings(false, settings.keyBindings);
    // Children without both attributes are passed over; unknown actions are ignored when applied.
    TiXmlElement extra("KeyBinding");
    extra.SetAttribute("action", "LOG_OUT");
    written.InsertEndChild(extra);
    TiXmlElement unknown("KeyBinding");
    unknown.SetAttribute("action", "JUMP");
    unknown.SetAttribute("key", "J");
    written.InsertEndChild(unknown);
    ReadKeyBindingsSection(written);
    EXPECT_EQ(settings.pendingKeyBindings.size(), 63u);
    ApplyKeyBindings();
    EXPECT_TRUE(settings.pendingKeyBindings.empty());
    EXPECT_EQ(BindingText(settings.keyBindings[0]), "Mouse 4");
    EXPECT_EQ(BindingText(settings.keyBindings[11]), "Left Shift+F11");
    EXPECT_EQ(BindingText(settings.keyBindings[61]), "");
}

TEST_F(KeyBindingSettingsTest, ScriptTextsAreReadBackAndDefaultsArePublishedWithoutChangingTheBindings)
{
    PushKeyBindingsToScript();
    std::u16string text;
    ASSERT_TRUE(ScriptVarGetWStringByName("SystemData.Settings.Keybindings.RELOAD_UI", text));
    EXPECT_EQ(Utf16ToUtf8String(text), "Left Control+R");

    ASSERT_TRUE(Run("SystemData.Settings.Keybindings.CANCEL = nil"));
    LuaVariablePath path;
    ASSERT_TRUE(ScriptVarPathFromName(path, "SystemData.Settings.Keybindings.MELEE_ATTACK"));
    ASSERT_TRUE(ScriptVarSetWString(path, u"Left Alt+X"));
    ApplyKeyBindingsFromScript();
    const auto& slots = GetUserSettings().keyBindings;
    EXPECT_EQ(BindingText(slots[5]), "Left Alt+X");
    EXPECT_EQ(BindingText(slots[52]), "Left Control+R");

    PushDefaultKeyBindings(true);
    ASSERT_TRUE(ScriptVarGetWStringByName("SystemData.Settings.DefaultKeybindings.MELEE_ATTACK", text));
    EXPECT_EQ(Utf16ToUtf8String(text), "Tab");
    EXPECT_EQ(BindingText(slots[5]), "Left Alt+X") << "the live binding stays";
}

} // namespace

// Through the window, the devices and the action mapper, with the shell's registration of the
// key actions and a recorder of what they do.
class KeyBindingInputTest : public inputtest::InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        GetUserSettings() = UserSettings{};
        services.realKeyBindings = true;
        services.realGlobalActions = true;
        installed.emplace(services);
    }
    void TearDown() override
    {
        installed.reset();
        GetUserSettings() = UserSettings{};
        InputTest::TearDown();
    }

    void Press(std::initializer_list<uint8_t> codes)
    {
        for (uint8_t code : codes)
        {
            Key(code, true);
        }
        Frame();
        for (uint8_t code : codes)
        {
            Key(code, false);
        }
        Frame();
    }

    RecordingSettingsServices services;
    std::optional<ScopedSettingsServices> installed;
    KeyActionRecorder actions;
    ScopedService<IKeyActionServices> actionsSlot{&actions};
};

TEST_F(KeyBindingInputTest, LeftAltEnterTogglesFullScreenAndTheReloadChordQueuesTheReload)
{
    ResetCharacterSettingsToDefaults(false);
    const int registrations = services.globalRegistrations;
    ApplyKeyBindings();
    EXPECT_EQ(services.globalRegistrations, registrations + 1);
    actions.Take();

    Press({inputtest::kLeftAlt, 28});
    EXPECT_EQ(actions.Take(), (std::vector<std::string>{"full screen 1", "apply display mode 1"}));

    // The reload chord of the defaults reaches the same handler as action 68.
    Press({inputtest::kLeftControl, 19});
    EXPECT_EQ(actions.Take(), (std::vector<std::string>{"queue 0x40003"}));

    // Enter before Alt is not the chord.
    Key(28, true);
    Key(inputtest::kLeftAlt, true);
    Frame();
    Key(28, false);
    Key(inputtest::kLeftAlt, false);
    Frame();
    EXPECT_TRUE(actions.Take().empty());
}

TEST_F(KeyBindingInputTest, RebuildingReplacesTheOldChordsAndRegistersInGameHandlersInPlay)
{
    auto& settings = GetUserSettings();
    input::CopyDefaultKeyBindings(false, settings.keyBindings);
    settings.pendingKeyBindings.push_back({"reload_ui", "Left Control+W"});
    services.inPlay = true;
    ApplyKeyBindings();
    ApplyKeyBindings(); // again: still one subscription and one full-screen chord
    EXPECT_EQ(services.inGameRegistrations, 2);
    EXPECT_EQ(BindingText(settings.keyBindings[52]), "Left Control+W");

    Press({inputtest::kLeftControl, inputtest::kKeyW});
    Press({inputtest::kLeftControl, 19});
    // Only the new chord posts the reload action (mode 0); the old one is gone.
    EXPECT_EQ(actions.Take(), (std::vector<std::string>{"queue 0x40003"}));
    Press({inputtest::kLeftAlt, 28});
    EXPECT_EQ(actions.Take(), (std::vector<std::string>{"full screen 1", "apply display mode 1"}));
}
