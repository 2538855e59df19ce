// The input devices through the real window path: device events, characters, the system-key
// swallowing, focus loss and regain with the keyboard resynchronisation, and the name tables.
#include "InputTestFixture.h"

#include "app/input/KeyNames.h"
#include "app/input/KeyboardDeviceWin32.h"
#include "app/input/MouseDeviceWin32.h"
#include "platform/input/BufferedInputDevice.h"
#include "platform/window/Window.h"

using namespace inputtest;

namespace
{
using Lines = std::vector<std::string>;
using InputSystemTest = InputTest;
} // namespace

TEST_F(InputSystemTest, InputMakesTwoAcquiredDevicesAndHooksTheWindow)
{
    ASSERT_EQ(GetInputDevices().size(), 2u);
    EXPECT_EQ(GetInputDevices()[0]->GetDeviceId(), 1);
    EXPECT_EQ(GetInputDevices()[1]->GetDeviceId(), 2);
    EXPECT_TRUE(GetKeyboardDevice()->IsAcquired());
    EXPECT_TRUE(GetMouseDevice()->IsAcquired());
    EXPECT_EQ(GetKeyboardDevice()->GetButtonCount(), 256);
    EXPECT_EQ(GetMouseDevice()->GetButtonCount(), 5);
    EXPECT_EQ(GetMouseDevice()->GetAxisCount(), 3);
    EXPECT_EQ(GetKeyboardDevice()->GetGuidText().size(), 38u);
    EXPECT_EQ(GetKeyboardDevice()->GetGuidText().front(), '{');
    EXPECT_NE(GetKeyboardDevice()->GetGuidText(), GetMouseDevice()->GetGuidText());
    EXPECT_EQ(GetWindowHooks().GetCount(), 2u) << "the input hook and the input method's";

    ShutdownInput();
    EXPECT_EQ(GetInputEventProcessor(), nullptr);
    EXPECT_EQ(GetActionMapper(), nullptr);
    EXPECT_TRUE(GetInputDevices().empty());
    EXPECT_EQ(GetWindowHooks().GetCount(), 0u);
}

TEST_F(InputSystemTest, PageUpPostsANavigationCharacterBesidesItsButtonEvent)
{
    Key(kPageUp, true);
    Key(kPageUp, false);
    Frame();
    EXPECT_EQ(Take(), (Lines{"char 1 0x0021", "button 1 201 1", "button 1 201 0"}));
}

TEST_F(InputSystemTest, NavigationKeysAreTheVirtualKeyCodes)
{
    const struct
    {
        uint8_t code;
        const char* line;
    } rows[] = {
        {201, "char 1 0x0021"},
        {209, "char 1 0x0022"},
        {207, "char 1 0x0023"},
        {199, "char 1 0x0024"},
        {203, "char 1 0x0025"},
        {200, "char 1 0x0026"},
        {205, "char 1 0x0027"},
        {208, "char 1 0x0028"},
        {210, "char 1 0x002d"},
        {211, "char 1 0x002e"},
        {kKeyA, nullptr},
        // Enter has no text of its own: the window makes its character from the key.
        {28, "char 0 0x000d"},
    };
    for (const auto& row : rows)
    {
        Key(row.code, true);
        PumpMessages();
        const Lines lines = Take();
        if (row.line == nullptr)
        {
            EXPECT_TRUE(lines.empty()) << int(row.code);
        }
        else
        {
            EXPECT_EQ(lines, Lines{row.line}) << int(row.code);
        }
        Key(row.code, false);
        Frame();
        Take();
    }
}

TEST_F(InputSystemTest, TypedTextArrivesAsUtf16CharactersInOrder)
{
    // "ab", a double-byte character of a Japanese code page and a character outside the
    // basic plane.
    Text("ab\xE3\x81\x82\xF0\x9F\x98\x80");
    Frame();
    EXPECT_EQ(Take(),
              (Lines{"char 0 0x0061", "char 0 0x0062", "char 0 0x3042", "char 0 0xd83d", "char 0 0xde00"}));
}

