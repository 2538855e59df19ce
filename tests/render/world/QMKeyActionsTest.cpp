// The key actions against recorders: the in-game table (movement keys on the player's movement
// component, turns, zoom, the circle of transparency, windows, targeting, user actions, chat,
// logout), the four CANCEL branches, the global actions (full screen, one screenshot file, the
// interface reload), and what the registration functions subscribe and bind.
#include "render/world/QMKeyActions.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiPixelData.h"
#include "engine/core/NiPixelFormat.h"
#include "net/core/GameServerConnection.h"
#include "render/world/KeyActionServices.h"
#include "render/world/QMWorldScreenshot.h"
#include "render/world/QMWorldViewer.h"
#include "render/world/WorldViewerServices.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/TestRenderer.h"
#include "tests/support/render/KeyActionRecorder.h"
#include "tests/support/world/PlayerMovementWorld.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
class KeyActionShell final : public IWorldViewerShell
{
public:
    void DispatchEvent(Event& event) override
    {
        char text[32];
        std::snprintf(text, sizeof(text), "dispatch 0x%x", event.GetId());
        dispatched.emplace_back(text);
    }
    std::string GetUserFolder(int32_t index) override { return index == kScreenshotFolder ? folder : ""; }
    bool RenderInterface() override { return true; }

    std::vector<std::string> dispatched;
    std::string folder;
};

// What a registering function asked of the input layer, as text.
class RecordingActionInput final : public IKeyActionInput
{
public:
    bool RegisterAction(uint16_t actionId, BaseProcessorObj& handler) override
    {
        calls.push_back("register " + std::to_string(actionId));
        handlers.insert(&handler);
        return true;
    }
    bool UnregisterAction(uint16_t actionId) override
    {
        calls.push_back("unregister " + std::to_string(actionId));
        return true;
    }
    void AddBinding(uint16_t firstKey, uint16_t secondKey, uint16_t actionId, int32_t mode,
                    uint8_t flag) override
    {
        char text[64];
        std::snprintf(text, sizeof(text), "bind 0x%x+0x%x -> %u mode %d flag %u", firstKey, secondKey,
                      actionId, mode, flag);
        calls.emplace_back(text);
    }
    std::vector<std::string> calls;
    std::set<BaseProcessorObj*> handlers;
};

class KeyActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        viewer = CreateWorldViewer();
        ASSERT_NE(viewer, nullptr);
        ASSERT_EQ(GetService<IWorldViewerWorld>().GetPlayer(), w.player);
        ASSERT_NE(w.movement, nullptr);
        shell.dispatched.clear(); // the viewer's own start-up events
    }
    void TearDown() override { DestroyWorldViewer(); }

    void InGame(uint16_t actionId, bool pressed = true)
    {
        GetInGameActionHandler().ProcessAction(actionId, pressed);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines = actions.Take();
        lines.insert(lines.end(), shell.dispatched.begin(), shell.dispatched.end());
        shell.dispatched.clear();
        return lines;
    }

    // The engine outlives the world's scene nodes.
    struct EngineScope
    {
        EngineScope() { NiInit(nullptr); }
        ~EngineScope() { NiShutdown(); }
    } engine;
    ScopedPlayerMovementWorld w;
    KeyActionShell shell;
    ScopedService<IWorldViewerShell> shellSlot{&shell};
    KeyActionRecorder actions;
    ScopedService<IKeyActionServices> actionsSlot{&actions};
    QMWorldViewer* viewer = nullptr;
};

