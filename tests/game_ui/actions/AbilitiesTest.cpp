// Weapon and racial abilities: the ids by weapon and race, the active weapon ability with its
// request and events, the server's reset, and the script functions over the game data tables.
#include "game_ui/actions/Abilities.h"

#include "files/gamedata/GameData.h"
#include "game_ui/actions/GameTargetingWorld.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "script/LuaScriptHost.h"
#include "script/ScriptVarSetters.h"
#include "tests/game/handlers/HandlerTestMessages.h"
#include "tests/support/ScriptApiHostCheck.h"
#include "tests/support/game_ui/FakeTargetingWorld.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace
{
using namespace targetingtest;

constexpr uint64_t kHero = FakeTargetingObjects::kPlayer;
constexpr uint32_t kHeroSword = 0x13B9;
constexpr uint32_t kHeroOddBlade = 0x2222;

class AbilitiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qm_actions::ResetActiveWeaponAbility();
        const std::string weapons = "id,name,kind,primary,secondary\n0,fists,0,31,32\n5049,sword,1,11,12\n";
        ASSERT_TRUE(LoadGameDataTableFromText(GameDataTable::WeaponAbility, weapons.data(), weapons.size()));
        const std::string abilities = "id,internal,text,name,1,2,3,4,5,6,7,8,mode\nsecond header\n"
                                      "11,x,Cuts deep,Gash,5,6,7,8,9,10,11,12,Current\n";
        ASSERT_TRUE(LoadGameDataTableFromText(GameDataTable::Abilities, abilities.data(), abilities.size()));
    }
    void TearDown() override
    {
        ClearGameDataTable(GameDataTable::WeaponAbility);
        ClearGameDataTable(GameDataTable::Abilities);
        qm_actions::ResetActiveWeaponAbility();
    }

    FakeTargetingObjects world;
    FakeTargetingMessages messages;
    FakeTargetingScripts scripts;
};