TEST_F(InputSystemTest, MouseMotionWheelAndButtonsBecomeAxisAndButtonEvents)
{
    Motion(7, -4);
    Wheel(1);
    MouseButton(SDL_BUTTON_LEFT, true);
    MouseButton(SDL_BUTTON_RIGHT, true);
    MouseButton(SDL_BUTTON_MIDDLE, true);
    MouseButton(SDL_BUTTON_X1, true);
    MouseButton(SDL_BUTTON_X2, true);
    MouseButton(SDL_BUTTON_LEFT, false);
    Frame();
    EXPECT_EQ(Take(), (Lines{"axis 2 0 7", "axis 2 1 -4", "axis 2 2 120", "button 2 0 1", "button 2 1 1",
                             "button 2 2 1", "button 2 3 1", "button 2 4 1", "button 2 0 0"}));
    EXPECT_TRUE(GetMouseDevice()->IsButtonDown(4));
    EXPECT_FALSE(GetMouseDevice()->IsButtonDown(0));
}

TEST_F(InputSystemTest, SystemKeysAreSwallowedSoAltF4DoesNotCloseTheWindow)
{
    Key(kLeftAlt, true, KMOD_LALT);
    Key(kKeyF4, true, KMOD_LALT);
    Key(kKeyF4, false, KMOD_LALT);
    Key(kLeftAlt, false);
    Frame();
    EXPECT_NE(GetMainWindow(), 0u);
    // The keyboard still sees the keys.
    EXPECT_EQ(Take(), (Lines{"button 1 56 1", "button 1 62 1", "button 1 62 0", "button 1 56 0"}));

    // Without the input hook the system's handling closes the window.
    ShutdownInput();
    Key(kLeftAlt, true, KMOD_LALT);
    Key(kKeyF4, true, KMOD_LALT);
    PumpMessages();
    EXPECT_EQ(GetMainWindow(), 0u);
}

TEST_F(InputSystemTest, FocusLossIsReportedOnceAndRegainResynchronisesTheKeyboard)
{
    Key(kKeyA, true);
    Key(kKeyB, true);
    Frame();
    EXPECT_EQ(Take(), (Lines{"button 1 30 1", "button 1 48 1"}));

    // A is released and Q pressed while another window has the focus.
    Focus(false);
    Key(kKeyA, false);
    Key(kKeyQ, true);
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(Take(), (Lines{"lost 1", "lost 2"})) << "one loss report per device, however long it lasts";

    Focus(true);
    Frame();
    EXPECT_EQ(Take(), (Lines{"acquired 1", "button 1 16 1", "button 1 30 0", "acquired 2"}));
    Frame();
    EXPECT_TRUE(Take().empty()) << "the stale buffers were flushed";

    // A new loss is reported again after a successful read.
    Focus(false);
    Frame();
    EXPECT_EQ(Take(), (Lines{"lost 1", "lost 2"}));
}

TEST_F(InputSystemTest, APollReacquiresWhenTheWindowIsInTheForegroundAgain)
{
    GetKeyboardDevice()->Unacquire();
    GetMouseDevice()->Unacquire();
    Key(kKeyA, true);
    Frame();
    // The first read fails and the device is acquired again; the press that came while no one
    // held the device arrives through the resynchronisation of the key states.
    EXPECT_EQ(Take(), (Lines{"acquired 1", "button 1 30 1", "acquired 2"}));
    Key(kKeyA, false);
    Frame();
    EXPECT_EQ(Take(), (Lines{"button 1 30 0"}));
}

