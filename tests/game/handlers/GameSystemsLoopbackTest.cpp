// The status and skill handlers behind the whole login road: the test shard speaks to the
// player after the world is entered, and the player's components follow over loopback.
#include "game/handlers/MobileStatusPacketHandler.h"
#include "game/handlers/SkillsMessageHandler.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/game/handlers/HandlerTestMessages.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/TestShard.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMObject.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"
#include "world/objects/QMObjectComponentSkill.h"
#include "world/objects/StatusAccessors.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

constexpr uint32_t kSystemsPlayerSerial = 0x00000ABC;
constexpr uint32_t kOtherMobile = 0x00000DEF;

// FramedMessage messages as the server sends them: id, length for variable messages, body.
Bytes FramedMessage(uint8_t id, const Bytes& body, bool variable)
{
    Bytes out{id};
    if (variable)
    {
        const size_t length = body.size() + 3;
        out.push_back(static_cast<uint8_t>(length >> 8));
        out.push_back(static_cast<uint8_t>(length));
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

class SpeakingShard final : public TestShard
{
public:
    using TestShard::TestShard;

    void OnWorldEntered(GameLink& link) override
    {
        Writer status;
        status.U32(kSystemsPlayerSerial).Text("tester", 30).U16(55).U16(60).U8(0).U8(2);
        status.U8(0).U16(80).U16(70).U16(60).U16(40).U16(50).U16(30).U16(35).U32(1234).U16(5).U16(210);
        status.U16(230);
        link.Send(FramedMessage(0x11, status.bytes, true));

        Writer skills;
        skills.U8(0x02);
        for (uint16_t n = 0; n < 58; ++n)
        {
            skills.U16(n + 1)
                .U16(static_cast<uint16_t>(n * 10))
                .U16(static_cast<uint16_t>(n * 10))
                .U8(0)
                .U16(1000);
        }
        link.Send(FramedMessage(0x3A, skills.bytes, true));

        link.Send(FramedMessage(0xA1, Writer().U32(kOtherMobile).U16(100).U16(25).bytes, false));
        Writer extended;
        extended.U16(0x19).U8(0).U32(kOtherMobile).U8(1).U8(0x24).U8(0).U16(0).U16(0).U16(0);
        link.Send(FramedMessage(0xBF, extended.bytes, true));
        link.Send(FramedMessage(0xBA, Writer().U8(1).U16(1700).U16(1800).U32(kOtherMobile).bytes, false));
    }
};

class GameSystemsLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_status.RegisterHandlers(nullptr);
        m_skills.RegisterHandlers(nullptr);

        m_player = AddMobile(kSystemsPlayerSerial, std::make_shared<QMObjectComponentPlayerStatus>());
        m_skillComponent = std::make_shared<QMObjectComponentSkill>();
        m_skillComponent->Attach(m_player, nullptr);
        m_player->AddComponent(kComponentSkill, m_skillComponent);
        m_world.world.player = m_player;
        m_other = AddMobile(kOtherMobile, std::make_shared<QMObjectComponentMobileStatus>());
    }

    std::shared_ptr<QMObject> AddMobile(uint32_t serial, QMObjectComponentPtr status)
    {
        auto mobile = std::make_shared<QMObject>();
        mobile->SetId(serial);
        mobile->SetType(10000400);
        status->Attach(mobile, nullptr);
        mobile->AddComponent(kComponentStatus, status);
        m_world.world.objects[serial] = mobile;
        return mobile;
    }

    static bool PollUntil(const std::function<bool()>& done) { return ScopedLoopbackClient::PollUntil(done); }

    LoginTestHost m_host;
    ScopedLoopbackClient m_client;
    ScopedFakeObjectWorld m_world;
    FakeHandlerServices m_services;
    MobileStatusPacketHandler m_status;
    SkillsMessageHandler m_skills;
    std::shared_ptr<QMObject> m_player;
    std::shared_ptr<QMObject> m_other;
    std::shared_ptr<QMObjectComponentSkill> m_skillComponent;
};

TEST_F(GameSystemsLoopbackTest, StatusSkillsAndTrackingArriveThroughTheWholeStream)
{
    ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
    std::string error;
    ASSERT_TRUE(m_client.Connect(std::make_unique<SpeakingShard>(config), error)) << error;

    // The tracking pointer is the shard's last message.
    ASSERT_TRUE(PollUntil([&] { return !m_services.log.empty(); }));

    const QMMobileStatusBlock* status = GetMobileStatus(m_player);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->CurrentHealth, 55u);
    EXPECT_EQ(status->MaxStamina, 50u);
    EXPECT_EQ(std::u16string(status->MobName), u"Tester");
    const QMPlayerCharacterSheet& sheet =
        std::static_pointer_cast<QMObjectComponentPlayerStatus>(m_player->GetComponent(kComponentStatus))
            ->GetCharacterSheet();
    EXPECT_EQ(sheet.Strength, 80);
    EXPECT_EQ(sheet.Gold, 1234u);
    EXPECT_EQ(sheet.StatCap, 230);
    EXPECT_EQ(m_skillComponent->GetEntry(57)->RealSkillValue, 570);
    EXPECT_EQ(m_skillComponent->GetEntry(57)->SkillCap, 1000);

    const QMMobileStatusBlock* other = GetMobileStatus(m_other);
    EXPECT_EQ(other->CurrentHealth, 25u);
    EXPECT_EQ(other->StatLock[0], 2);
    EXPECT_EQ(other->Dead, 1);
    EXPECT_EQ(m_other->GetHue(), 0x4001u);
    EXPECT_EQ(m_services.log, std::vector<std::string>{"show arrow 3567"});
}

TEST_F(GameSystemsLoopbackTest, TheScriptedWorldGivesThePlayerItsSheetSkillsAndAnArrow)
{
    ShardConfig config = ScopedLoopbackClient::LoopbackConfig();
    config.scriptedWorld = true;
    std::string error;
    ASSERT_TRUE(m_client.Connect(std::make_unique<TestShard>(config), error)) << error;

    // The arrow ends the status step.
    ASSERT_TRUE(PollUntil([&] { return !m_services.log.empty(); }));
    EXPECT_EQ(GetMobileStatus(m_player)->CurrentHealth, scripted_world::kPlayerHealth);
    EXPECT_EQ(std::u16string(GetMobileStatus(m_player)->MobName), u"Tester");
    const QMPlayerCharacterSheet& sheet =
        std::static_pointer_cast<QMObjectComponentPlayerStatus>(m_player->GetComponent(kComponentStatus))
            ->GetCharacterSheet();
    EXPECT_EQ(sheet.Strength, scripted_world::kPlayerStrength);
    EXPECT_EQ(sheet.Gold, scripted_world::kPlayerGold);
    EXPECT_EQ(m_skillComponent->GetEntry(57)->RealSkillValue, scripted_world::kSkillValue);
    EXPECT_EQ(m_services.log,
              std::vector<std::string>{"show arrow " + std::to_string(scripted_world::kMobile)});
}

} // namespace
