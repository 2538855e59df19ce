// The player walks over generated terrain with statics against the test shard over loopback: the
// first position comes from a resync, steps are predicted with the walk check and numbered, at
// most four (or ten, batched, with the timed-moves account flag) are in flight while the shard
// holds its answers, a rejection snaps the player back, and a tree and impassable ground stop
// steps before they are sent.
#include "core/threads/ThreadManager.h"
#include "files/assets/AssetManager.h"
#include "files/gamedata/GameData.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/core/NetworkService.h"
#include "net/login/LoginManager.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/FakeProcessorKit.h"
#include "tests/support/RunFrames.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/DemoWorldAssets.h"
#include "tests/support/world/PlayerMovementWorld.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/TestShard.h"
#include "world/data/QMWorldManager.h"
#include "world/movement/QMMove.h"
#include "world/movement/WalkCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace
{
constexpr uint32_t kTree = 3274;
constexpr uint32_t kFloor = 1169;
constexpr int32_t kStartX = 1000;
constexpr int32_t kStartY = 1000;

// The test shard, able to hold its answers to steps until the test lets them go (on the next
// ping 0x73 the client sends), and with the ground heights the client's walk check gives.
class HoldingShard final : public TestShard
{
public:
    using TestShard::TestShard;

    void Hold(bool on) { m_holding = on; }
    size_t HeldCount()
    {
        std::lock_guard<std::mutex> lock(m_heldMutex);
        return m_held.size();
    }

protected:
    void OnGameMessage(GameLink& link, const std::vector<uint8_t>& message) override
    {
        if (!message.empty() && (message[0] == 0x02 || message[0] == 0xF0) && m_holding)
        {
            std::lock_guard<std::mutex> lock(m_heldMutex);
            m_held.push_back(message);
            return;
        }
        if (!message.empty() && message[0] == 0x73)
        {
            std::vector<std::vector<uint8_t>> held;
            {
                std::lock_guard<std::mutex> lock(m_heldMutex);
                held.swap(m_held);
            }
            for (const std::vector<uint8_t>& step : held)
            {
                TestShard::OnGameMessage(link, step);
            }
            return;
        }
        TestShard::OnGameMessage(link, message);
    }

private:
    std::atomic<bool> m_holding{false};
    std::mutex m_heldMutex;
    std::vector<std::vector<uint8_t>> m_held;
};

// The object messages' services over the live world manager and login manager.
class LiveMessageServices final : public ObjectMessageServices
{
public:
    bool IsInPlayState() override { return true; }
    int32_t GetCurrentFacet() override
    {
        QMWorldManager* const world = GetWorldManager();
        return world != nullptr ? world->GetFacet() : -1;
    }
    void SetFacet(uint8_t facet) override
    {
        if (QMWorldManager* const world = GetWorldManager())
        {
            world->SetFacet(facet);
        }
    }
};

class PlayerMovementLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MountDemoWorld(m_working.Path(), m_data));
        auto tree = w.scope.world.services.AddDefinition(kTree);
        tree->tileFlags = 0x40;
        tree->properties[kPropertyHeight] = 20;
        w.scope.world.services.AddDefinition(kFloor)->tileFlags = 0x200;
        RegisterWorldJobTypes(m_threads);
        m_world = CreateWorldManager();
        ServiceSlot<ObjectMessageServices>::Install(&m_services);
        w.RemoveFixturePlayer();
        ServiceSlot<IPlayerStepCheck>::Install(nullptr); // the walk check over the loaded world
        w.shell.pathfinding = false;
        m_client.emplace(ScopedPlayerMovementWorld::LoopbackSetup([this] { w.RegisterWorldHandlers(); }));
    }

    void TearDown() override
    {
        m_movement.reset();
        m_player.reset();
        m_client.reset();
        Settle();
        DestroyWorldManager();
        Settle();
        ServiceSlot<ObjectMessageServices>::Install(&w.scope.services);
        ClearGameDataTable(GameDataTable::LegacyTerrainMap);
    }

    void Settle()
    {
        for (int i = 0; i < 20; ++i)
        {
            m_threads.WaitForIdle();
            m_threads.Update();
            if (GetWorldManager() != nullptr)
            {
                GetWorldManager()->Update();
            }
        }
    }

    // One client frame: network, finished jobs, the world and movement with the real frame time.
    void Frame()
    {
        GetNetworkService()->Poll();
        m_threads.Update();
        m_world->Update();
        const float seconds = m_frameClock.Next();
        w.scope.movement->Update(seconds);
    }
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return qm::test::RunFramesUntil([this] { Frame(); }, done, timeoutMs);
    }
    // Runs frames for a while, whatever happens.
    void RunFor(int ms)
    {
        RunUntil([] { return false; }, ms);
    }

    // Loads the ground around the start so that the heights are known before the shard starts.
    int32_t StartHeight()
    {
        m_world->SetFacet(0);
        m_world->SetCenter(kStartX, kStartY);
        Settle();
        return m_world->GetTerrainAverageZ(kStartX, kStartY);
    }

    // Logs in with the player at the start cell, builds it as the login road does, and puts the
    // prediction on the shard's position through a resync.
    void EnterWorld(bool timedMoves)
    {
        ShardConfig config = ScopedPlayerMovementWorld::ShardConfigAt(kStartX, kStartY, StartHeight());
        config.timedMoves = timedMoves;
        auto shard = std::make_unique<HoldingShard>(config);
        m_shard = shard.get();
        m_shard->SetStepHeightRule(
            [this](uint16_t x, uint16_t y, int8_t z)
            {
                std::lock_guard<std::mutex> lock(m_heightsMutex);
                const auto found = m_heights.find({x, y});
                return found != m_heights.end() ? static_cast<int8_t>(found->second) : z;
            });
        std::string error;
        ASSERT_TRUE(m_client->Connect(std::move(shard), error)) << error;
        ASSERT_TRUE(RunUntil([&] { return m_host.playersCreated == 1; }));
        ASSERT_NO_FATAL_FAILURE(w.EnterAnnouncedPlayer(m_host.player, m_player, m_movement));
        EXPECT_FALSE(m_movement->RequestStep(2, 2)); // refused until the server's position arrives
        ASSERT_TRUE(RunUntil([&] { return !m_movement->IsBlocked(); }));
        EXPECT_EQ(m_shard->GetResyncsAnswered(), 1u);
        EXPECT_EQ(m_player->GetPosition(), (QMCellPosition{kStartX, kStartY, config.playerZ}));
        m_frameClock.Restart();
    }

    // The height the walk check gives for a step, told to the shard as its ground.
    int32_t PredictStep(const QMCellPosition& from, int32_t direction)
    {
        WalkCheck check(GetLiveWalkWorld());
        const DirectionStep step = GetDirectionStep(direction);
        int32_t newZ = 0;
        bool door = false;
        if (!check.GetNewZ(from.x, from.y, from.z, from.x + step.dx, from.y + step.dy, newZ, door))
        {
            return WalkCheck::kNoHeight;
        }
        std::lock_guard<std::mutex> lock(m_heightsMutex);
        m_heights[{from.x + step.dx, from.y + step.dy}] = newZ;
        return newZ;
    }

    // Holds a direction key until the player has made count steps (as the shard sees them).
    void Walk(int32_t direction, uint32_t count)
    {
        const uint32_t target = m_shard->GetStepsAcknowledged() + count;
        // The key is let go once the client has asked for the last move (sent or still pending).
        // Waiting for the shard's answers instead lets one more step start whenever an answer is
        // slower than a step, as on a loaded machine.
        const uint8_t firstSequence = m_movement->GetNextSequence();
        const auto asked = [&]
        {
            return static_cast<uint8_t>(m_movement->GetNextSequence() - firstSequence) +
                   m_movement->GetPendingMoves().size();
        };
        m_movement->PressDirectionKey(direction);
        const bool allAsked = RunUntil([&] { return asked() >= count; });
        m_movement->ReleaseDirectionKey(direction);
        EXPECT_TRUE(allAsked);
        EXPECT_TRUE(RunUntil([&] { return m_shard->GetStepsAcknowledged() >= target; }));
        // Let the last steps land.
        RunUntil([&] { return m_movement->GetMoves().empty() && m_movement->GetPendingMoves().empty(); });
    }

    void ExpectClientMatchesShard()
    {
        const ShardPlayerState server = m_shard->GetPlayerState();
        EXPECT_EQ(m_player->GetPosition(), (QMCellPosition{server.x, server.y, server.z}));
        EXPECT_EQ(m_player->GetDirection(), server.direction);
    }

    // Sequence numbers of the steps the client sent, in order, from 0x02 and 0xF0 alike.
    std::vector<int> SentSequences() const
    {
        std::vector<int> sequences;
        for (const ShardRecord& record : m_shard->GetTranscript())
        {
            if (!record.game || record.bytes.empty())
            {
                continue;
            }
            if (record.bytes[0] == 0x02 && record.bytes.size() == 7)
            {
                sequences.push_back(record.bytes[2]);
            }
            else if (record.bytes[0] == 0xF0 && record.bytes.size() >= 4)
            {
                for (size_t i = 0; i < record.bytes[3] && 4 + (i + 1) * 34 <= record.bytes.size(); ++i)
                {
                    sequences.push_back(record.bytes[4 + i * 34 + 16]);
                }
            }
        }
        return sequences;
    }

    size_t Unacknowledged() const
    {
        size_t count = 0;
        for (const auto& move : m_movement->GetMoves())
        {
            count += move->m_acknowledged == 0 ? 1 : 0;
        }
        return count;
    }

    void Ping()
    {
        QMNetMessageSendPtr ping = CreateGameMessage(0x73, false);
        ping->WriteUInt8(0);
        GetGameServerConnection()->Send(ping);
    }

    // Steps in flight while the shard holds its answers: the client stops at the limit.
    void ExpectInFlightLimit(size_t limit, uint8_t messageId)
    {
        const size_t messagesBefore = m_shard->CountMessages(true, messageId);
        const size_t sentBefore = SentSequences().size();
        m_shard->Hold(true);
        m_movement->PressDirectionKey(2);
        ASSERT_TRUE(RunUntil([&] { return Unacknowledged() == limit; }));
        RunFor(400); // ten more steps' time: nothing more goes out
        EXPECT_EQ(Unacknowledged(), limit);
        EXPECT_EQ(SentSequences().size() - sentBefore, limit);
        EXPECT_GT(m_shard->CountMessages(true, messageId), messagesBefore);
        EXPECT_FALSE(m_movement->GetPendingMoves().empty());
        m_movement->ReleaseDirectionKey(2);
        m_shard->Hold(false);
        Ping();
        ASSERT_TRUE(RunUntil(
            [&]
            {
                return m_movement->GetMoves().empty() && m_movement->GetPendingMoves().empty() &&
                       m_shard->GetStepsAcknowledged() == SentSequences().size();
            }));
        ExpectClientMatchesShard();
    }

    void PredictRow(int32_t fromX, int32_t toX, int32_t y)
    {
        QMCellPosition at{fromX, y, m_player->GetPosition().z};
        for (int32_t x = fromX; x < toX; ++x)
        {
            at.z = PredictStep(at, 2);
            ASSERT_NE(at.z, WalkCheck::kNoHeight) << x;
            at.x = x + 1;
        }
    }

    ScopedPlayerMovementWorld w{false};
    ScopedProcessorCount m_processors{4};
    ScopedWorkingFolder m_working;
    thread_monitor::ThreadManager m_threads{true};
    WorldDataSet m_data;
    QMWorldManager* m_world = nullptr;
    LiveMessageServices m_services;
    LoginTestHost m_host;
    std::optional<ScopedLoopbackClient> m_client;
    HoldingShard* m_shard = nullptr;
    QMObjectPtr m_player;
    std::shared_ptr<QMObjectComponentMovementPlayer> m_movement;
    qm::test::FrameClock m_frameClock;
    std::mutex m_heightsMutex;
    std::map<std::pair<int32_t, int32_t>, int32_t> m_heights;
};