TEST_F(KeyActionsTest, InGameTableAgainstRecorders)
{
    struct Row
    {
        uint16_t id;
        std::vector<std::string> expected;
    };
    const std::string self = std::to_string(ScopedPlayerMovementWorld::kPlayerSerial);
    const Row rows[] = {
        {20, {"queue 0x1000f"}},
        {21, {"queue 0x10010"}},
        {22, {"queue 0x10029"}},
        {23, {"queue 0x10013"}},
        {24, {"queue 0x10014"}},
        {25, {"queue 0x10015"}},
        {26, {"queue 0x10016"}},
        {27, {"user action 99"}},
        {29, {"target " + self + " kind 2"}},
        {30, {"party member 0"}},
        {38, {"party member 8"}},
        {39, {"next target 3"}},
        {40, {"next target 2"}},
        {41, {"next target 1"}},
        {42, {"next target 4"}},
        {43, {"next target 5"}},
        {44, {"next target 6"}},
        {45, {"previous target 3"}},
        {50, {"previous target 6"}},
        {51, {"nearest target 3"}},
        {56, {"nearest target 6"}},
        {57, {"user action 30"}},
        {58, {"user action 31"}},
        {59, {"user action 29"}},
        {60, {"user action 32"}},
        {61, {"user action 33"}},
        {62, {"user action 10"}},
        {66, {"toggle ui"}},
        {70, {"dispatch 0x1001c"}},
        {82, {"queue 0x10011"}},
        {84, {"queue 0x1002a"}},
        {85, {"weapon ability 1"}},
        {86, {"weapon ability 2"}},
        {87, {"show handles"}},
        {88, {"hide handles"}},
        {89, {"chat 0"}},
        {90, {"chat 1"}},
        {95, {"dispatch 0x20019"}},
        {96, {"dispatch 0x10004"}},
        // Ids without an in-game meaning.
        {0, {}},
        {2, {}},
        {19, {}},
        {63, {}},
        {64, {}},
        {68, {}},
        {97, {}},
        {0xFFFF, {}},
    };
    for (const Row& row : rows)
    {
        InGame(row.id);
        EXPECT_EQ(Take(), row.expected) << "action " << row.id;
    }
    // Nothing moved, turned or zoomed on the way.
    EXPECT_EQ(w.movement->GetKeyDirection(), 8);
    EXPECT_TRUE(w.movement->GetPendingMoves().empty());
    EXPECT_EQ(viewer->GetZoomRate(), 0.0f);
}

TEST_F(KeyActionsTest, WithoutAPlayerTargetSelfAndTheMovementKeysDoNothing)
{
    w.player.reset();
    DestroyObjectManager();
    ASSERT_EQ(GetService<IWorldViewerWorld>().GetPlayer(), nullptr);
    for (const uint16_t id : {3, 4, 5, 6, 29, 91, 92, 93, 94})
    {
        InGame(id);
        InGame(id, false);
    }
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(w.movement->GetKeyDirection(), 8);
}

TEST_F(KeyActionsTest, MovementKeysAddAndTakeHeldDirections)
{
    struct Step
    {
        uint16_t id;
        bool pressed;
        int32_t direction;
    };
    // LEFT 5, RIGHT 1, FORWARD 7, BACKWARD 3; FORWARD with RIGHT is north (0).
    const Step steps[] = {
        {5, true, 7},
        {4, true, 0},
        {5, false, 1},
        {4, false, 8},
        {3, true, 5},
        {6, true, 4},
        {3, false, 3},
        {6, false, 8},
        // A release with nothing held changes nothing.
        {6, false, 8},
    };
    for (const Step& step : steps)
    {
        InGame(step.id, step.pressed);
        EXPECT_EQ(w.movement->GetKeyDirection(), step.direction)
            << "action " << step.id << (step.pressed ? " pressed" : " released");
    }
    EXPECT_TRUE(Take().empty());
}

TEST_F(KeyActionsTest, TurnsTurnOnThePressOnlyAndNeverHoldADirection)
{
    // The player faces east (2): LEFT_TURN queues one turn to 5 and no step.
    InGame(91, false);
    EXPECT_TRUE(w.movement->GetPendingMoves().empty());
    InGame(91, true);
    ASSERT_EQ(w.movement->GetPendingMoves().size(), 1u);
    const QMMove& turn = *w.movement->GetPendingMoves().front();
    EXPECT_EQ(turn.m_direction, 5);
    EXPECT_EQ(turn.m_start, turn.m_end);
    EXPECT_EQ(w.movement->GetKeyDirection(), 8);
    EXPECT_EQ(w.player->GetPosition(), (QMCellPosition{100, 100, 0}));
}

