// The combat step of the test shard over loopback: target requests answered by a targeting
// service through the target response, the demo tent's placement preview, an attack, buff
// changes, the ability reset, war mode and damage numbers; the shard's transcript holds the
// client's answers byte for byte.
#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "game/handlers/AbilityUpdateMessageHandler.h"
#include "game/handlers/CombatPacketHandler.h"
#include "game/handlers/DamagePacketHandler.h"
#include "game/handlers/MultiPreview.h"
#include "game/handlers/PartyPacketHandler.h"
#include "game/handlers/TargetPacketHandler.h"
#include "game/systems/BuffDebuffSystem.h"
#include "game/systems/DamageNumbers.h"
#include "game/systems/PartySystemServices.h"
#include "script/LuaScriptHost.h"
#include "tests/game/handlers/ChatTestSupport.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/AssetTestData.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/DemoWorldAssets.h"
#include "tests/support/world/FakeObjectManagerWorld.h"
#include "tools/datalib/WorldDataWriter.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/TestShard.h"
#include "world/definitions/QMMultiCollection.h"
#include "world/definitions/QMMultiCollectionBinaryFactory.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"
#include "world/objects/StatusAccessors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace
{

static_assert(scripted_world::kTentMulti == demo_placement::kTentMulti,
              "the shard names the demo world's tent");

constexpr uint16_t kAnswerX = 1502;
constexpr uint16_t kAnswerY = 1598;
constexpr int16_t kAnswerZ = -5;

// Answers every server request at once with a queued target, as the automatic targeting does:
// the attacked mobile for an object request, a spot on the ground for a multi request.
class AnsweringTargeting final : public ITargetingService
{
public:
    AnsweringTargeting() = default;
    AnsweringTargeting(const AnsweringTargeting&) = delete;
    AnsweringTargeting& operator=(const AnsweringTargeting&) = delete;

    void BeginServerTargetCursor(uint32_t cursorId, uint8_t targetKind, uint8_t cursorFlag) override
    {
        m_cursor = cursorId;
        if (cursorFlag != 0)
            TargetPacketHandler::SendTargetResponse(targetKind, cursorFlag, scripted_world::kCombatMobile,
                                                    kAnswerX, kAnswerY, kAnswerZ, 0);
        else
            TargetPacketHandler::SendTargetResponse(targetKind, cursorFlag, 0, kAnswerX, kAnswerY, kAnswerZ,
                                                    0);
        m_cursor = 0;
    }
    void CancelTargetCursor() override { log.push_back("cancel"); }
    uint32_t GetServerCursorId() override { return m_cursor; }
    bool IsObjectInRange(int32_t range, uint64_t id) override
    {
        return range == 18 && id == scripted_world::kCombatMobile;
    }
    void MarkAttackedMobile(uint64_t id) override { log.push_back("mark " + std::to_string(id)); }
    void SetCurrentTarget(uint64_t id, int32_t kind) override
    {
        currentTarget = id;
        log.push_back("target " + std::to_string(id) + " kind " + std::to_string(kind));
    }
    uint64_t GetCurrentTarget() override { return currentTarget; }
    void ClearCurrentTarget() override { currentTarget = 0; }
    void ResetActiveAbility(bool flag) override
    {
        log.push_back(flag ? "reset ability 1" : "reset ability 0");
    }

    uint64_t currentTarget = 0;
    std::vector<std::string> log;

private:
    uint32_t m_cursor = 0;
    ScopedService<ITargetingService> m_slot{this};
};

// The demo archive's multi collections, as the asset manager builds them.
class DemoCollections final : public IWorldAssets
{
public:
    DemoCollections() = default;
    DemoCollections(const DemoCollections&) = delete;
    DemoCollections& operator=(const DemoCollections&) = delete;

    std::shared_ptr<QMMultiCollection> RequestMultiCollection(uint32_t id) override
    {
        return std::dynamic_pointer_cast<QMMultiCollection>(
            GetAssetManager()->AcquireAsset(AssetKey::Make(id, kResourceMultiCollections), false));
    }
    MultiCollectionExtents GetExtents(const QMMultiCollection&) override { return {}; }
    bool SequenceHasAction(int32_t, int32_t) override { return false; }

private:
    ScopedService<IWorldAssets> m_installed{this};
};

class CombatLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(MountDemoWorld(m_working.Path(), m_data));
        GetAssetManager()->GetRegistry().Register(kResourceMultiCollections,
                                                  std::make_shared<QMMultiCollectionBinaryFactory>());
        m_collections = std::make_unique<DemoCollections>();
        for (uint32_t graphic :
             {demo_housing::kFloorGraphic, demo_housing::kWallGraphic, demo_housing::kWindowGraphic})
            m_world.services.definitions[graphic] = std::make_shared<TestObjectDefinition>();

        m_player = std::make_shared<QMObject>();
        m_player->SetId(m_config.playerSerial);
        m_player->SetType(10000400);
        auto status = std::make_shared<QMObjectComponentPlayerStatus>();
        status->Attach(m_player, nullptr);
        m_player->AddComponent(kComponentStatus, status);
        m_world.fake.world.objects[m_config.playerSerial] = m_player;
        m_world.fake.world.player = m_player;
        // The player is looked up in the fake world; the preview's objects are the manager's.
        ServiceSlot<IObjectDirectory>::Install(&m_world.fake.world);

        ASSERT_TRUE(m_host.OpenState());
        DamageNumbers::RegisterVariables(&m_host);
        const char* restart = "Damage.numWindow = 0";
        ASSERT_TRUE(m_host.RunString(restart, std::strlen(restart), "test"));
        m_buffs = CreateBuffDebuffSystem();
        m_buffs->RegisterScriptData(&m_host);
        InstallPartySystemServices();

        m_target.RegisterHandlers();
        m_abilities.RegisterHandlers();
        m_combat.RegisterHandlers();
        m_damage.RegisterHandlers();
    }
    void TearDown() override
    {
        ClearMultiPreview();
        ServiceSlot<IPartySystemServices>::Install(nullptr);
        DamageNumbers::UnregisterVariables();
        DestroyBuffDebuffSystem();
        m_collections.reset();
        DestroyAssetManager();
    }
    size_t CountLog(const std::string& line) const
    {
        const std::vector<std::string>& log = m_world.fake.world.log;
        return static_cast<size_t>(std::count(log.begin(), log.end(), line));
    }
    std::vector<std::vector<uint8_t>> TargetResponses() const
    {
        return SentGameMessages(*m_client.GetShard(), 0x6C);
    }

    ScopedWorkingFolder m_working;
    WorldDataSet m_data;
    ShardConfig m_config = ScopedLoopbackClient::LoopbackConfig();
    LoginTestHost m_loginHost;
    ScopedLoopbackClient m_client;
    ScopedObjectManagerWorld m_world;
    std::unique_ptr<DemoCollections> m_collections;
    FakeHandlerServices m_services;
    AnsweringTargeting m_targeting;
    ScopedLanguageTable m_language{{{scripted_world::kBuffNameId, u"Bless"},
                                    {scripted_world::kBuffTooltipId, u"Raises ~1_STAT~ by ~2_VAL~"}}};
    LuaScriptHost m_host;
    BuffDebuffSystem* m_buffs = nullptr;
    std::shared_ptr<QMObject> m_player;
    TargetPacketHandler m_target;
    AbilityUpdateMessageHandler m_abilities;
    CombatPacketHandler m_combat;
    DamagePacketHandler m_damage;
};

