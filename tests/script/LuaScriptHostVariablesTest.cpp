// Bound script variables: binding, setting with change events, pending values across state
// changes, reading, writes at paths, removal and the node tree.
#include "LuaHostFixture.h"

namespace
{
class LuaScriptHostVariables : public LuaHostFixture
{
};

// One case per variable kind: register a value, set another, set a value of a foreign kind.
struct KindCase
{
    const char* name;
    LuaData::Type type;
    std::function<bool(LuaScriptHost&, const LuaVariablePath&, uint32_t)> registerFirst;
    std::function<bool(LuaScriptHost&, const LuaVariablePath&)> setSecond;
    const char* firstInLua;  // Lua expression over V giving a text
    const char* secondInLua; // the same after the set
};

std::vector<KindCase> KindCases()
{
    return {
        {"Number", LuaData::kNumber,
         [](LuaScriptHost& h, const LuaVariablePath& p, uint32_t e) { return h.RegisterNumber(p, e, 1.5); },
         [](LuaScriptHost& h, const LuaVariablePath& p) { return h.SetNumber(p, -7); }, "1.5", "-7"},
        {"Boolean", LuaData::kBoolean,
         [](LuaScriptHost& h, const LuaVariablePath& p, uint32_t e) { return h.RegisterBoolean(p, e, true); },
         [](LuaScriptHost& h, const LuaVariablePath& p) { return h.SetBoolean(p, false); }, "true", "false"},
        {"String", LuaData::kString,
         [](LuaScriptHost& h, const LuaVariablePath& p, uint32_t e)
         { return h.RegisterString(p, e, "start"); },
         [](LuaScriptHost& h, const LuaVariablePath& p) { return h.SetString(p, "next"); }, "start", "next"},
        {"WString", LuaData::kWString,
         [](LuaScriptHost& h, const LuaVariablePath& p, uint32_t e)
         { return h.RegisterWString(p, e, u"Grüße"); },
         [](LuaScriptHost& h, const LuaVariablePath& p) { return h.SetWString(p, u"日本"); }, "w\"Grüße\"",
         "w\"日本\""},
        {"NumberTable", LuaData::kNumberTable,
         [](LuaScriptHost& h, const LuaVariablePath& p, uint32_t e) {
             return h.RegisterNumberTable(p, e, {1, 2});
         },
         [](LuaScriptHost& h, const LuaVariablePath& p) { return h.SetNumberTable(p, {9}); }, "1,2", "9"},
        {"StringTable", LuaData::kStringTable,
         [](LuaScriptHost& h, const LuaVariablePath& p, uint32_t e) {
             return h.RegisterStringTable(p, e, {"a", "b"});
         },
         [](LuaScriptHost& h, const LuaVariablePath& p) {
             return h.SetStringTable(p, {"c", "d", "e"});
         },
         "a,b", "c,d,e"},
        {"WStringTable", LuaData::kWStringTable,
         [](LuaScriptHost& h, const LuaVariablePath& p, uint32_t e)
         { return h.RegisterWStringTable(p, e, {u"é"}); },
         [](LuaScriptHost& h, const LuaVariablePath& p) {
             return h.SetWStringTable(p, {u"x", u"ÿ"});
         },
         "é", "x,ÿ"},
        {"BooleanTable", LuaData::kBooleanTable,
         [](LuaScriptHost& h, const LuaVariablePath& p, uint32_t)
         { return h.RegisterBooleanTable(p, {true}); },
         [](LuaScriptHost& h, const LuaVariablePath& p) {
             return h.SetBooleanTable(p, {false, true});
         },
         "true", "false,true"},
    };
}

// Lua text of V: tables joined by ",", wide strings marked by Eval.
const char* kShowV = "type(V) == 'table' and table.concat((function() local t = {} for i, v in ipairs(V) do "
                     "t[i] = tostring(v) end return t end)(), ',') or V";

class LuaScriptHostKinds : public LuaHostFixture, public ::testing::WithParamInterface<KindCase>
{
};

TEST_P(LuaScriptHostKinds, RegisterSetAndReadBackWithOneChangeEventPerSet)
{
    const KindCase& c = GetParam();
    const LuaVariablePath path = Path("Data.Group.V");
    const uint32_t eventId = c.type == LuaData::kBooleanTable ? 0 : 0x30005;
    ASSERT_TRUE(c.registerFirst(host, path, eventId));
    ASSERT_TRUE(Run("V = Data.Group.V"));
    EXPECT_EQ(Eval(kShowV), c.firstInLua);
    EXPECT_TRUE(events.ids.empty()) << "binding raises no change event";

    // A second registration changes nothing: kind, value and event id stay.
    EXPECT_FALSE(host.RegisterNumber(path, 0x99, 42));
    EXPECT_EQ(host.FindVariable(path)->type, c.type);
    EXPECT_EQ(host.FindVariable(path)->changeEventId, eventId);

    ASSERT_TRUE(c.setSecond(host, path));
    ASSERT_TRUE(Run("V = Data.Group.V"));
    EXPECT_EQ(Eval(kShowV), c.secondInLua);
    if (eventId != 0)
    {
        ASSERT_EQ(events.ids.size(), 1u);
        EXPECT_EQ(events.ids[0], eventId);
        EXPECT_EQ(events.values[0].GetType(), c.type);
    }
    else
    {
        EXPECT_TRUE(events.ids.empty());
    }

    // A value of another kind is refused without an event.
    const size_t eventsBefore = events.ids.size();
    if (c.type == LuaData::kNumber)
    {
        EXPECT_FALSE(host.SetBoolean(path, true));
    }
    else
    {
        EXPECT_FALSE(host.SetNumber(path, 3));
    }
    EXPECT_EQ(events.ids.size(), eventsBefore);

    // Read back through the host, with and without a state.
    LuaData inLua;
    ASSERT_TRUE(host.ReadAtPath(path, c.type == LuaData::kWString ? LuaData::kWString : c.type, inLua));
    host.CloseState();
    const LuaVariable* variable = host.FindVariable(path);
    ASSERT_NE(variable, nullptr);
    EXPECT_TRUE(variable->pending == inLua);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LuaScriptHostKinds, ::testing::ValuesIn(KindCases()),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return info.param.name; });

