// The interface's input handlers: key recording, the modifier word, clicks on the world with the
// context menu and double clicks, right-button steering of the player, the wheel actions, the
// character routing, the event processor's table and the global chat stanzas.
#include "game_ui/interface/InterfaceInput.h"
#include "InputTestNeighbours.h"

#include "game_ui/interface/GameInterface.h"
#include "game_ui/interface/InterfaceNeighbours.h"
#include "game_ui/interface/InterfaceShell.h"
#include "platform/Clipboard.h"
#include "script/LuaScriptEvent.h"
#include "script/LuaScriptHost.h"
#include "tests/support/game_ui/RecordingNeighbours.h"
#include "tests/support/world/PlayerMovementWorld.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/definitions/TextDefs.h"
#include "ui/widgets/TextEditBox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace InputTest;
using qm_interface::InterfaceRawInput;
using qm_interface::KeyRecord;

class InterfaceInputRouting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_interface.emplace(shell, neighbours, "qm_interface_input");
        ASSERT_NE(CorvUi::CorvelInterface::Get(), nullptr);
        world.TakeSent();
    }
    void TearDown() override { m_interface.reset(); }

    CorvUi::CorvelInterface& Ui() { return *CorvUi::CorvelInterface::Get(); }
    LuaScriptHost& Host() { return *Ui().GetLuaHost(); }
    bool Run(const std::string& code) { return Host().RunString(code.c_str(), code.size(), "test"); }
    std::u16string ReadWide(const char* name)
    {
        LuaVariablePath path;
        std::u16string value;
        Host().MakeVariablePath(0, path, name);
        Host().ReadWString(path, value);
        return value;
    }
    double ReadNumber(const char* name)
    {
        LuaVariablePath path;
        double value = -1.0;
        Host().MakeVariablePath(0, path, name);
        Host().ReadNumber(path, value);
        return value;
    }

    bool Key(uint16_t code, bool pressed)
    {
        InterfaceRawInput input;
        input.deviceId = 1;
        input.code = code;
        input.pressed = pressed;
        input.isButton = true;
        return qm_interface::OnRawDeviceData(input);
    }
    bool Button(uint16_t button, bool pressed)
    {
        InterfaceRawInput input;
        input.deviceId = 2;
        input.code = button;
        input.pressed = pressed;
        input.isButton = true;
        return qm_interface::OnRawDeviceData(input);
    }
    bool Wheel(int32_t delta)
    {
        InterfaceRawInput input;
        input.deviceId = 2;
        input.code = 2;
        input.values[3] = delta;
        return qm_interface::OnRawDeviceData(input);
    }
    bool Move(int32_t x, int32_t y)
    {
        shell.mouseX = x;
        shell.mouseY = y;
        InterfaceRawInput input;
        input.deviceId = 2;
        input.code = 0;
        input.values[3] = 1;
        return qm_interface::OnRawDeviceData(input);
    }
    void Raise(uint32_t eventId)
    {
        Event event(eventId);
        shell.bus.Dispatch(event);
    }
    size_t CountDispatched(uint32_t id)
    {
        return static_cast<size_t>(std::count(shell.bus.dispatched.begin(), shell.bus.dispatched.end(), id));
    }
    CorvUi::Window& AddWindow(const std::string& name, int x, int y, int width, int height)
    {
        auto def = WindowTest::MakeDef(name, width, height);
        WindowTest::AddAnchorDef(*def, "topleft", "", "topleft", x, y);
        defs.push_back(def);
        CorvUi::Window& root = *Ui().GetRootWindow();
        auto window = CorvUi::MakeWindow<CorvUi::Window>(*def, Ui().MakeCreationInfo(&root));
        CorvUi::Window& made = *window;
        root.AttachChild(std::move(window));
        root.ProcessLayout();
        return made;
    }

    ScopedPlayerMovementWorld world;
    InputShell shell;
    InputNeighbours neighbours;
    std::vector<std::shared_ptr<CorvUi::WindowDef>> defs;
    std::optional<ScopedInputInterface> m_interface;
};

constexpr uint32_t kRecordKey = 0x2000E;
constexpr uint32_t kKeyRecorded = 0x2000F;
constexpr uint32_t kKeyCancelRecord = 0x20010;

