// The script-variable accessors over a real script host with an open state.
#include "app/settings/ScriptVar.h"

#include "script/LuaScriptEvent.h"
#include "script/LuaScriptHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class CountingDispatcher : public ILuaEventDispatcher
{
public:
    void Dispatch(LuaScriptEvent& event) override { ids.push_back(event.GetId()); }
    std::vector<uint32_t> ids;
};

class ScriptVarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.SetEventDispatcher(&events);
        host.SetMessageSink([](int, std::string_view) {});
        ASSERT_TRUE(host.OpenState());
        SetScriptVarHost(&host);
    }
    void TearDown() override { SetScriptVarHost(nullptr); }

    LuaVariablePath Path(const char* name)
    {
        LuaVariablePath path;
        EXPECT_TRUE(ScriptVarPathFromName(path, name)) << name;
        return path;
    }

    // The value the script state holds at the name, bound or not.
    LuaData StateValue(const char* name, LuaData::Type type)
    {
        LuaData value;
        host.ReadAtPath(Path(name), type, value);
        return value;
    }

    bool Run(const std::string& code) { return host.RunString(code.data(), code.size(), "test"); }

    LuaScriptHost host;
    CountingDispatcher events;
};
} // namespace

TEST_F(ScriptVarTest, SetterCreatesOnceThenSetsAndRaisesTheChangeEvent)
{
    const LuaVariablePath created = Path("SystemData.Settings.Resolution.framerateMax");
    EXPECT_TRUE(ScriptVarSetInt(created, 30));
    const LuaVariable* variable = host.FindVariable(created);
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->type, LuaData::kNumber);
    EXPECT_TRUE(ScriptVarSetInt(created, 60));
    EXPECT_EQ(host.FindVariable(created), variable); // still the one binding
    EXPECT_DOUBLE_EQ(StateValue("SystemData.Settings.Resolution.framerateMax", LuaData::kNumber).GetNumber(),
                     60.0);

    const LuaVariablePath watched = Path("Watched.value");
    ASSERT_TRUE(host.RegisterNumber(watched, 77, 1.0));
    EXPECT_TRUE(ScriptVarSetInt(watched, 2));
    EXPECT_EQ(events.ids, std::vector<uint32_t>{77});
}

TEST_F(ScriptVarTest, SetterOfAnotherTypeOnABoundPathFails)
{
    const LuaVariablePath path = Path("Typed.flag");
    ASSERT_TRUE(ScriptVarSetBoolean(path, true));
    EXPECT_FALSE(ScriptVarSetInt(path, 3));
    bool value = false;
    EXPECT_TRUE(ScriptVarGetBoolean(path, value));
    EXPECT_TRUE(value);
}

TEST_F(ScriptVarTest, UnsignedValuesStayPositive)
{
    const LuaVariablePath path = Path("Big.number");
    ASSERT_TRUE(ScriptVarSetUInt(path, 0xFFFFFFFFu));
    EXPECT_DOUBLE_EQ(StateValue("Big.number", LuaData::kNumber).GetNumber(), 4294967295.0);
    ASSERT_TRUE(ScriptVarSetInt(Path("Small.number"), -1));
    EXPECT_DOUBLE_EQ(StateValue("Small.number", LuaData::kNumber).GetNumber(), -1.0);
}

