// What a hotbar window asks each frame: 120 calls of "UserActionGetIconId" through the Lua host
// (the typed argument check, the look-up of the action by hotbar and slot, one number back)
// beside 120 calls of a bare registered function that pushes a constant, from the same script
// loop. Goal: the accessor within 1.5x of the bare function.
//
// Measured (Dec 2026): first 4.0x (190 ns against 47 ns a call): each call built and dropped
// four preset script values to read its numbers, copied the action's shared handle twice, and
// truncated through the C library's trunc. Then 1.47x by the median of six rounds (single rounds
// 0.96x to 1.97x): the numbers are read straight into doubles by the host's typed reader, the
// look-ups answer with the owner's handle, the truncation is inline. By callgrind (runs of 29 and
// 497 frames, the difference per frame) the accessor's frame executes 1.6x the bare frame's
// instructions; most of the rest is the typed reader's two Lua calls per number (its kind, then
// its value). How measured: each row pinned to one core (taskset), rounds of three repetitions,
// medians of real time, the ratio taken within each round; seven other builds ran on the 8-core
// machine (load about 21), so single rounds move by a third or more.
#include "game_ui/actions/QMUserAction.h"
#include "game_ui/actions/UserActionItems.h"
#include "game_ui/actions/UserActionLuaFunctions.h"
#include "script/LuaScriptHost.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace
{
constexpr int kCallsPerFrame = 120;
constexpr int kSlots = 12;
constexpr int kHotbars = 10;

class IconAction final : public qm_actions::QMUserAction
{
public:
    bool HasTargetType() const override { return false; }
    int32_t GetType() const override { return 1; }
    int32_t Execute(float, bool) override { return qm_actions::kExecuteFinished; }
};

// Ten hotbars of twelve slots, as the hotbar system keeps them.
class BenchHotbars final : public qm_actions::IUserActionHotbarItems
{
public:
    BenchHotbars()
    {
        for (int32_t hotbar = 0; hotbar < kHotbars; ++hotbar)
        {
            for (int32_t slot = 0; slot < kSlots; ++slot)
            {
                auto action = std::make_shared<IconAction>();
                action->SetIconId(static_cast<uint32_t>(hotbar * 100 + slot));
                m_items[hotbar][slot] = action;
            }
        }
    }
    const qm_actions::UserActionPtr& FindHotbarItem(int32_t hotbarId, int32_t itemIndex) override
    {
        if (hotbarId < 1 || hotbarId > kHotbars || itemIndex < 1 || itemIndex > kSlots)
            return qm_actions::NoUserAction();
        return m_items[hotbarId - 1][itemIndex - 1];
    }

private:
    qm_actions::UserActionPtr m_items[kHotbars][kSlots];
};

int BareConstant(lua_State* state)
{
    lua_pushnumber(state, 1234.0);
    return 1;
}

struct FrameBench
{
    explicit FrameBench(const char* function)
    {
        qm_actions::RegisterUserActionLuaFunctions(host);
        host.RegisterFunction("BareConstant", &BareConstant);
        host.OpenState();
        const std::string code = "function Run() local sum = 0 for i = 0, " +
                                 std::to_string(kCallsPerFrame - 1) + " do sum = sum + " + function +
                                 "(i % " + std::to_string(kHotbars) + " + 1, i % " + std::to_string(kSlots) +
                                 " + 1, 0) end return sum end";
        host.RunString(code.data(), code.size(), "bench");
    }
    double RunFrame()
    {
        lua_State* state = host.GetState();
        lua_getglobal(state, "Run");
        double sum = 0.0;
        if (lua_pcall(state, 0, 1, 0) == 0)
            sum = lua_tonumber(state, -1);
        lua_pop(state, 1);
        return sum;
    }

    BenchHotbars hotbars;
    ScopedService<qm_actions::IUserActionHotbarItems> installed{&hotbars};
    LuaScriptHost host;
};

void ReportPerCall(benchmark::State& state)
{
    state.counters["per_call"] = benchmark::Counter(
        kCallsPerFrame, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One frame of 120 calls of the function.
void BM_HotbarFrame(benchmark::State& state, const char* function)
{
    FrameBench bench(function);
    for (auto _ : state)
        benchmark::DoNotOptimize(bench.RunFrame());
    ReportPerCall(state);
}
BENCHMARK_CAPTURE(BM_HotbarFrame, UserActionGetIconId, "UserActionGetIconId");
BENCHMARK_CAPTURE(BM_HotbarFrame, BareConstant, "BareConstant");
} // namespace
