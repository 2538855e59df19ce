// The whole client with the staged default interface, on SDL's offscreen driver and OpenGL on
// llvmpipe, against the local test shard on free ports. A test gives a list of steps: each waits
// for its condition in a drawn frame and then acts, mostly by injecting SDL mouse and keyboard
// events at the interface's windows; the run ends when the last step has acted or the time is up.
#pragma once

#include "tests/app/ShellTestFixture.h"
#include "tests/support/app/InjectedInput.h"
#include "tests/support/net/LoopbackClient.h"

#include "app/engine/RendererGlue.h"
#include "app/settings/UserSettings.h"
#include "app/shell/ClientStartUpState.h"
#include "app/shell/LoginState.h"
#include "app/shell/MainWindow.h"
#include "app/shell/PlayState.h"
#include "app/shell/QMApplication.h"
#include "app/shell/RunApplication.h"
#include "app/shell/ShutdownState.h"
#include "app/shell/StateManager.h"
#include "app/shell/TitleState.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/Direct3DCreate.h"
#include "platform/input/KeyCodes.h"
#include "platform/window/Window.h"
#include "script/LuaScriptHost.h"
#include "tests/support/render/GlDeviceFixture.h"
#include "tests/support/render/GoldenImage.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/TestShard.h"
#include "ui/UiRenderHost.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/UiRect.h"
#include "ui/core/Window.h"
#include "ui/text/Label.h"
#include "ui/widgets/DynamicImage.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace defaultui
{
// Game key codes of the keys the tests press.
constexpr uint8_t kKeyTab = 15;
constexpr uint8_t kKeyEnter = 28;

// The part of a frame under a window.
inline qm::test::Image CropTo(const qm::test::Image& frame, const CorvUi::UiRect& rect)
{
    qm::test::Image part;
    const auto left = static_cast<uint32_t>(std::max(rect.left, 0.0f));
    const auto top = static_cast<uint32_t>(std::max(rect.top, 0.0f));
    const auto right = std::min(static_cast<uint32_t>(std::max(rect.right, 0.0f)), frame.width);
    const auto bottom = std::min(static_cast<uint32_t>(std::max(rect.bottom, 0.0f)), frame.height);
    if (right <= left || bottom <= top)
        return part;
    part.width = right - left;
    part.height = bottom - top;
    for (uint32_t y = top; y < bottom; ++y)
        part.rgba.insert(part.rgba.end(), frame.At(left, y), frame.At(left, y) + part.width * 4);
    return part;
}

// One mouse button goes down or up at (x, y) of the main window.
inline void PushMouseButton(bool down, uint8_t button, int x, int y)
{
    EXPECT_TRUE(qm::test::PushMouseButton(down, button, x, y));
}

struct Step
{
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
};

// Runs the steps from the render step, after the interface has drawn its frame.
class StepDriver final : public IUiRenderHost
{
public:
    StepDriver(IUiRenderHost* inner, std::vector<Step> steps, int seconds)
        : m_inner(inner), m_steps(std::move(steps)),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(seconds))
    {
    }
    void Render() override
    {
        if (m_inner != nullptr)
            m_inner->Render();
        if (m_closing)
            return;
        // One step a frame, so that the events a step injects are handled before the next looks.
        if (m_next < m_steps.size() && m_steps[m_next].ready())
        {
            if (m_steps[m_next].act)
                m_steps[m_next].act();
            ++m_next;
        }
        if (m_next == m_steps.size() || std::chrono::steady_clock::now() > m_deadline)
        {
            m_closing = true;
            plat::PostMessage(GetMainWindow(), WM_CLOSE, 0, 0);
        }
    }
    // The step that did not come, or empty when all came.
    std::string Missing() const { return m_next < m_steps.size() ? m_steps[m_next].what : std::string(); }

private:
    IUiRenderHost* m_inner;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_closing = false;
};

