// The host's native functions, typed arguments, library policy, script loading, error texts,
// saving variables and the allocation hook.
#include "LuaHostFixture.h"

#include "script/LuaObject.h"
#include "script/LuaScript.h"
#include "tests/support/FileLogCapture.h"
#include "tests/support/ScopedFifo.h"
#include "tests/support/ScopedTempFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace
{
class LuaScriptHostTest : public LuaHostFixture
{
};

int Answer(lua_State* state)
{
    lua_pushnumber(state, 42);
    return 1;
}

int OtherAnswer(lua_State* state)
{
    lua_pushnumber(state, 43);
    return 1;
}

// TryLogin-like: (name: string, password: string) -> "name:length"
int Login(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    LuaData values[2] = {LuaData(LuaData::kUnownedString), LuaData(LuaData::kUnownedString)};
    if (!host->GetParameters(state, Login, 2, values))
    {
        return 0;
    }
    const std::string result =
        std::string(values[0].GetString()) + ":" + std::to_string(values[1].GetString().size());
    lua_pushstring(state, result.c_str());
    return 1;
}

// (number, boolean, wstring) -> echo as text
int Mixed(lua_State* state)
{
    LuaScriptHost* host = LuaScriptHost::FromState(state);
    LuaData values[3] = {LuaData(LuaData::kNumber), LuaData(LuaData::kBoolean),
                         LuaData(LuaData::kUnownedWString)};
    if (!host->GetParameters(state, Mixed, 3, values))
    {
        return 0;
    }
    const std::string text = std::to_string(static_cast<int>(values[0].GetNumber())) +
                             (values[1].GetBoolean() ? "T" : "F") + LuaWideToUtf8(values[2].GetWString());
    lua_pushstring(state, text.c_str());
    return 1;
}

// (number, number, number) through the numbers-only reader -> their sum
int Triple(lua_State* state)
{
    double values[3] = {};
    if (!LuaScriptHost::GetNumberParameters(state, Triple, 3, values))
    {
        return 0;
    }
    lua_pushnumber(state, values[0] + values[1] + values[2]);
    return 1;
}

int Single(lua_State* state)
{
    LuaData value(LuaData::kNumber);
    if (!LuaScriptHost::FromState(state)->GetParameter(state, value))
    {
        lua_pushstring(state, "refused");
        return 1;
    }
    lua_pushnumber(state, value.GetNumber() * 2);
    return 1;
}

int Pair(lua_State* state)
{
    LuaData first(LuaData::kNumber);
    LuaData second(LuaData::kString);
    if (!LuaScriptHost::FromState(state)->GetParameters2(state, first, second, Pair))
    {
        return 0;
    }
    lua_pushstring(
        state,
        (std::to_string(static_cast<int>(first.GetNumber())) + std::string(second.GetString())).c_str());
    return 1;
}

int Peek(lua_State* state)
{
    LuaData value(LuaData::kBoolean);
    lua_pushboolean(state, LuaScriptHost::FromState(state)->ReadParameter(state, 1, value) ? 1 : 0);
    return 1;
}

int g_destroyed = 0;
struct CountsDestruction
{
    ~CountsDestruction() { ++g_destroyed; }
};

int FailsWithObjectsAlive(lua_State* state)
{
    CountsDestruction guard;
    std::string owned(64, 'x');
    LuaData expected[1] = {LuaData(LuaData::kNumber)};
    return LuaScriptHost::FromState(state)->ReportInvalidParameters(state, FailsWithObjectsAlive, 0, expected,
                                                                    1);
}

int MakeTable(lua_State* state)
{
    const LuaObject table = LuaObject::CreateTable(state);
    table.SetString("name", "mod");
    table.SetWString("setName", u"Ünï");
    table.SetBoolean("enabled", true);
    const LuaObject files = table.CreateSubTable("files");
    files.CreateSubTable(1).SetString("path", "a.lua");
    return LuaScriptHost::ReturnLuaObject(state, table);
}

int RaiseInRaiseMode(lua_State* state)
{
    LuaScriptHost::FromState(state)->RaiseError("texture %s does not exist", "X");
    lua_pushstring(state, "returned");
    return 1;
}

TEST_F(LuaScriptHostTest, FunctionsRegisteredBeforeTheStateAreInstalledWhenItOpens)
{
    host.CloseState();
    ASSERT_TRUE(host.RegisterFunction("Answer", Answer));
    ASSERT_TRUE(host.RegisterFunction("Settings.LoadChatSettings", OtherAnswer));
    ASSERT_TRUE(host.OpenState());
    EXPECT_EQ(Eval("Answer()"), "42");
    EXPECT_EQ(Eval("Settings.LoadChatSettings()"), "43");
    // Registered while open: available at once.
    ASSERT_TRUE(host.RegisterFunction("Later", Answer));
    EXPECT_EQ(Eval("Later()"), "42");
}

TEST_F(LuaScriptHostTest, TheSealedTableAcceptsTheSameFunctionAgainAndRefusesAnythingElse)
{
    ASSERT_TRUE(host.RegisterFunction("LuaGetTerrainType", Answer));
    host.SealRegistrationTable();
    EXPECT_TRUE(host.GetRegistrationTable().IsSealed());
    messages.clear();

    // The login state registers its function again after a logout: accepted, nothing logged.
    EXPECT_TRUE(host.RegisterFunction("LuaGetTerrainType", Answer));
    EXPECT_TRUE(messages.empty());

    EXPECT_FALSE(host.RegisterFunction("LuaGetTerrainType", OtherAnswer));
    EXPECT_FALSE(host.RegisterFunction("Injected", OtherAnswer));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].kind, LuaScriptHost::kMessageError);
    EXPECT_NE(messages[1].text.find("Injected"), std::string::npos);
    EXPECT_NE(messages[1].text.find("sealed"), std::string::npos);
    EXPECT_EQ(Eval("LuaGetTerrainType()"), "42");
    EXPECT_EQ(Eval("Injected"), "nil");

    // A reopened state still gets every sealed entry.
    host.CloseState();
    ASSERT_TRUE(host.OpenState());
    EXPECT_EQ(Eval("LuaGetTerrainType()"), "42");
}

