// The UI mod manager's per-frame update of twenty initialized mods with one OnUpdate function
// each, beside the same twenty Lua calls made through the bare Lua C API in the same run.
// Goal: the manager within 1.3x of the bare calls.
//
// Where the extra time went (callgrind, runs of 1 and 2,001 iterations, the difference per
// update): the manager's update took 30,854 instructions against the bare calls' 22,985 (1.34x),
// and 1.44 to 1.55x their time. Per call it made 12 calls into the shared Lua library against
// the bare loop's 5, and pushed each of the path's two names with lua_pushlstring, which hashes
// and interns the name again every time; the name pool's lookups and a call to finish repeated
// errors came on top. A table of key strings kept on the Lua stack cut the instructions to 26,974
// but added library calls and did not move the time (1.47x): calls into the library cost more
// than their instructions say. Now each name is pushed from a registry reference kept per name
// handle (one library call, no hashing) and the error bookkeeping is skipped when there is
// nothing to finish: 25,654 instructions (1.12x) and 1.18x the bare calls' time (1.12 to 1.20 by
// round, one round at 1.66).
// How measured: each row pinned to one core (taskset), the old and the new binary alternated in
// one run, several rounds of three repetitions, medians of CPU time, the ratio taken within each
// round; seven other builds ran on the 8-core machine (load 13 to 21), so single rounds move by
// a fifth or more and only the medians are quoted.
//
// 18 December 2026: the mods had been written under the system's temporary folder, which the
// scripts' path check refuses, so the manager's row loaded none; they now lie in the interface
// folder of a working folder. Measured then (pinned to three cores, the rows interleaved, medians
// of five, the old and the new build alternated, three rounds, load 12 to 17): the manager
// 2.60 to 2.75 us against 1.38 to 1.43 us, 1.88x to 1.93x (one round at 2.49x); after 1.77 to
// 1.86 us against 1.39 to 1.45 us, 1.26x to 1.28x. The goal is met. What went: the precise
// clock read at the start of every call's time budget (now the coarse clock; it was a seventh of the
// manager's time), the error handler looked up by a pointer key and inserted below each function, the
// owner's scope and the call as separate steps with three stack checks, the elapsed time made for
// each mod, and the general path look-up (now "Table.Function" from the two kept names).
#include "script/LuaScriptHost.h"
#include "tests/support/AssetTestData.h"
#include "ui/core/CorvelInterface.h"
#include "ui/mods/UiModuleManager.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <memory>
#include <string>

namespace
{
constexpr int kMods = 20;

// The mods lie in the client's interface folder under a working folder of their own, where the
// scripts' path check lets the mod manager read them.
struct ModFrame
{
    ScopedWorkingFolder working;
    std::unique_ptr<CorvUi::CorvelInterface> ui;

    ModFrame()
    {
        ui = std::make_unique<CorvUi::CorvelInterface>(working.Folder() / "logs");
        ui->Initialize(CorvUi::InterfaceServices{});
        std::string script = "Ticks = 0 ";
        for (int i = 0; i < kMods; ++i)
        {
            const std::string name = "Mod" + std::to_string(i);
            const std::string path = "Data/Interface/Mods/" + name + "/" + name + ".mod";
            working.Folder().WriteFile(path, "<M><UiMod name=\"" + name +
                                                 "\"><OnUpdate><CallFunction name=\"" + name +
                                                 ".OnUpdate\"/></OnUpdate></UiMod></M>");
            script += name + " = {} function " + name + ".OnUpdate(dt) Ticks = Ticks + dt end ";
            script += "ModuleLoad(\"" + path + "\", towstring(\"Bench\"), true) ";
        }
        script += "ModulesInitializeAllEnabled()";
        ui->GetLuaHost()->RunString(script.c_str(), script.size(), "bench");
    }
};

void ModsUpdate(benchmark::State& state)
{
    ModFrame frame;
    CorvUi::UiModuleManager* mods = CorvUi::UiModuleManager::Get();
    if (mods == nullptr || mods->GetModules().size() != kMods)
    {
        state.SkipWithError("the mods did not load");
        return;
    }
    for (auto _ : state)
        mods->Update(0.016f);
}
BENCHMARK(ModsUpdate);

void BareModCalls(benchmark::State& state)
{
    ModFrame frame;
    lua_State* lua = frame.ui->GetLuaHost()->GetState();
    std::string names[kMods];
    for (int i = 0; i < kMods; ++i)
        names[i] = "Mod" + std::to_string(i);
    for (auto _ : state)
    {
        for (int i = 0; i < kMods; ++i)
        {
            lua_getglobal(lua, names[i].c_str());
            lua_getfield(lua, -1, "OnUpdate");
            lua_remove(lua, -2);
            lua_pushnumber(lua, 0.016);
            if (lua_pcall(lua, 1, 0, 0) != 0)
                lua_pop(lua, 1);
        }
    }
}
BENCHMARK(BareModCalls);
} // namespace
