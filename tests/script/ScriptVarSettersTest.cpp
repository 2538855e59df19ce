// The script-variable setters: bind on the first write and set afterwards, the number conversions
// of each width, the operations by dotted name that never bind, the member setters that give the
// caller's path back, and a path that would pass its sixteenth component storing nothing.
#include "LuaHostFixture.h"

#include "script/ScriptVarSetters.h"

#include <functional>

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

TEST_F(ScriptVarSetters, TheFirstWriteBindsWithoutAnEventAndTheNextOnlySets)
{
    const LuaVariablePath path = Path("SystemData.Probe.count");
    ASSERT_EQ(host.FindVariable(path), nullptr);
    ASSERT_TRUE(ScriptVarSetInt(path, -5));
    const LuaVariable* bound = host.FindVariable(path);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->type, LuaData::kNumber);
    EXPECT_EQ(bound->changeEventId, 0u);
    ASSERT_TRUE(SetLuaVariableInt(path, 9));
    EXPECT_EQ(host.FindVariable(path), bound) << "bound once";
    EXPECT_EQ(Eval("SystemData.Probe.count"), "9");
    // A later registration by name finds it bound and changes nothing; no event is ever raised.
    EXPECT_FALSE(RegisterLuaNumberByName(&host, "SystemData.Probe.count", 0x50001, 3));
    ASSERT_TRUE(SetLuaVariableIntByName(&host, "SystemData.Probe.count", 4));
    EXPECT_EQ(host.FindVariable(path)->changeEventId, 0u);
    EXPECT_EQ(Eval("SystemData.Probe.count"), "4");
    EXPECT_TRUE(events.ids.empty());
}

TEST_F(ScriptVarSetters, NumbersAreConvertedAsTheirWidthsSay)
{
    const struct
    {
        const char* name;
        std::function<bool(const LuaVariablePath&)> set;
        const char* expected;
    } cases[] = {
        {"A.flagTrue", [](const LuaVariablePath& p) { return SetLuaVariableBool(p, true); }, "1"},
        {"A.flagFalse", [](const LuaVariablePath& p) { return SetLuaVariableBool(p, false); }, "0"},
        {"A.flagWide", [](const LuaVariablePath& p) { return SetLuaVariableBool(p, 0x1FF); }, "255"},
        {"A.short", [](const LuaVariablePath& p) { return SetLuaVariableShort(p, 0xFFFF); }, "-1"},
        {"A.shortHigh", [](const LuaVariablePath& p) { return SetLuaVariableShort(p, 0x18000); }, "-32768"},
        {"A.ushort", [](const LuaVariablePath& p) { return SetLuaVariableUShort(p, 70000); }, "4464"},
        {"A.ushortMax", [](const LuaVariablePath& p) { return SetLuaVariableUShort(p, 0xFFFF); }, "65535"},
        {"A.uint", [](const LuaVariablePath& p) { return ScriptVarSetUInt(p, 0xFFFFFFFFu); }, "4294967295"},
        {"A.int", [](const LuaVariablePath& p) { return SetLuaVariableInt(p, -1); }, "-1"},
        {"A.float", [](const LuaVariablePath& p) { return ScriptVarSetFloat(p, 0.5f); }, "0.5"},
        {"A.number", [](const LuaVariablePath& p) { return ScriptVarSetNumber(p, 4294967296.5); },
         "4294967296.5"},
    };
    for (const auto& item : cases)
    {
        ASSERT_TRUE(item.set(Path(item.name))) << item.name;
        EXPECT_EQ(Eval(item.name), item.expected) << item.name;
        EXPECT_EQ(host.FindVariable(Path(item.name))->type, LuaData::kNumber)
            << item.name << ": never a boolean";
    }
}

TEST_F(ScriptVarSetters, WideTextsAndBooleanTablesBindAndSet)
{
    const LuaVariablePath name = Path("WindowData.Profile.Age");
    ASSERT_TRUE(SetLuaVariableWString(name, u"Old"));
    ASSERT_TRUE(SetLuaVariableWString(name, u"Older"));
    EXPECT_EQ(Eval("WindowData.Profile.Age"), "w\"Older\"");
    const LuaVariablePath flags = Path("WindowData.ObjectHandle.IsMobile");
    ASSERT_TRUE(SetLuaVariableBoolTable(flags, {true, false}));
    ASSERT_TRUE(SetLuaVariableBoolTable(flags, {false, true, true}));
    EXPECT_EQ(Eval("tostring(WindowData.ObjectHandle.IsMobile[1]) .. #WindowData.ObjectHandle.IsMobile"),
              "false3");
}