TEST_F(InterfaceInputRouting, EscapeWhileRecordingRecordsAnEmptyBindingAndEndsRecording)
{
    Raise(kRecordKey);
    EXPECT_TRUE(qm_interface::IsKeyRecording());
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"CaptureDevice 1", "CaptureDevice 2"}));
    EXPECT_TRUE(Key(0x01, true));
    EXPECT_FALSE(qm_interface::IsKeyRecording());
    EXPECT_TRUE(shell.recorded.empty()) << "an empty record has no text to look up";
    EXPECT_EQ(ReadWide("SystemData.RecordedKey"), u"");
    EXPECT_EQ(ReadWide("SystemData.RecordedKeySmallDisplay"), u"");
    EXPECT_EQ(CountDispatched(kKeyRecorded), 1u);
    EXPECT_EQ(neighbours.Count("OfferKeyToHotbar"), 0);
    // The next update gives the captured devices back.
    shell.calls.clear();
    qm_interface::UpdateInterface(0.016f);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"ReleaseDevice 1", "ReleaseDevice 2"}));
}

TEST_F(InterfaceInputRouting, AChordRecordsEveryModifierOnTheSideOfTheModifierThatBeganIt)
{
    ASSERT_TRUE(Run("SystemData.IsRecordingSettings = true"));
    Raise(kRecordKey);
    Key(0xB8, true); // Right Alt
    Key(0x1D, true); // Left Ctrl
    EXPECT_EQ(qm_interface::GetModifierWord(), qm_interface::kModifierAlt | qm_interface::kModifierCtrl);
    Key(0x13, true); // R
    ASSERT_EQ(shell.recorded.size(), 1u);
    const KeyRecord& record = shell.recorded[0];
    EXPECT_EQ(record.device, 1);
    ASSERT_EQ(record.count, 3);
    EXPECT_EQ(record.codes[0], 0xB8);
    EXPECT_EQ(record.codes[1], 0x9D);
    EXPECT_EQ(record.codes[2], 0x13);
    EXPECT_EQ(ReadWide("SystemData.RecordedKey"), u"Key");
    EXPECT_EQ(ReadNumber("SystemData.BindingConflictHotbarId"), 7.0);
    EXPECT_EQ(ReadNumber("SystemData.BindingConflictItemIndex"), 2.0);
    // Releasing the modifiers clears the word; a lone left Shift then records on the left.
    Key(0xB8, false);
    Key(0x1D, false);
    EXPECT_EQ(qm_interface::GetModifierWord(), 0u);
    Key(0x36, true); // Right Shift
    const KeyRecord shifted = qm_interface::BuildKeyboardRecord(0x1E);
    ASSERT_EQ(shifted.count, 2);
    EXPECT_EQ(shifted.codes[0], 0x36);
}

TEST_F(InterfaceInputRouting, AMouseButtonPressedWhileRecordingCancelsIt)
{
    Raise(kRecordKey);
    Button(0, true);
    EXPECT_FALSE(qm_interface::IsKeyRecording());
    EXPECT_EQ(CountDispatched(kKeyCancelRecord), 1u);
    // The middle button records on its release.
    Raise(kRecordKey);
    Button(2, true);
    EXPECT_TRUE(qm_interface::IsKeyRecording());
    Button(2, false);
    EXPECT_FALSE(qm_interface::IsKeyRecording());
    ASSERT_EQ(shell.recorded.size(), 1u);
    EXPECT_EQ(shell.recorded[0].device, 2);
    EXPECT_EQ(shell.recorded[0].codes[0], 2);
}

TEST_F(InterfaceInputRouting, WithTheKeyboardHeldByATextBoxKeysNeverReachTheBindings)
{
    Key(0x13, true);
    EXPECT_EQ(neighbours.Count("OfferKeyToHotbar"), 1);
    EXPECT_EQ(neighbours.Count("OfferKeyToMacros"), 1);
    // The focus raises 0x40006 through the event processor.
    CorvUi::Window& box = AddWindow("NameBox", 0, 0, 100, 20);
    Ui().AssignFocus(box, true);
    EXPECT_TRUE(qm_interface::IsKeyboardCaptured());
    Key(0x13, true);
    Key(0x14, true);
    EXPECT_EQ(neighbours.Count("OfferKeyToHotbar"), 1);
    EXPECT_EQ(neighbours.Count("OfferKeyToMacros"), 1);
    Ui().AssignFocus(box, false);
    EXPECT_FALSE(qm_interface::IsKeyboardCaptured());
    Key(0x13, true);
    EXPECT_EQ(neighbours.Count("OfferKeyToHotbar"), 2);
}

