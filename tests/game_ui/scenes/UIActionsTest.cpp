// The server's request for the next hotbar action: armed by 0xea with 1, answered once by 0xeb
// whose payload is little-endian.
#include "game_ui/scenes/UIActions.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tools/shardlib/DialogMessageBuilders.h"

#include <gtest/gtest.h>

namespace
{
class UIActionRequests : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ownsDefinitions = !MessageDefinitionTableExists();
        ASSERT_TRUE(CreateMessageDefinitionTable());
        ASSERT_TRUE(CreateGameServerConnection());
        actions = qm_scenes::CreateUIActions();
        actions->RegisterHandler();
    }
    void TearDown() override
    {
        qm_scenes::DestroyUIActions();
        DestroyGameServerConnection();
        if (ownsDefinitions)
            DestroyMessageDefinitionTable();
    }
    void Deliver(const MessageBytes& message)
    {
        DispatchMessage(GetGameServerConnection()->GetHandlerMap(), message[0], ReceiveBuilt(message, false));
    }
    Bytes TakeSent()
    {
        const Bytes all = ContainerBytes(GetGameServerConnection()->GetSendQueue());
        const Bytes fresh(all.begin() + static_cast<std::ptrdiff_t>(m_seen), all.end());
        m_seen = all.size();
        return fresh;
    }
    // What the hotbar does when the player makes an action.
    void CreateAction(uint16_t type, uint32_t value)
    {
        if (actions->IsRequestPending())
            actions->SendRequest(type, value);
    }

    qm_scenes::UIActions* actions = nullptr;
    bool ownsDefinitions = false;

private:
    size_t m_seen = 0;
};

TEST_F(UIActionRequests, OneArmingAnswersOneAction)
{
    EXPECT_FALSE(actions->IsRequestPending());
    Deliver(BuildUIActionRequestMessage(1));
    Deliver(BuildUIActionRequestMessage(1));
    EXPECT_TRUE(actions->IsRequestPending());
    CreateAction(6, 0x01020304);
    CreateAction(6, 0x01020304);
    EXPECT_EQ(TakeSent(),
              (Bytes{0xEB, 0x00, 0x0D, 0x00, 0x01, 0x00, 0x06, 0x06, 0x00, 0x04, 0x03, 0x02, 0x01}));
    EXPECT_FALSE(actions->IsRequestPending());
    // Armed again, answered again.
    Deliver(BuildUIActionRequestMessage(1));
    CreateAction(0xABCD, 0xFFFFFFFE);
    EXPECT_EQ(TakeSent(),
              (Bytes{0xEB, 0x00, 0x0D, 0x00, 0x01, 0x00, 0x06, 0xCD, 0xAB, 0xFE, 0xFF, 0xFF, 0xFF}));
}

TEST_F(UIActionRequests, OtherValuesAndShortMessagesArmNothing)
{
    Deliver(BuildUIActionRequestMessage(2));
    Deliver(BuildUIActionRequestMessage(0x0100));
    Deliver(MessageBytes{0xEA, 0x01}); // too short: value 0
    EXPECT_FALSE(actions->IsRequestPending());
    CreateAction(6, 1);
    EXPECT_TRUE(TakeSent().empty());
    // Those values stay without effect beside an arming.
    Deliver(BuildUIActionRequestMessage(1));
    EXPECT_TRUE(actions->IsRequestPending());
}

TEST_F(UIActionRequests, ASendWithoutConnectionStillDisarms)
{
    Deliver(BuildUIActionRequestMessage(1));
    DestroyGameServerConnection();
    actions->SendRequest(6, 1);
    EXPECT_FALSE(actions->IsRequestPending());
}

TEST_F(UIActionRequests, AGoneObjectLeavesTheMessageUnbound)
{
    EXPECT_NE(GetGameServerConnection()->GetHandlerMap().handlers[0xEA], nullptr);
    qm_scenes::DestroyUIActions();
    EXPECT_EQ(GetGameServerConnection()->GetHandlerMap().handlers[0xEA], nullptr);
    EXPECT_EQ(qm_scenes::GetUIActions(), nullptr);
    Deliver(BuildUIActionRequestMessage(1)); // heard by nobody
    EXPECT_FALSE(qm_scenes::CreateUIActions()->IsRequestPending());
}
} // namespace
