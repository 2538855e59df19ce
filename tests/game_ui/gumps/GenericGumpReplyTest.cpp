// The gump reply 0xB1 as the gumps build and send it: the exact bytes, and nothing for serial 0.
#include "game_ui/gumps/GenericGumpReply.h"

#include "game/handlers/GumpReplies.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "tests/support/net/NetTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
Bytes ReplyMessageBytes(const QMNetMessageSendPtr& message)
{
    EXPECT_TRUE(message->FinalizeLength());
    const NetBufferPtr buffer = message->GetBuffer();
    return Bytes(buffer->GetDataAt(0), buffer->GetDataAt(0) + buffer->GetSize());
}

TEST(GenericGumpReplyTest, AReplyWithNothingGatheredIs23Bytes)
{
    GumpReply reply;
    qm_gumps::InitGumpReply(reply, 0x12345678, 0xABCD, 3);
    const Bytes expected = {0xB1, 0x00, 0x17, 0x12, 0x34, 0x56, 0x78, 0x00, 0x00, 0xAB, 0xCD, 0x00,
                            0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(ReplyMessageBytes(qm_gumps::BuildGumpReplyMessage(reply)), expected);
}

TEST(GenericGumpReplyTest, SwitchesAndEntriesFollowInOrderWithTheirCountsFromTheRecord)
{
    GumpReply reply;
    qm_gumps::InitGumpReply(reply, 1, 2, 0);
    reply.switchIds = {100};
    reply.switchCount = 7;
    reply.textEntries = {{5, 0, u"abc"}};
    const Bytes expected = {0xB1, 0x00, 0x25, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                            0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00,
                            0x01, 0x00, 0x05, 0x00, 0x03, 0x00, 0x61, 0x00, 0x62, 0x00, 0x63};
    EXPECT_EQ(ReplyMessageBytes(qm_gumps::BuildGumpReplyMessage(reply)), expected);
    qm_gumps::FreeGumpReply(reply);
    EXPECT_TRUE(reply.switchIds.empty());
    EXPECT_TRUE(reply.textEntries.empty());
    EXPECT_EQ(reply.serial, 0u);
}

TEST(GenericGumpReplyTest, SerialZeroSendsNothingAndOthersGoOnTheGameConnection)
{
    const bool ownsDefinitions = !MessageDefinitionTableExists();
    ASSERT_TRUE(CreateMessageDefinitionTable());
    ASSERT_TRUE(CreateGameServerConnection());
    GumpReply none;
    qm_gumps::InitGumpReply(none, 0, 9, 1);
    EXPECT_FALSE(qm_gumps::SendGumpReply(none));
    EXPECT_TRUE(ContainerBytes(GetGameServerConnection()->GetSendQueue()).empty());
    GumpReply reply;
    qm_gumps::InitGumpReply(reply, 4, 9, 1);
    EXPECT_TRUE(qm_gumps::SendGumpReply(reply));
    EXPECT_EQ(ContainerBytes(GetGameServerConnection()->GetSendQueue()).size(), 23u);
    DestroyGameServerConnection();
    if (ownsDefinitions)
        DestroyMessageDefinitionTable();
}
} // namespace
