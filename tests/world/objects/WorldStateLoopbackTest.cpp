// The container and world-state steps of the test shard's scripted world over loopback: the
// handlers bound by the container manager and the object manager fill containers, animate and
// kill a mobile, play effects, set the light and the weather; the player's death closes the
// backpack window; the open backpack containers saved at logout are reopened one a second at
// the next login and the shard answers each with its contents.
#include "net/core/GameServerConnection.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/ObjectMessageWorld.h"
#include "tests/support/world/WorldStateRecorders.h"
#include "tools/shardlib/ScriptedWorldState.h"
#include "tools/shardlib/TestShard.h"
#include "tools/shardlib/WorldStateMessageBuilders.h"
#include "world/data/WorldDataServices.h"
#include "world/definitions/QMAnimationSequence.h"
#include "world/objects/QMContainerManager.h"
#include "world/objects/QMObjectComponentContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace world_state_loopback_test
{
using namespace scripted_world;

constexpr uint32_t kScriptedHuman = kMobileTypeBase + 400;
constexpr uint8_t kDeathScreenPing = 0xEE;

// Sends the player's death when the client asks for it; only tests do that.
class DeathScreenShard final : public TestShard
{
public:
    using TestShard::TestShard;

protected:
    void OnGameMessage(GameLink& link, const std::vector<uint8_t>& message) override
    {
        if (message.size() >= 2 && message[0] == 0x73 && message[1] == kDeathScreenPing)
        {
            link.Send(BuildDeathScreenMessage(0));
            return;
        }
        TestShard::OnGameMessage(link, message);
    }
};

class WorldStateLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (uint32_t type :
             {kScriptedHuman, uint32_t{kShirtGraphic}, kMobileTypeBase + 117, uint32_t{kGroundItemGraphic},
              uint32_t{kStackGraphic}, uint32_t{kRecordItemGraphic}, uint32_t{kBackpackContentGraphic},
              uint32_t{kBackpackContentNewGraphic}, uint32_t{kGemGraphic}})
        {
            scope.world.services.AddDefinition(type);
        }
        for (uint32_t type : {kBackpackGraphic, kChestGraphic, kPouchGraphic})
        {
            scope.world.services.AddDefinition(type)->tileFlags = 0x200000; // containers
        }
        scope.world.services.definitions[kStackGraphic]->tileFlags = 0x800;
        scope.world.services.mobileMovement = [] { return std::make_shared<RecordingMobileMovement>(); };
        scope.world.services.playerMovement = [] { return std::make_shared<RecordingPlayerMovement>(); };

        scope.world.manager->RegisterHandlers(); // as entering the login state does
        scope.equipment->RegisterHandlers();
        scope.movement->RegisterHandlers();
        CreateContainerManager()->RegisterHandlers();
    }
    void TearDown() override
    {
        DestroyObjectManager();
        DestroyContainerManager();
    }

    static bool PollUntil(const std::function<bool()>& done) { return ScopedLoopbackClient::PollUntil(done); }
    void Ping(uint8_t value)
    {
        QMNetMessageSendPtr ping = CreateGameMessage(0x73, false);
        ping->WriteUInt8(value);
        GetGameServerConnection()->Send(ping);
    }
    void NextStep() { Ping(static_cast<uint8_t>(m_step++)); }
    QMObjectPtr Find(uint32_t serial) { return scope.world.manager->FindObject(serial); }
    bool Logged(const std::string& line) { return recorders.log.Has(line); }
    size_t Count(const std::string& line)
    {
        const std::vector<std::string> lines = recorders.log.Lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    std::vector<uint32_t> UseRequests()
    {
        std::vector<uint32_t> serials;
        for (const ShardRecord& record : m_client.GetShard()->GetTranscript())
        {
            if (record.game && record.bytes.size() == 5 && record.bytes[0] == 0x06)
            {
                serials.push_back(static_cast<uint32_t>(record.bytes[1]) << 24 |
                                  static_cast<uint32_t>(record.bytes[2]) << 16 |
                                  static_cast<uint32_t>(record.bytes[3]) << 8 | record.bytes[4]);
            }
        }
        return serials;
    }

    ScopedObjectMessageWorld scope;
    ScopedWorldStateRecorders recorders;
    LoginTestHost m_host;
    ScopedLoopbackClient m_client;
    int m_step = 0;
};

