// Script host costs beside plain Lua doing the same: a native function call from Lua, a bound
// variable set with its change event, and wide-string concatenation. Each case reports the time
// per operation as "per_op".
#include "script/LuaData.h"
#include "script/LuaScriptEvent.h"
#include "script/LuaScriptHost.h"

#include <benchmark/benchmark.h>
#include <lua.h>

#include <string>

namespace
{
constexpr int kOperations = 1000;

void ReportPerOperation(benchmark::State& state)
{
    state.counters["per_op"] = benchmark::Counter(kOperations, benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
}

// A native reading its two numbers through the host's typed argument check.
int TypedAdd(lua_State* state)
{
    LuaData first(LuaData::kNumber);
    LuaData second(LuaData::kNumber);
    if (!LuaScriptHost::FromState(state)->GetParameters2(state, first, second, TypedAdd))
    {
        return 0;
    }
    lua_pushnumber(state, first.GetNumber() + second.GetNumber());
    return 1;
}

// The same native with the raw Lua API, no checks.
int RawAdd(lua_State* state)
{
    lua_pushnumber(state, lua_tonumber(state, 1) + lua_tonumber(state, 2));
    return 1;
}

class CountingDispatcher : public ILuaEventDispatcher
{
public:
    void Dispatch(LuaScriptEvent& event) override { count += event.GetValueCount(); }
    long count = 0;
};

struct BenchHost
{
    explicit BenchHost(const char* setup)
    {
        host.SetEventDispatcher(&dispatcher);
        host.RegisterFunction("TypedAdd", TypedAdd);
        host.RegisterFunction("RawAdd", RawAdd);
        host.OpenState();
        const std::string code(setup);
        host.RunString(code.data(), code.size(), "bench");
    }

    // Calls the global function `Run` with kOperations as argument.
    void RunLoop()
    {
        lua_State* state = host.GetState();
        lua_getglobal(state, "Run");
        lua_pushinteger(state, kOperations);
        if (lua_pcall(state, 1, 0, 0) != 0)
        {
            lua_pop(state, 1);
        }
    }

    LuaScriptHost host;
    CountingDispatcher dispatcher;
};

void BM_NativeCallTyped(benchmark::State& state)
{
    BenchHost bench("function Run(n) local s = 0 for i = 1, n do s = TypedAdd(s, i) end return s end");
    for (auto _ : state)
    {
        bench.RunLoop();
    }
    ReportPerOperation(state);
}
BENCHMARK(BM_NativeCallTyped);

void BM_NativeCallRaw(benchmark::State& state)
{
    BenchHost bench("function Run(n) local s = 0 for i = 1, n do s = RawAdd(s, i) end return s end");
    for (auto _ : state)
    {
        bench.RunLoop();
    }
    ReportPerOperation(state);
}
BENCHMARK(BM_NativeCallRaw);

void BM_PlainLuaFunctionCall(benchmark::State& state)
{
    BenchHost bench("local function Add(a, b) return a + b end "
                    "function Run(n) local s = 0 for i = 1, n do s = Add(s, i) end return s end");
    for (auto _ : state)
    {
        bench.RunLoop();
    }
    ReportPerOperation(state);
}
BENCHMARK(BM_PlainLuaFunctionCall);

void BM_BoundSetNumberWithEvent(benchmark::State& state)
{
    BenchHost bench("");
    LuaVariablePath path;
    bench.host.MakeVariablePath(0, path, "WindowData.PlayerStatus.CurrentHealth");
    bench.host.RegisterNumber(path, 0x50001, 0);
    double value = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kOperations; ++i)
        {
            bench.host.SetNumber(path, value);
            value += 1;
        }
    }
    benchmark::DoNotOptimize(bench.dispatcher.count);
    ReportPerOperation(state);
}
BENCHMARK(BM_BoundSetNumberWithEvent);

// The plain equivalent: the same nested field set through the raw Lua API, no binding, no event.
void BM_PlainLuaFieldSet(benchmark::State& state)
{
    BenchHost bench("WindowData = { PlayerStatus = { CurrentHealth = 0 } }");
    lua_State* lua = bench.host.GetState();
    double value = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kOperations; ++i)
        {
            lua_getglobal(lua, "WindowData");
            lua_getfield(lua, -1, "PlayerStatus");
            lua_pushnumber(lua, value);
            lua_setfield(lua, -2, "CurrentHealth");
            lua_pop(lua, 2);
            value += 1;
        }
    }
    ReportPerOperation(state);
}
BENCHMARK(BM_PlainLuaFieldSet);

void BM_WideConcat(benchmark::State& state)
{
    BenchHost bench(
        "function Run(n) local w = towstring('Hit points: ') local r for i = 1, n do r = w .. i end "
        "return r end");
    for (auto _ : state)
    {
        bench.RunLoop();
    }
    ReportPerOperation(state);
}
BENCHMARK(BM_WideConcat);

void BM_NarrowConcat(benchmark::State& state)
{
    BenchHost bench(
        "function Run(n) local s = 'Hit points: ' local r for i = 1, n do r = s .. i end return r end");
    for (auto _ : state)
    {
        bench.RunLoop();
    }
    ReportPerOperation(state);
}
BENCHMARK(BM_NarrowConcat);
} // namespace