TEST_F(InterfaceInputRouting, AReleaseOverAnotherObjectArmsNoContextMenu)
{
    neighbours.underCursor = 0x40000001;
    Button(0, true);
    EXPECT_EQ(qm_interface::GetLeftPressedObject(), 0x40000001u);
    neighbours.underCursor = 0x40000002;
    Button(0, false);
    EXPECT_EQ(qm_interface::GetPendingContextMenuObject(), 0u);
    EXPECT_EQ(qm_interface::GetLeftPressedObject(), 0u);

    // Later than a double click would be.
    shell.now += 1.0;
    neighbours.underCursor = 0x40000001;
    Button(0, true);
    Button(0, false);
    EXPECT_EQ(qm_interface::GetPendingContextMenuObject(), 0x40000001u);
    // The pending request goes out after its delay while the object is still under the cursor.
    qm_interface::UpdatePlayInterface(0.6f);
    EXPECT_EQ(world.TakeSent(), (Bytes{0xBF, 0x00, 0x09, 0x00, 0x13, 0x40, 0x00, 0x00, 0x01}));
    EXPECT_EQ(neighbours.Count("SetObjectMouseClickData"), 2);
    EXPECT_EQ(neighbours.Count("TargetClickAt"), 2);
}

TEST_F(InterfaceInputRouting, ReleasesHalfASecondApartOverOneWindowMakeADoubleClick)
{
    struct Case
    {
        double gap;
        int uses;
    };
    for (const Case& c : {Case{0.4, 1}, Case{0.6, 0}})
    {
        neighbours.Reset();
        qm_interface::ResetInputState();
        shell.now = 100.0;
        Button(0, true);
        Button(0, false);
        shell.now += c.gap;
        Button(0, true);
        Button(0, false);
        EXPECT_EQ(neighbours.Count("UseObjectUnderCursor"), c.uses) << c.gap;
    }
}

TEST_F(InterfaceInputRouting, ADoubleClickNeedsTheSameWindowUnderTheMouse)
{
    AddWindow("Bag", 0, 0, 100, 100);
    AddWindow("Book", 200, 0, 100, 100);
    shell.mouseX = 10;
    shell.mouseY = 10;
    Move(10, 10);
    Button(0, true);
    Button(0, false);
    Move(210, 10);
    shell.now += 0.2;
    Button(0, true);
    Button(0, false);
    EXPECT_EQ(neighbours.Count("UseObjectUnderCursor"), 0);
    EXPECT_EQ(shell.cursorKind, 6) << "a window under the mouse shows the interface cursor";
    Move(500, 500);
    EXPECT_EQ(shell.cursorKind, 100);
}

TEST_F(InterfaceInputRouting, HoldingTheRightButtonBesideThePlayerSteersHimAndReleasingStops)
{
    ASSERT_NE(world.movement, nullptr);
    world.movement->SetPlayerPosition(100, 100, 0, 4);
    shell.mouseX = 700;
    shell.mouseY = 300;
    EXPECT_FALSE(Button(1, true));
    EXPECT_EQ(world.movement->GetAutorunState(), 1);
    EXPECT_EQ(world.movement->GetMouseDirection(), 1);
    EXPECT_EQ(CountDispatched(0x30014), 1u);
    // Left press and release while steering advance the autorun modes.
    Button(0, true);
    EXPECT_EQ(world.movement->GetAutorunState(), 2);
    Button(0, false);
    EXPECT_EQ(world.movement->GetAutorunState(), 3);
    Button(1, false);
    EXPECT_EQ(world.movement->GetAutorunState(), 4);

    // Right press and release alone: back to mode 0, the steering stopped.
    world.shell.autorun = false;
    Button(1, true);
    EXPECT_EQ(world.movement->GetAutorunState(), 1);
    Button(1, false);
    EXPECT_EQ(world.movement->GetAutorunState(), 0);
    EXPECT_EQ(world.movement->GetMouseDirection(), 8);
}

TEST_F(InterfaceInputRouting, ARightPressOnThePlayerDoesNotSteer)
{
    neighbours.underCursor = ScopedPlayerMovementWorld::kPlayerSerial;
    Button(1, true);
    EXPECT_EQ(world.movement->GetAutorunState(), 0);
    EXPECT_EQ(world.movement->GetMouseDirection(), 8);
}