TEST_F(WorldStateLoopbackTest, TheScriptedWorldsContainersEffectsDeathLightAndWeatherReachTheirSystems)
{
    ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
    config.scriptedWorld = true;
    config.scriptedWorldStepped = true;
    std::string error;
    ASSERT_TRUE(m_client.Connect(std::make_unique<DeathScreenShard>(config), error)) << error;
    ASSERT_TRUE(PollUntil([&] { return m_host.playersCreated == 1; }));
    QMObjectCreateInfo info = AnnouncedPlayerInfo(m_host.player);
    ASSERT_NE(scope.world.manager->CreatePlayer(info), nullptr);
    QMContainerManager* containers = GetContainerManager();

    // Up to the backpack, whose 0x25 item now lands in it.
    for (int i = 0; i < 4; ++i)
    {
        NextStep();
    }
    ASSERT_TRUE(PollUntil([&] { return Find(kBackpackContent) != nullptr; }));
    EXPECT_EQ(Find(kBackpackContent)->GetContainerId(), kBackpack);
    EXPECT_TRUE(containers->IsInPlayerBackpack(kBackpackContent));
    for (int i = 0; i < 4; ++i)
    {
        NextStep(); // corpse, moves, deletes, status
    }

    const QMObjectPtr oldContent = Find(kBackpackContent);
    NextStep(); // containers
    ASSERT_TRUE(PollUntil([&] { return Find(kPouchGem) != nullptr; }));
    EXPECT_EQ(containers->GetContainerComponent(kChest)->GetContents(),
              (std::vector<uint64_t>{kChestGem, kChestCoins}));
    EXPECT_EQ(Find(kChestCoins)->GetAmount(), kChestCoinsAmount);
    EXPECT_NE(Find(kBackpackContent), oldContent); // its graphic changed: rebuilt
    EXPECT_EQ(Find(kBackpackContent)->GetType(), kBackpackContentNewGraphic);
    EXPECT_EQ(Find(kPouch)->GetContainerId(), kBackpack);
    EXPECT_TRUE(containers->IsInPlayerBackpack(kPouchGem));
    EXPECT_FALSE(containers->IsInPlayerBackpack(kChestGem));
    for (const uint64_t container : {uint64_t{kChest}, uint64_t{kBackpack}, uint64_t{kPouch}})
    {
        EXPECT_TRUE(Logged("model 8 " + std::to_string(container))) << container;
    }

    NextStep(); // a mobile, given an animation that records
    ASSERT_TRUE(PollUntil([&] { return Find(kDyingMobile) != nullptr; }));
    const QMObjectPtr mobile = Find(kDyingMobile);
    mobile->RemoveComponent(kComponentGraphics);
    auto animation = std::make_shared<RecordingMobileAnimation>(
        recorders.log, std::make_shared<QMAnimationSequence>(400, DirectionOffsets{}));
    animation->Attach(mobile, nullptr);
    mobile->AddComponent(kComponentGraphics, animation);

    NextStep(); // animations
    ASSERT_TRUE(PollUntil([&] { return Logged("new animation 2 3 1"); }));
    EXPECT_TRUE(Logged("action 16")); // spell action 205 mapped

    NextStep(); // effects
    const std::vector<QMEffectRequest> scripted = ScriptedEffects(config);
    ASSERT_TRUE(PollUntil([&] { return recorders.state.Effects().size() == scripted.size(); }));
    EXPECT_EQ(recorders.state.Effects(), scripted);

    NextStep(); // the mobile dies, leaves a corpse and goes
    ASSERT_TRUE(PollUntil([&] { return Find(kDyingMobile) == nullptr; }));
    EXPECT_TRUE(Logged("death 1"));
    EXPECT_EQ(scope.world.manager->GetCorpseOwner(kDeathCorpse), kDyingMobile);
    ASSERT_NE(Find(kDeathCorpse), nullptr);
    EXPECT_TRUE(Find(kDeathCorpse)->IsCorpse());

    NextStep(); // light and night sight
    ASSERT_TRUE(PollUntil([&] { return !recorders.state.nightSight.empty(); }));
    ASSERT_EQ(recorders.state.lightLevels.size(), 1u);
    EXPECT_NEAR(recorders.state.lightLevels[0], 1.0f - 12 * 0.032258064f, 1e-6f);
    EXPECT_EQ(recorders.state.nightSight, std::vector<float>{1.0f});

    NextStep(); // rain, left falling
    ASSERT_TRUE(PollUntil([&] { return Logged("weather 0"); }));
    EXPECT_FALSE(Logged("weather -1"));

    // The gumps open the windows (their message is theirs); the chest two cells away stays open.
    recorders.log.Clear();
    containers->OpenContainer(kBackpack, 60, 0xFFFF);
    containers->OpenContainer(kPouch, 60, 20);
    containers->OpenContainer(kChest, 73, 30);
    EXPECT_EQ(
        recorders.log.Lines(),
        (std::vector<std::string>{"SystemData.ActiveContainer.NumSlots = 125",
                                  "open window ContainerWindow_" + std::to_string(kBackpack), "sound 72",
                                  "SystemData.ActiveContainer.NumSlots = 20",
                                  "open window ContainerWindow_" + std::to_string(kPouch), "sound 72",
                                  "SystemData.ActiveContainer.NumSlots = 30",
                                  "open window ContainerWindow_" + std::to_string(kChest), "sound 45"}));
    recorders.log.Clear();
    GetService<WorldDataServices>().CloseDistantContainers();
    EXPECT_TRUE(recorders.log.Lines().empty());

    // The player's death, sent by the test alone.
    Ping(kDeathScreenPing);
    ASSERT_TRUE(PollUntil([&] { return Logged("music 42"); }));
    EXPECT_EQ(recorders.log.Lines(),
              (std::vector<std::string>{"destroy window ContainerWindow_" + std::to_string(kBackpack),
                                        "close gumps", "fade to death", "music 42"}));

    // Logout keeps the open backpack containers, outer first; the next login asks for them again,
    // one a second, and the shard answers with their contents.
    std::vector<uint64_t> saved;
    containers->CollectOpenBackpackContainers(saved);
    EXPECT_EQ(saved, (std::vector<uint64_t>{kBackpack, kPouch}));
    DestroyContainerManager();
    containers = CreateContainerManager();
    containers->RegisterHandlers();
    containers->AddToReopenList(saved);
    const size_t backpackModels = Count("model 8 " + std::to_string(kBackpack));
    containers->Update(0.016f);
    ASSERT_TRUE(PollUntil([&] { return Count("model 8 " + std::to_string(kBackpack)) > backpackModels; }));
    EXPECT_EQ(UseRequests(), std::vector<uint32_t>{kBackpack});
    containers->OpenContainer(kBackpack, 60, 0xFFFF);
    containers->Update(0.5f);
    EXPECT_EQ(UseRequests(), std::vector<uint32_t>{kBackpack});
    const size_t pouchModels = Count("model 8 " + std::to_string(kPouch));
    containers->Update(0.6f);
    ASSERT_TRUE(PollUntil([&] { return Count("model 8 " + std::to_string(kPouch)) > pouchModels; }));
    EXPECT_EQ(UseRequests(), (std::vector<uint32_t>{kBackpack, kPouch}));
    containers->OpenContainer(kPouch, 60, 20);
    EXPECT_TRUE(containers->GetReopenList().empty());
}

} // namespace world_state_loopback_test