TEST_F(ScriptVarSetters, ByNameSettersChangeOnlyABoundVariableOfTheirKindAndBindNothing)
{
    ASSERT_TRUE(host.RegisterNumber(Path("WindowData.Bound"), 0x50001, 0));
    ASSERT_TRUE(SetLuaVariableUIntByName(&host, "WindowData.Bound", 0xFFFFFFFFu));
    EXPECT_EQ(Number("WindowData.Bound"), 4294967295.0);
    ASSERT_TRUE(SetLuaVariableNumberByName(&host, "WindowData.Bound", 2.5));
    EXPECT_EQ(Number("WindowData.Bound"), 2.5);
    ASSERT_EQ(events.ids, (std::vector<uint32_t>{0x50001, 0x50001}));

    for (const char* name : {"WindowData.Unbound", "WindowData.Other[2]"})
    {
        EXPECT_FALSE(SetLuaVariableUIntByName(&host, name, 7)) << name;
        EXPECT_FALSE(SetLuaVariableIntByName(&host, name, 7)) << name;
        EXPECT_FALSE(SetLuaVariableNumberByName(&host, name, 7)) << name;
        EXPECT_FALSE(SetLuaVariableStringByName(&host, name, "seven")) << name;
        EXPECT_EQ(host.FindVariable(Path(name)), nullptr) << name;
    }
    EXPECT_EQ(Eval("tostring(WindowData.Unbound) .. tostring(WindowData.Other)"), "nilnil");
    EXPECT_FALSE(SetLuaVariableUIntByName(nullptr, "WindowData.Bound", 1));
    EXPECT_FALSE(SetLuaVariableIntByName(&host, nullptr, 1));
}

TEST_F(ScriptVarSetters, RegistrationsByNameBindOnceWithTheirEvent)
{
    ASSERT_TRUE(RegisterLuaNumberByName(&host, "Window.Layers.POPUP", 0, 3));
    EXPECT_EQ(Eval("Window.Layers.POPUP"), "3");
    // The bracket and the dot forms name the same path.
    ASSERT_TRUE(RegisterLuaNumberByName(&host, "GameData.Slots[3]", 0x30001, 5));
    EXPECT_FALSE(RegisterLuaNumberByName(&host, "GameData.Slots.3", 0, 6));
    EXPECT_EQ(host.FindVariable(Path("GameData.Slots[3]"))->changeEventId, 0x30001u);
    EXPECT_EQ(Eval("GameData.Slots[3]"), "5");

    ASSERT_TRUE(RegisterLuaWStringByName(&host, "SystemData.Title", 0x30002));
    EXPECT_EQ(Eval("SystemData.Title"), "w\"\"") << "the empty text, not nil";
    EXPECT_FALSE(RegisterLuaWStringByName(&host, "SystemData.Title", 0));
    ASSERT_TRUE(SetLuaVariableStringByName(&host, "SystemData.Title", "Knight"));
    EXPECT_EQ(Eval("SystemData.Title"), "w\"Knight\"") << "widened";
    EXPECT_EQ(events.ids, (std::vector<uint32_t>{0x30002}));
    EXPECT_FALSE(SetLuaVariableIntByName(&host, "SystemData.Title", 1)) << "another kind";
}

TEST_F(ScriptVarSetters, APathBoundToAnotherKindIsLeftAlone)
{
    LuaVariablePath path = Path("SystemData.Name");
    ASSERT_TRUE(host.RegisterString(path, 0, "kept"));
    EXPECT_FALSE(ScriptVarSetInt(path, 1));
    EXPECT_FALSE(SetLuaVariableUShort(path, 2));
    EXPECT_FALSE(SetLuaVariableBool(path, 1));
    EXPECT_FALSE(SetLuaVariableBoolTable(path, {true}));
    EXPECT_FALSE(SetLuaVariableUIntByName(&host, "SystemData.Name", 4));
    LuaVariablePath table = Path("SystemData");
    SetLuaMemberUInt(table, "Name", 5);
    EXPECT_EQ(host.FindVariable(path)->type, LuaData::kString);
    EXPECT_EQ(Eval("SystemData.Name"), "kept");
}