TEST_F(InterfaceInputRouting, ALostMouseStopsTheSteeringAndALostKeyboardForgetsTheModifiers)
{
    world.shell.autorun = false;
    shell.mouseX = 700;
    shell.mouseY = 300;
    Button(1, true);
    ASSERT_NE(world.movement->GetMouseDirection(), 8);
    qm_interface::InterfaceDeviceLostEvent mouseLost(2);
    qm_interface::GetCharacterHandler(); // the handlers live as long as the program
    qm_interface::ProcessDeviceLost(2);
    EXPECT_EQ(world.movement->GetMouseDirection(), 8);
    Key(0x2A, true);
    qm_interface::ProcessDeviceLost(1);
    EXPECT_EQ(qm_interface::GetModifierWord(), 0u);
    EXPECT_EQ(qm_interface::GetModifierSide(), qm_interface::kSideNone);
}

TEST_F(InterfaceInputRouting, TheWheelRunsTheActionOfItsDirectionWhenTheUiDoesNotTakeIt)
{
    const std::vector<std::string> expected = {
        "zoom 2",           "zoom -2",      "cycle 1 next",     "cycle 1 previous", "cycle 2 next",
        "cycle 2 previous", "cycle 6 next", "cycle 6 previous", "action 31",        "action 29",
        "action 30",        "action 32",    "action 33",
    };
    for (int32_t action = 0; action <= 12; ++action)
    {
        neighbours.actions.clear();
        shell.wheelUp = action;
        shell.wheelDown = -1;
        Wheel(120);
        Wheel(-240);
        ASSERT_EQ(neighbours.actions.size(), 1u) << action;
        EXPECT_EQ(neighbours.actions[0], expected[static_cast<size_t>(action)]);
    }
    neighbours.actions.clear();
    shell.wheelDown = 13;
    Wheel(-120);
    EXPECT_TRUE(neighbours.actions.empty());
    // Over a window the UI takes the wheel.
    shell.wheelUp = 0;
    AddWindow("Panel", 0, 0, 100, 100);
    shell.mouseX = 10;
    shell.mouseY = 10;
    EXPECT_TRUE(Wheel(120));
    EXPECT_TRUE(neighbours.actions.empty());
}

TEST_F(InterfaceInputRouting, EnterStartsTheChatAndSlashStartsItWithItsCharacter)
{
    CorvUi::Window& box = AddWindow("Entry", 0, 0, 100, 20);
    ASSERT_TRUE(Run("Typed = {} function OnEnter() Typed[#Typed + 1] = 'enter' end"));
    qm_interface::InterfaceCharacterEvent enter(13, 0);
    qm_interface::GetCharacterHandler()->HandleEvent(enter);
    EXPECT_EQ(CountDispatched(0x1000D), 1u);
    EXPECT_EQ(CountDispatched(CorvUi::kEventEnterKeyProcessed), 0u) << "Enter in play only starts the chat";
    qm_interface::ProcessCharacter(u'/', 0);
    EXPECT_EQ(CountDispatched(0x1000D), 2u);
    // Outside the play state Enter goes to the UI.
    shell.playing = false;
    qm_interface::ProcessCharacter(13, 0);
    EXPECT_EQ(CountDispatched(0x1000D), 2u);
    EXPECT_EQ(CountDispatched(CorvUi::kEventEnterKeyProcessed), 1u);
    (void)box;
}

TEST_F(InterfaceInputRouting, WithLegacyChatTypingInPlayFocusesTheChatBoxButNavigationKeysDoNot)
{
    shell.legacyChat = true;
    CorvUi::Window& box = AddWindow("ChatEntry", 0, 0, 100, 20);
    neighbours.chatBox = &box;
    qm_interface::ProcessCharacter(0x26, 1); // up arrow
    EXPECT_EQ(CountDispatched(0x1000D), 0u);
    EXPECT_EQ(Ui().GetFocusWindow(), nullptr);
    qm_interface::ProcessCharacter(u'a', 0);
    EXPECT_EQ(CountDispatched(0x1000D), 1u);
    EXPECT_EQ(Ui().GetFocusWindow(), &box);
    EXPECT_TRUE(qm_interface::IsKeyboardCaptured()) << "the focus holds the keyboard";
    // The box has the keyboard now: the next characters only reach the UI.
    qm_interface::ProcessCharacter(u'b', 0);
    EXPECT_EQ(CountDispatched(0x1000D), 1u);
}