TEST(LuaFunctionRegistryDeathTest, TheSealedRegionIsReadOnly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    LuaFunctionRegistry registry;
    ASSERT_EQ(registry.Register("Name", Answer), LuaFunctionRegistry::Result::kAdded);
    registry.Seal();
    auto* entry = const_cast<LuaFunctionRegistry::Entry*>(&registry.GetEntry(0));
    EXPECT_DEATH({ entry->function = OtherAnswer; }, "");
}

TEST(LuaFunctionRegistry, NamesAreBoundedAndReplacedOnlyBeforeSealing)
{
    LuaFunctionRegistry registry;
    EXPECT_EQ(registry.Register(std::string(64, 'n'), Answer), LuaFunctionRegistry::Result::kRefused);
    EXPECT_EQ(registry.Register("", Answer), LuaFunctionRegistry::Result::kRefused);
    EXPECT_EQ(registry.Register("F", nullptr), LuaFunctionRegistry::Result::kRefused);
    EXPECT_EQ(registry.Register("F", Answer), LuaFunctionRegistry::Result::kAdded);
    EXPECT_EQ(registry.Register("F", Answer), LuaFunctionRegistry::Result::kAlreadyPresent);
    EXPECT_EQ(registry.Register("F", OtherAnswer), LuaFunctionRegistry::Result::kReplaced);
    EXPECT_STREQ(registry.FindName(OtherAnswer), "F");
    EXPECT_EQ(registry.FindName(Answer), nullptr);
    EXPECT_GT(registry.GetCapacity(), 5000u);
}

TEST_F(LuaScriptHostTest, ScriptsCannotReachFilesProcessesOrNativeCode)
{
    EXPECT_EQ(Eval("type(io)"), "nil");
    EXPECT_EQ(Eval("type(os.execute)"), "nil");
    EXPECT_EQ(Eval("type(os.remove)"), "nil");
    EXPECT_EQ(Eval("type(os.exit)"), "nil");
    EXPECT_EQ(Eval("type(package.loadlib)"), "nil");
    EXPECT_EQ(Eval("#package.loaders"), "1");
    EXPECT_EQ(Eval("pcall(require, 'socket.core')"), "false");
    EXPECT_EQ(Eval("select(2, pcall(dofile, '/etc/passwd')) ~= nil"), "true");
    EXPECT_EQ(Eval("type(os.time())"), "number") << "harmless parts of os stay";
}