TEST_F(ScriptVarSetters, MemberSettersFillATableAndGiveThePathBack)
{
    LuaVariablePath table = Path("WindowData.TradeInfo");
    const LuaVariablePath before = table;
    SetLuaMemberUInt(table, "containerId", 0xFFFFFFFFu);
    SetLuaMemberInt(table, "myGoldBalance", -3);
    SetLuaMemberUShort(table, "hue", 70000);
    SetLuaMemberShort(table, "flags", 0xFFFF);
    SetLuaMemberZero(table, "myTradeGold");
    SetLuaMemberString(table, "tradeName", "Vendor");
    SetLuaMemberWString(table, "playerName", u"Tamsin");
    SetLuaMemberNumberTable(table, "Hues", {33.0, 34.0});
    SetLuaMemberWStringTable(table, "Names", {u"a", u"b", u"c"});
    SetLuaMemberBoolTable(table, "IsMobile", {true});
    EXPECT_TRUE(table == before);
    EXPECT_EQ(table.count, before.count);
    EXPECT_EQ(table.indexMask, before.indexMask);
    EXPECT_EQ(Eval("WindowData.TradeInfo.containerId"), "4294967295");
    EXPECT_EQ(Eval("WindowData.TradeInfo.myGoldBalance"), "-3");
    EXPECT_EQ(Eval("WindowData.TradeInfo.hue"), "4464");
    EXPECT_EQ(Eval("WindowData.TradeInfo.flags"), "-1");
    EXPECT_EQ(Eval("WindowData.TradeInfo.myTradeGold"), "0");
    EXPECT_EQ(Eval("WindowData.TradeInfo.tradeName"), "Vendor");
    EXPECT_EQ(Eval("WindowData.TradeInfo.playerName"), "w\"Tamsin\"");
    EXPECT_EQ(Eval("WindowData.TradeInfo.Hues[2]"), "34");
    EXPECT_EQ(Eval("#WindowData.TradeInfo.Names"), "3");
    EXPECT_EQ(Eval("WindowData.TradeInfo.IsMobile[1]"), "true");
    EXPECT_TRUE(events.ids.empty()) << "bound with no change event";

    RemoveLuaMember(table, "Names");
    EXPECT_TRUE(table == before);
    EXPECT_EQ(host.FindVariable(Path("WindowData.TradeInfo.Names")), nullptr);
    EXPECT_EQ(Eval("tostring(WindowData.TradeInfo.Names)"), "nil");
    EXPECT_EQ(Eval("WindowData.TradeInfo.tradeName"), "Vendor") << "its sibling stays";
    RemoveLuaMember(table, "Names");
    EXPECT_TRUE(table == before) << "removing nothing";
}

TEST_F(ScriptVarSetters, AMemberOfDigitsIsTheIndexABracketGives)
{
    LuaVariablePath table = Path("WindowData.ShopData.Sell");
    const uint16_t count = table.count;
    const uint16_t indexMask = table.indexMask;
    SetLuaMemberInt(table, "3", 17);
    EXPECT_EQ(table.count, count);
    EXPECT_EQ(table.indexMask, indexMask);
    ASSERT_NE(host.FindVariable(Path("WindowData.ShopData.Sell[3]")), nullptr);
    EXPECT_EQ(Eval("WindowData.ShopData.Sell[3]"), "17");
    EXPECT_EQ(Eval("tostring(WindowData.ShopData.Sell['3'])"), "nil");
}

TEST_F(ScriptVarSetters, APathPastSixteenComponentsStoresNothing)
{
    // Fifteen components, then one member fits and a second part does not.
    LuaVariablePath deep = Path("a.b.c.d.e.f.g.h.i.j.k.l.m.n.o");
    ASSERT_EQ(deep.count, 15);
    const LuaVariablePath before = deep;
    SetLuaMemberInt(deep, "p", 16);
    EXPECT_EQ(Eval("a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p"), "16");
    SetLuaMemberInt(deep, "p.q", 17);
    SetLuaMemberWString(deep, "p.q", u"past");
    EXPECT_TRUE(deep == before);
    EXPECT_EQ(Eval("type(a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p)"), "number") << "the sixteenth stays as it was";

    LuaVariablePath full = Path("a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.x");
    ASSERT_EQ(full.count, 16);
    SetLuaMemberInt(full, "y", 1);
    SetLuaMemberInt(full, "2", 1);
    EXPECT_EQ(full.count, 16);
    EXPECT_EQ(Eval("tostring(a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.x)"), "nil");
    EXPECT_FALSE(RegisterLuaNumberByName(&host, "a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.x.y", 0, 1));
    EXPECT_FALSE(LuaVariablePath(full).AppendIndex(1));
}

TEST_F(ScriptVarSetters, AnEmptyMemberWritesNothingOverTheTable)
{
    LuaVariablePath table = Path("WindowData.Status");
    SetLuaMemberInt(table, "Strength", 4);
    SetLuaMemberInt(table, "", 9);
    SetLuaMemberInt(table, nullptr, 9);
    EXPECT_EQ(host.FindVariable(table), nullptr);
    EXPECT_EQ(Eval("WindowData.Status.Strength"), "4");
}

TEST_F(ScriptVarSetters, WithoutAHostEverySetterAnswersFalse)
{
    SetScriptVarHost(nullptr);
    LuaVariablePath path = Path("X.Y");
    EXPECT_FALSE(ScriptVarSetInt(path, 1));
    EXPECT_FALSE(SetLuaVariableUShort(path, 1));
    EXPECT_FALSE(SetLuaVariableBool(path, 1));
    SetLuaMemberInt(path, "Z", 1);
    EXPECT_EQ(path.count, 2);
    EXPECT_EQ(host.FindVariable(path), nullptr);
    EXPECT_EQ(Eval("tostring(X)"), "nil");
}
} // namespace