// Characters, navigation keys and the modifiers the keyboard handler keeps reach a focused edit
// box through the character routing: a typed pair, Shift+Left selecting, Ctrl+C and Ctrl+V
// through the clipboard.
TEST_F(InterfaceInputRouting, TypedKeysReachTheFocusedEditBoxWithTheirModifiers)
{
    class Clipboard final : public IClipboard
    {
    public:
        bool HasText() override { return !text.empty(); }
        bool GetText(std::string& utf8) override
        {
            utf8 = text;
            return !text.empty();
        }
        bool SetText(const std::string& utf8) override
        {
            text = utf8;
            return true;
        }
        std::string text;
    } clipboard;
    shell.playing = false;
    auto def = std::make_shared<CorvUi::EditBoxDef>();
    def->name = "Account";
    defs.push_back(def);
    auto made = CorvUi::MakeWindow<CorvUi::TextEditBox>(*def, Ui().MakeCreationInfo(Ui().GetRootWindow()));
    ASSERT_NE(made, nullptr);
    ScopedService<IClipboard> installedClipboard(&clipboard);
    auto& box = static_cast<CorvUi::TextEditBox&>(*Ui().GetRootWindow()->AttachChild(std::move(made)));
    Ui().AssignFocus(box, true);
    for (char16_t unit : std::u16string(u"hi\U0001F600"))
        qm_interface::ProcessCharacter(unit, 0);
    EXPECT_EQ(box.GetText(), u"hi\U0001F600");
    Key(0x2A, true); // left Shift
    qm_interface::ProcessCharacter(0x25, 1);
    qm_interface::ProcessCharacter(0x25, 1);
    Key(0x2A, false);
    EXPECT_EQ(box.GetSelectedText(), u"i\U0001F600");
    Key(0x1D, true); // left Ctrl
    qm_interface::ProcessCharacter(3, 0);
    Key(0x1D, false);
    EXPECT_EQ(clipboard.text, "i\xF0\x9F\x98\x80");
    qm_interface::ProcessCharacter(0x23, 1); // End
    Key(0x1D, true);
    qm_interface::ProcessCharacter(0x16, 0);
    Key(0x1D, false);
    EXPECT_EQ(box.GetText(), u"hi\U0001F600i\U0001F600");
}

TEST_F(InterfaceInputRouting, ARenameSendsTheScriptsNameCutToThirtyOneCharacters)
{
    ASSERT_TRUE(Run("WindowData = WindowData or {} WindowData.Pets = {RenameId = 0x1234, "
                    "Name = towstring('Rex')}"));
    Raise(0x10034);
    const Bytes sent = world.TakeSent();
    ASSERT_GE(sent.size(), 9u);
    EXPECT_EQ(sent[0], 0x75);
    EXPECT_EQ((Bytes{sent[1], sent[2], sent[3], sent[4]}), (Bytes{0x00, 0x00, 0x12, 0x34}));
    EXPECT_EQ((Bytes{sent[5], sent[6], sent[7], sent[8]}), (Bytes{'R', 'e', 'x', 0}));
}

TEST_F(InterfaceInputRouting, TheContextMenuAnswerAndTheEncodedCommandsAreSentByteExact)
{
    ASSERT_TRUE(Run(
        "WindowData = WindowData or {} WindowData.ContextMenu = {objectId = 0x40001234, returnCode = 7}"));
    Raise(0x1001F);
    EXPECT_EQ(world.TakeSent(), (Bytes{0xBF, 0x00, 0x0B, 0x00, 0x15, 0x40, 0x00, 0x12, 0x34, 0x00, 0x07}));
    Raise(0x10020);
    EXPECT_EQ(world.TakeSent(), (Bytes{0xD7, 0x00, 0x09, 0x00, 0x00, 0x10, 0x00, 0x00, 0x32}));
    Raise(0x10023);
    EXPECT_EQ(world.TakeSent(), (Bytes{0xD7, 0x00, 0x09, 0x00, 0x00, 0x10, 0x00, 0x00, 0x28}));
    Raise(0x10044);
    EXPECT_EQ(world.TakeSent(), (Bytes{0xFA}));
    Raise(0x10021);
    const Bytes help = world.TakeSent();
    ASSERT_EQ(help.size(), 258u);
    EXPECT_EQ(help[0], 0x9B);
    EXPECT_EQ(std::count(help.begin() + 1, help.end(), 0), 257);
}