TEST_F(LuaScriptHostTest, PrecompiledChunksAreRefusedEverywhere)
{
    const std::string refused = Eval("select(2, loadstring(string.dump(function() return 1 end)))");
    EXPECT_NE(refused.find("]: precompiled chunks are not accepted"), std::string::npos) << refused;
    std::string dumped = Eval("string.dump(function() return 1 end)");
    messages.clear();
    EXPECT_FALSE(host.RunString(dumped.data(), dumped.size(), "Dumped"));
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().text.find("Error Reading Lua buffer Dumped"), std::string::npos);
    EXPECT_EQ(Eval("select(2, load(function() return nil end))"), "nil") << "an empty chunk loads";
}

TEST_F(LuaScriptHostTest, LoadStringAndLoadFromScriptsGetTheContinueStatement)
{
    EXPECT_EQ(Eval("loadstring('local n = 0 for i = 1, 4 do if i % 2 == 0 then continue end n = n + i end "
                   "return n')()"),
              "4");
    EXPECT_EQ(
        Eval("(function() local parts = {'return ', '1 + 1'} local i = 0 return load(function() i = i + 1 "
             "return parts[i] end)() end)()"),
        "2");
}

struct ArgumentCase
{
    const char* call;
    const char* result; // the value, or the start of the error after the chunk position
};

class LuaScriptHostArguments : public LuaHostFixture, public ::testing::WithParamInterface<ArgumentCase>
{
protected:
    void SetUp() override
    {
        LuaHostFixture::SetUp();
        host.RegisterFunction("TryLogin", Login);
        host.RegisterFunction("Mixed", Mixed);
        host.RegisterFunction("Single", Single);
        host.RegisterFunction("Pair", Pair);
        host.RegisterFunction("Peek", Peek);
        host.RegisterFunction("Triple", Triple);
    }
};

