// Script values: every kind crosses into Lua and back unchanged; copies own their payloads.
#include "LuaHostFixture.h"

#include "script/LuaObject.h"

namespace
{
class LuaDataTest : public LuaHostFixture
{
};

std::vector<LuaData> EveryOwnedKind()
{
    std::vector<LuaData> values(8);
    values[0].SetNumber(-2.5);
    values[1].SetString(std::string("with\0zero", 9));
    values[2].SetWString(u"Grüße \U0001D11E");
    values[3].SetBoolean(true);
    values[4].SetNumberTable({1, -2, 4294967295.0});
    values[5].SetWStringTable({u"é", u"", u"日本"});
    values[6].SetStringTable({"a", "bc"});
    values[7].SetBooleanTable({true, false, true});
    return values;
}

TEST_F(LuaDataTest, EveryKindRoundTripsThroughTheLuaStack)
{
    lua_State* state = host.GetState();
    for (const LuaData& value : EveryOwnedKind())
    {
        value.Push(state);
        LuaData back;
        ASSERT_TRUE(LuaData::Read(state, -1, value.GetType(), back)) << LuaData::TypeName(value.GetType());
        EXPECT_TRUE(back == value) << LuaData::TypeName(value.GetType());
        lua_pop(state, 1);
    }
}

TEST_F(LuaDataTest, ReadingIsStrictAboutKinds)
{
    lua_State* state = host.GetState();
    lua_pushstring(state, "12");
    LuaData value;
    EXPECT_FALSE(LuaData::Read(state, -1, LuaData::kNumber, value)) << "no string-to-number conversion";
    EXPECT_FALSE(LuaData::Read(state, -1, LuaData::kWString, value));
    lua_pop(state, 1);
    ASSERT_TRUE(Run("mixed = {1, 'two', 3}"));
    lua_getglobal(state, "mixed");
    EXPECT_FALSE(LuaData::Read(state, -1, LuaData::kNumberTable, value));
    lua_pop(state, 1);
}

TEST_F(LuaDataTest, UnownedKindsPointIntoTheLuaValue)
{
    lua_State* state = host.GetState();
    LuaWideString::Push(state, u"borrowed");
    LuaData wide;
    ASSERT_TRUE(LuaData::Read(state, -1, LuaData::kUnownedWString, wide));
    std::u16string_view inLua;
    ASSERT_TRUE(LuaWideString::Get(state, -1, &inLua));
    EXPECT_EQ(wide.GetWString().data(), inLua.data());
    EXPECT_EQ(wide.GetWString(), u"borrowed");
    lua_pop(state, 1);

    LuaData empty;
    EXPECT_EQ(empty.GetWString(), u"") << "an empty value gives the empty text";
    empty.SetWString(u"");
    EXPECT_NE(empty.GetWString().data(), nullptr);
}

TEST(LuaData, CopiesOwnTheirPayloadAndMovesLeaveNil)
{
    static_assert(sizeof(LuaData) == 16);
    LuaData original;
    original.SetStringTable({"one", "two"});
    LuaData copy = original;
    original.SetNumber(1);
    ASSERT_NE(copy.GetStringTable(), nullptr);
    EXPECT_EQ(copy.GetStringTable()->at(1), "two");
    LuaData moved = std::move(copy);
    EXPECT_TRUE(copy.IsNil());
    EXPECT_EQ(moved.GetStringTable()->size(), 2u);
    LuaData& alias = moved;
    moved = alias; // self-assignment keeps the value
    EXPECT_EQ(moved.GetStringTable()->size(), 2u);
}

TEST_F(LuaDataTest, ALuaObjectValuePushesItsTable)
{
    const LuaObject table = LuaObject::CreateTable(host.GetState());
    table.SetNumber("n", 3);
    LuaData value;
    value.SetLuaObject(&table);
    value.Push(host.GetState());
    lua_setglobal(host.GetState(), "Pushed");
    EXPECT_EQ(Eval("Pushed.n"), "3");
}
} // namespace
