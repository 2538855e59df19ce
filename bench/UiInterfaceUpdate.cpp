// One UI frame: the interface's Update with InterfaceCore.Update and fifty windows' OnUpdate
// handlers, beside the same 51 Lua calls made through the bare Lua C API in the same run.
// Goal: the interface within 1.3x of the bare calls.
#include "script/LuaScriptHost.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/definitions/SmallDefs.h"
#include "ui/definitions/WindowDef.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWindows = 50;
constexpr const char* kScript = "InterfaceCore = {} Ticks = 0 "
                                "function InterfaceCore.Initialize() end "
                                "function InterfaceCore.Update(dt) Ticks = Ticks + dt end "
                                "Panel = {} function Panel.OnUpdate(dt) Ticks = Ticks + dt end";

class PanelFactory final : public CorvUi::IUiWindowFactory
{
public:
    std::unique_ptr<CorvUi::Window> CreateTopLevelWindow(std::string_view name,
                                                         const CorvUi::WindowCreationInfo& info) override
    {
        auto def = std::make_shared<CorvUi::WindowDef>();
        def->name = std::string(name);
        def->eventHandlers = std::make_shared<CorvUi::EventHandlersDef>();
        auto handler = std::make_shared<CorvUi::EventHandlerDef>();
        handler->event = "OnUpdate";
        handler->function = "Panel.OnUpdate";
        def->eventHandlers->handlers.push_back(handler);
        m_defs.push_back(def);
        return CorvUi::MakeWindow<CorvUi::Window>(*def, info);
    }
    std::unique_ptr<CorvUi::Window> CreateWindowFromTemplate(std::string_view, std::string_view,
                                                             const CorvUi::WindowCreationInfo&) override
    {
        return nullptr;
    }
    bool LoadResources(std::string_view, std::string_view, std::string_view) override { return true; }
    bool LoadStringTable(std::string_view, std::string_view, std::string_view, std::string_view,
                         std::string_view) override
    {
        return true;
    }
    void ReloadStringTables() override {}
    void Clear() override {}

private:
    std::vector<std::shared_ptr<CorvUi::WindowDef>> m_defs;
};

struct Frame
{
    PanelFactory factory;
    std::unique_ptr<CorvUi::CorvelInterface> ui;

    Frame()
    {
        ui =
            std::make_unique<CorvUi::CorvelInterface>(std::filesystem::temp_directory_path() / "qm_bench_ui");
        CorvUi::InterfaceServices services;
        services.windowFactory = &factory;
        services.readFile = [](const std::string&, std::string& contents)
        {
            contents = kScript;
            return true;
        };
        ui->Initialize(services);
        ui->LoadInterface();
        for (int i = 0; i < kWindows; ++i)
            ui->CreateWindow("Panel" + std::to_string(i), true);
    }
};

void CallBare(lua_State* state, const char* table, const char* function, double dt)
{
    lua_getglobal(state, table);
    lua_getfield(state, -1, function);
    lua_remove(state, -2);
    lua_pushnumber(state, dt);
    if (lua_pcall(state, 1, 0, 0) != 0)
        lua_pop(state, 1);
}

void InterfaceUpdate(benchmark::State& state)
{
    Frame frame;
    for (auto _ : state)
        frame.ui->Update(0.016f);
}
BENCHMARK(InterfaceUpdate);

void BareLuaCalls(benchmark::State& state)
{
    Frame frame;
    lua_State* lua = frame.ui->GetLuaHost()->GetState();
    for (auto _ : state)
    {
        CallBare(lua, "InterfaceCore", "Update", 0.016);
        for (int i = 0; i < kWindows; ++i)
            CallBare(lua, "Panel", "OnUpdate", 0.016);
    }
}
BENCHMARK(BareLuaCalls);
} // namespace