TEST_F(KeyActionsTest, ZoomRatesResetAndHoldingZoomIn)
{
    InGame(7, true);
    EXPECT_EQ(viewer->GetZoomRate(), 1.0f);
    InGame(7, false);
    EXPECT_EQ(viewer->GetZoomRate(), 0.0f);
    InGame(8, true);
    EXPECT_EQ(viewer->GetZoomRate(), -1.0f);
    InGame(8, false);
    EXPECT_EQ(viewer->GetZoomRate(), 0.0f);

    ASSERT_EQ(viewer->GetZoom(), 16.0f);
    InGame(7, true);
    viewer->Update(0.5f);
    InGame(7, false);
    EXPECT_NEAR(viewer->GetZoom(), 11.0f, 1e-5f);
    viewer->Update(0.5f);
    EXPECT_NEAR(viewer->GetZoom(), 11.0f, 1e-5f) << "no zoom after the release";

    const NiFrustum zoomed = viewer->GetCamera()->GetViewFrustum();
    InGame(9);
    EXPECT_EQ(viewer->GetZoom(), 16.0f);
    EXPECT_FALSE(viewer->GetCamera()->GetViewFrustum() == zoomed) << "the frustum follows the reset";
}

TEST_F(KeyActionsTest, CircleOfTransparencyToggledTwiceIsRestoredAndPublishedTwice)
{
    actions.circle = true;
    viewer->SetCircleOfTransparency(true);
    InGame(18);
    EXPECT_FALSE(actions.circle);
    EXPECT_FALSE(viewer->GetCircleOfTransparency());
    InGame(18);
    EXPECT_TRUE(actions.circle);
    EXPECT_TRUE(viewer->GetCircleOfTransparency());
    EXPECT_EQ(Take(), (std::vector<std::string>{"circle 0", "push settings", "circle 1", "push settings"}));
}

TEST_F(KeyActionsTest, CancelChain)
{
    struct Case
    {
        const char* name;
        int32_t activeType;
        int32_t cursorMode;
        uint64_t target;
        bool legacy;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a macro reference first", 96, 4, 77, true, {"interrupt"}},
        {"another action does not stop", 95, 0, 0, false, {"toggle window MainMenuWindow"}},
        {"a macro started directly does not stop", 97, 4, 77, false, {"cancel target cursor"}},
        {"target cursor", -1, 4, 77, true, {"cancel target cursor"}},
        {"target, legacy off", -1, 0, 77, false, {"target 0 kind 0"}},
        {"target, legacy on", -1, 0, 77, true, {"target 0 kind 0", "toggle window MainMenuWindow"}},
        {"nothing to cancel", -1, 0, 0, false, {"toggle window MainMenuWindow"}},
    };
    for (const Case& c : cases)
    {
        actions.activeActionType = c.activeType;
        actions.cursorMode = c.cursorMode;
        actions.currentTarget = c.target;
        actions.legacyTargeting = c.legacy;
        InGame(28);
        EXPECT_EQ(Take(), c.expected) << c.name;
    }
}

TEST_F(KeyActionsTest, EventsReachTheHandlersByTheirActionId)
{
    KeyActionEvent pressed(5, true);
    EXPECT_EQ(pressed.GetId(), 0x20005u);
    GetInGameActionHandler().HandleEvent(pressed);
    EXPECT_EQ(w.movement->GetKeyDirection(), 7);
    KeyActionEvent released(5, false);
    GetInGameActionHandler().HandleEvent(released);
    EXPECT_EQ(w.movement->GetKeyDirection(), 8);

    Event other(0x20044);
    GetGlobalActionHandler().HandleEvent(other);
    EXPECT_TRUE(Take().empty()) << "only action events carry an action";
    KeyActionEvent reload(68, true);
    GetGlobalActionHandler().HandleEvent(reload);
    EXPECT_EQ(Take(), (std::vector<std::string>{"queue 0x40003"}));
}