TEST_F(CombatLoopbackTest, TheCombatStepIsAnsweredAndShown)
{
    using namespace scripted_world;
    m_config.scriptedWorld = true;
    m_config.combatStep = true;
    std::string error;
    ASSERT_TRUE(m_client.Connect(std::make_unique<TestShard>(m_config), error)) << error;

    // The damage on the mobile is the step's last message.
    ASSERT_TRUE(
        ScopedLoopbackClient::PollUntil([&] { return DamageNumbers::GetMobileId() == kCombatMobile; }));
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil([&] { return TargetResponses().size() >= 2; }));

    const std::vector<uint8_t> objectAnswer = {0x6C, 0x01, 0x00, 0xC0, 0xFF, 0xEE, 0x01, 0x00, 0x00, 0x24,
                                               0x00, 0x05, 0xDE, 0x06, 0x3E, 0xFF, 0xFB, 0x00, 0x00};
    const std::vector<uint8_t> groundAnswer = {0x6C, 0x01, 0x00, 0xC0, 0xFF, 0xEF, 0x00, 0x00, 0x00, 0x00,
                                               0x00, 0x05, 0xDE, 0x06, 0x3E, 0xFF, 0xFB, 0x00, 0x00};
    EXPECT_EQ(TargetResponses(), (std::vector<std::vector<uint8_t>>{objectAnswer, groundAnswer}));

    // The tent at its offsets from the reference point (1, -2, 5), hued but for the window.
    const MultiPreview& preview = GetMultiPreview();
    ASSERT_EQ(preview.GetObjects().size(), 4u);
    struct Piece
    {
        uint32_t graphic;
        int32_t x;
        int32_t y;
        uint32_t hue;
    };
    const Piece pieces[] = {{demo_housing::kFloorGraphic, -1, 2, 0x21},
                            {demo_housing::kWallGraphic, -2, 2, 0x21},
                            {demo_housing::kWallGraphic, -1, 1, 0x21},
                            {demo_housing::kWindowGraphic, 0, 1, 0}};
    for (size_t i = 0; i < 4; ++i)
    {
        const std::shared_ptr<IQMObject>& object = preview.GetObjects()[i];
        EXPECT_EQ(object->GetType(), pieces[i].graphic) << i;
        EXPECT_EQ(object->GetPosition().x, pieces[i].x) << i;
        EXPECT_EQ(object->GetPosition().y, pieces[i].y) << i;
        EXPECT_EQ(object->GetPosition().z, -5) << i;
        EXPECT_EQ(object->GetHue(), pieces[i].hue) << i;
    }

    EXPECT_EQ(m_targeting.log,
              (std::vector<std::string>{"mark 9216", "target 9216 kind 2", "reset ability 1"}));

    // Added, refreshed with two entries, removed: three publications, the store empty again.
    EXPECT_EQ(CountLog("mini-model 18 0"), 3u);
    EXPECT_TRUE(m_buffs->GetBuffs().empty());
    EXPECT_EQ(m_buffs->GetCurrentBuffId(), kBuffId);

    int32_t warMode = 0;
    ASSERT_TRUE(GetMobileWarMode(warMode, m_player));
    EXPECT_EQ(warMode, 1);
    EXPECT_EQ(m_world.fake.world.warModeState, 1);

    EXPECT_EQ(std::count(m_services.events.begin(), m_services.events.end(), 0x30009u), 2);
    EXPECT_EQ(DamageNumbers::GetNumWindow(), 2u);
    EXPECT_EQ(DamageNumbers::GetDamageNumber(), kMobileDamage);
    EXPECT_EQ(DamageNumbers::GetGreen(), 0);
}

} // namespace
