// The character step of the test shard over loopback: the server opens the race-change window,
// closes it again, and opens the player's paperdoll.
#include "game/handlers/CChangeRaceManager.h"
#include "game/handlers/HandlerInstance.h"
#include "game/handlers/QMCharacterSystemEvent.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/net/LoopbackClient.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/TestShard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

TEST(CharacterLoopbackTest, TheServerOpensAndClosesTheRaceChangeAndOpensThePaperdoll)
{
    using namespace scripted_world;
    ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
    config.scriptedWorld = true;
    config.characterStep = true;
    LoginTestHost host;
    ScopedLoopbackClient client;
    FakeHandlerServices services;
    LuaScriptHost script;
    ASSERT_TRUE(script.OpenState());
    HandlerInstance<CChangeRaceManager>::Create()->RegisterHandlers(&script);
    OpenPaperdollPacketHandler paperdoll;
    paperdoll.RegisterHandlers();

    std::string error;
    ASSERT_TRUE(client.Connect(std::make_unique<TestShard>(config), error)) << error;
    const std::string opened = "paperdoll " + std::to_string(config.playerSerial) + " '" + kPaperdollTitle +
                               "' " + std::to_string(kPaperdollFlags);
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil(
        [&] { return std::find(services.log.begin(), services.log.end(), opened) != services.log.end(); }));
    EXPECT_EQ(services.log, (std::vector<std::string>{"create RaceChangeWindow_0", "show RaceChangeWindow_0",
                                                      "destroy RaceChangeWindow_0", opened}));
    LuaVariablePath path;
    double race = 0.0;
    ASSERT_TRUE(script.MakeVariablePath(0, path, "WindowData.RaceChange.Race"));
    ASSERT_TRUE(script.ReadNumber(path, race));
    EXPECT_EQ(race, kRaceChangeRace) << "the close leaves the table as the open filled it";
    QMCharacterSystemEvent::Shutdown();
    HandlerInstance<CChangeRaceManager>::Destroy();
}

} // namespace