TEST_F(PlayerMovementLoopbackTest, ThePlayerWalksInNumberedStepsAndTreesAndHardGroundStopIt)
{
    EnterWorld(false);
    PredictRow(kStartX, kStartX + 12, kStartY);
    Walk(2, 12);
    EXPECT_EQ(m_player->GetPosition().x, kStartX + 12);
    ExpectClientMatchesShard();
    std::vector<int> expected;
    for (int i = 0; i < 12; ++i)
    {
        expected.push_back(i);
    }
    EXPECT_EQ(SentSequences(), expected);
    EXPECT_EQ(m_shard->CountMessages(true, 0xF0), 0u);

    // Dirt from x 1016 on is impassable: the step is refused before it is sent.
    PredictRow(kStartX + 12, kStartX + 15, kStartY);
    Walk(2, 3);
    ASSERT_EQ(m_player->GetPosition().x, 1015);
    const size_t sent = SentSequences().size();
    m_movement->PressDirectionKey(2);
    RunFor(300);
    m_movement->ReleaseDirectionKey(2);
    EXPECT_EQ(SentSequences().size(), sent);
    EXPECT_EQ(m_player->GetPosition().x, 1015);
    ExpectClientMatchesShard();
}

TEST_F(PlayerMovementLoopbackTest, ATreeBlocksTheStepAfterTheTurnTowardsIt)
{
    EnterWorld(false);
    PredictRow(kStartX, kStartX + 2, kStartY);
    Walk(2, 2);
    // South one cell, then the tree at (1003, 1001) stands east of the player.
    QMCellPosition at = m_player->GetPosition();
    ASSERT_NE(PredictStep(at, 4), WalkCheck::kNoHeight);
    Walk(4, 2); // the turn and the step
    ASSERT_EQ(m_player->GetPosition().y, kStartY + 1);
    at = m_player->GetPosition();
    EXPECT_EQ(PredictStep(at, 2), WalkCheck::kNoHeight);
    Walk(2, 1); // the turn only
    RunFor(300);
    EXPECT_EQ(m_player->GetPosition(), at);
    EXPECT_EQ(m_player->GetDirection(), 2);
    ExpectClientMatchesShard();
}

