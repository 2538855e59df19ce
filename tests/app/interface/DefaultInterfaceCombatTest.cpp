// The default interface in combat: the shard's target requests put up the target cursor, Escape
// answers the open request with the cancel answer, the war-mode key asks for war mode, and the
// current-target window stays hidden while nothing is targeted.
#include "DefaultInterfaceFixture.h"

#include "app/shell/MouseCursor.h"
#include "game_ui/actions/Targeting.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "tools/shardlib/ScriptedWorld.h"

#include <lua.hpp>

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
    std::vector<std::vector<uint8_t>> answers;
    for (const ShardRecord& record : shard->GetTranscript())
    {
        if (record.game && !record.bytes.empty() && record.bytes[0] == 0x6C)
            answers.push_back(record.bytes);
    }
    EXPECT_EQ(answers, (std::vector<std::vector<uint8_t>>{CancelAnswer(scripted_world::kMultiCursor)}))
        << "the multi request replaced the first; Escape answered it";
    EXPECT_EQ(CursorKind(), -1) << "the application is gone";
    EXPECT_EQ(UiLogErrors(), std::vector<std::string>{});
}
} // namespace defaultui
