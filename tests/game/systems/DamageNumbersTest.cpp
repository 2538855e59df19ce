// The "Damage" table and its window counter as the scripts see them.
#include "game/systems/DamageNumbers.h"
#include "game/systems/PartySystemServices.h"
#include "script/LuaScriptHost.h"
#include "tests/support/net/RecordingPartyServices.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

struct DamageServices : qm::test::RecordingPartyServices
{
    DamageServices() { playerId = 0xABC; }
};

class DamageNumbersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(host.OpenState());
        DamageNumbers::RegisterVariables(&host);
        ServiceSlot<IPartySystemServices>::Install(&services);
        Run("Damage.numWindow = 0");
    }
    void TearDown() override
    {
        ServiceSlot<IPartySystemServices>::Install(nullptr);
        DamageNumbers::UnregisterVariables();
    }
    void Run(const char* script) { ASSERT_TRUE(host.RunString(script, std::strlen(script), "test")); }
    double Number(const char* name)
    {
        LuaVariablePath path;
        EXPECT_TRUE(host.MakeVariablePath(0, path, name));
        LuaData value(LuaData::kNumber);
        EXPECT_TRUE(host.ReadAtPath(path, LuaData::kNumber, value)) << name;
        return value.GetNumber();
    }

    LuaScriptHost host;
    DamageServices services;
};

TEST_F(DamageNumbersTest, TheTableIsBoundWithItsTenFields)
{
    EXPECT_STREQ(DamageNumbers::GetTableName(), "Damage");
    for (const char* name : {"Damage.mobileId", "Damage.damageNumber", "Damage.red", "Damage.green",
                             "Damage.blue", "Damage.x", "Damage.y", "Damage.height", "Damage.numWindow"})
    {
        LuaVariablePath path;
        ASSERT_TRUE(host.MakeVariablePath(0, path, name));
        EXPECT_NE(host.FindVariable(path), nullptr) << name;
    }
    LuaVariablePath destroy;
    ASSERT_TRUE(host.MakeVariablePath(0, destroy, "Damage.destroyWindow"));
    bool value = true;
    EXPECT_TRUE(host.ReadBoolean(destroy, value));
    EXPECT_FALSE(value);
}

TEST_F(DamageNumbersTest, HitsOnThePlayerAreYellowAndCountWindows)
{
    DamageNumbers::Show(0xABC, 12);
    EXPECT_EQ(Number("Damage.numWindow"), 1.0);
    DamageNumbers::Show(0xABC, 30);
    EXPECT_EQ(Number("Damage.red"), 255.0);
    EXPECT_EQ(Number("Damage.green"), 255.0);
    EXPECT_EQ(Number("Damage.blue"), 0.0);
    EXPECT_EQ(Number("Damage.numWindow"), 2.0);
    EXPECT_EQ(Number("Damage.damageNumber"), 30.0);
    EXPECT_EQ(Number("Damage.mobileId"), static_cast<double>(0xABC));
    EXPECT_EQ(services.events, (std::vector<uint32_t>{0x30009, 0x30009}));
}

TEST_F(DamageNumbersTest, OnlyAScriptZeroRestartsTheCount)
{
    DamageNumbers::Show(0x2000, 1);
    DamageNumbers::Show(0x2000, 1);
    Run("Damage.numWindow = 7");
    DamageNumbers::Show(0x2000, 1);
    EXPECT_EQ(Number("Damage.numWindow"), 3.0);
    Run("Damage.numWindow = 0");
    DamageNumbers::Show(0x2000, 1);
    EXPECT_EQ(Number("Damage.numWindow"), 1.0);
}

TEST_F(DamageNumbersTest, OtherMobilesAndHitsWithoutAPlayerAreRed)
{
    DamageNumbers::Show(0x2000, 5);
    EXPECT_EQ(Number("Damage.green"), 0.0);
    EXPECT_EQ(Number("Damage.red"), 255.0);
    services.playerId = 0;
    DamageNumbers::Show(0, 5);
    EXPECT_EQ(Number("Damage.green"), 0.0);
}

TEST_F(DamageNumbersTest, ZeroDamageShowsNothing)
{
    DamageNumbers::Show(0xABC, 9);
    DamageNumbers::Show(0x2000, 0);
    EXPECT_EQ(Number("Damage.mobileId"), static_cast<double>(0xABC));
    EXPECT_EQ(services.events.size(), 1u);
}

} // namespace