TEST_P(LuaScriptHostArguments, ReadsTypedArgumentsOrReportsTheKindsOnly)
{
    const ArgumentCase& c = GetParam();
    const std::string expression = "select(2, pcall(function() return " + std::string(c.call) + " end))";
    const std::string ok = Eval("pcall(function() return " + std::string(c.call) + " end)");
    std::string result = Eval(expression);
    if (ok == "false")
    {
        const size_t colon = result.find(": ");
        ASSERT_NE(colon, std::string::npos) << result;
        result = result.substr(colon + 2);
        EXPECT_EQ(Eval(expression).rfind("[string \"test\"]:1: ", 0), 0u)
            << "the error names the calling line";
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(result.find("hunter2"), std::string::npos) << "argument values never reach the error text";
}

INSTANTIATE_TEST_SUITE_P(
    Calls, LuaScriptHostArguments,
    ::testing::Values(
        ArgumentCase{"TryLogin('ann', 'hunter2')", "ann:7"},
        ArgumentCase{"TryLogin('ignored', 'ann', 'hunter2')", "ann:7"}, // the top two are read
        ArgumentCase{"TryLogin('hunter2')",
                     "Invalid Parameters to:  TryLogin(string, string) given (string)"},
        ArgumentCase{"TryLogin('ann', 12)",
                     "Invalid Parameters to:  TryLogin(string, string) given (string, number)"},
        ArgumentCase{"TryLogin(towstring('hunter2'), 'hunter2')",
                     "Invalid Parameters to:  TryLogin(string, string) given (wstring, string)"},
        ArgumentCase{"Mixed(3.9, true, towstring('é'))", "3Té"},
        ArgumentCase{"Mixed(-0.5, false, towstring(''))", "0F"},
        ArgumentCase{
            "Mixed(1, 'true', towstring('x'))",
            "Invalid Parameters to:  Mixed(number, boolean, wstring) given (number, string, wstring)"},
        ArgumentCase{
            "Mixed(1, true, 'narrow')",
            "Invalid Parameters to:  Mixed(number, boolean, wstring) given (number, boolean, string)"},
        ArgumentCase{"Single(4)", "8"}, ArgumentCase{"Single(4, 5)", "refused"},
        ArgumentCase{"Single('4')", "refused"}, ArgumentCase{"Pair(1, 'a')", "1a"},
        ArgumentCase{"Pair('a')", "Invalid Parameters to:  Pair(number, string) given (string)"},
        ArgumentCase{"Peek(true)", "true"}, ArgumentCase{"Peek(1)", "false"}, ArgumentCase{"Peek()", "false"},
        ArgumentCase{"Triple(1, 2, 3.5)", "6.5"},
        ArgumentCase{"Triple('hunter2', 1, 2, 3)", "6"}, // the top three are read
        ArgumentCase{"Triple(1, 2)",
                     "Invalid Parameters to:  Triple(number, number, number) given (number, number)"},
        ArgumentCase{
            "Triple(1, '2', 3)",
            "Invalid Parameters to:  Triple(number, number, number) given (number, string, number)"}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return "Call" + std::to_string(info.index); });

TEST_F(LuaScriptHostTest, AnArgumentErrorRunsTheDestructorsOfTheNativeFunction)
{
    ASSERT_TRUE(host.RegisterFunction("Fails", FailsWithObjectsAlive));
    g_destroyed = 0;
    EXPECT_EQ(Eval("pcall(Fails)"), "false");
    EXPECT_EQ(g_destroyed, 1);
}

TEST_F(LuaScriptHostTest, ANativeFunctionReturnsABuiltTable)
{
    ASSERT_TRUE(host.RegisterFunction("ModulesGetData", MakeTable));
    ASSERT_TRUE(Run("d = ModulesGetData()"));
    EXPECT_EQ(Eval("d.name"), "mod");
    EXPECT_EQ(Eval("d.setName"), "w\"Ünï\"");
    EXPECT_EQ(Eval("d.enabled"), "true");
    EXPECT_EQ(Eval("d.files[1].path"), "a.lua");
}

TEST_F(LuaScriptHostTest, NativesTablesAndLoadingWorkInsideCoroutines)
{
    ASSERT_TRUE(host.RegisterFunction("TryLogin", Login));
    ASSERT_TRUE(host.RegisterFunction("ModulesGetData", MakeTable));
    ASSERT_TRUE(Run("co = coroutine.create(function() local d = ModulesGetData() coroutine.yield(d.name) "
                    "local f = loadstring('for i = 1, 2 do continue end return TryLogin(\\'a\\', \\'bc\\')') "
                    "coroutine.yield(f()) return pcall(TryLogin, 1) end)"));
    EXPECT_EQ(Eval("select(2, coroutine.resume(co))"), "mod");
    ASSERT_TRUE(Run("collectgarbage()"));
    EXPECT_EQ(Eval("select(2, coroutine.resume(co))"), "a:2");
    // Called straight from pcall there is no script line to name.
    EXPECT_EQ(Eval("select(3, coroutine.resume(co))"),
              "Invalid Parameters to:  TryLogin(string, string) given (number)");
    ASSERT_TRUE(Run("co = nil collectgarbage() collectgarbage()"));
}

TEST_F(LuaScriptHostTest, AFunctionNameBlockedByAScriptValueIsReported)
{
    ASSERT_TRUE(Run("Settings = 5"));
    messages.clear();
    EXPECT_TRUE(host.RegisterFunction("Settings.LoadChatSettings", Answer)) << "kept for the next state";
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Could not install the Lua function Settings.LoadChatSettings");
    EXPECT_EQ(Eval("Settings"), "5");
    EXPECT_FALSE(host.RegisterFunction(std::string(64, 'n').c_str(), Answer));
}

TEST_F(LuaScriptHostTest, RunStringReportsCompileAndRunErrorsWithChunkNameAndLine)
{
    EXPECT_TRUE(Run("x = 1"));
    messages.clear();
    const std::string broken = "x = = 2";
    EXPECT_FALSE(host.RunString(broken.data(), broken.size(), "ScriptCommand"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, LuaScriptHost::kMessageError);
    EXPECT_EQ(
        messages[0].text.rfind("Error Reading Lua buffer ScriptCommand: [string \"ScriptCommand\"]:1:", 0),
        0u)
        << messages[0].text;

    const std::string failing = "\n\nerror('boom')";
    EXPECT_FALSE(host.RunString(failing.data(), failing.size(), "ScriptCommand"));
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text,
              "Error executing Lua buffer ScriptCommand: [string \"ScriptCommand\"]:3: boom");
}

TEST_F(LuaScriptHostTest, RunFileRefusesAFifoOrAFolderWithoutBlocking)
{
    ScopedTempFolder folder;
    ScopedFifo fifo(folder / "pipe.lua");
    ASSERT_TRUE(fifo.IsMade());
    std::filesystem::create_directory(folder / "folder.lua");
    for (const std::string& path : {fifo.Path(), folder / "folder.lua"})
    {
        FileLogCapture log;
        messages.clear();
        EXPECT_FALSE(host.RunFile(path.c_str()));
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, "Error opening Lua file " + path);
        ASSERT_EQ(log.ErrorCount(), 1u) << path;
    }
    EXPECT_FALSE(fifo.WatchdogFired());
}