TEST_F(LuaScriptHostVariables, SetOnAnUnboundPathBindsNothing)
{
    const LuaVariablePath path = Path("Never.Bound");
    EXPECT_FALSE(host.SetNumber(path, 1));
    EXPECT_FALSE(host.SetString(path, "x"));
    EXPECT_EQ(host.FindVariable(path), nullptr);
    EXPECT_EQ(Eval("Never"), "nil");
    EXPECT_TRUE(events.ids.empty());
}

TEST_F(LuaScriptHostVariables, ValuesBoundBeforeTheStateAreAppliedWhenItOpens)
{
    host.CloseState();
    const LuaVariablePath number = Path("SystemData.screenResolution.x");
    const LuaVariablePath text = Path("SystemData.Text");
    ASSERT_TRUE(host.RegisterNumber(number, 0, 800));
    ASSERT_TRUE(host.RegisterWString(text, 0x30005, u""));
    ASSERT_TRUE(host.SetNumber(number, 1024));
    double read = 0;
    ASSERT_TRUE(host.ReadNumber(number, read)) << "pending values are readable without a state";
    EXPECT_EQ(read, 1024);

    ASSERT_TRUE(host.OpenState());
    EXPECT_EQ(Eval("SystemData.screenResolution.x"), "1024");
    EXPECT_EQ(Eval("SystemData.Text"), "w\"\"") << "an empty wide text, not nil";
}

TEST_F(LuaScriptHostVariables, ScriptWrittenValuesSurviveAReopenedState)
{
    const LuaVariablePath path = Path("UserData.Settings.Login.lastUserName");
    ASSERT_TRUE(host.RegisterString(path, 0, "first"));
    ASSERT_TRUE(Run("UserData.Settings.Login.lastUserName = 'typed in the UI'"));
    host.CloseState();
    ASSERT_TRUE(host.OpenState());
    EXPECT_EQ(Eval("UserData.Settings.Login.lastUserName"), "typed in the UI");
}

