// The set-or-bind setters: bind on the first write, set afterwards, the 16- and 32-bit
// conversions, the by-name setter that binds nothing, and the field forms.
#include "LuaHostFixture.h"

#include "script/ScriptVarSetters.h"

namespace
{
class ScriptVarSetters : public LuaHostFixture
{
protected:
    void SetUp() override
    {
        LuaHostFixture::SetUp();
        SetScriptVarHost(&host);
    }
    void TearDown() override
    {
        SetScriptVarHost(nullptr);
        LuaHostFixture::TearDown();
    }
    double Number(const char* name)
    {
        double value = -123456;
        EXPECT_TRUE(host.ReadNumber(Path(name), value)) << name;
        return value;
    }
};

TEST_F(ScriptVarSetters, TheFirstWriteBindsAndTheNextOnlySets)
{
    const LuaVariablePath path = Path("SystemData.Probe.count");
    ASSERT_EQ(host.FindVariable(path), nullptr);
    ASSERT_TRUE(ScriptVarSetInt(path, -5));
    const LuaVariable* bound = host.FindVariable(path);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->type, LuaData::kNumber);
    EXPECT_EQ(bound->changeEventId, 0u);
    ASSERT_TRUE(ScriptVarSetInt(path, 9));
    EXPECT_EQ(host.FindVariable(path), bound) << "bound once";
    EXPECT_EQ(Eval("SystemData.Probe.count"), "9");
}

TEST_F(ScriptVarSetters, NumbersAreConvertedAsTheirWidthsSay)
{
    const struct
    {
        const char* name;
        std::function<bool(const LuaVariablePath&)> set;
        const char* expected;
    } cases[] = {
        {"A.ushort", [](const LuaVariablePath& p) { return SetLuaVariableUShort(p, 70000); }, "4464"},
        {"A.ushortMax", [](const LuaVariablePath& p) { return SetLuaVariableUShort(p, 0xFFFF); }, "65535"},
        {"A.uint", [](const LuaVariablePath& p) { return ScriptVarSetUInt(p, 0xFFFFFFFFu); }, "4294967295"},
        {"A.int", [](const LuaVariablePath& p) { return ScriptVarSetInt(p, -1); }, "-1"},
        {"A.float", [](const LuaVariablePath& p) { return ScriptVarSetFloat(p, 0.5f); }, "0.5"},
    };
    for (const auto& item : cases)
    {
        ASSERT_TRUE(item.set(Path(item.name))) << item.name;
        EXPECT_EQ(Eval(item.name), item.expected) << item.name;
    }
}

TEST_F(ScriptVarSetters, ByNameSetsOnlyABoundNumberAndBindsNothing)
{
    ASSERT_TRUE(host.RegisterNumber(Path("WindowData.Bound"), 0x50001, 0));
    ASSERT_TRUE(SetLuaVariableUIntByName(&host, "WindowData.Bound", 0xFFFFFFFFu));
    EXPECT_EQ(Number("WindowData.Bound"), 4294967295.0);
    ASSERT_EQ(events.ids.size(), 1u);
    EXPECT_EQ(events.ids[0], 0x50001u);

    EXPECT_FALSE(SetLuaVariableUIntByName(&host, "WindowData.Unbound", 7));
    EXPECT_EQ(host.FindVariable(Path("WindowData.Unbound")), nullptr);
    EXPECT_EQ(Eval("tostring(WindowData.Unbound)"), "nil");
    EXPECT_FALSE(SetLuaVariableUIntByName(nullptr, "WindowData.Bound", 1));
}

TEST_F(ScriptVarSetters, APathBoundToAnotherKindIsLeftAlone)
{
    const LuaVariablePath path = Path("SystemData.Name");
    ASSERT_TRUE(host.RegisterString(path, 0, "kept"));
    EXPECT_FALSE(ScriptVarSetInt(path, 1));
    EXPECT_FALSE(SetLuaVariableUShort(path, 2));
    EXPECT_FALSE(ScriptVarSetUInt(path, 3));
    EXPECT_FALSE(SetLuaVariableUIntByName(&host, "SystemData.Name", 4));
    EXPECT_EQ(host.FindVariable(path)->type, LuaData::kString);
    EXPECT_EQ(Eval("SystemData.Name"), "kept");
}

TEST_F(ScriptVarSetters, FieldFormsGiveThePathBackAsItWas)
{
    LuaVariablePath table = Path("WindowData.Status");
    const LuaVariablePath before = table;
    ASSERT_TRUE(SetLuaFieldInt(table, "Strength", -3));
    ASSERT_TRUE(SetLuaFieldUShort(table, "Hue", 70000));
    ASSERT_TRUE(SetLuaFieldUInt(table, "Gold", 0x80000000u));
    ASSERT_TRUE(SetLuaFieldString(table, "Title", "Sir"));
    ASSERT_TRUE(SetLuaFieldFloat(table, "Weight.Ratio", 0.25f));
    EXPECT_TRUE(table == before);
    EXPECT_EQ(Eval("WindowData.Status.Strength"), "-3");
    EXPECT_EQ(Eval("WindowData.Status.Hue"), "4464");
    EXPECT_EQ(Eval("WindowData.Status.Gold"), "2147483648");
    EXPECT_EQ(Eval("WindowData.Status.Title"), "Sir");
    EXPECT_EQ(Eval("WindowData.Status.Weight.Ratio"), "0.25");
}

TEST_F(ScriptVarSetters, WithoutAHostEverySetterAnswersFalse)
{
    SetScriptVarHost(nullptr);
    LuaVariablePath path = Path("X.Y");
    EXPECT_FALSE(ScriptVarSetInt(path, 1));
    EXPECT_FALSE(SetLuaVariableUShort(path, 1));
    EXPECT_FALSE(SetLuaFieldInt(path, "Z", 1));
    EXPECT_EQ(host.FindVariable(path), nullptr);
}
} // namespace