TEST_F(ScriptVarTest, GettersOfUnboundPaths)
{
    const LuaVariablePath path = Path("Nobody.bound.this");
    float number = 5.0f;
    EXPECT_FALSE(ScriptVarGetFloat(path, number));
    EXPECT_EQ(number, 0.0f);
    int32_t integer = 5;
    EXPECT_FALSE(ScriptVarGetNumberAsInt(path, integer));
    EXPECT_EQ(integer, 0);
    bool flag = true;
    EXPECT_FALSE(ScriptVarGetBoolean(path, flag));
    EXPECT_TRUE(flag);
    std::string text = "kept";
    EXPECT_FALSE(ScriptVarGetString(path, text));
    EXPECT_EQ(text, "kept");
    char buffer[8] = "kept";
    EXPECT_FALSE(ScriptVarGetStringBuffer(path, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "kept");
}

TEST_F(ScriptVarTest, GettersReadOnlyTheExpectedType)
{
    const LuaVariablePath path = Path("Mixed.name");
    ASSERT_TRUE(ScriptVarSetStringObject(path, std::string("Grid")));
    float number = 3.0f;
    EXPECT_FALSE(ScriptVarGetFloat(path, number));
    EXPECT_EQ(number, 0.0f);
    std::string text;
    EXPECT_TRUE(ScriptVarGetString(path, text));
    EXPECT_EQ(text, "Grid");
    char small[3];
    EXPECT_TRUE(ScriptVarGetStringBuffer(path, small, sizeof small));
    EXPECT_STREQ(small, "Gr");
}

TEST_F(ScriptVarTest, NumbersAreTruncatedTowardZero)
{
    const LuaVariablePath path = Path("Real.value");
    ASSERT_TRUE(ScriptVarSetFloat(path, -2.75f));
    int32_t value = 0;
    EXPECT_TRUE(ScriptVarGetIntValue(path, value));
    EXPECT_EQ(value, -2);
    ASSERT_TRUE(Run("Real.value = 1e12"));
    EXPECT_TRUE(ScriptVarGetNumberAsInt(path, value));
    EXPECT_EQ(value, INT32_MAX);
    EXPECT_TRUE(ScriptVarGetIntegerByName("Real.value", value));
    EXPECT_EQ(value, INT32_MAX);
    float real = 0.0f;
    EXPECT_TRUE(ScriptVarGetFloatByName("Real.value", real));
    EXPECT_FLOAT_EQ(real, 1e12f);
}

TEST_F(ScriptVarTest, TablesRoundTrip)
{
    const LuaVariablePath numbers = Path("T.numbers");
    ASSERT_TRUE(ScriptVarSetNumberTable(numbers, {1.5, 2.0}));
    ASSERT_TRUE(ScriptVarSetNumberTable(numbers, {3.0, 4.0, 5.0}));
    std::vector<double> readNumbers;
    EXPECT_TRUE(ScriptVarGetNumberTable(numbers, readNumbers));
    EXPECT_EQ(readNumbers, (std::vector<double>{3.0, 4.0, 5.0}));

    const LuaVariablePath strings = Path("T.strings");
    ASSERT_TRUE(ScriptVarSetStringTable(strings, {"List", "Grid"}));
    std::vector<std::string> readStrings;
    EXPECT_TRUE(ScriptVarGetStringTable(strings, readStrings));
    EXPECT_EQ(readStrings, (std::vector<std::string>{"List", "Grid"}));

    const LuaVariablePath wide = Path("T.wide");
    ASSERT_TRUE(ScriptVarSetWStringTable(wide, {u"a\u00e9", u"b"}));
    std::vector<std::u16string> readWide;
    EXPECT_TRUE(ScriptVarGetWStringTable(wide, readWide));
    EXPECT_EQ(readWide, (std::vector<std::u16string>{u"a\u00e9", u"b"}));

    const LuaVariablePath flags = Path("T.flags");
    ASSERT_TRUE(ScriptVarSetBooleanTable(flags, {true, false, true}));
    std::vector<bool> readFlags;
    EXPECT_TRUE(ScriptVarGetBooleanTable(flags, readFlags));
    EXPECT_EQ(readFlags, (std::vector<bool>{true, false, true}));
}

TEST_F(ScriptVarTest, WideStringsByNameAreCutTo256Characters)
{
    const std::u16string longText(300, u'w');
    ASSERT_TRUE(ScriptVarSetWString(Path("W.text"), longText.c_str()));
    std::u16string text;
    EXPECT_TRUE(ScriptVarGetWStringByName("W.text", text));
    EXPECT_EQ(text, std::u16string(kScriptVarMaxWString, u'w'));
    EXPECT_FALSE(ScriptVarGetWStringByName("W.missing", text));
}

TEST_F(ScriptVarTest, ByNameSettersWriteWithoutBinding)
{
    EXPECT_TRUE(ScriptVarSetUIntByName("Free.count", 0x80000000u));
    EXPECT_TRUE(ScriptVarSetBooleanByName("Free.flag", true));
    EXPECT_TRUE(ScriptVarSetStringByName("Free.text", "hello"));
    EXPECT_TRUE(ScriptVarSetIntByName("Free.negative", -7));
    EXPECT_TRUE(ScriptVarSetNumberByName("Free.real", 0.5));
    EXPECT_EQ(host.FindVariable(Path("Free.count")), nullptr);
    EXPECT_DOUBLE_EQ(StateValue("Free.count", LuaData::kNumber).GetNumber(), 2147483648.0);
    EXPECT_TRUE(StateValue("Free.flag", LuaData::kBoolean).GetBoolean());
    EXPECT_EQ(StateValue("Free.text", LuaData::kString).GetString(), "hello");
    EXPECT_DOUBLE_EQ(StateValue("Free.negative", LuaData::kNumber).GetNumber(), -7.0);
    // Getters read bound variables only.
    bool flag = false;
    EXPECT_FALSE(ScriptVarGetBooleanByName("Free.flag", flag));
}

TEST_F(ScriptVarTest, ChildSettersLeaveThePathAsItWas)
{
    LuaVariablePath path = Path("SystemData.Settings.Interface");
    const LuaVariablePath before = path;
    EXPECT_TRUE(ScriptVarSetChild(path, "LANGUAGE_ENU", uint32_t{1}));
    EXPECT_TRUE(ScriptVarSetChild(path, "Names", std::vector<std::string>{"List", "Grid", "Freeform"}));
    EXPECT_TRUE(ScriptVarSetChild(path, "mapMode", "hidden"));
    EXPECT_TRUE(ScriptVarSetIndexedNumber(path, "3", 9));
    EXPECT_TRUE(path == before);
    EXPECT_DOUBLE_EQ(StateValue("SystemData.Settings.Interface.LANGUAGE_ENU", LuaData::kNumber).GetNumber(),
                     1.0);
    EXPECT_EQ(StateValue("SystemData.Settings.Interface.mapMode", LuaData::kString).GetString(), "hidden");
    ASSERT_TRUE(Run("IndexedIsNumberKey = SystemData.Settings.Interface[3] == 9"));
    EXPECT_TRUE(StateValue("IndexedIsNumberKey", LuaData::kBoolean).GetBoolean());
}

TEST_F(ScriptVarTest, PathOperations)
{
    LuaVariablePath path = Path("A.list");
    ASSERT_TRUE(ScriptVarPathAppend(path, "12.name"));
    EXPECT_EQ(path.count, 4);
    EXPECT_EQ(ScriptVarPathToString(path), "A.list.12.name");
    ScriptVarPathPop(path);
    EXPECT_TRUE(path.IsIndex(2));
    ScriptVarPathPop(path);
    EXPECT_EQ(path.indexMask, 0);
    EXPECT_EQ(ScriptVarPathToString(path), "A.list");
    ASSERT_TRUE(ScriptVarPathFromName(path, "B"));
    EXPECT_EQ(ScriptVarPathToString(path), "B");
}

TEST_F(ScriptVarTest, RemoveUnbindsAndClears)
{
    const LuaVariablePath scalar = Path("R.scalar");
    const LuaVariablePath table = Path("R.table");
    const LuaVariablePath nested = Path("R.group.inner");
    ASSERT_TRUE(ScriptVarSetInt(scalar, 1));
    ASSERT_TRUE(ScriptVarSetNumberTable(table, {1.0}));
    ASSERT_TRUE(ScriptVarSetBoolean(nested, true));

    ScriptVarRemove(scalar);
    ScriptVarRemove(table);
    EXPECT_EQ(host.FindVariable(scalar), nullptr);
    EXPECT_EQ(host.FindVariable(table), nullptr);
    ASSERT_TRUE(Run("RemovedBoth = R.scalar == nil and R.table == nil"));
    EXPECT_TRUE(StateValue("RemovedBoth", LuaData::kBoolean).GetBoolean());

    // An unbound path above bound variables removes them with it.
    ScriptVarRemove(Path("R.group"));
    EXPECT_EQ(host.FindVariable(nested), nullptr);
    ASSERT_TRUE(Run("RemovedGroup = R.group == nil"));
    EXPECT_TRUE(StateValue("RemovedGroup", LuaData::kBoolean).GetBoolean());

    // A plain script value with no binding at all is set to nil.
    ASSERT_TRUE(Run("R.loose = 5"));
    ScriptVarRemove(Path("R.loose"));
    ASSERT_TRUE(Run("RemovedLoose = R.loose == nil"));
    EXPECT_TRUE(StateValue("RemovedLoose", LuaData::kBoolean).GetBoolean());
}

TEST(ScriptVarWithoutHost, EverythingAnswersFalse)
{
    SetScriptVarHost(nullptr);
    LuaVariablePath path;
    EXPECT_FALSE(ScriptVarPathFromName(path, "A.b"));
    EXPECT_FALSE(ScriptVarSetInt(path, 1));
    float value = 4.0f;
    EXPECT_FALSE(ScriptVarGetFloat(path, value));
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(ScriptVarSetBooleanByName("A.b", true));
    int32_t integer = 0;
    EXPECT_FALSE(ScriptVarGetInt("A.b", integer));
    ScriptVarRemove(path);
}