TEST_F(LuaScriptHostTest, RunFileReadsThroughTheFileReaderAndReportsEachFailure)
{
    std::map<std::string, std::string> files = {{"Data/ok.lua", "loaded = true"},
                                                {"Data/bad.lua", "local = 1"},
                                                {"Data/throws.lua", "\nlocal x = nil + 1"}};
    host.SetFileReader(
        [&](const std::string& path, std::string& contents)
        {
            const auto found = files.find(path);
            if (found == files.end())
            {
                return false;
            }
            contents = found->second;
            return true;
        });
    EXPECT_TRUE(host.RunFile("Data/ok.lua"));
    EXPECT_EQ(Eval("loaded"), "true");
    messages.clear();
    EXPECT_FALSE(host.RunFile("Data/missing.lua"));
    EXPECT_FALSE(host.RunFile("Data/bad.lua"));
    EXPECT_FALSE(host.RunFile("Data/throws.lua"));
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].text, "Error opening Lua file Data/missing.lua");
    EXPECT_EQ(messages[1].text.rfind("Error Reading Lua file Data/bad.lua: Data/bad.lua:1:", 0), 0u);
    EXPECT_EQ(messages[2].text.rfind("Error executing Lua file Data/throws.lua: Data/throws.lua:2:", 0), 0u);

    messages.clear();
    EXPECT_TRUE(host.RunOpenFile("opened = 1", "Templates/x.lua"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, LuaScriptHost::kMessageLoading);
    EXPECT_EQ(messages[0].text, "Loading file: Templates/x.lua");
}

TEST_F(LuaScriptHostTest, RaiseErrorPostsAndReturnsUnlessRaiseModeIsOn)
{
    ASSERT_TRUE(host.RegisterFunction("QMGetTextureSize", RaiseInRaiseMode));
    messages.clear();
    EXPECT_EQ(Eval("QMGetTextureSize()"), "returned");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, LuaScriptHost::kMessageError);
    EXPECT_EQ(messages[0].text, "texture X does not exist");

    host.SetRaiseErrorMode(true);
    EXPECT_EQ(Eval("select(2, pcall(function()\n return QMGetTextureSize()\n end))"),
              "[string \"test\"]:2: texture X does not exist");
    // Outside a running call the text is posted even in raise mode.
    messages.clear();
    host.RaiseError("outside %d", 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "outside 1");
}

TEST_F(LuaScriptHostTest, MessagesAreCutAt1023Characters)
{
    messages.clear();
    const std::string longText(3000, 'm');
    host.PostMessage(LuaScriptHost::kMessageDebug, "%s", longText.c_str());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.size(), 1023u);
    EXPECT_EQ(messages[0].kind, LuaScriptHost::kMessageDebug);
}

