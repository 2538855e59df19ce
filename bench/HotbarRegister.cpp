// A mod registering hotbars: 1000 new hotbar ids through "HotbarRegisterNew" from one script loop,
// then the frame's publication of the id list, on a fresh script host and hotbar system each
// round (a registered id is cheaper the second time, so rounds do not reuse ids). Beside it, the
// same values written by the script itself into plain tables: what binding costs over that.
//
// Measured (Dec 2026, loaded 8-core machine, pinned to one core, medians of five, three rounds of
// each build alternated): 23.8 ms of processor time for the 1000 (about 24 us each) before, 19.0 ms
// after. Each registration binds 25 script variables (the lock flag and twelve binding texts of
// each kind); binding one searched the host's table of bound variables four times (set, find,
// count, insert) and now twice (set, then one search that both refuses a bound path and places the
// new one). In the running client the same loop took 0.17 to 0.23 ms a registration: by perf, most
// of it is the client heap's first write to each new page as the heap grows (the new top chunk's
// header in GeneralAllocator::MallocInternal, under the thread cache's refill), which this bench,
// reusing the memory of the round before, does not see. Against the plain tables (same run, three
// test programs running beside it): 30.8 ms against 2.18 ms, 14x; no goal is set yet, as the bound
// variables' own cost (a table entry, a path-tree node and a Lua write each) is what is left.
#include "game_ui/actions/QMUserActionRegistry.h"
#include "game_ui/hotbar/HotbarSystem.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr int kRegistrations = 1000;

// The registrations, and as the peer the same values (the lock flag and the two tables of twelve
// empty texts per hotbar) written by the script itself into plain tables.
std::string RegistrationLoop()
{
    return "for i = 1, " + std::to_string(kRegistrations) + " do HotbarRegisterNew(300000 + i) end";
}

std::string PlainTablesLoop()
{
    return "for i = 1, " + std::to_string(kRegistrations) +
           " do local h = {Locked = false, Bindings = {}, BindingDisplayStrings = {}} "
           "for s = 1, 12 do h.Bindings[s] = '' h.BindingDisplayStrings[s] = '' end "
           "SystemData.Hotbar[300000 + i] = h end";
}

void BM_HotbarRegisterNew(benchmark::State& state, std::string (*makeLoop)())
{
    const std::string loop = makeLoop();
    const size_t expected = makeLoop == &RegistrationLoop ? kRegistrations + 1u : 1u;
    for (auto _ : state)
    {
        state.PauseTiming();
        {
            LuaScriptHost host;
            host.OpenState();
            host.SetTimeBudget(0);
            SetScriptVarHost(&host);
            qm_actions::CreateUserActionRegistry();
            qm_hotbar::HotbarSystem& hotbars = qm_hotbar::CreateHotbarSystem();
            hotbars.RegisterHandlers();
            state.ResumeTiming();
            const bool ran = host.RunString(loop.c_str(), loop.size(), "bench");
            hotbars.PublishPendingHotbarIds();
            state.PauseTiming();
            if (!ran || hotbars.GetHotbars().size() != expected)
                state.SkipWithError("the loop did not run");
            qm_hotbar::DestroyHotbarSystem();
            qm_actions::DestroyUserActionRegistry();
            SetScriptVarHost(nullptr);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRegistrations);
}
BENCHMARK_CAPTURE(BM_HotbarRegisterNew, Registrations, &RegistrationLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HotbarRegisterNew, PlainTables, &PlainTablesLoop)->Unit(benchmark::kMillisecond);
} // namespace
