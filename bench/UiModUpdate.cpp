// The UI mod manager's per-frame update of twenty initialized mods with one OnUpdate function
// each, beside the same twenty Lua calls made through the bare Lua C API in the same run.
// Goal: the manager within 1.3x of the bare calls.
#include "ui/core/CorvelInterface.h"
#include "ui/mods/UiModuleManager.h"
#include "ui/script/LuaScriptHost.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace
{
constexpr int kMods = 20;

struct ModFrame
{
    std::filesystem::path folder;
    std::unique_ptr<CorvUi::CorvelInterface> ui;

    ModFrame()
    {
        folder = std::filesystem::temp_directory_path() / ("qm_bench_mods_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ui = std::make_unique<CorvUi::CorvelInterface>(folder / "logs");
        ui->Initialize(CorvUi::InterfaceServices{});
        std::string script = "Ticks = 0 ";
        for (int i = 0; i < kMods; ++i)
        {
            const std::string name = "Mod" + std::to_string(i);
            const std::filesystem::path path = folder / (name + ".mod");
            std::ofstream(path) << "<M><UiMod name=\"" << name << "\"><OnUpdate><CallFunction name=\"" << name
                                << ".OnUpdate\"/></OnUpdate></UiMod></M>";
            script += name + " = {} function " + name + ".OnUpdate(dt) Ticks = Ticks + dt end ";
            script += "ModuleLoad(\"" + path.string() + "\", towstring(\"Bench\"), true) ";
        }
        script += "ModulesInitializeAllEnabled()";
        ui->GetLuaHost()->RunString(script.c_str(), script.size(), "bench");
    }
    ~ModFrame()
    {
        ui.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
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