TEST_F(InputSystemTest, WithoutPlatformInputThereAreNoDeviceEventsButCharactersStillArrive)
{
    ShutdownInput();
    UnregisterWindowClass(); // the event system stops, so no device can be made
    ASSERT_FALSE(plat::IsInputAvailable());
    InitInput();
    recorder.Attach(GetInputEventProcessor());
    ASSERT_EQ(GetInputDevices().size(), 2u);
    EXPECT_FALSE(GetKeyboardDevice()->HasDevice());
    EXPECT_FALSE(GetMouseDevice()->HasDevice());
    EXPECT_FALSE(GetKeyboardDevice()->Acquire());
    EXPECT_FALSE(GetMouseDevice()->Unacquire());
    EXPECT_FALSE(GetKeyboardDevice()->SetCooperativeLevel(0));
    UpdateInput(16);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(GetInputButtonName(1, 200), u"Up") << "names do not need the device";

    MainWindowProcedure(GetMainWindow(), WM_CHAR, 'x', 1);
    EXPECT_EQ(Take(), (Lines{"char 0 0x0078"}));
}

TEST_F(InputSystemTest, KeyNameTableIsExact)
{
    const auto table = input::GetKeyNameTable();
    EXPECT_EQ(table.size(), 144u);
    const struct
    {
        uint16_t code;
        const char16_t* name;
    } rows[] = {
        {1, u"Escape"},
        {2, u"1"},
        {11, u"0"},
        {14, u"BackSpace"},
        {28, u"Return"},
        {29, u"Left Control"},
        {41, u"`"},
        {43, u"\\"},
        {55, u"*"},
        {58, u"Caps Lock"},
        {68, u"F10"},
        {74, u"Num Pad: -"},
        {78, u"Num Pad: Plus"},
        {83, u"Num Pad: ."},
        {84, u""},
        {86, u"OEM_102"},
        {88, u"F12"},
        {100, u"F13"},
        {112, u"KANA"},
        {126, u"ABNT_C2"},
        {141, u"Num Pad: ="},
        {146, u":"},
        {156, u"Num Pad: Enter"},
        {157, u"Right Control"},
        {179, u"Num Pad: ,"},
        {181, u"Num Pad: /"},
        {183, u"Print Screen"},
        {184, u"Right Alt"},
        {197, u"Pause"},
        {200, u"Up"},
        {201, u"Page Up"},
        {209, u"Page Dn"},
        {219, u"Left Win"},
        {227, u"WAKE"},
        {230, u"WEBFAVPROTES"},
        {237, u"MEDIASELECT"},
        {238, u""},
        {0, u""},
        {300, u""},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(GetInputButtonName(1, row.code), std::u16string(row.name)) << row.code;
    }
    // Every entry's name turns back into its code.
    for (const input::KeyName& entry : table)
    {
        EXPECT_EQ(GetKeyboardDevice()->GetButtonByName(entry.name), entry.code) << entry.code;
    }
    EXPECT_EQ(GetKeyboardDevice()->GetButtonByName(u"up"), 0) << "names match exactly";
    EXPECT_EQ(GetKeyboardDevice()->GetButtonByName(u""), 0);
}

TEST_F(InputSystemTest, MouseButtonNamesAndLookUpByContainedName)
{
    const char16_t* names[] = {u"Left Mouse Button", u"Right Mouse Button", u"Middle Mouse Button",
                               u"Mouse Button 4", u"Mouse Button 5"};
    for (uint16_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(GetInputButtonName(2, i), std::u16string(names[i]));
    }
    EXPECT_EQ(GetInputButtonName(2, 5), u"");
    EXPECT_EQ(GetInputButtonName(3, 0), u"") << "no device has id 3";
    const input::MouseDeviceWin32* mouse = GetMouseDevice();
    EXPECT_EQ(mouse->GetButtonByName(u"Left Mouse Button"), 0);
    EXPECT_EQ(mouse->GetButtonByName(u"Shift+Right Mouse Button"), 1);
    EXPECT_EQ(mouse->GetButtonByName(u"Mouse Button 5"), 4);
    EXPECT_EQ(mouse->GetButtonByName(u"Mouse"), 0);
}
