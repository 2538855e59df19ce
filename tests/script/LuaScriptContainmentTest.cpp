// Script code as untrusted code: every call ends at its instruction budget or the memory limit
// whatever the script does to catch that, the mod whose code it was is disabled, finalizers run
// protected, proxies keep Lua 5.1's behaviour, and repeated errors are summarised.
#include "LuaHostFixture.h"

#include "tests/support/ManualClock.h"

#include <string>
#include <vector>

namespace
{
class LuaScriptContainmentTest : public LuaHostFixture
{
protected:
    size_t CountMessages(std::string_view part) const
    {
        size_t count = 0;
        for (const CapturedMessage& message : messages)
            count += message.text.find(part) != std::string::npos ? 1 : 0;
        return count;
    }
    // Runs the chunk as the owner's code, the way the mod manager runs a mod's file (chunks are
    // known by name, as a mod's files are).
    bool RunAs(LuaScriptHost::OwnerId owner, const std::string& code)
    {
        LuaScriptHost::OwnerScope scope(host, owner);
        const std::string name = host.GetOwnerName(owner);
        return host.RunString(code.data(), code.size(), name.c_str());
    }
};

TEST_F(LuaScriptContainmentTest, ALoopEndsAtTheBudgetWhateverCatchesItsErrors)
{
    host.SetInstructionBudget(200'000);
    const std::vector<std::string> loops = {
        "while true do end",
        "local ok = pcall(function() while true do end end)",
        "while true do pcall(function() while true do end end) end",
        "while true do xpcall(function() while true do end end, function(e) return e end) end",
        "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
        "coroutine.wrap(function() while true do end end)()",
        "local t = setmetatable({}, {__index = function() while true do end end}) local x = t.a",
        "string.gsub('abc', '%w', function() while true do end end)",
        "local t = {3, 2, 1} table.sort(t, function(a, b) while true do end end)",
        "local function f() return f() end f()",
    };
    for (size_t i = 0; i < loops.size(); ++i)
    {
        const std::string& loop = loops[i];
        messages.clear();
        // Named apart: the same error text again would only be counted.
        const std::string name = "loop" + std::to_string(i);
        EXPECT_FALSE(host.RunString(loop.data(), loop.size(), name.c_str())) << loop;
        EXPECT_EQ(CountMessages("ran past its budget of 200000 instructions"), 1u) << loop;
        EXPECT_FALSE(host.IsStopping());
        EXPECT_TRUE(Run("AfterLoop = true")) << loop;
    }
}

// The clock a native function of the test moves on at each call, as slow native work would.
ManualClock* g_slowNativeClock = nullptr;

int SlowNativeFunction(lua_State*)
{
    g_slowNativeClock->AdvanceMs(10);
    return 0;
}

TEST_F(LuaScriptContainmentTest, ACallOfSlowNativeWorkEndsAtItsTimeBudget)
{
    // A loop of few instructions whose native calls take the time: the instruction budget alone
    // would let it hold the frame for 100 seconds.
    ScopedManualClock clock;
    g_slowNativeClock = &*clock;
    lua_register(host.GetState(), "SlowNative", &SlowNativeFunction);
    host.SetTimeBudget(500);
    const LuaScriptHost::OwnerId slow = host.RegisterOwner("Slow");
    EXPECT_FALSE(RunAs(slow, "Calls = 0 for i = 1, 10000 do Calls = i SlowNative() end"));
    EXPECT_EQ(CountMessages("the script ran past its time budget of 500 ms"), 1u);
    EXPECT_TRUE(host.IsOwnerDisabled(slow));
    // Stopped at the first hook past the budget: 50 calls of 10 ms, and at most a hook step more.
    const int calls = std::stoi(Eval("Calls"));
    EXPECT_GE(calls, 50);
    EXPECT_LT(calls, 50 + LuaScriptHost::kBudgetHookStep);
    // The next call has a budget of its own.
    EXPECT_TRUE(Run("for i = 1, 40 do SlowNative() end"));
    // The interface's own code is not stopped by time, only a mod's.
    messages.clear();
    EXPECT_TRUE(Run("for i = 1, 100 do SlowNative() end"));
    EXPECT_EQ(CountMessages("time budget"), 0u);
    g_slowNativeClock = nullptr;
}

TEST_F(LuaScriptContainmentTest, AModPastItsBudgetIsDisabledAndItsFunctionsAreNoLongerRun)
{
    host.SetInstructionBudget(200'000);
    const LuaScriptHost::OwnerId looper = host.RegisterOwner("Looper");
    EXPECT_FALSE(RunAs(looper, "function Looper_Update() while true do end end Looper_Update()"));
    EXPECT_TRUE(host.IsOwnerDisabled(looper));
    EXPECT_EQ(CountMessages("UiMod Looper is disabled until the client starts again: [string \"Looper\"]:1: "
                            "the script ran past its budget of 200000 instructions"),
              1u);

    // The host does not call it again...
    messages.clear();
    lua_State* state = host.GetState();
    lua_getglobal(state, "Looper_Update");
    std::string error;
    EXPECT_EQ(host.ProtectedCall(state, 0, 0, &error), LuaScriptHost::CallResult::kSkipped);
    // ...and other code that calls it ends at once, without a line each time.
    EXPECT_FALSE(Run("Looper_Update()"));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(Run("Other = 1"));

    // Disabled until the client starts again: a new state does not change that.
    host.CloseState();
    ASSERT_TRUE(host.OpenState());
    EXPECT_EQ(host.RegisterOwner("Looper"), looper);
    EXPECT_TRUE(host.IsOwnerDisabled(looper));
}

TEST_F(LuaScriptContainmentTest, TheCodeThatLoopedIsBlamedNotTheCallThatReachedIt)
{
    host.SetInstructionBudget(200'000);
    const LuaScriptHost::OwnerId hook = host.RegisterOwner("Hooker");
    // The interface's function calls what a mod put into its table.
    ASSERT_TRUE(
        Run("Interface = {} function Interface.Update() for _, f in ipairs(Interface) do f() end end"));
    ASSERT_TRUE(RunAs(hook, "table.insert(Interface, function() while true do end end)"));
    EXPECT_FALSE(Run("Interface.Update()"));
    EXPECT_TRUE(host.IsOwnerDisabled(hook));
    EXPECT_EQ(host.GetLastFailedOwner(), hook);
}

TEST_F(LuaScriptContainmentTest, MemoryPastTheLimitFailsAsLuaExpectsAndDisablesTheMod)
{
    host.SetMemoryLimit(size_t{16} << 20);
    const LuaScriptHost::OwnerId hog = host.RegisterOwner("Hog");
    EXPECT_FALSE(RunAs(hog, "local t = {} for i = 1, 100000 do t[i] = string.rep('x', 1048576) .. i end"));
    EXPECT_TRUE(HasMessageContaining("not enough memory"));
    EXPECT_TRUE(host.IsOwnerDisabled(hog));
    // What the stopped call held is collected; the rest of the interface goes on.
    EXPECT_LE(host.GetMemoryInUse(), size_t{16} << 20);
    EXPECT_TRUE(Run("After = string.rep('y', 1000)"));
    EXPECT_EQ(Eval("#After"), "1000");
}

TEST_F(LuaScriptContainmentTest, APcallCannotKeepAScriptGoingPastTheMemoryLimit)
{
    host.SetMemoryLimit(size_t{16} << 20);
    const LuaScriptHost::OwnerId hog = host.RegisterOwner("Catcher");
    EXPECT_FALSE(
        RunAs(hog, "Tries = 0 while true do Tries = Tries + 1 pcall(string.rep, 'x', 1073741824) end"));
    EXPECT_TRUE(host.IsOwnerDisabled(hog));
    EXPECT_EQ(Eval("Tries"), "1");
}

TEST_F(LuaScriptContainmentTest, FinalizerErrorsAreCountedNotWrittenEachTime)
{
    ScopedManualClock clock;
    const LuaScriptHost::OwnerId owner = host.RegisterOwner("Collector");
    ASSERT_TRUE(RunAs(owner, "for i = 1, 2000 do local p = newproxy(true) "
                             "getmetatable(p).__gc = function() error('finalizer failed') end end"));
    EXPECT_TRUE(Run("collectgarbage()"));
    EXPECT_EQ(CountMessages("Error in a finalizer (__gc): [string \"Collector\"]:1: finalizer failed"), 1u);
    host.FlushErrorSummaries(true);
    EXPECT_EQ(CountMessages("Error in UiMod Collector: the error \"Error in a finalizer (__gc): [string "
                            "\"Collector\"]:1: finalizer failed\" came 1999 more times"),
              1u);
    EXPECT_FALSE(host.IsOwnerDisabled(owner));
}

TEST_F(LuaScriptContainmentTest, ALoopingFinalizerIsStoppedAndItsModsOtherFinalizersSkipped)
{
    host.SetInstructionBudget(200'000);
    const LuaScriptHost::OwnerId owner = host.RegisterOwner("Spinner");
    ASSERT_TRUE(RunAs(owner,
                      "Finalized = 0 local function spin() Finalized = Finalized + 1 while true do end end "
                      "for i = 1, 50 do getmetatable(newproxy(true)).__gc = spin end "
                      "Kept = newproxy(true) getmetatable(Kept).__gc = spin"));
    EXPECT_TRUE(Run("collectgarbage()"));
    EXPECT_TRUE(host.IsOwnerDisabled(owner));
    EXPECT_EQ(Eval("Finalized"), "1");
    EXPECT_EQ(CountMessages("UiMod Spinner is disabled"), 1u);
    // Closing the state runs no more of them.
    host.CloseState();
    EXPECT_EQ(CountMessages("ran past its budget"), 1u);
}

TEST_F(LuaScriptContainmentTest, ProxiesKeepTheirMetamethods)
{
    ASSERT_TRUE(Run(R"(
        P = newproxy(true)
        local m = getmetatable(P)
        m.__index = {a = 5}
        m.__tostring = function() return 'proxy!' end
        m.__call = function(self, x, y) return x + y, x * y end
        m.__len = function() return 42 end
        m.__add = function(a, b) return 'sum' end
        m.__concat = function(a, b) return 'joined' end
        m.__eq = function(a, b) return true end
        m.__lt = function(a, b) return true end
        Q = newproxy(P)
        F = newproxy(true)
        getmetatable(F).__index = function(t, k) return k .. '!' end
        getmetatable(F).__newindex = function(t, k, v) Stored = k .. '=' .. v end
        T = {}
        N = newproxy(true)
        getmetatable(N).__newindex = T
    )"));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"P.a", "5"},
        {"tostring(P)", "proxy!"},
        {"select(2, P(3, 4))", "12"},
        {"#P", "42"},
        {"P + 1", "sum"},
        {"1 + P", "sum"},
        {"P .. 'x'", "joined"},
        {"P == Q", "true"},
        {"P < Q", "true"},
        {"getmetatable(P) == getmetatable(Q)", "true"},
        {"type(P)", "userdata"},
        {"F.key", "key!"},
        {"(function() F.x = 1 return Stored end)()", "x=1"},
        {"(function() N.y = 2 return T.y end)()", "2"},
        {"getmetatable(newproxy(false))", "nil"},
        {"string.sub(tostring(newproxy(true)), 1, 10)", "userdata: "},
        {"select(2, pcall(function() return newproxy(true).x end))",
         "[string \"test\"]:1: attempt to index a userdata value"},
        {"select(2, pcall(newproxy, 'x'))", "bad argument #1 to '?' (boolean or proxy expected)"},
        {"P == F", "false"},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_EQ(Eval(expression), expected) << expression;
}

TEST_F(LuaScriptContainmentTest, IdenticalErrorsAreSummarisedAtMostOnceAMinute)
{
    ScopedManualClock clock;
    const LuaScriptHost::OwnerId owner = host.RegisterOwner("Noisy");
    for (int i = 0; i < 5; ++i)
        host.PostScriptError(owner, "Error in UiMod Noisy: OnUpdate function Tick: %s", "boom");
    EXPECT_EQ(messages.size(), 1u);
    host.PostScriptError(owner, "another error");
    EXPECT_EQ(messages.size(), 2u);
    host.FlushErrorSummaries(false);
    EXPECT_EQ(messages.size(), 2u);

    clock->AdvanceMs(LuaScriptHost::kErrorSummaryIntervalMs);
    host.PostScriptError(owner, "Error in UiMod Noisy: OnUpdate function Tick: %s", "boom");
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages.back().text,
              "Error in UiMod Noisy: the error \"Error in UiMod Noisy: OnUpdate function "
              "Tick: boom\" came 5 more times");

    // Quiet for a minute: the same text is written in full when it comes back.
    clock->AdvanceMs(LuaScriptHost::kErrorSummaryIntervalMs);
    host.FlushErrorSummaries(false);
    EXPECT_EQ(messages.size(), 3u);
    host.PostScriptError(owner, "another error");
    EXPECT_EQ(messages.back().text, "another error");
    // The interface's own errors are summarised under its name.
    host.PostScriptError(0, "same");
    host.PostScriptError(0, "same");
    host.FlushErrorSummaries(true);
    EXPECT_EQ(messages.back().text, "Error in the interface's scripts: the error \"same\" came 1 more times");
}
TEST_F(LuaScriptContainmentTest, ErrorsThatChangeEachTimeAreBoundedPerModAndInAll)
{
    ScopedManualClock clock;
    std::vector<LuaScriptHost::OwnerId> owners;
    for (const char* name : {"Counter0", "Counter1", "Counter2", "Counter3", "Counter4", "Counter5"})
        owners.push_back(host.RegisterOwner(name));
    // A text with a number in it is new each time: none is summarised.
    for (int i = 0; i < 10'000; ++i)
        host.PostScriptError(owners[0], "Error in UiMod Counter0: failure %d", i);
    EXPECT_EQ(CountMessages("Error in UiMod Counter0: failure"), LuaScriptHost::kMaxLogLinesPerOwnerMinute);
    // The others share what is left of the minute's lines in all.
    for (size_t owner = 1; owner < owners.size(); ++owner)
    {
        for (int i = 0; i < 1000; ++i)
            host.PostScriptError(owners[owner], "failure %d of mod %zu", i, owner);
    }
    EXPECT_EQ(messages.size(), LuaScriptHost::kMaxLogLinesPerMinute);
    EXPECT_EQ(CountMessages("of mod 5"), 0u);
    // A native function's error belongs to the mod whose code called it.
    host.RegisterFunction("PostsAnError",
                          [](lua_State* state)
                          {
                              LuaScriptHost::FromState(state)->PostMessage(LuaScriptHost::kMessageError,
                                                                           "native error");
                              return 0;
                          });
    EXPECT_TRUE(RunAs(owners[5], "for i = 1, 10 do PostsAnError() end"));
    EXPECT_EQ(messages.size(), LuaScriptHost::kMaxLogLinesPerMinute);

    // The minute over, one line per mod and one in all say how many were not written.
    clock->AdvanceMs(LuaScriptHost::kErrorSummaryIntervalMs);
    messages.clear();
    host.FlushErrorSummaries(false);
    EXPECT_EQ(CountMessages("Error in UiMod Counter0: 9900 more lines were not written"), 1u);
    EXPECT_EQ(CountMessages("Error in UiMod Counter4: 900 more lines were not written"), 1u);
    EXPECT_EQ(CountMessages("Error in UiMod Counter5: 1010 more lines were not written"), 1u);
    EXPECT_EQ(CountMessages("Error in the scripts: 14510 lines in all were not written"), 1u);
    EXPECT_EQ(messages.size(), 7u);
    // A new minute writes again.
    host.PostScriptError(owners[0], "Error in UiMod Counter0: failure %d", 10'000);
    EXPECT_EQ(messages.back().text, "Error in UiMod Counter0: failure 10000");
}

TEST_F(LuaScriptContainmentTest, AModFailingInEveryFrameIsDisabledAfterItsFramesInARow)
{
    const LuaScriptHost::OwnerId owner = host.RegisterOwner("Failing");
    // Failing in all frames but one: the count starts again.
    for (uint32_t frame = 1; frame < LuaScriptHost::kMaxFailingFrames * 2 - 1; ++frame)
    {
        if (frame != LuaScriptHost::kMaxFailingFrames - 1)
            host.PostScriptError(owner, "failure in frame %u", frame);
        host.EndFrame();
    }
    EXPECT_FALSE(host.IsOwnerDisabled(owner));
    host.PostScriptError(owner, "failure in the last frame");
    host.EndFrame();
    EXPECT_TRUE(host.IsOwnerDisabled(owner));
    EXPECT_EQ(
        CountMessages("UiMod Failing is disabled until the client starts again: its code failed in each "
                      "of 300 frames in a row"),
        1u);
    // Its lines not written are counted when it is disabled.
    EXPECT_EQ(CountMessages("Error in UiMod Failing: 498 more lines were not written"), 1u);
    // The interface's own code is never disabled.
    for (uint32_t frame = 0; frame <= LuaScriptHost::kMaxFailingFrames; ++frame)
    {
        host.PostScriptError(0, "interface failure %u", frame);
        host.EndFrame();
    }
    EXPECT_FALSE(host.IsOwnerDisabled(0));
}
} // namespace
