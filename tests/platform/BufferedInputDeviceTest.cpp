// The buffered input devices and the key messages, driven by synthetic SDL events through the
// window's pump: the key-code table, acquisition with the focus, buffered data in order, the
// one-time loss report, the key-state snapshot, and Alt+F4's default handling.
#include "platform/input/BufferedInputDevice.h"
#include "platform/input/KeyCodes.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<WindowMessage> g_messages;

LResult RecordingProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    g_messages.push_back(WindowMessage{window, message, wParam, lParam});
    return plat::DefWindowProc(window, message, wParam, lParam);
}

class BufferedInputDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_messages.clear();
        ASSERT_TRUE(plat::InitVideo());
        ASSERT_TRUE(plat::RegisterWindowClass("INPUTWIN", RecordingProcedure, 102));
        m_window = plat::CreateWindow(0, "INPUTWIN", "t", WS_POPUP, 0, 0, 100, 100);
        ASSERT_NE(m_window, 0u);
    }

    void TearDown() override
    {
        if (plat::IsWindow(m_window))
        {
            plat::DestroyWindow(m_window);
        }
        plat::UnregisterWindowClass("INPUTWIN");
        plat::ShutdownVideo();
    }

    void Pump()
    {
        WindowMessage message;
        while (plat::PeekMessage(message))
        {
            plat::DispatchMessage(message);
        }
    }

    void Focus(bool gained)
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        event.window.windowID = m_window;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    void Key(SDL_Scancode scancode, bool down, uint16_t mod = 0, uint8_t repeat = 0)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = m_window;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat;
        event.key.keysym.scancode = scancode;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    std::vector<plat::InputElement> ReadAll(plat::BufferedInputDevice& device, plat::InputResult& result)
    {
        std::vector<plat::InputElement> elements(64);
        uint32_t count = 64;
        result = device.GetDeviceData(elements.data(), count);
        elements.resize(count);
        return elements;
    }

    WindowHandle m_window = 0;
};

std::vector<std::pair<uint32_t, uint32_t>> OffsetsAndData(const std::vector<plat::InputElement>& elements)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const plat::InputElement& e : elements)
    {
        out.emplace_back(e.offset, e.data);
    }
    return out;
}

} // namespace

TEST(KeyCodesTest, ScancodesBecomeTheGamesKeyCodesAndVirtualKeys)
{
    struct Row
    {
        SDL_Scancode scancode;
        uint8_t keyCode;
        uint8_t virtualKey;
    };
    const Row rows[] = {
        {SDL_SCANCODE_ESCAPE, 1, 0x1B},      {SDL_SCANCODE_A, 30, 'A'},
        {SDL_SCANCODE_LCTRL, 29, 0x11},      {SDL_SCANCODE_RCTRL, 157, 0x11},
        {SDL_SCANCODE_LSHIFT, 42, 0x10},     {SDL_SCANCODE_RSHIFT, 54, 0x10},
        {SDL_SCANCODE_LALT, 56, 0x12},       {SDL_SCANCODE_RALT, 184, 0x12},
        {SDL_SCANCODE_UP, 200, 0x26},        {SDL_SCANCODE_PAGEUP, 201, 0x21},
        {SDL_SCANCODE_PAGEDOWN, 209, 0x22},  {SDL_SCANCODE_PRINTSCREEN, 183, 0x2C},
        {SDL_SCANCODE_KP_ENTER, 156, 0x0D},  {SDL_SCANCODE_F12, 88, 0x7B},
        {SDL_SCANCODE_DELETE, 211, 0x2E},    {SDL_SCANCODE_INSERT, 210, 0x2D},
        {SDL_SCANCODE_KP_DIVIDE, 181, 0x6F}, {SDL_SCANCODE_UNKNOWN, 0, 0},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(plat::KeyCodeFromScancode(row.scancode), row.keyCode) << SDL_GetScancodeName(row.scancode);
        EXPECT_EQ(plat::VirtualKeyFromScancode(row.scancode), row.virtualKey)
            << SDL_GetScancodeName(row.scancode);
        if (row.keyCode != 0)
        {
            EXPECT_EQ(plat::ScancodeFromKeyCode(row.keyCode), row.scancode);
        }
    }
    EXPECT_EQ(plat::KeyCodeFromScancode(-1), 0);
    EXPECT_EQ(plat::KeyCodeFromScancode(SDL_NUM_SCANCODES), 0);
    EXPECT_EQ(plat::ScancodeFromKeyCode(84), 0);
}