TEST_F(AbilitiesTest, WeaponAbilitiesComeFromTheWeaponsRowOrRowZero)
{
    struct Case
    {
        const char* what;
        uint32_t weapon;
        int32_t number;
        int32_t id;
    };
    const Case cases[] = {
        {"bare hands, primary", 0, 1, 31},
        {"bare hands, secondary", 0, 2, 32},
        {"a sword", kHeroSword, 1, 11},
        {"a sword, secondary", kHeroSword, 2, 12},
        {"a weapon without a row", kHeroOddBlade, 2, 32},
        {"number 3", kHeroSword, 3, 0},
        {"number 0", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        world.handItems[kHero] = c.weapon;
        EXPECT_EQ(qm_actions::FindWeaponAbilityId(c.number, kHero), c.id) << c.what;
    }
    EXPECT_EQ(qm_actions::FindWeaponAbilityId(1, 0), 31) << "no mobile: row 0";
    ClearGameDataTable(GameDataTable::WeaponAbility);
    EXPECT_EQ(qm_actions::FindWeaponAbilityId(1, kHero), 0) << "no row at all";
}

TEST_F(AbilitiesTest, RacialAbilitiesFollowTheRace)
{
    struct Case
    {
        int32_t race;
        uint16_t number;
        uint16_t id;
        int32_t count;
    };
    const Case cases[] = {{1, 4, 4, 4},  {1, 5, 0, 4}, {2, 6, 16, 6}, {2, 7, 0, 6},
                          {3, 5, 25, 5}, {3, 0, 0, 5}, {4, 1, 0, 0}};
    for (const Case& c : cases)
    {
        world.races[kHero] = c.race;
        EXPECT_EQ(qm_actions::FindRacialAbilityId(kHero, c.number), c.id) << c.race << "/" << c.number;
        EXPECT_EQ(qm_actions::GetRacialAbilityCount(kHero), c.count) << c.race;
    }
    world.races.clear();
    EXPECT_EQ(qm_actions::FindRacialAbilityId(kHero, 1), 0) << "no status";
    EXPECT_EQ(qm_actions::GetRacialAbilityCount(kHero), 0);
}

TEST_F(AbilitiesTest, AskingTwiceSendsTheIdThenZeroWithoutAnEvent)
{
    world.handItems[kHero] = kHeroSword;
    qm_actions::UseWeaponAbility(1);
    EXPECT_EQ(scripts.events, (std::vector<uint32_t>{qm_actions::kEventAbilityDisplayActive}));
    EXPECT_EQ(scripts.numbers["GameData.Abilities.ActiveAbility"], 11);
    EXPECT_EQ(scripts.numbers["GameData.Abilities.ActiveAbilityType"], 2);
    scripts.events.clear();
    qm_actions::UseWeaponAbility(1);
    EXPECT_TRUE(scripts.events.empty());
    EXPECT_EQ(scripts.numbers["GameData.Abilities.ActiveAbility"], 11) << "kept until the server answers";
    EXPECT_EQ(messages.abilityRequests,
              (std::vector<std::pair<uint32_t, uint32_t>>{{kHero, 11}, {kHero, 0}}));
    EXPECT_EQ(qm_actions::GetActiveWeaponAbility(), 0);
}

TEST_F(AbilitiesTest, TheOtherAbilityResetsTheActiveOneFirst)
{
    world.handItems[kHero] = kHeroSword;
    qm_actions::UseWeaponAbility(1);
    scripts.events.clear();
    qm_actions::UseWeaponAbility(2);
    EXPECT_EQ(scripts.events, (std::vector<uint32_t>{qm_actions::kEventAbilityReset,
                                                     qm_actions::kEventAbilityDisplayActive}));
    EXPECT_EQ(messages.abilityRequests.back(), (std::pair<uint32_t, uint32_t>{kHero, 12}));
    EXPECT_EQ(qm_actions::GetActiveWeaponAbility(), 12);

    world.playerId = 0x4444;
    qm_actions::UseWeaponAbility(1);
    EXPECT_EQ(messages.abilityRequests.size(), 2u) << "no player, nothing sent";
}

TEST_F(AbilitiesTest, TheServersReportClearsTheActiveAbility)
{
    qm_actions::ClearActiveAbility(true);
    EXPECT_EQ(scripts.events, (std::vector<uint32_t>{qm_actions::kEventAbilityReset}))
        << "nothing was active";
    world.handItems[kHero] = kHeroSword;
    qm_actions::UseWeaponAbility(2);
    scripts.events.clear();
    qm_actions::ClearActiveAbility(true);
    EXPECT_EQ(scripts.events, (std::vector<uint32_t>{qm_actions::kEventSpecialMoveUseRequest,
                                                     qm_actions::kEventAbilityReset}));
    EXPECT_EQ(scripts.numbers["GameData.UseRequests.UseSpecialMove"], 12);
    EXPECT_EQ(qm_actions::GetActiveWeaponAbility(), 0);
}

TEST_F(AbilitiesTest, TheRequestIsFifteenBytes)
{
    ASSERT_TRUE(CreateMessageDefinitionTable());
    ASSERT_TRUE(CreateGameServerConnection());
    qm_actions::GameTargetingMessages game;
    game.SendWeaponAbility(0x01020304, 0x0B);
    EXPECT_EQ(ContainerBytes(GetGameServerConnection()->GetSendQueue()),
              (Bytes{0xD7, 0, 15, 1, 2, 3, 4, 0, 0x19, 0, 0, 0, 0, 0x0B, 0x0A}));
    DestroyGameServerConnection();
    DestroyMessageDefinitionTable();
}

// The use requests' and abilities' numbers are not bound by the interface: the first write binds
// them, so the scripts see every value the game writes.
TEST_F(AbilitiesTest, TheGamesScriptNumbersAreBoundOnTheirFirstWrite)
{
    LuaScriptHost host;
    ASSERT_TRUE(host.OpenState());
    SetScriptVarHost(&host);
    qm_actions::GameTargetingScripts game;
    game.SetScriptNumber("GameData.UseRequests.UseSkill", 21);
    game.SetScriptNumber("GameData.UseRequests.UseSkill", 4294967295.0);
    EXPECT_EQ(game.GetScriptNumber("GameData.UseRequests.UseSkill"), 4294967295);
    const std::string code = "Out = GameData.UseRequests.UseSkill";
    ASSERT_TRUE(host.RunString(code.c_str(), code.size(), "uses"));
    lua_getglobal(host.GetState(), "Out");
    EXPECT_EQ(lua_tonumber(host.GetState(), -1), 4294967295.0);
    lua_pop(host.GetState(), 1);
    SetScriptVarHost(nullptr);
}

TEST_F(AbilitiesTest, TheScriptFunctionsAnswerForThePlayer)
{
    LuaScriptHost host;
    ASSERT_TRUE(host.OpenState());
    qm_actions::RegisterAbilityLuaFunctions(host);
    world.handItems[kHero] = kHeroSword;
    world.races[kHero] = 2;
    const std::string code =
        "local d = {GetAbilityData(11)} "
        "Out = table.concat({#d, d[1], d[2], d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], "
        "GetWeaponAbilityId(2), GetRacialAbilityId(6), GetMaxRacialAbilities(), "
        "select('#', GetAbilityData(99))}, '|')";
    ASSERT_TRUE(host.RunString(code.c_str(), code.size(), "abilities"));
    lua_getglobal(host.GetState(), "Out");
    const char* out = lua_tostring(host.GetState(), -1);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "10|5|7|8|9|Cuts deep|Gash|12|10|11|Current|12|16|6|0");
}

TEST(AbilityFunctionNames, TheRegisteredNamesAreTheReferenceList)
{
    LuaScriptHost host;
    qm_actions::RegisterAbilityLuaFunctions(host);
    const NameDifferences differences = CompareHostWithScriptApi(host, {"abilities"});
    EXPECT_EQ(differences.missing, std::vector<std::string>{});
    EXPECT_EQ(differences.unexpected, std::vector<std::string>{});
}
} // namespace
