// One UI frame: the interface's Update with InterfaceCore.Update and fifty windows' OnUpdate
// handlers, beside the same 51 Lua calls made through the bare Lua C API in the same run.
// Goal: the interface within 1.3x of the bare calls.
//
// Measured on 18 December 2026 (shared 8-core machine, load 12 to 17, pinned to three cores, rows
// interleaved, medians of five, the old and the new build alternated, three rounds): the
// interface 6.86 to 6.97 us against 3.13 to 3.26 us of bare calls, 2.12x to 2.20x, before; after
// 5.14 to 5.27 us against 3.29 to 3.32 us, 1.55x to 1.59x. Not met. What went: the precise clock
// read at the start of every handler's time budget (now the coarse clock) and the error handler
// looked up by a pointer key and inserted below each function (now pushed once for the pass).
// What is left above the bare calls, about 37 ns a handler: writing the window's name into
// SystemData.ActiveWindow before each handler (three look-ups and a store, done again each time
// because a handler may replace either table), the budget and owner frames of each call, and the
// handler's function looked up by name at each call as scripts may replace it.
// Measured again later that day (load 6.6 to 7.3, pinned to three cores, rows interleaved, medians
// of ten, three runs): the interface 5.38 to 5.65 us against 3.27 to 3.34 us of bare calls, 1.62x
// to 1.73x. Still not met. The name's table cannot be kept from one handler to the next: a handler
// may replace SystemData or its ActiveWindow, and the next window's name must go to the new one.
// Measured again (18 Dec 2026, load 11 to 12, pinned to three cores, rows interleaved, medians of
// ten, three runs): the interface 5.11 to 9.25 us against 3.23 to 5.64 us (one run in a burst of
// load), 1.64x, 1.57x and 1.58x. Not met. By instruction count (callgrind) a window's handler
// costs about 1,670 instructions against 1,190 for a bare call, the Lua call itself about 610 in
// both: writing the name into SystemData.ActiveWindow about 290 (the two look-ups, the identity
// check against the table written last, the store), the handler's function about 190 (less than
// the bare call's two look-ups by name, which hash the names), the protected call's budget and
// owner frames about 200 with the coarse clock's read, and the pass's own steps about 260. For
// 1.3x the name's write or a call's own budget would have to go, and both are kept.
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
