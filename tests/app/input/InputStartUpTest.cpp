// Input in the application: the start-up sequence creates it, and every main-loop pass polls
// the devices and hands the elapsed time to the action mapper.
#include "../ShellTestFixture.h"

#include "app/input/ActionMapper.h"
#include "app/input/InputEvents.h"
#include "app/input/InputSystem.h"
#include "app/shell/AppState.h"
#include "app/shell/ClientStartUpState.h"
#include "app/shell/EventProcessor.h"
#include "app/shell/MainWindow.h"
#include "app/shell/QMApplication.h"
#include "app/shell/ShutdownState.h"
#include "app/shell/StateManager.h"
#include "core/events/BaseProcessorObj.h"
#include "platform/input/KeyCodes.h"
#include "platform/window/Window.h"
#include "tests/support/ManualClock.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

// Gives the window the focus in the first pass, presses A in the second and closes the window
// in the third.
class KeyPressingLoginState : public AppState
{
public:
    KeyPressingLoginState() : AppState(kLoginStateId) {}
    void Update(uint32_t /*elapsedMs*/) override
    {
        ++passes;
        if (passes == 1)
        {
            SDL_Event focus{};
            focus.type = SDL_WINDOWEVENT;
            focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            focus.window.windowID = GetMainWindow();
            SDL_PushEvent(&focus);
        }
        if (passes == 2)
        {
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.windowID = GetMainWindow();
            key.key.state = SDL_PRESSED;
            key.key.keysym.scancode = static_cast<SDL_Scancode>(plat::ScancodeFromKeyCode(30));
            SDL_PushEvent(&key);
        }
        if (passes == 3)
        {
            plat::PostMessage(GetMainWindow(), WM_CLOSE, 0, 0);
        }
    }
    int passes = 0;
};

class ActionLog : public BaseProcessorObj
{
public:
    void HandleEvent(Event& event) override
    {
        if (const auto* action = dynamic_cast<const input::Action*>(&event))
        {
            active.push_back(action->active);
        }
    }
    std::vector<uint8_t> active;
};

class InputStartUpTest : public ShellTest
{
protected:
    void TearDown() override
    {
        ShutdownInput();
        ShellTest::TearDown();
    }
};

} // namespace

TEST_F(InputStartUpTest, StartUpCreatesInputAndTheMainLoopUpdatesIt)
{
    ScopedManualClock clock;
    QMApplication app;
    ASSERT_TRUE(app.Init(""));
    StateManager* states = app.GetStateManager();
    states->Add(std::make_unique<ClientStartUpState>());
    auto login = std::make_unique<KeyPressingLoginState>();
    states->Add(std::move(login));
    // The start-up's process-wide objects go with the application, so later tests start afresh.
    states->Add(std::make_unique<ShutdownState>());
    states->Change(kClientStartUpStateId);

    ASSERT_NE(GetInputEventProcessor(), nullptr);
    ASSERT_NE(GetActionMapper(), nullptr);
    EXPECT_NE(GetInputEventProcessor(), app.GetEventProcessor()) << "input has its own processor";
    EXPECT_EQ(GetInputDevices().size(), 2u);
    EXPECT_EQ(GetWindowHooks().GetCount(), 2u) << "the input hook and the input method's";
    EXPECT_EQ(GetActionMapper()->GetModifierBit(0x1D), 2) << "the modifier table is filled";

    input::ButtonBinding binding;
    binding.actionId = 7;
    binding.deviceIds[0] = input::kKeyboardDeviceId;
    binding.codes[0] = 30;
    binding.count = 1;
    ASSERT_TRUE(GetActionMapper()->AddButtonBinding(binding));
    ActionLog actions;
    ASSERT_TRUE(InputRegisterAction(7, &actions, &actions, false));

    EXPECT_EQ(app.Run(), 1);
    // Four passes: the first runs at once (1 ms), then three of 33 ms; the close posted in the
    // third is pumped in the fourth.
    EXPECT_EQ(GetActionMapper()->GetTotalTime(), 1u + 3u * 33u);
    // The key pressed in the second pass is mapped in the third; in the fourth the window is
    // gone, the keyboard is lost and its active chord released.
    EXPECT_EQ(actions.active, (std::vector<uint8_t>{1, 0}));
    app.Shutdown();
    // The input objects outlive the shutdown sequence.
    EXPECT_NE(GetInputEventProcessor(), nullptr);
}