TEST_F(BufferedInputDeviceTest, AcquiringNeedsTheBoundWindowInTheForeground)
{
    plat::BufferedInputDevice keyboard(plat::InputDeviceKind::Keyboard);
    ASSERT_EQ(keyboard.SetBufferSize(32), plat::InputResult::Ok);
    EXPECT_EQ(keyboard.Acquire(), plat::InputResult::NotForeground) << "no window bound yet";
    EXPECT_EQ(keyboard.SetCooperativeLevel(m_window + 1000, false), plat::InputResult::InvalidParameter);
    ASSERT_EQ(keyboard.SetCooperativeLevel(m_window, false), plat::InputResult::Ok);
    EXPECT_EQ(keyboard.Acquire(), plat::InputResult::NotForeground);
    Focus(true);
    Pump();
    EXPECT_EQ(plat::GetForegroundWindow(), m_window);
    EXPECT_EQ(keyboard.Acquire(), plat::InputResult::Ok);
    EXPECT_TRUE(keyboard.IsAcquired());
}

TEST_F(BufferedInputDeviceTest, KeysArriveInOrderWithoutRepeatsAndFocusLossIsReportedOnce)
{
    plat::BufferedInputDevice keyboard(plat::InputDeviceKind::Keyboard);
    keyboard.SetBufferSize(32);
    keyboard.SetCooperativeLevel(m_window, false);
    Focus(true);
    Pump();
    ASSERT_EQ(keyboard.Acquire(), plat::InputResult::Ok);

    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, true, 0, 1); // held: a repeat is a message, never device data
    Key(SDL_SCANCODE_UP, true);
    Key(SDL_SCANCODE_A, false);
    Pump();
    plat::InputResult result;
    EXPECT_EQ(OffsetsAndData(ReadAll(keyboard, result)),
              (std::vector<std::pair<uint32_t, uint32_t>>{{30, 0x80}, {200, 0x80}, {30, 0}}));
    EXPECT_EQ(result, plat::InputResult::Ok);
    EXPECT_TRUE(plat::IsKeyDown(200));
    EXPECT_FALSE(plat::IsKeyDown(30));

    Focus(false);
    Key(SDL_SCANCODE_UP, false);
    Pump();
    EXPECT_EQ(plat::GetForegroundWindow(), 0u);
    EXPECT_FALSE(keyboard.IsAcquired());
    EXPECT_TRUE(ReadAll(keyboard, result).empty());
    EXPECT_EQ(result, plat::InputResult::InputLost);
    ReadAll(keyboard, result);
    EXPECT_EQ(result, plat::InputResult::NotAcquired);
    EXPECT_FALSE(plat::IsKeyDown(200)) << "the key state follows the keys even while unacquired";
    uint8_t states[256];
    EXPECT_EQ(keyboard.GetDeviceState(states, sizeof(states)), plat::InputResult::NotAcquired);
}

TEST_F(BufferedInputDeviceTest, AFullBufferKeepsTheOldestDataAndWarnsOnce)
{
    plat::BufferedInputDevice keyboard(plat::InputDeviceKind::Keyboard);
    keyboard.SetBufferSize(2);
    keyboard.SetCooperativeLevel(m_window, false);
    Focus(true);
    Pump();
    ASSERT_EQ(keyboard.Acquire(), plat::InputResult::Ok);
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_S, true);
    Key(SDL_SCANCODE_D, true);
    Pump();
    plat::InputResult result;
    EXPECT_EQ(OffsetsAndData(ReadAll(keyboard, result)),
              (std::vector<std::pair<uint32_t, uint32_t>>{{30, 0x80}, {31, 0x80}}));
    EXPECT_EQ(result, plat::InputResult::BufferOverflow);
    EXPECT_TRUE(plat::Succeeded(result));
    ReadAll(keyboard, result);
    EXPECT_EQ(result, plat::InputResult::Ok);
    uint8_t states[256];
    ASSERT_EQ(keyboard.GetDeviceState(states, sizeof(states)), plat::InputResult::Ok);
    EXPECT_EQ(states[30], 0x80);
    EXPECT_EQ(states[32], 0x80);
    EXPECT_EQ(states[33], 0);
}

