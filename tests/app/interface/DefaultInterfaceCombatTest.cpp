// The default interface in combat: the shard's target requests put up the target cursor, Escape
// answers the open request with the cancel answer, the war-mode key asks for war mode; a click on
// a mobile answers the open request with it and puts the normal cursor back, and the next click
// makes it the current target, which the current-target window shows; a click on the ground
// answers with the cell under the pointer and its height. The shard's second request replaces
// the first, which is never answered.
#include "DefaultInterfaceFixture.h"

#include "app/shell/MouseCursor.h"
#include "game_ui/actions/Targeting.h"
#include "render/components/QMObjectComponentAnimationMob.h"
#include "render/world/QMWorldViewer.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "tools/shardlib/CombatMessageBuilders.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/WorldMessages.h"
#include "world/data/QMWorldManager.h"
#include "world/objects/QMObjectManager.h"

#include <lua.hpp>

#include <chrono>

namespace defaultui
{
namespace
{
constexpr uint8_t kKeyEscape = 1;
constexpr uint8_t kKeyW = 17;

// WindowData.Cursor.target as the scripts see it.
bool ScriptsSeeTheTargetCursor()
{
    LuaScriptHost* host = GetScriptVarHost();
    lua_State* state = host != nullptr ? host->GetState() : nullptr;
    if (state == nullptr)
        return false;
    const std::string code =
        "Out = WindowData ~= nil and WindowData.Cursor ~= nil and WindowData.Cursor.target == true";
    if (!host->RunString(code.c_str(), code.size(), "cursor"))
        return false;
    lua_getglobal(state, "Out");
    const bool seen = lua_toboolean(state, -1) != 0;
    lua_pop(state, 1);
    return seen;
}

int32_t CursorKind()
{
    const QMApplication* app = QMApplication::GetInstance();
    const MouseCursor* cursor = app != nullptr ? app->GetMouseCursor() : nullptr;
    return cursor != nullptr ? cursor->GetKind() : -1;
}

constexpr uint32_t kFoe = 0x00002500;
constexpr uint16_t kFoeBody = 0x190;

// The combat step, then a mobile two cells from the player.
class FoeShard final : public TestShard
{
public:
    using TestShard::TestShard;

protected:
    void OnWorldEntered(GameLink& link) override
    {
        TestShard::OnWorldEntered(link);
        link.Send(BuildMobileUpdateMessage(kFoe, kFoeBody, 1002, 1000, 0, 2, 0, 0, 3));
    }
};

// The window pixel halfway up the foe's figure; false until it is drawn.
bool FoeOnScreen(int32_t& x, int32_t& y)
{
    QMObjectManager* objects = GetObjectManager();
    const QMObjectPtr foe = objects != nullptr ? objects->FindObject(kFoe) : nullptr;
    const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
    const auto figure =
        foe != nullptr
            ? std::dynamic_pointer_cast<QMObjectComponentAnimationMob>(foe->GetComponent(kComponentGraphics))
            : nullptr;
    if (figure == nullptr || viewer == nullptr || !figure->IsBuilt())
        return false;
    const NiPoint3 foot = foe->GetWorldPosition();
    const NiPoint3 top = figure->GetOverheadAnchor();
    return viewer->WorldToScreen((foot + top) * 0.5f, x, y);
}

// The pointer moves over the foe a frame before the click, so that the world's pick has seen it.
void PointAtFoe()
{
    int32_t x = 0;
    int32_t y = 0;
    FoeOnScreen(x, y);
    SDL_WarpMouseInWindow(SDL_GetWindowFromID(GetMainWindow()), x, y);
}

void ClickFoe()
{
    int32_t x = 0;
    int32_t y = 0;
    FoeOnScreen(x, y);
    for (const bool down : {true, false})
        PushMouseButton(down, SDL_BUTTON_LEFT, x, y);
}

// The pixel over the middle of a cell on the ground; false while it is not in the world's view.
bool CellOnScreen(int32_t cellX, int32_t cellY, int32_t& x, int32_t& y)
{
    const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
    QMWorldManager* world = GetWorldManager();
    if (viewer == nullptr || world == nullptr)
        return false;
    const auto z = static_cast<float>(world->GetTerrainZ(cellX, cellY));
    return viewer->WorldToScreen(
        viewer->CellToRender(static_cast<float>(cellX) + 0.5f, static_cast<float>(cellY) + 0.5f, z), x, y);
}

// The context-menu requests (0xBF, sub-command 0x13) the shard received.
size_t ContextMenuRequests(const TestShard& shard)
{
    size_t count = 0;
    for (const ShardRecord& record : shard.GetTranscript())
    {
        if (record.game && record.bytes.size() >= 5 && record.bytes[0] == 0xBF && record.bytes[3] == 0 &&
            record.bytes[4] == 0x13)
            ++count;
    }
    return count;
}

// Every target answer the shard received, in order.
std::vector<std::vector<uint8_t>> TargetAnswers(const TestShard& shard)
{
    std::vector<std::vector<uint8_t>> answers;
    for (const ShardRecord& record : shard.GetTranscript())
    {
        if (record.game && !record.bytes.empty() && record.bytes[0] == 0x6C)
            answers.push_back(record.bytes);
    }
    return answers;
}

std::vector<uint8_t> CancelAnswer(uint32_t cursor)
{
    return {0x6C,
            0,
            static_cast<uint8_t>(cursor >> 24),
            static_cast<uint8_t>(cursor >> 16),
            static_cast<uint8_t>(cursor >> 8),
            static_cast<uint8_t>(cursor),
            0,
            0,
            0,
            0,
            0,
            0xFF,
            0xFF,
            0xFF,
            0xFF,
            0,
            0,
            0,
            0};
}
} // namespace

TEST_F(DefaultInterfaceTest, TheShardsTargetRequestShowsTheCursorAndEscapeCancelsIt)
{
    config.combatStep = true;
    StartShard();
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the target cursor",
                     []
                     {
                         return CursorKind() == qm_actions::kTargetCursorKind &&
                                ScriptsSeeTheTargetCursor() &&
                                qm_actions::GetTargeting().GetCursorId() == scripted_world::kMultiCursor;
                     },
                     [] { Key(kKeyEscape); }});
    steps.push_back({"the cancel answer at the shard",
                     [this] { return shard->CountMessages(true, 0x6C) >= 1; }, [] { Key(kKeyW); }});
    steps.push_back({"the war-mode request at the shard",
                     [this] { return shard->CountMessages(true, 0x72) >= 1; }, nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    EXPECT_EQ(TargetAnswers(*shard),
              (std::vector<std::vector<uint8_t>>{CancelAnswer(scripted_world::kMultiCursor)}))
        << "the multi request replaced the first; Escape answered it";
    EXPECT_EQ(CursorKind(), -1) << "the application is gone";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

TEST_F(DefaultInterfaceTest, AClickOnTheFoeAnswersTheCursorAndThenMakesItTheCurrentTarget)
{
    config.combatStep = true;
    StartShard(std::make_unique<FoeShard>(config));
    std::chrono::steady_clock::time_point answeredAt;
    size_t menusBefore = 0;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the foe drawn under the target cursor",
                     []
                     {
                         int32_t x = 0;
                         int32_t y = 0;
                         return CursorKind() == qm_actions::kTargetCursorKind && FoeOnScreen(x, y);
                     },
                     [] { PointAtFoe(); }});
    steps.push_back({"the pointer on the foe", [] { return true; }, [] { ClickFoe(); }});
    steps.push_back(
        {"the answer at the shard", [this] { return shard->CountMessages(true, 0x6C) >= 1; }, nullptr});
    steps.push_back({"the normal cursor back",
                     [] { return CursorKind() == 0 && !ScriptsSeeTheTargetCursor(); },
                     [&answeredAt] { answeredAt = std::chrono::steady_clock::now(); }});
    // Longer than the delay of a click's context menu: the click that answered asks for none.
    steps.push_back({"a second after the answer",
                     [&answeredAt]
                     { return std::chrono::steady_clock::now() - answeredAt > std::chrono::seconds(1); },
                     [this, &menusBefore]
                     {
                         menusBefore = ContextMenuRequests(*shard);
                         ClickFoe();
                     }});
    steps.push_back({"the foe in the current-target window",
                     [] {
                         return qm_actions::GetTargeting().GetCurrentTarget() == kFoe &&
                                Showing("CurrentTargetWindowPlate");
                     },
                     nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    const std::vector<std::vector<uint8_t>> answers = TargetAnswers(*shard);
    ASSERT_EQ(answers.size(), 1u) << "the first request is never answered";
    EXPECT_EQ(menusBefore, 0u) << "the click that answered the target cursor asked for no context menu";
    const uint32_t cursor = scripted_world::kMultiCursor;
    EXPECT_EQ(answers[0], (std::vector<uint8_t>{
                              0x6C, 0, static_cast<uint8_t>(cursor >> 24), static_cast<uint8_t>(cursor >> 16),
                              static_cast<uint8_t>(cursor >> 8), static_cast<uint8_t>(cursor), 0, 0, 0, 0x25,
                              0, 0x03, 0xEA, 0x03, 0xE8, 0, 0, 0x01, 0x90}))
        << "type 0, the open request's cursor and flags, the foe's serial, cell and body";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

// A click on the ground answers the open request with the cell under the pointer and its height,
// wherever the pointer is, even when the pointer came there in the same frame, and puts the normal
// cursor back; the shard then asks again for the next cell. The target cursor stays up while the
// pointer moves.
TEST_F(DefaultInterfaceTest, AClickOnTheGroundAnswersTheCellUnderThePointer)
{
    struct Cell
    {
        int32_t dx;
        int32_t dy;
        uint32_t cursor; // the request answered by the click on the cell
    };
    const std::vector<Cell> cells = {
        {3, 2, scripted_world::kMultiCursor}, {-4, -3, 0x00C0FF01}, {2, -3, 0x00C0FF02}};
    std::vector<int32_t> heights(cells.size(), 0);
    config.combatStep = true;
    StartShard();
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the world in view under the target cursor",
                     [this]
                     {
                         int32_t x = 0;
                         int32_t y = 0;
                         return CursorKind() == qm_actions::kTargetCursorKind &&
                                CellOnScreen(config.playerX - 2, config.playerY + 2, x, y);
                     },
                     [this]
                     {
                         int32_t x = 0;
                         int32_t y = 0;
                         CellOnScreen(config.playerX - 2, config.playerY + 2, x, y);
                         MoveMouse(x, y);
                     }});
    steps.push_back({"the target cursor kept while the pointer moves over the world",
                     [] { return CursorKind() == qm_actions::kTargetCursorKind; }, nullptr});
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const int32_t cellX = config.playerX + cells[i].dx;
        const int32_t cellY = config.playerY + cells[i].dy;
        const auto onScreen = [cellX, cellY](int32_t& x, int32_t& y)
        { return CellOnScreen(cellX, cellY, x, y); };
        // The pointer comes to the cell and clicks in one frame, as a quick hand does.
        steps.push_back({"the cell in view under the target cursor",
                         [onScreen]
                         {
                             int32_t x = 0;
                             int32_t y = 0;
                             return CursorKind() == qm_actions::kTargetCursorKind && onScreen(x, y);
                         },
                         [onScreen, cellX, cellY, &height = heights[i]]
                         {
                             height = GetWorldManager()->GetTerrainZ(cellX, cellY);
                             int32_t x = 0;
                             int32_t y = 0;
                             onScreen(x, y);
                             MoveMouse(x, y);
                             for (const bool down : {true, false})
                                 PushMouseButton(down, SDL_BUTTON_LEFT, x, y);
                         }});
        std::function<void()> askAgain;
        if (i + 1 < cells.size())
        {
            askAgain = [this, next = cells[i + 1].cursor]
            {
                shard->SendToClients(BuildTargetRequestMessage(scripted_world::kTargetKind, next,
                                                               scripted_world::kTargetFlag));
            };
        }
        steps.push_back({"the answer at the shard and the normal cursor",
                         [this, count = i + 1]
                         { return shard->CountMessages(true, 0x6C) >= count && CursorKind() == 0; },
                         askAgain});
    }
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    const std::vector<std::vector<uint8_t>> answers = TargetAnswers(*shard);
    ASSERT_EQ(answers.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
    {
        const int32_t cellX = config.playerX + cells[i].dx;
        const int32_t cellY = config.playerY + cells[i].dy;
        const uint32_t cursor = cells[i].cursor;
        const uint8_t flags = i == 0 ? 0 : scripted_world::kTargetFlag;
        EXPECT_EQ(answers[i],
                  (std::vector<uint8_t>{
                      0x6C, 1, static_cast<uint8_t>(cursor >> 24), static_cast<uint8_t>(cursor >> 16),
                      static_cast<uint8_t>(cursor >> 8), static_cast<uint8_t>(cursor), flags, 0, 0, 0, 0,
                      static_cast<uint8_t>(cellX >> 8), static_cast<uint8_t>(cellX),
                      static_cast<uint8_t>(cellY >> 8), static_cast<uint8_t>(cellY),
                      static_cast<uint8_t>(heights[i] >> 8), static_cast<uint8_t>(heights[i]), 0, 0}))
            << "cell " << i << ": type 1, the request's cursor and flags, no serial, the cell, its height";
    }
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}

// The wheel bound to targeting oneself answers the open request at once while the target cursor is
// up, even after the pointer has moved over the world: the action sees the target cursor.
TEST_F(DefaultInterfaceTest, TheTargetSelfWheelAnswersTheOpenRequestWithThePlayer)
{
    config.combatStep = true;
    StartShard();
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the world in view under the target cursor",
                     [this]
                     {
                         int32_t x = 0;
                         int32_t y = 0;
                         return CursorKind() == qm_actions::kTargetCursorKind &&
                                CellOnScreen(config.playerX + 3, config.playerY + 2, x, y);
                     },
                     [this]
                     {
                         int32_t x = 0;
                         int32_t y = 0;
                         CellOnScreen(config.playerX + 3, config.playerY + 2, x, y);
                         MoveMouse(x, y);
                     }});
    // The character's settings are in force once in the world.
    steps.push_back({"the pointer over the world", [] { return true; },
                     []
                     {
                         constexpr uint32_t kWheelTargetSelf = 9;
                         GetUserSettings().gameOptions.mouseScrollUpAction = kWheelTargetSelf;
                         Wheel(1);
                     }});
    steps.push_back({"the answer at the shard and the normal cursor",
                     [this] { return shard->CountMessages(true, 0x6C) >= 1 && CursorKind() == 0; }, nullptr});
    EXPECT_TRUE(RunClient(steps)) << "stopped before " << missing;
    const std::vector<std::vector<uint8_t>> answers = TargetAnswers(*shard);
    ASSERT_EQ(answers.size(), 1u);
    const uint32_t cursor = scripted_world::kMultiCursor;
    const uint32_t player = config.playerSerial;
    EXPECT_EQ(std::vector<uint8_t>(answers[0].begin(), answers[0].begin() + 15),
              (std::vector<uint8_t>{0x6C, 0, static_cast<uint8_t>(cursor >> 24),
                                    static_cast<uint8_t>(cursor >> 16), static_cast<uint8_t>(cursor >> 8),
                                    static_cast<uint8_t>(cursor), 0, static_cast<uint8_t>(player >> 24),
                                    static_cast<uint8_t>(player >> 16), static_cast<uint8_t>(player >> 8),
                                    static_cast<uint8_t>(player), 0x03, 0xE8, 0x03, 0xE8}))
        << "type 0, the open request's cursor and flags, the player's serial and cell";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace defaultui
