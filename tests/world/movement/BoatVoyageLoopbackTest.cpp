// The boat's voyage over loopback, behind the whole login road: the test shard places a boat
// beside the player and sails it with the player and a crate on board; frames of fixed length
// slide each step, and after every step the client's cells are the shard's.
#include "net/core/GameServerConnection.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/MultiTestWorld.h"
#include "tests/support/world/ObjectMessageWorld.h"
#include "tests/world/multis/MultiLoopbackFixture.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/ScriptedWorldMultis.h"
#include "tools/shardlib/TestShard.h"
#include "world/movement/MultiMover.h"
#include "world/multis/MultiDesignMessages.h"
#include "world/multis/MultiManagerServices.h"

#include <gtest/gtest.h>

namespace
{
// The shard sails the demonstration world's boat; the client side builds the same deck.
static_assert(scripted_world::kBoatCollection == demo_multis::kBoatCollection);
constexpr uint32_t kVoyageDeck = demo_multis::kBoatDeckGraphic;
constexpr float kVoyageFrame = 0.125f;

class BoatVoyageLoopbackTest : public MultiLoopbackFixture
{
protected:
    void SetUp() override
    {
        using namespace scripted_world;
        AddDefinitions({kVoyageDeck, uint32_t{kBoatCrateGraphic}});
        scope.world.services.playerMovement = [] { return std::make_shared<RecordingPlayerMovement>(); };
        AddCollection(kBoatCollection, kVoyageDeck, demo_multis::kBoatHalfLength, demo_multis::kBoatHalfBeam);
        InstallMultiWorld(housing);
        GetService<IObjectManagerMultis>().StartMultiManager();
        movers = CreateMultiMoverRegistry();
    }
    void TearDown() override
    {
        RemoveMultiWorld([] { DestroyMultiMoverRegistry(); });
    }

    void NextStep()
    {
        QMNetMessageSendPtr ping = CreateGameMessage(0x73, false);
        ping->WriteUInt8(static_cast<uint8_t>(m_step++));
        GetGameServerConnection()->Send(ping);
    }
    QMObjectPtr Find(uint32_t serial) { return scope.world.manager->FindObject(serial); }
    int32_t CellX(uint32_t serial)
    {
        const QMObjectPtr object = Find(serial);
        return object != nullptr ? object->GetPosition().x : -1;
    }
    MultiMover* Mover() { return movers->Find(scripted_world::kBoat); }

    MultiTestHousing housing;
    LoginTestHost m_host;
    ScopedLoopbackClient m_client;
    MultiMoverRegistry* movers = nullptr;
    int m_step = 0;
};
} // namespace

TEST_F(BoatVoyageLoopbackTest, TheClientsCellsMatchTheShardsAfterEveryStep)
{
    using namespace scripted_world;
    ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
    config.scriptedWorld = true;
    config.scriptedWorldStepped = true;
    config.boatStep = true;
    const std::vector<ScriptedWorldStep> steps = BuildScriptedWorld(config);
    const std::vector<BoatVoyageStop> voyage = BuildBoatVoyage(config);
    size_t firstBoatStep = 0;
    while (firstBoatStep < steps.size() && steps[firstBoatStep].name != voyage.front().step.name)
    {
        ++firstBoatStep;
    }
    ASSERT_EQ(steps.size(), firstBoatStep + voyage.size()) << "the voyage ends the scripted world";

    std::string error;
    ASSERT_TRUE(m_client.Connect(std::make_unique<TestShard>(config), error)) << error;
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil([&] { return m_host.playersCreated == 1; }));
    QMObjectCreateInfo info = AnnouncedPlayerInfo(m_host.player);
    ASSERT_NE(scope.world.manager->CreatePlayer(info), nullptr);
    const uint32_t player = config.playerSerial;
    for (size_t i = 0; i < firstBoatStep; ++i)
    {
        NextStep();
    }

    // The boat and the crate arrive.
    NextStep();
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil([&] { return Find(kBoatCrate) != nullptr; }));
    ASSERT_NE(Find(kBoat), nullptr);
    EXPECT_TRUE(Find(kBoat)->HasComponent(kComponentMulti));
    EXPECT_EQ(CellX(kBoat), voyage[0].boatX);
    EXPECT_EQ(Mover(), nullptr) << "no mover before the first step";

    for (size_t stop = 1; stop < voyage.size(); ++stop)
    {
        const BoatVoyageStop& expected = voyage[stop];
        SCOPED_TRACE(expected.step.name);
        NextStep();
        if (expected.step.name == "boat stop")
        {
            ASSERT_TRUE(ScopedLoopbackClient::PollUntil(
                [&] { return Mover() != nullptr && Mover()->GetSpeed() == 0; }));
            EXPECT_TRUE(Mover()->IsValid()) << "placing the boat again stops it";
        }
        else if (expected.speed >= MultiMover::kFirstInvalidSpeed)
        {
            ASSERT_TRUE(
                ScopedLoopbackClient::PollUntil([&] { return Mover() != nullptr && !Mover()->IsValid(); }));
        }
        else
        {
            // The last 0xF6 of the step has arrived when the mover heads for the shard's cell.
            ASSERT_TRUE(ScopedLoopbackClient::PollUntil(
                [&]
                {
                    return Mover() != nullptr && Mover()->GetSpeed() == expected.speed &&
                           Mover()->GetEnd().x == static_cast<float>(expected.boatX);
                }));
        }
        // Frames of fixed length play the step out.
        for (int frame = 0; frame < 4; ++frame)
        {
            movers->Update(kVoyageFrame);
        }
        EXPECT_EQ(CellX(kBoat), expected.boatX);
        EXPECT_EQ(CellX(player), expected.playerX);
        EXPECT_EQ(CellX(kBoatCrate), expected.crateX);
        EXPECT_EQ(Find(kBoatCrate)->GetMultiId(), expected.crateAboard ? uint64_t{kBoat} : 0u);
        EXPECT_EQ(Find(player)->GetMultiId(), uint64_t{kBoat});
    }
}
