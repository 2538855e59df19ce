// The window layer's text input: the characters the desktop makes of keys (Backspace, Tab,
// Enter, Escape, Ctrl with a letter), an input method's composition announced to the window,
// and text input switched on and off.
#include "platform/input/TextInput.h"
#include "platform/window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<WindowMessage> g_textMessages;

LResult TextRecordingProcedure(WindowHandle window, uint32_t message, WParam wParam, LParam lParam)
{
    g_textMessages.push_back(WindowMessage{window, message, wParam, lParam});
    return plat::DefWindowProc(window, message, wParam, lParam);
}

class TextInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_textMessages.clear();
        ASSERT_TRUE(plat::InitVideo());
        ASSERT_TRUE(plat::RegisterWindowClass("TEXTWIN", TextRecordingProcedure, 102));
        window = plat::CreateWindow(0, "TEXTWIN", "t", WS_POPUP, 0, 0, 100, 100);
        ASSERT_NE(window, 0u);
    }
    void TearDown() override
    {
        plat::DestroyWindow(window);
        plat::UnregisterWindowClass("TEXTWIN");
        plat::ShutdownVideo();
    }
    void PumpAll()
    {
        WindowMessage message;
        while (plat::PeekMessage(message))
            plat::DispatchMessage(message);
    }
    void PushKey(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.windowID = window;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = sym;
        event.key.keysym.mod = mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        event.type = SDL_KEYUP;
        event.key.state = SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    std::vector<WParam> Characters() const
    {
        std::vector<WParam> out;
        for (const WindowMessage& m : g_textMessages)
        {
            if (m.message == WM_CHAR)
                out.push_back(m.wParam);
        }
        return out;
    }
    WindowHandle window = 0;
};

TEST_F(TextInputTest, KeysWithoutTextBecomeTheirControlCharacters)
{
    PushKey(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE);
    PushKey(SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE);
    PushKey(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE);
    PushKey(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE);
    PushKey(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL);
    PushKey(SDL_SCANCODE_V, SDLK_v, KMOD_RCTRL);
    // A letter without Ctrl comes as text, not from the key; Ctrl+Alt makes no character.
    PushKey(SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
    PushKey(SDL_SCANCODE_X, SDLK_x, KMOD_LCTRL | KMOD_LALT);
    PumpAll();
    EXPECT_EQ(Characters(), (std::vector<WParam>{0x08, 0x09, 0x0D, 0x1B, 0x03, 0x16}));
}

TEST_F(TextInputTest, AnEditingEventBecomesTheCompositionAndItsMessage)
{
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    event.edit.windowID = window;
    // Two characters, the second outside the basic plane; the cursor after both.
    SDL_strlcpy(event.edit.text, "\xE3\x81\xAB\xF0\xA0\xAE\x9F", sizeof(event.edit.text));
    event.edit.start = 2;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    PumpAll();
    std::vector<WParam> cursors;
    for (const WindowMessage& m : g_textMessages)
    {
        if (m.message == plat::WM_IME_COMPOSITION)
            cursors.push_back(m.wParam);
    }
    EXPECT_EQ(cursors, (std::vector<WParam>{3}));
    EXPECT_EQ(plat::GetTextComposition().text, u"\u306B\U00020B9F");
    EXPECT_EQ(plat::GetTextComposition().cursor, 3);
    // Malformed bytes become U+FFFD; the cursor counts characters.
    EXPECT_EQ(plat::SetTextComposition("a\xFF"
                                       "b",
                                       1)
                  .text,
              u"a\uFFFDb");
    EXPECT_EQ(plat::GetTextComposition().cursor, 1);
    // Stopping text input closes the composition.
    plat::StartTextInput();
    EXPECT_TRUE(plat::IsTextInputActive());
    plat::StopTextInput();
    EXPECT_FALSE(plat::IsTextInputActive());
    EXPECT_TRUE(plat::GetTextComposition().text.empty());
}
} // namespace