class DefaultInterfaceTest : public ShellTest
{
protected:
    void SetUp() override
    {
        qm::test::GlDeviceFixture::UseSoftwareRasteriserForTests();
        ShellTest::SetUp();
        NiDX9Renderer::SetDirect3DEntryPoint(&plat::d3d9::Direct3DCreate9);
        ASSERT_TRUE(MakeDemoWorldData().WriteArchive((m_root / "facet0.qmp").string()));
        // The interface as the build staged it, loose in the client's data folder.
        const std::filesystem::path staged = std::filesystem::path(QM_STAGED_INTERFACE_ROOT) / "Data";
        ASSERT_TRUE(std::filesystem::is_directory(staged / "Interface" / "InterfaceCore")) << staged;
        std::filesystem::copy(staged, m_root / "Data", std::filesystem::copy_options::recursive);
        // The shader sources loose in Data/Shaders, as the run command installs them.
        std::filesystem::copy(qm::test::GoldenFolder("data/shaders"), m_root / "Data" / "Shaders",
                              std::filesystem::copy_options::recursive);
        GetUserSettings() = UserSettings{};
        GetUserSettings().graphics.useFullScreen = false;
        GetUserSettings().graphics.windowed.width = 800;
        GetUserSettings().graphics.windowed.height = 600;
        config = ScopedLoopbackClient::ScriptedWorldConfig();
    }
    void TearDown() override
    {
        ServiceSlot<IUiRenderHost>::Install(nullptr);
        if (shard)
            shard->Stop();
        ShellTest::TearDown();
    }

    // Opens the shard (the given one, or a plain one of the configuration) and points the
    // client's internal login endpoint at it.
    void StartShard(std::unique_ptr<TestShard> own = nullptr)
    {
        shard = own ? std::move(own) : std::make_unique<TestShard>(config);
        std::string error;
        ASSERT_TRUE(shard->Open(error)) << error;
        shard->Start();
        GetUserSettings().loginEndpoints.internalPort = shard->GetLoginPort();
    }

    // Runs the client until the steps are done (true) or the time is up.
    bool RunClient(std::vector<Step> steps, int seconds = 40)
    {
        QMApplication app;
        if (!app.Init("gointernal"))
            return false;
        StateManager* states = app.GetStateManager();
        AddClientStates(*states);
        EXPECT_EQ(states->GetCurrent()->GetId(), kLoginStateId);
        m_app = &app;
        // The offscreen display centres the window; at the display's corner the pointer's window
        // and screen positions are the same, so a click lands where the window was found.
        SDL_SetWindowPosition(SDL_GetWindowFromID(GetMainWindow()), 0, 0);
        Focus();
        StepDriver driver(ServiceSlot<IUiRenderHost>::GetInstalled(), std::move(steps), seconds);
        ServiceSlot<IUiRenderHost>::Install(&driver);
        app.Run();
        ServiceSlot<IUiRenderHost>::Install(nullptr);
        missing = driver.Missing();
        app.Shutdown();
        m_app = nullptr;
        return missing.empty();
    }

    bool InPlayState() const { return m_app != nullptr && m_app->IsInPlayState(); }

    static CorvUi::CorvelInterface* Ui() { return CorvUi::CorvelInterface::Get(); }

    static CorvUi::Window* Find(const std::string& name) { return qm::test::FindInterfaceWindow(name); }

    static bool Showing(const std::string& name) { return qm::test::InterfaceWindowShowing(name); }

    // Runs a chunk in the interface's script host; false without a host or on a script error.
    static bool RunInterfaceScript(const std::string& text)
    {
        LuaScriptHost* host = Ui() != nullptr ? Ui()->GetLuaHost() : nullptr;
        return host != nullptr && host->RunString(text.c_str(), text.size(), "test");
    }

    static std::u16string LabelText(const std::string& name)
    {
        const auto* label = dynamic_cast<const CorvUi::Label*>(Find(name));
        return label != nullptr ? label->GetText() : std::u16string(u"<no label " + Wide(name) + u">");
    }

    // The texture a picture window shows; empty when it is no picture window.
    static std::string PictureTexture(const std::string& name)
    {
        const auto* picture = dynamic_cast<const CorvUi::DynamicImage*>(Find(name));
        return picture != nullptr ? picture->GetTextureName() : std::string();
    }

    static bool MessageBoxReads(const std::u16string& text)
    {
        return Showing("MessageBoxWindow") && LabelText("MessageBoxWindowText") == text;
    }

    static std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

