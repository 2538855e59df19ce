// The key actions as the shell wires them, through the window, the devices and the action mapper:
// one subscription however often they are registered, the play state's entry and exit, the
// chat-cycle actions that outlive play, the object-handle chords and the zoom key held down.
#include "InputTestFixture.h"

#include "app/input/ActionMapper.h"
#include "app/input/KeyBindingSlots.h"
#include "app/input/KeyBindings.h"
#include "app/settings/SettingsServices.h"
#include "app/shell/AppKeyActions.h"
#include "app/shell/AppWorldViewerServices.h"
#include "app/shell/PlayState.h"
#include "engine/core/NiInit.h"
#include "render/world/QMWorldViewer.h"
#include "tests/support/render/KeyActionRecorder.h"

#include <string>
#include <vector>

namespace
{
constexpr uint8_t kEscapeKey = 1;
constexpr uint8_t kEnterKey = 28;

class KeyActionWiringTest : public inputtest::InputTest
{
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        input::CopyDefaultKeyBindings(false, GetUserSettings().keyBindings);
        ApplyKeyBindings();
    }
    // The chord goes down key by key, then up in reverse.
    std::vector<std::string> Chord(std::initializer_list<uint8_t> codes)
    {
        for (uint8_t code : codes)
        {
            Key(code, true);
        }
        Frame();
        std::vector<std::string> pressed = actions.Take();
        for (auto it = std::rbegin(codes); it != std::rend(codes); ++it)
        {
            Key(*it, false);
        }
        Frame();
        std::vector<std::string> released = actions.Take();
        pressed.insert(pressed.end(), released.begin(), released.end());
        return pressed;
    }

    static int32_t Subscriptions(uint16_t actionId)
    {
        const input::ActionSlot* slot = GetActionMapper()->FindSlot(actionId);
        return slot != nullptr ? slot->handlerCount : 0;
    }

    KeyActionRecorder actions;
    ScopedService<IKeyActionServices> actionsSlot{&actions};
};

TEST_F(KeyActionWiringTest, RegisteringTwiceLeavesOneSubscription)
{
    RegisterAppGlobalActions();
    RegisterAppGlobalActions();
    for (const uint16_t id : {2, 63, 68})
    {
        EXPECT_EQ(Subscriptions(id), 1) << "action " << id;
    }
    EXPECT_EQ(Chord({inputtest::kLeftAlt, kEnterKey}),
              (std::vector<std::string>{"full screen 1", "apply display mode 1"}));

    RegisterAppInGameActions();
    RegisterAppInGameActions();
    for (const uint16_t id : {3, 5, 7, 28, 62, 89, 96})
    {
        EXPECT_EQ(Subscriptions(id), 1) << "action " << id;
    }
    EXPECT_EQ(Chord({kEscapeKey}), (std::vector<std::string>{"toggle window MainMenuWindow"}));
}

TEST_F(KeyActionWiringTest, PlayStateEntersAndLeavesTheInGameActionsButChatCyclingStays)
{
    EXPECT_TRUE(Chord({kEscapeKey}).empty()) << "no in-game actions before play";
    PlayState play;
    play.Enter(nullptr);
    EXPECT_EQ(Subscriptions(28), 1);
    EXPECT_EQ(Chord({kEscapeKey}), (std::vector<std::string>{"toggle window MainMenuWindow"}));
    EXPECT_EQ(Chord({inputtest::kLeftControl, inputtest::kKeyW}), (std::vector<std::string>{"chat 0"}));
    EXPECT_EQ(Chord({inputtest::kLeftControl, inputtest::kKeyQ}), (std::vector<std::string>{"chat 1"}));

    play.Exit(nullptr);
    // Leaving play reads the bindings back from the scripts, which this test has not got.
    input::CopyDefaultKeyBindings(false, GetUserSettings().keyBindings);
    ApplyKeyBindings();
    EXPECT_EQ(Subscriptions(28), 0);
    EXPECT_EQ(Subscriptions(5), 0);
    EXPECT_EQ(Subscriptions(89), 1);
    EXPECT_EQ(Subscriptions(90), 1);
    EXPECT_TRUE(Chord({kEscapeKey}).empty());
    EXPECT_EQ(Chord({inputtest::kLeftControl, inputtest::kKeyW}), (std::vector<std::string>{"chat 0"}));
    EXPECT_EQ(Chord({inputtest::kLeftControl, inputtest::kKeyQ}), (std::vector<std::string>{"chat 1"}));

    // Entering again does not subscribe the chat actions twice.
    play.Enter(nullptr);
    EXPECT_EQ(Subscriptions(89), 1);
    EXPECT_EQ(Chord({inputtest::kLeftControl, inputtest::kKeyW}), (std::vector<std::string>{"chat 0"}));
}

