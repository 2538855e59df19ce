// The login screens' script data: population bands, the European Union table, the start values
// and resets of the lists; and the test shard's settings, whose errors never echo a value.
#include "LoginTestHost.h"

#include "net/login/LoginManager.h"
#include "net/login/LoginScriptData.h"
#include "tools/shardlib/TestShard.h"

#include <gtest/gtest.h>

#include <string>

TEST(LoginScriptDataTest, PopulationBandsFollowPercentFull)
{
    const struct
    {
        uint8_t percent;
        int population;
    } cases[] = {{0, 1}, {2, 1}, {3, 2}, {7, 2}, {8, 3}, {100, 3}, {255, 3}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ShardPopulation(c.percent), c.population) << int{c.percent};
    }
}

TEST(LoginScriptDataTest, EuropeanUnionCountries)
{
    for (const char* code : {"DE", "GB", "AT", "SE", "HR"})
    {
        EXPECT_TRUE(IsCountryInEU(code)) << code;
    }
    for (const char* code : {"CH", "US", "NO", "", "D"})
    {
        EXPECT_FALSE(IsCountryInEU(code)) << code;
    }
}

TEST(LoginScriptDataTest, RegistrationStartValuesAndResets)
{
    LoginTestHost host;
    LoginManager manager;
    RegisterLoginScriptData(manager);
    EXPECT_EQ(host.numbers.size(), 50u * 4 + 10 + 20 * 6 + 3);
    EXPECT_EQ(host.strings.size(), 50u + 10 + 20 * 2);
    EXPECT_EQ(host.numbers["SystemData.Login.shardList[50].population"], -1);
    EXPECT_EQ(host.numbers["SystemData.Login.HIGH_POPULATION"], 3);
    EXPECT_FALSE(host.functions["IsConnectedToTQServer"]());

    PublishShardList({ShardEntry{4, "A", 9, 1, 0}, ShardEntry{5, "B", 0, 2, 0}});
    PublishShardList({ShardEntry{6, "C", 3, 0, 0}});
    EXPECT_EQ(host.strings["SystemData.Login.shardList[1].shardName"], "C");
    EXPECT_EQ(host.strings["SystemData.Login.shardList[2].shardName"], "B")
        << "a shorter list leaves the rest";
    PublishCharList({CharacterEntry{"One", "", true}, CharacterEntry{}, CharacterEntry{"Three", "", true}});
    EXPECT_EQ(host.numbers["SystemData.Login.charList[2].charSlot"], -1);
    EXPECT_EQ(host.numbers["SystemData.Login.charList[3].charSlot"], 2);

    ResetShardListScriptData();
    ResetCharListScriptData();
    EXPECT_EQ(host.strings["SystemData.Login.shardList[2].shardName"], "");
    EXPECT_EQ(host.numbers["SystemData.Login.shardList[1].shardNum"], -1);
    EXPECT_EQ(host.strings["SystemData.Login.charList[1].charName"], "");
    EXPECT_EQ(host.numbers["SystemData.Login.charList[3].charSlot"], -1);
}

TEST(LoginScriptDataTest, FreeSlotIsTheFirstEmptyName)
{
    std::vector<CharacterEntry> entries(7);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        entries[i].name = (i == 2 || i == 5) ? "" : "C" + std::to_string(i);
    }
    EXPECT_EQ(LoginManager::FindFreeCharacterSlot(entries), 2);
    entries[2].name = "x";
    entries[5].name = "y";
    EXPECT_EQ(LoginManager::FindFreeCharacterSlot(entries), -1);
}

TEST(TestShardConfigTest, ArgumentsSetTheConfigurationAndErrorsNameOnlyTheKey)
{
    ShardConfig config;
    const char* good[] = {"testshard", "--account", "alice", "--password", "hunter2", "--login-port", "0"};
    std::string error;
    ASSERT_TRUE(ParseShardArguments(7, good, config, error)) << error;
    EXPECT_EQ(config.account, "alice");
    EXPECT_EQ(config.password, "hunter2");
    EXPECT_EQ(config.loginPorts, (std::vector<uint16_t>{0}));

    const char* bad[] = {"testshard", "--pasword", "hunter2"};
    EXPECT_FALSE(ParseShardArguments(3, bad, config, error));
    EXPECT_EQ(error.find("hunter2"), std::string::npos) << error;
    const char* badPort[] = {"testshard", "--game-port", "99999"};
    EXPECT_FALSE(ParseShardArguments(3, badPort, config, error));
    EXPECT_EQ(error.find("99999"), std::string::npos) << error;
}
