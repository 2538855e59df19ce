// Every function the scripts can call, called in the world with the numbers a hostile mod would
// pass: 0, ±1, ±2^31, 2^32, ±2^53, ±1e30, ±infinity and NaN, alone, repeated, and after the name
// of a window of each kind (so that the widget functions reach their number arguments). Each
// conversion of such a number to an integer is checked, so the sanitizer build finds no undefined
// behaviour here, and the client comes through the sweep and shuts down cleanly.
#include "DefaultInterfaceFixture.h"

#include <lua.hpp>

#include <cmath>
#include <limits>
#include <set>
#include <typeinfo>

namespace defaultui
{
namespace
{
const double kSweepNumbers[] = {0.0,
                                1.0,
                                -1.0,
                                2147483648.0,
                                -2147483648.0,
                                4294967296.0,
                                9007199254740992.0,
                                -9007199254740992.0,
                                1e30,
                                -1e30,
                                std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(),
                                std::nan("")};
constexpr int kMostNumbers = 6;

// One window name of each widget kind in the tree below the window.
void CollectWindowKinds(const CorvUi::Window& window, std::set<std::string>& kinds,
                        std::vector<std::string>& names)
{
    if (!window.GetName().empty() && kinds.insert(typeid(window).name()).second)
        names.push_back(window.GetName());
    for (const auto& child : window.GetChildren())
        CollectWindowKinds(*child, kinds, names);
}

// Calls the global function with the window name (when given) and then count copies of the
// number, in protected mode; the stack is as before afterwards.
void CallWithNumbers(lua_State* state, const char* function, const std::string* window, double number,
                     int count)
{
    const int top = lua_gettop(state);
    lua_getglobal(state, function);
    if (!lua_isfunction(state, -1))
    {
        lua_settop(state, top);
        return;
    }
    int arguments = 0;
    if (window != nullptr)
    {
        lua_pushlstring(state, window->data(), window->size());
        ++arguments;
    }
    for (int i = 0; i < count; ++i, ++arguments)
        lua_pushnumber(state, number);
    lua_pcall(state, arguments, LUA_MULTRET, 0);
    lua_settop(state, top);
}

TEST_F(DefaultInterfaceTest, EveryScriptFunctionTakesAnyNumber)
{
    StartShard();
    size_t calls = 0;
    size_t functions = 0;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the status bar", [] { return Showing("StatusWindow"); }, nullptr});
    steps.push_back({"every function with every number", [] { return true; },
                     [&]
                     {
                         LuaScriptHost* host = Ui()->GetLuaHost();
                         ASSERT_NE(host, nullptr);
                         lua_State* state = host->GetState();
                         std::set<std::string> kinds;
                         std::vector<std::string> windows;
                         CollectWindowKinds(*Ui()->GetRootWindow(), kinds, windows);
                         // Names first: a call may log out or close windows, not change the table.
                         const LuaFunctionRegistry& registry = host->GetRegistrationTable();
                         std::vector<std::string> names;
                         for (size_t i = 0; i < registry.GetCount(); ++i)
                             names.emplace_back(registry.GetEntry(i).name);
                         functions = names.size();
                         for (const std::string& name : names)
                         {
                             for (const double number : kSweepNumbers)
                             {
                                 for (int count = 1; count <= kMostNumbers; ++count, ++calls)
                                     CallWithNumbers(state, name.c_str(), nullptr, number, count);
                                 for (const std::string& window : windows)
                                 {
                                     for (int count = 1; count < kMostNumbers; ++count, ++calls)
                                         CallWithNumbers(state, name.c_str(), &window, number, count);
                                 }
                             }
                         }
                     }});
    // The sweep is the last step: "ExitGame" among the functions ends the run after its frame.
    EXPECT_TRUE(RunClient(steps, 120)) << "stopped before " << missing;
    EXPECT_GT(functions, 300u);
    EXPECT_GE(calls, functions * std::size(kSweepNumbers) * kMostNumbers);
}
} // namespace
} // namespace defaultui