TEST_F(InterfaceInputRouting, TheThreeGlobalChatStanzasAreSentByteExact)
{
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
    EXPECT_EQ(qm_interface::BuildPresenceStanza("me@chat", 1),
              declaration + "<varrow_stanza><presence from=\"me@chat\" show=\"1\" /></varrow_stanza>");
    EXPECT_EQ(qm_interface::BuildAddFriendStanza(),
              declaration + "<varrow_stanza><iq to=\"Blank\" type=\"4\" /></varrow_stanza>");
    EXPECT_EQ(
        qm_interface::BuildRemoveFriendStanza("me@chat", 1700000000u, "bob@chat", "Bob"),
        declaration +
            "<varrow_stanza><iq from=\"me@chat\" id=\"iq_1700000000\" type=\"2\" version=\"1\">"
            "<query xmlns=\"jabber:iq:roster\"><item jid=\"bob@chat\" name=\"Bob\" subscription=\"4\" />"
            "</query></iq></varrow_stanza>");

    const auto expectStanza = [&](uint8_t type, const std::string& text)
    {
        Bytes expected = {0xF9, 0, 0, type};
        expected.insert(expected.end(), text.begin(), text.end());
        expected.push_back(0);
        expected[1] = static_cast<uint8_t>(expected.size() >> 8);
        expected[2] = static_cast<uint8_t>(expected.size() & 0xFF);
        EXPECT_EQ(world.TakeSent(), expected);
    };
    Raise(0x10045);
    expectStanza(0, qm_interface::BuildPresenceStanza("me@chat", 1));
    EXPECT_EQ(neighbours.presence, 1);
    Raise(0x10045);
    expectStanza(0, qm_interface::BuildPresenceStanza("me@chat", 0));
    Raise(0x10046);
    expectStanza(2, qm_interface::BuildAddFriendStanza());
    ASSERT_TRUE(Run("WindowData = WindowData or {} WindowData.RemoveGChatIndex = 2"));
    Raise(0x10047);
    expectStanza(2, qm_interface::BuildRemoveFriendStanza("me@chat", 1700000000u, "bob@chat", "Bob"));
}

TEST_F(InterfaceInputRouting, RemovingGlobalChatFriendZeroOrBeyondTheRosterSendsNothing)
{
    for (const char* index : {"0", "3", "-1"})
    {
        ASSERT_TRUE(Run(std::string("WindowData = WindowData or {} WindowData.RemoveGChatIndex = ") + index));
        Raise(0x10047);
        EXPECT_TRUE(world.TakeSent().empty()) << index;
    }
    // Not connected: no stanza at all.
    neighbours.chatConnected = false;
    Raise(0x10045);
    Raise(0x10046);
    EXPECT_TRUE(world.TakeSent().empty());
}

TEST_F(InterfaceInputRouting, LogOutResetsTheLoginQueuesTheReloadAndPlaysTheLogOutMusic)
{
    Raise(0x10004);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"ChangeToLoginState"}));
    EXPECT_EQ(neighbours.Count("ClearPartyMembers"), 1);
    EXPECT_EQ(neighbours.Count("ResetGlobalChatChannel"), 1);
    EXPECT_EQ(neighbours.Count("DisconnectGlobalChat"), 1);
    EXPECT_EQ(neighbours.Count("PublishGlobalChatPresence"), 1);
    EXPECT_EQ(neighbours.actions, (std::vector<std::string>{"model 20 0", "music 8"}));
    // The reload waits in the UI host's queue for its next update, which hands it to the
    // interface event processor.
    EXPECT_EQ(CountDispatched(0x40003), 0u);
    EXPECT_EQ(neighbours.Count("PublishHotbarIds"), 0);
    Ui().Update(0.016f);
    EXPECT_EQ(CountDispatched(0x40003), 1u);
    EXPECT_EQ(neighbours.Count("PublishHotbarIds"), 1) << "the interface reloaded";
}

TEST_F(InterfaceInputRouting, TheTargetCursorEventsSetTheModeAndExitGameClearsTheRunFlag)
{
    Raise(0x2002C);
    EXPECT_EQ(qm_interface::GetTargetCursorMode(), 2);
    Raise(0x2002B);
    EXPECT_EQ(qm_interface::GetTargetCursorMode(), 1);
    Raise(0x2002A);
    EXPECT_EQ(qm_interface::GetTargetCursorMode(), 0);
    Raise(0x10003);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"ClearRunFlag"}));
    Raise(0x10006);
    EXPECT_EQ(CountDispatched(0x30017), 1u);
}
} // namespace