    static void Push(SDL_Event& event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

    static void Focus()
    {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
        event.window.windowID = GetMainWindow();
        Push(event);
    }

    // A click (left unless another button is given) in the middle of the window: the pointer
    // moves there, then the button goes down and up.
    static void Click(const std::string& name, uint8_t button = SDL_BUTTON_LEFT)
    {
        ASSERT_NE(Find(name), nullptr) << name;
        EXPECT_TRUE(qm::test::ClickInterfaceWindow(name, button)) << name;
    }

    // One button goes down or up where the pointer is.
    static void MouseButton(bool down, uint8_t button)
    {
        int x = 0;
        int y = 0;
        SDL_GetMouseState(&x, &y);
        PushMouseButton(down, button, x, y);
    }

    // The pointer moves to (x, y) of the window: the mouse reports the move from where the
    // interface last saw it.
    static void MoveMouse(int x, int y)
    {
        SDL_WarpMouseInWindow(SDL_GetWindowFromID(GetMainWindow()), x, y);
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = GetMainWindow();
        event.motion.x = x;
        event.motion.y = y;
        event.motion.xrel = x - static_cast<int>(Ui()->GetMouseX());
        event.motion.yrel = y - static_cast<int>(Ui()->GetMouseY());
        Push(event);
    }

    // The wheel turned at the pointer: positive notches away from the user.
    static void Wheel(int notches)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.windowID = GetMainWindow();
        event.wheel.y = notches;
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Push(event);
    }

    static void Type(const char* utf8) { ASSERT_TRUE(qm::test::PushText(utf8)); }

    static void Key(uint8_t code)
    {
        for (const bool down : {true, false})
        {
            SDL_Event event{};
            event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.windowID = GetMainWindow();
            event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
            event.key.keysym.scancode = static_cast<SDL_Scancode>(plat::ScancodeFromKeyCode(code));
            Push(event);
        }
    }

    // The frame drawn so far in this pass, read back from the back buffer.
    static bool ReadFrame(qm::test::Image& frame)
    {
        NiDX9Renderer* renderer = GetGlueRenderer();
        if (renderer == nullptr)
            return false;
        plat::d3d9::Surface* back = nullptr;
        const bool read = renderer->GetD3DDevice()->GetBackBuffer(0, 0, &back) == plat::d3d9::kOk &&
                          qm::test::ReadSurface(back, frame);
        if (back != nullptr)
            back->Release();
        return read;
    }

    // The lines of the UI log written so far that report an error.
    std::vector<std::string> UiLogErrors() const
    {
        std::vector<std::string> errors;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root))
        {
            if (entry.path().filename() != "ui.log")
                continue;
            std::ifstream in(entry.path());
            for (std::string line; std::getline(in, line);)
            {
                // The template loader notes its folder with the error filter; that is no error.
                if (line.find("[Error]") != std::string::npos &&
                    line.find("Set m_defaultDir") == std::string::npos)
                    errors.push_back(line);
            }
        }
        return errors;
    }

    // The default interface has no picture that follows a drag yet (it comes with the hotbar,
    // where drags land), so the drag slot reports its missing template once per drag; the other
    // errors.
    std::vector<std::string> UiLogErrorsBesideTheDragPicture() const
    {
        std::vector<std::string> errors = UiLogErrors();
        std::erase_if(errors,
                      [](const std::string& line)
                      {
                          return line.find("Unable to create window: DragWindow, from template "
                                           "DragWindowTemplate") != std::string::npos;
                      });
        return errors;
    }

    bool UiLogExists() const
    {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root))
        {
            if (entry.path().filename() == "ui.log")
                return true;
        }
        return false;
    }

    // The login screen's three steps: account, password, "Log In", each by mouse and keys.
    std::vector<Step> LogInSteps(const char* account, const char* password)
    {
        return {
            {"the login screen", [] { return Showing("LoginWindowAccount"); },
             [] { Click("LoginWindowAccount"); }},
            {"the account typed", [] { return true; }, [account] { Type(account); }},
            {"the password box", [] { return true; }, [] { Click("LoginWindowPassword"); }},
            {"the password typed", [] { return true; }, [password] { Type(password); }},
            {"Log In", [] { return true; }, [] { Click("LoginWindowLogIn"); }},
        };
    }

    // From the shard list to the play state.
    std::vector<Step> EnterWorldSteps()
    {
        return {
            {"the shard list", [] { return Showing("ShardWindowShard1"); },
             [] { Click("ShardWindowShard1"); }},
            {"the character list", [] { return Showing("CharacterWindowCharacter1"); },
             [] { Click("CharacterWindowCharacter1"); }},
            {"Enter", [] { return true; }, [] { Click("CharacterWindowEnter"); }},
            {"the play state", [this] { return InPlayState(); }, nullptr},
        };
    }

    static std::vector<Step> Join(std::vector<Step> first, const std::vector<Step>& second)
    {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    }

    ShardConfig config;
    std::unique_ptr<TestShard> shard;
    std::string missing;

private:
    QMApplication* m_app = nullptr;
};
} // namespace defaultui