TEST_F(BufferedInputDeviceTest, MouseMotionWheelAndButtonsBecomeOffsetsAndRelativeData)
{
    plat::BufferedInputDevice mouse(plat::InputDeviceKind::Mouse);
    mouse.SetBufferSize(64);
    mouse.SetCooperativeLevel(m_window, false);
    EXPECT_EQ(mouse.GetButtonCount(), 5u);
    EXPECT_EQ(mouse.GetAxisCount(), 3u);
    Focus(true);
    Pump();
    ASSERT_EQ(mouse.Acquire(), plat::InputResult::Ok);

    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = m_window;
    motion.motion.xrel = 5;
    motion.motion.yrel = -3;
    SDL_PushEvent(&motion);
    motion.motion.xrel = 0;
    motion.motion.yrel = 2;
    SDL_PushEvent(&motion);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = m_window;
    wheel.wheel.y = -2;
    SDL_PushEvent(&wheel);
    for (uint8_t button :
         {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE, SDL_BUTTON_X1, SDL_BUTTON_X2})
    {
        SDL_Event press{};
        press.type = SDL_MOUSEBUTTONDOWN;
        press.button.windowID = m_window;
        press.button.button = button;
        press.button.state = SDL_PRESSED;
        SDL_PushEvent(&press);
    }
    SDL_Event release{};
    release.type = SDL_MOUSEBUTTONUP;
    release.button.windowID = m_window;
    release.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&release);
    Pump();

    plat::InputResult result;
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {plat::kMouseOffsetX, 5u},
        {plat::kMouseOffsetY, static_cast<uint32_t>(-3)},
        {plat::kMouseOffsetY, 2u},
        {plat::kMouseOffsetWheel, static_cast<uint32_t>(-240)},
        {12, 0x80},
        {13, 0x80},
        {14, 0x80},
        {15, 0x80},
        {16, 0x80},
        {12, 0},
    };
    EXPECT_EQ(OffsetsAndData(ReadAll(mouse, result)), expected);
}

TEST_F(BufferedInputDeviceTest, KeyMessagesCarryTheVirtualKeyAndTheScanCodeBits)
{
    Focus(true);
    Key(SDL_SCANCODE_PAGEUP, true);
    Key(SDL_SCANCODE_PAGEUP, true, 0, 1);
    Key(SDL_SCANCODE_PAGEUP, false);
    Key(SDL_SCANCODE_LALT, true, KMOD_LALT);
    Key(SDL_SCANCODE_X, true, KMOD_LALT);
    Key(SDL_SCANCODE_X, false, KMOD_LALT);
    Key(SDL_SCANCODE_LALT, false);
    Pump();
    std::vector<WindowMessage> keys;
    for (const WindowMessage& m : g_messages)
    {
        if (m.message >= WM_KEYDOWN && m.message <= WM_SYSKEYUP)
        {
            keys.push_back(m);
        }
    }
    struct Row
    {
        uint32_t message;
        WParam virtualKey;
        uint32_t lParam;
    };
    const Row expected[] = {
        {WM_KEYDOWN, VK_PRIOR, 0x01490001u},   // scan 0x49, extended
        {WM_KEYDOWN, VK_PRIOR, 0x41490001u},   // a repeat has the previous-state bit
        {WM_KEYUP, VK_PRIOR, 0xC1490001u},     // previous state and release bits
        {WM_SYSKEYDOWN, VK_MENU, 0x20380001u}, // Alt bit
        {WM_SYSKEYDOWN, 'X', 0x202D0001u},     // while Alt is held
        {WM_SYSKEYUP, 'X', 0xE02D0001u},       {WM_SYSKEYUP, VK_MENU, 0xC0380001u},
    };
    ASSERT_EQ(keys.size(), std::size(expected));
    for (size_t i = 0; i < keys.size(); ++i)
    {
        EXPECT_EQ(keys[i].message, expected[i].message) << i;
        EXPECT_EQ(keys[i].wParam, expected[i].virtualKey) << i;
        EXPECT_EQ(static_cast<uint32_t>(keys[i].lParam), expected[i].lParam) << i;
    }
}

TEST_F(BufferedInputDeviceTest, AltF4AsksTheWindowToCloseByDefault)
{
    Focus(true);
    Key(SDL_SCANCODE_LALT, true, KMOD_LALT);
    Key(SDL_SCANCODE_F4, true, KMOD_LALT);
    Pump();
    EXPECT_FALSE(plat::IsWindow(m_window));
}

TEST_F(BufferedInputDeviceTest, FocusChangesAlsoBecomeActivateMessages)
{
    Focus(true);
    Focus(false);
    Pump();
    std::vector<std::pair<uint32_t, WParam>> activation;
    for (const WindowMessage& m : g_messages)
    {
        if (m.message == WM_ACTIVATE || m.message == WM_ACTIVATEAPP)
        {
            activation.emplace_back(m.message, m.wParam);
        }
    }
    EXPECT_EQ(
        activation,
        (std::vector<std::pair<uint32_t, WParam>>{
            {WM_ACTIVATEAPP, 1}, {WM_ACTIVATE, WA_ACTIVE}, {WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATEAPP, 0}}));
}
