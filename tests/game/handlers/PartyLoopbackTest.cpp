// The party step of the test shard over loopback: an invitation, the member list, party chat
// from a member and a stranger and the pet list reach the lists, the mini-models and the chat;
// the accept goes back to the shard, which answers with a member list.
#include "game/handlers/PartyPacketHandler.h"
#include "game/systems/PartyList.h"
#include "game/systems/PartySystemServices.h"
#include "tests/game/handlers/FakeHandlerServices.h"
#include "tests/net/login/LoginTestHost.h"
#include "tests/support/net/LoopbackClient.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/TestShard.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

class PartyLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_party = CreatePartyList();
        m_pets = CreatePetList();
        m_handler.RegisterHandlers(nullptr);
        auto player = std::make_shared<QMObject>();
        player->SetId(m_config.playerSerial);
        player->SetType(10000400);
        m_world.world.objects[m_config.playerSerial] = player;
        m_world.world.player = player;
    }
    void TearDown() override
    {
        ServiceSlot<IPartySystemServices>::Install(nullptr);
        DestroyPartyList();
        DestroyPetList();
    }

    size_t CountLog(const std::string& line) const
    {
        return static_cast<size_t>(std::count(m_world.world.log.begin(), m_world.world.log.end(), line));
    }

    ShardConfig m_config = ScopedLoopbackClient::LoopbackConfig();
    LoginTestHost m_host;
    ScopedLoopbackClient m_client;
    ScopedFakeObjectWorld m_world;
    FakeHandlerServices m_services;
    PartyPacketHandler m_handler;
    PartyList* m_party = nullptr;
    PetList* m_pets = nullptr;
};

TEST_F(PartyLoopbackTest, ThePartyStepFillsTheListsAndTheAcceptIsAnswered)
{
    using namespace scripted_world;
    m_config.scriptedWorld = true;
    m_config.partyStep = true;
    std::string error;
    ASSERT_TRUE(m_client.Connect(std::make_unique<TestShard>(m_config), error)) << error;

    // The pet list is the step's last message.
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil([&] { return m_pets->GetCount() == 2; }));
    EXPECT_EQ((std::vector<uint64_t>{m_pets->begin(), m_pets->end()}),
              (std::vector<uint64_t>{kPet, scripted_world::kMobile}));
    EXPECT_EQ(m_pets->GetListValue(), kPetListValue);
    EXPECT_EQ((std::vector<uint64_t>{m_party->begin(), m_party->end()}),
              (std::vector<uint64_t>{kPartyLeader, m_config.playerSerial}));
    EXPECT_EQ(m_party->GetIsLeader(), 0);
    EXPECT_EQ(m_party->GetInviterId(), kPartyLeader);
    EXPECT_EQ(m_party->GetInvitePending(), 1);
    EXPECT_EQ(m_services.events, (std::vector<uint32_t>{0x1003C}));
    EXPECT_EQ(CountLog("mini-model 20 0"), 1u);
    EXPECT_EQ(CountLog("mini-model 21 0"), 1u);
    ASSERT_EQ(m_services.chat.size(), 1u); // the stranger's line is dropped
    EXPECT_EQ(m_services.chat[0].text, u"well met");
    EXPECT_EQ(m_services.chat[0].channel, 9);

    EXPECT_TRUE(HandlePartySlashCommand(u"/accept"));
    ASSERT_TRUE(ScopedLoopbackClient::PollUntil([&] { return CountLog("mini-model 20 0") == 2; }));
    EXPECT_EQ(m_party->GetInvitePending(), 0);

    const std::vector<uint8_t> accept = {0xBF, 0x00, 0x0A, 0x00, 0x06, 0x08, 0x00, 0x00, 0x21, 0x00};
    const std::vector<uint8_t> lootFlag = {0xBF, 0x00, 0x07, 0x00, 0x06, 0x06, 0x00};
    std::vector<std::vector<uint8_t>> partyRequests;
    // The shard answers the accept before it reads the loot flag that follows it.
    ScopedLoopbackClient::PollUntil(
        [&]
        {
            partyRequests.clear();
            for (const ShardRecord& record : m_client.GetShard()->GetTranscript())
            {
                if (record.game && record.bytes.size() >= 5 && record.bytes[0] == 0xBF &&
                    record.bytes[4] == 0x06)
                    partyRequests.push_back(record.bytes);
            }
            return partyRequests.size() >= 2;
        });
    EXPECT_EQ(partyRequests, (std::vector<std::vector<uint8_t>>{accept, lootFlag}));
}

} // namespace