TEST_F(LuaScriptHostVariables, SetStringOnAWideVariableWidensUtf8AndCutsAt5000Units)
{
    const LuaVariablePath path = Path("W");
    ASSERT_TRUE(host.RegisterWString(path, 0, u"x"));
    ASSERT_TRUE(host.SetString(path, "Ça va"));
    std::u16string wide;
    ASSERT_TRUE(host.ReadWString(path, wide));
    EXPECT_EQ(wide, u"Ça va");

    ASSERT_TRUE(host.SetString(path, std::string(6000, 'a')));
    ASSERT_TRUE(host.ReadWString(path, wide));
    EXPECT_EQ(wide.size(), 5000u);

    ASSERT_TRUE(host.SetString(path, ""));
    ASSERT_TRUE(host.ReadWString(path, wide));
    EXPECT_TRUE(wide.empty());
}

TEST_F(LuaScriptHostVariables, ReadIntoBuffersIsBoundedAndLeavesTheBufferOnFailure)
{
    const LuaVariablePath path = Path("S");
    ASSERT_TRUE(host.RegisterString(path, 0, "abcdef"));
    char buffer[4] = {'z', 'z', 'z', 'z'};
    ASSERT_TRUE(host.ReadString(path, buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "abc");

    char untouched[4] = {'q', 0, 0, 0};
    EXPECT_FALSE(host.ReadString(Path("Unbound"), untouched, sizeof(untouched)));
    EXPECT_EQ(untouched[0], 'q');

    // The script replaced the string by a number: the read fails instead of converting.
    ASSERT_TRUE(Run("S = 12"));
    EXPECT_FALSE(host.ReadString(path, untouched, sizeof(untouched)));
    EXPECT_EQ(untouched[0], 'q');

    const LuaVariablePath wide = Path("WS");
    ASSERT_TRUE(host.RegisterWString(wide, 0, u"wxyz"));
    char16_t wideBuffer[3] = {};
    ASSERT_TRUE(host.ReadWString(wide, wideBuffer, 3));
    EXPECT_EQ(std::u16string(wideBuffer), u"wx");
}

TEST_F(LuaScriptHostVariables, SetNumberTableUpdatesTheScriptsTableInPlaceIndexOneFirst)
{
    const LuaVariablePath path = Path("SystemData.TextIDToks");
    ASSERT_TRUE(host.RegisterNumberTable(path, 0, {1, 2, 3}));
    ASSERT_TRUE(Run("held = SystemData.TextIDToks"));
    ASSERT_TRUE(host.SetNumberTable(path, {7, 8}));
    EXPECT_EQ(Eval("held == SystemData.TextIDToks"), "true");
    EXPECT_EQ(Eval("#held .. ':' .. held[1] .. ',' .. held[2]"), "2:7,8");

    // The write form replaces the table instead and raises nothing.
    ASSERT_TRUE(host.WriteNumberTable(path, {5}));
    EXPECT_EQ(Eval("held == SystemData.TextIDToks"), "false");
    EXPECT_EQ(Eval("SystemData.TextIDToks[1]"), "5");
    std::vector<double> values;
    ASSERT_TRUE(host.ReadNumberTable(path, values));
    EXPECT_EQ(values, std::vector<double>{5});
    EXPECT_FALSE(host.WriteWStringTable(path, {u"x"})) << "kind must match";
}

TEST_F(LuaScriptHostVariables, WriteNumberAndBroadcastAreTheTwoHalvesOfSetNumber)
{
    const LuaVariablePath path = Path("N");
    ASSERT_TRUE(host.RegisterNumber(path, 0x2000C, 0));
    ASSERT_TRUE(host.WriteNumber(path, 5));
    EXPECT_TRUE(events.ids.empty());
    EXPECT_EQ(Eval("N"), "5");
    host.BroadcastNumberChange(path, 5);
    ASSERT_EQ(events.ids.size(), 1u);
    EXPECT_EQ(events.values[0].GetNumber(), 5);
    ASSERT_TRUE(host.SetInt(path, -1));
    ASSERT_EQ(events.ids.size(), 2u);
    EXPECT_EQ(Eval("N"), "-1");
}

TEST_F(LuaScriptHostVariables, EventsNeedAnIdAndADispatcher)
{
    const LuaVariablePath silent = Path("Silent");
    ASSERT_TRUE(host.RegisterNumber(silent, 0, 0));
    ASSERT_TRUE(host.SetNumber(silent, 1));
    EXPECT_TRUE(events.ids.empty());

    const LuaVariablePath loud = Path("Loud");
    ASSERT_TRUE(host.RegisterNumber(loud, 0x10035, 0));
    host.SetEventDispatcher(nullptr);
    ASSERT_TRUE(host.SetNumber(loud, 1));
    EXPECT_TRUE(events.ids.empty());
}

TEST_F(LuaScriptHostVariables, WritesAtPathsBindNothingAndKeepUnsignedValuesPositive)
{
    const LuaVariablePath path = Path("Free.Value");
    ASSERT_TRUE(host.WriteUIntAtPath(path, 0xFFFFFFFFu));
    EXPECT_EQ(Eval("Free.Value"), "4294967295");
    ASSERT_TRUE(host.WriteIntAtPath(path, -1));
    EXPECT_EQ(Eval("Free.Value"), "-1");
    ASSERT_TRUE(host.SetStringAtPath(path, "text"));
    EXPECT_EQ(Eval("Free.Value"), "text");
    ASSERT_TRUE(host.WriteBooleanAtPath(path, true));
    EXPECT_EQ(Eval("Free.Value"), "true");
    EXPECT_EQ(host.FindVariable(path), nullptr);

    // A non-table on the way is never replaced.
    ASSERT_TRUE(Run("Blocked = 5"));
    EXPECT_FALSE(host.WriteNumberAtPath(Path("Blocked.x"), 1));
    EXPECT_EQ(Eval("Blocked"), "5");

    host.CloseState();
    EXPECT_FALSE(host.WriteNumberAtPath(path, 1));
}

// Paths push their names from strings kept for the state after the first use: every write,
// read and call reaches the same place as the name's own string would, the first time and after,
// with names shared between paths, numeric parts, scripts that replace what a path leads to, and
// a reopened state, which starts without the kept strings.
TEST_F(LuaScriptHostVariables, PathsReachTheSamePlaceFirstTimeAgainAndInAReopenedState)
{
    const char* const names[] = {"Solo",    "Shared.Value",  "Shared.Other",       "Deep.a.b.c.d",
                                 "List[4]", "List[3].Value", "Mixed.Value[2].Solo"};
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        if (round == 2)
        {
            host.CloseState();
            ASSERT_TRUE(host.OpenState());
        }
        for (size_t i = 0; i < std::size(names); ++i)
        {
            const std::string name = names[i];
            const LuaVariablePath path = Path(name.c_str());
            const double value = 100.0 * round + static_cast<double>(i);
            ASSERT_TRUE(host.WriteNumberAtPath(path, value)) << name;
            EXPECT_EQ(Eval(name), Eval(std::to_string(value))) << name;
        }
        // A bound value read back from the state after a script changed it.
        const LuaVariablePath bound = Path("Shared.Bound.Value");
        if (round == 0)
        {
            ASSERT_TRUE(host.RegisterNumber(bound, 0, 1));
        }
        ASSERT_TRUE(Run("Shared.Bound.Value = " + std::to_string(7 + round)));
        double read = -1;
        ASSERT_TRUE(host.ReadNumber(bound, read));
        EXPECT_EQ(read, 7 + round);
        // Functions at paths, looked up at every call: a replaced one is the one called.
        ASSERT_TRUE(
            Run("Calls = {} Handlers = {} function Handlers.OnUpdate(x) Calls[#Calls + 1] = 'a' .. x end"));
        const LuaVariablePath handler = Path("Handlers.OnUpdate");
        LuaData argument;
        argument.SetNumber(1);
        std::string error;
        ASSERT_TRUE(host.CallFunction(handler, std::span<const LuaData>(&argument, 1), &error)) << error;
        ASSERT_TRUE(Run("function Handlers.OnUpdate(x) Calls[#Calls + 1] = 'b' .. x end"));
        ASSERT_TRUE(host.CallFunction(handler, std::span<const LuaData>(&argument, 1), &error)) << error;
        EXPECT_EQ(Eval("table.concat(Calls, ',')"), "a1,b1");
        ASSERT_TRUE(Run("Handlers = nil"));
        EXPECT_FALSE(host.CallFunction(handler, std::span<const LuaData>(&argument, 1), &error));
        EXPECT_EQ(error, "function does not exist");
    }
}