TEST_F(LuaScriptHostTest, CallIfValidCallsByNameAndPostsWhatWentWrong)
{
    ASSERT_TRUE(Run("Mod = { calls = 0 } function Mod.OnUpdate(dt) Mod.calls = Mod.calls + dt end "
                    "function Mod.Broken() error('bad state') end NotAFunction = 3"));
    const LuaData elapsed = []
    {
        LuaData d;
        d.SetNumber(0.25);
        return d;
    }();
    const LuaScript update("Mod.OnUpdate");
    messages.clear();
    EXPECT_TRUE(LuaScript::CallIfValid(&update, host, false, std::span(&elapsed, 1)));
    EXPECT_EQ(Eval("Mod.calls"), "0.25");
    EXPECT_TRUE(messages.empty());

    EXPECT_TRUE(LuaScript::CallIfValid(&update, host, true, std::span(&elapsed, 1)));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, LuaScriptHost::kMessageFunction);
    EXPECT_EQ(messages[0].text, "Mod.OnUpdate(0.25)");

    messages.clear();
    EXPECT_FALSE(LuaScript::CallIfValid(nullptr, host, true, {}));
    const LuaScript missing("Mod.Missing");
    const LuaScript notFunction("NotAFunction");
    const LuaScript broken("Mod.Broken");
    EXPECT_FALSE(LuaScript::CallIfValid(&missing, host, false, {}));
    EXPECT_FALSE(LuaScript::CallIfValid(&notFunction, host, false, {}));
    EXPECT_FALSE(LuaScript::CallIfValid(&broken, host, false, {}));
    ASSERT_EQ(messages.size(), 3u);
    for (const CapturedMessage& message : messages)
    {
        EXPECT_EQ(message.kind, LuaScriptHost::kMessageError);
    }
    EXPECT_NE(messages[2].text.find("bad state"), std::string::npos);
}

TEST_F(LuaScriptHostTest, SaveVariableWritesTextThatRestoresTheValue)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qm_lua_save_test";
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "SavedVariables.lua").string();
    ASSERT_TRUE(
        Run("Saved = { Sub = { n = 1.25, b = false, s = 'quote \" and\\nline', w = towstring('Grüße'), "
            "[3] = 'three', ['odd key'] = true, list = {1, 2, 3} } } Saved.Sub.self = Saved.Sub "
            "Saved.Sub.fn = print Other = 7"));
    ASSERT_TRUE(host.SaveVariable("Saved.Sub", file.c_str(), false));
    ASSERT_TRUE(host.SaveVariable("Other", file.c_str(), true));

    host.CloseState();
    ASSERT_TRUE(host.OpenState());
    ASSERT_TRUE(host.RunFile(file.c_str()));
    EXPECT_EQ(Eval("Saved.Sub.n"), "1.25");
    EXPECT_EQ(Eval("Saved.Sub.b"), "false");
    EXPECT_EQ(Eval("Saved.Sub.s"), "quote \" and\nline");
    EXPECT_EQ(Eval("Saved.Sub.w"), "w\"Grüße\"");
    EXPECT_EQ(Eval("Saved.Sub[3]"), "three");
    EXPECT_EQ(Eval("Saved.Sub['odd key']"), "true");
    EXPECT_EQ(Eval("table.concat(Saved.Sub.list, ',')"), "1,2,3");
    EXPECT_EQ(Eval("Saved.Sub.self"), "nil") << "cycles are not written";
    EXPECT_EQ(Eval("Saved.Sub.fn"), "nil");
    EXPECT_EQ(Eval("Other"), "7");

    // Without append the file is replaced.
    ASSERT_TRUE(host.SaveVariable("Other", file.c_str(), false));
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Other = 7\n");
    std::filesystem::remove_all(folder);
}

struct CountingAllocator
{
    static void* Reallocate(void* context, void* block, size_t size)
    {
        auto* self = static_cast<CountingAllocator*>(context);
        if (block == nullptr)
        {
            ++self->live;
        }
        ++self->calls;
        return std::realloc(block, size);
    }
    static void Release(void* context, void* block)
    {
        --static_cast<CountingAllocator*>(context)->live;
        std::free(block);
    }
    long live = 0;
    long calls = 0;
};

TEST(LuaScriptHostAllocation, EveryLuaAllocationGoesThroughTheInstalledHook)
{
    CountingAllocator counter;
    const LuaAllocationHook hook = {&counter, CountingAllocator::Reallocate, CountingAllocator::Release};
    SetLuaAllocationHook(&hook);
    {
        LuaScriptHost host;
        ASSERT_TRUE(host.OpenState());
        const std::string code = "t = {} for i = 1, 1000 do t[i] = tostring(i) .. towstring('w') end";
        ASSERT_TRUE(host.RunString(code.data(), code.size(), "alloc"));
        EXPECT_GT(counter.live, 1000);
        host.CloseState();
    }
    SetLuaAllocationHook(nullptr);
    EXPECT_GT(counter.calls, 2000);
    EXPECT_EQ(counter.live, 0) << "every block was given back through the hook";
}
} // namespace