TEST_F(PlayerMovementLoopbackTest, AtMostFourStepsAreInFlightAndARejectionSnapsThePlayerBack)
{
    EnterWorld(false);
    PredictRow(kStartX, kStartX + 14, kStartY);
    ExpectInFlightLimit(4, 0x02);

    const QMCellPosition before = m_player->GetPosition();
    m_shard->RejectNextSteps(1);
    ASSERT_TRUE(m_movement->RequestStep(2, 2));
    ASSERT_TRUE(RunUntil([&] { return m_shard->GetStepsRejected() == 1u; }));
    // Only the rejected step was outstanding: the player is back where the shard has it, at once.
    ASSERT_TRUE(
        RunUntil([&] { return m_player->GetPosition() == before && m_movement->GetMoves().empty(); }));
    EXPECT_EQ(m_shard->GetResyncsAnswered(), 1u);
    ExpectClientMatchesShard();

    // The numbering restarts at 0 after the snap-back.
    const size_t sent = SentSequences().size();
    Walk(2, 1);
    ASSERT_GT(SentSequences().size(), sent);
    EXPECT_EQ(SentSequences()[sent], 0);
    ExpectClientMatchesShard();
}

TEST_F(PlayerMovementLoopbackTest, WithTheTimedMovesFlagTenStepsAreInFlightAsBatchedRecords)
{
    EnterWorld(true);
    EXPECT_NE(GetLoginManager()->GetServerFlags() & kAccountFlagTimedMoves, 0u);
    PredictRow(kStartX, kStartX + 15, kStartY);
    ExpectInFlightLimit(10, 0xF0);
    EXPECT_EQ(m_shard->CountMessages(true, 0x02), 0u);
    // Steps predicted while the answers were held went out afterwards; the shard took them all.
    EXPECT_EQ(m_player->GetPosition().x, kStartX + static_cast<int32_t>(SentSequences().size()));
}
} // namespace