TEST_F(LuaScriptHostVariables, UnregisterUnbindsAndClearsTheValue)
{
    const LuaVariablePath path = Path("A.B");
    ASSERT_TRUE(host.RegisterNumber(path, 0, 3));
    ASSERT_TRUE(host.UnregisterVariable(path));
    EXPECT_EQ(Eval("A.B"), "nil");
    EXPECT_EQ(host.FindVariable(path), nullptr);
    EXPECT_FALSE(host.UnregisterVariable(path));
    EXPECT_TRUE(host.RegisterNumber(path, 0, 4)) << "the path can be bound again";
}

TEST_F(LuaScriptHostVariables, TableRemovalByDottedNameOnlyForTableKinds)
{
    ASSERT_TRUE(host.RegisterNumberTable(Path("T.Numbers"), 0, {1}));
    ASSERT_TRUE(host.RegisterNumber(Path("T.Plain"), 0, 1));
    EXPECT_TRUE(host.RemoveTableVariable("T.Numbers"));
    EXPECT_EQ(Eval("T.Numbers"), "nil");
    EXPECT_FALSE(host.RemoveTableVariable("T.Plain"));
    EXPECT_EQ(Eval("T.Plain"), "1");
}

TEST_F(LuaScriptHostVariables, DeletingANodeUnbindsEverythingBelowItAndPruneRemovesEmptyNodes)
{
    ASSERT_TRUE(host.RegisterNumber(Path("W.Trade.a"), 0, 1));
    ASSERT_TRUE(host.RegisterNumber(Path("W.Trade.List[2]"), 0, 2));
    ASSERT_TRUE(host.RegisterNumber(Path("W.Other"), 0, 3));

    const LuaVariablePath trade = Path("W.Trade");
    ASSERT_NE(host.FindPathNode(trade), nullptr);
    ASSERT_TRUE(host.DeletePathNode(trade));
    host.PrunePathNodes(trade);
    host.ClearPath(trade);
    EXPECT_EQ(host.FindVariable(Path("W.Trade.a")), nullptr);
    EXPECT_EQ(host.FindVariable(Path("W.Trade.List[2]")), nullptr);
    EXPECT_EQ(host.FindPathNode(trade), nullptr);
    EXPECT_EQ(Eval("W.Trade"), "nil");
    EXPECT_NE(host.FindVariable(Path("W.Other")), nullptr);
    EXPECT_NE(host.FindPathNode(Path("W")), nullptr) << "W still holds a bound child";

    // Pruning climbs while nodes are empty.
    ASSERT_TRUE(host.RegisterNumber(Path("P.Q.R"), 0, 1));
    ASSERT_TRUE(host.UnregisterVariable(Path("P.Q.R")));
    host.PrunePathNodes(Path("P.Q.R"));
    EXPECT_EQ(host.FindPathNode(Path("P")), nullptr);
}

TEST_F(LuaScriptHostVariables, TheDebugLibraryOpensOnlyWhenTheDevFlagIsBoundTrueOnADeveloperStart)
{
    EXPECT_EQ(Eval("type(debug)"), "nil");
    host.CloseState();
    ASSERT_TRUE(host.RegisterBoolean(Path("DevData.loadLuaDebugLibrary"), 0, true));
    ASSERT_TRUE(host.OpenState());
    EXPECT_EQ(Eval("type(debug)"), "nil") << "a script could set the flag and reload";
    host.CloseState();
    host.SetDebugLibraryAllowed(true);
    ASSERT_TRUE(host.OpenState());
    EXPECT_EQ(Eval("type(debug)"), "table");
}
} // namespace