TEST_F(KeyActionsTest, GlobalActions)
{
    GetGlobalActionHandler().ProcessAction(2);
    EXPECT_TRUE(actions.fullScreen);
    GetGlobalActionHandler().ProcessAction(2);
    EXPECT_FALSE(actions.fullScreen);
    EXPECT_EQ(Take(), (std::vector<std::string>{"full screen 1", "apply display mode 1", "full screen 0",
                                                "apply display mode 1"}));
    GetGlobalActionHandler().ProcessAction(68);
    EXPECT_EQ(Take(), (std::vector<std::string>{"queue 0x40003"}));
    for (const uint16_t id : {0, 3, 5, 9, 28, 62, 64, 89, 96})
    {
        GetGlobalActionHandler().ProcessAction(id);
    }
    EXPECT_TRUE(Take().empty());
}

TEST_F(KeyActionsTest, ScreenshotWritesExactlyOneTileFile)
{
    ScopedTempFolder folder;
    shell.folder = folder.Path();
    NiPointer<TestRenderer> renderer = new TestRenderer(4, 2);
    NiPointer<NiPixelData> frame = new NiPixelData(4, 2, NiPixelFormat::RGB24);
    renderer->SetScreenShot(frame);

    GetGlobalActionHandler().ProcessAction(63);
    EXPECT_EQ(Take(), (std::vector<std::string>{"ensure folder 5"}));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"screenshot_000.bmp"}));
    // One 4 x 2 tile: 58 header bytes and two rows of 12 bytes.
    EXPECT_EQ(std::filesystem::file_size(folder / "screenshot_000.bmp"), 58u + 2 * 12);
}

TEST(KeyActionRegistrationTest, GlobalActionsAndTheFullScreenChord)
{
    RecordingActionInput input;
    RegisterGlobalActions(input);
    EXPECT_EQ(input.calls, (std::vector<std::string>{"register 63", "register 68",
                                                     "bind 0x38+0x1c -> 2 mode 0 flag 1", "register 2"}));
    EXPECT_EQ(input.handlers, (std::set<BaseProcessorObj*>{&GetGlobalActionHandler()}));
}

TEST(KeyActionRegistrationTest, InGameActionsAndTheObjectHandleChords)
{
    RecordingActionInput input;
    RegisterInGameActions(input);
    std::vector<std::string> expected;
    for (int id = 3; id <= 96; ++id)
    {
        const bool inGame = (id >= 3 && id <= 9) || id == 18 || (id >= 20 && id <= 62) || id == 66 ||
                            id == 70 || id == 82 || id >= 84;
        if (inGame)
        {
            expected.push_back("register " + std::to_string(id));
        }
    }
    expected.insert(expected.end(),
                    {"bind 0x1d+0x2a -> 87 mode 0 flag 0", "bind 0x9d+0x36 -> 87 mode 0 flag 0",
                     "bind 0x1d+0x2a -> 88 mode 1 flag 0", "bind 0x9d+0x36 -> 88 mode 1 flag 0"});
    EXPECT_EQ(input.calls, expected);
    EXPECT_EQ(input.handlers, (std::set<BaseProcessorObj*>{&GetInGameActionHandler()}));

    RecordingActionInput removal;
    UnregisterInGameActions(removal);
    std::vector<std::string> removed;
    for (const std::string& call : expected)
    {
        if (call.rfind("register ", 0) == 0 && call != "register 89" && call != "register 90")
        {
            removed.push_back("un" + call);
        }
    }
    EXPECT_EQ(removal.calls, removed);
}
} // namespace