TEST_F(KeyActionWiringTest, ControlShiftShowsTheObjectHandlesWhileHeld)
{
    RegisterAppInGameActions();
    EXPECT_EQ(Chord({inputtest::kLeftControl, inputtest::kLeftShift}),
              (std::vector<std::string>{"show handles", "hide handles"}));
    EXPECT_EQ(Chord({inputtest::kRightControl, 0x36}),
              (std::vector<std::string>{"show handles", "hide handles"}));
}

// The shell's answer to whether the client is in play.
class PlayFlagShell final : public ISettingsShell
{
public:
    bool IsInPlayState() override { return inPlay; }
    bool inPlay = false;
};

TEST_F(KeyActionWiringTest, ApplyingTheBindingsRegistersTheGlobalActionsAndInPlayTheInGameOnes)
{
    PlayFlagShell shell;
    ScopedService<ISettingsShell> shellSlot{&shell};
    InstallAppWorldViewerServices(); // the settings reach the key actions through it

    ApplyKeyBindings();
    EXPECT_EQ(Subscriptions(63), 1);
    EXPECT_EQ(Subscriptions(28), 0) << "not in play";
    EXPECT_EQ(Chord({inputtest::kLeftAlt, kEnterKey}),
              (std::vector<std::string>{"full screen 1", "apply display mode 1"}));
    EXPECT_TRUE(Chord({inputtest::kLeftControl, inputtest::kLeftShift}).empty());

    shell.inPlay = true;
    ApplyKeyBindings();
    ApplyKeyBindings(); // a rebuild drops every chord; the registrations bring theirs back once
    EXPECT_EQ(Subscriptions(63), 1);
    EXPECT_EQ(Subscriptions(28), 1);
    EXPECT_EQ(Chord({inputtest::kLeftAlt, kEnterKey}),
              (std::vector<std::string>{"full screen 0", "apply display mode 1"}));
    EXPECT_EQ(Chord({inputtest::kLeftControl, inputtest::kLeftShift}),
              (std::vector<std::string>{"show handles", "hide handles"}));
    EXPECT_EQ(Chord({kEscapeKey}), (std::vector<std::string>{"toggle window MainMenuWindow"}));
    RemoveAppWorldViewerServices();
}
TEST_F(KeyActionWiringTest, ZoomInZoomsWhileTheKeyIsHeld)
{
    NiInit(nullptr);
    QMWorldViewer* const viewer = CreateWorldViewer();
    ASSERT_NE(viewer, nullptr);
    RegisterAppInGameActions();
    constexpr uint8_t kNumPadPlusKey = 78;
    Key(kNumPadPlusKey, true);
    Frame();
    EXPECT_EQ(viewer->GetZoomRate(), 1.0f);
    viewer->Update(0.5f);
    Key(kNumPadPlusKey, false);
    Frame();
    EXPECT_EQ(viewer->GetZoomRate(), 0.0f);
    EXPECT_NEAR(viewer->GetZoom(), 11.0f, 1e-5f);
    DestroyWorldViewer();
    NiShutdown();
}
} // namespace
