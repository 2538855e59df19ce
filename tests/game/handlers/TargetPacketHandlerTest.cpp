// Target requests, attack confirmations and the target, attack and use requests on the wire.
#include "game/handlers/TargetPacketHandler.h"

#include "game/handlers/MultiPreview.h"
#include "net/core/GameServerConnection.h"
#include "net/core/MessageDefinitionTable.h"
#include "tests/game/handlers/HandlerTestMessages.h"
#include "tests/game/handlers/RecordingTargetingService.h"
#include "tests/support/world/FakeObjectWorld.h"

#include <gtest/gtest.h>

namespace
{

Bytes FinalizedTarget(const QMNetMessageSendPtr& message)
{
    EXPECT_TRUE(message->FinalizeLength());
    return BufferBytes(*message->GetBuffer());
}

Bytes TargetRequestBody(uint8_t kind, uint32_t cursor, uint8_t flag)
{
    return Writer().U8(kind).U32(cursor).U8(flag).U32(0x01020304).U16(10).U16(20).U16(0xFFFB).U16(7).bytes;
}

class TargetPacketHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateMessageDefinitionTable());
        ASSERT_TRUE(CreateGameServerConnection());
    }
    void TearDown() override
    {
        ClearMultiPreview();
        DestroyGameServerConnection();
        DestroyMessageDefinitionTable();
    }
    Bytes Sent() const { return ContainerBytes(GetGameServerConnection()->GetSendQueue()); }

    RecordingTargetingService targeting;
    TargetPacketHandler handler;
};

TEST_F(TargetPacketHandlerTest, OutgoingMessagesAreLaidOutBigEndian)
{
    struct Case
    {
        const char* name;
        QMNetMessageSendPtr message;
        Bytes expected;
    };
    const Case cases[] = {
        {"target response",
         TargetPacketHandler::BuildTargetResponse(1, 0x0A0B0C0D, 1, 0x11223344, 0x0102, 0x0304, -2, 0x0506),
         {0x6C, 1, 0x0A, 0x0B, 0x0C, 0x0D, 1, 0x11, 0x22, 0x33, 0x44, 1, 2, 3, 4, 0xFF, 0xFE, 5, 6}},
        {"attack", TargetPacketHandler::BuildAttackRequest(0x00002000), {0x05, 0, 0, 0x20, 0}},
        {"use", BuildUseObjectRequest(0x40000031), {0x06, 0x40, 0, 0, 0x31}},
        {"use item on target",
         TargetPacketHandler::BuildUseItemOnTarget(0x40000001, 0x00002000),
         {0xBF, 0, 13, 0, 0x2C, 0x40, 0, 0, 1, 0, 0, 0x20, 0}},
        {"target by resource",
         TargetPacketHandler::BuildTargetByResource(0x40000010, 0x0102),
         {0xBF, 0, 11, 0, 0x30, 0x40, 0, 0, 0x10, 1, 2}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FinalizedTarget(c.message), c.expected) << c.name;
}

TEST_F(TargetPacketHandlerTest, AFlagThreeRequestCancelsWithTheCancelResponse)
{
    targeting.cursorId = 0x55;
    handler.OnTargetRequest(Received(0x6C, TargetRequestBody(1, 0x77, 3), false));
    EXPECT_EQ(targeting.log, (std::vector<std::string>{"cancel"}));
    // x and y are 0xFFFF, not 0; the cursor is the one the request being cancelled had.
    EXPECT_EQ(Sent(), (Bytes{0x6C, 0, 0, 0, 0, 0x55, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
}

TEST_F(TargetPacketHandlerTest, AFlagOneRequestIsAnsweredWithItsCursorAndFlag)
{
    handler.OnTargetRequest(Received(0x6C, TargetRequestBody(1, 0x0A0B0C0D, 1), false));
    ASSERT_EQ(targeting.log, (std::vector<std::string>{"begin 168496141 kind 1 flag 1"}));
    ASSERT_TRUE(TargetPacketHandler::SendTargetResponse(targeting.targetKind, targeting.cursorFlag, 0x2000,
                                                        100, 200, 5, 0));
    const Bytes sent = Sent();
    ASSERT_EQ(sent.size(), 19u);
    EXPECT_EQ(Bytes(sent.begin() + 2, sent.begin() + 7), (Bytes{0x0A, 0x0B, 0x0C, 0x0D, 1}));
}

TEST_F(TargetPacketHandlerTest, AMultiRequestOpensWithFlagZeroWhateverTheIgnoredFieldsHold)
{
    ScopedFakeObjectWorld world; // no collection: the preview stays empty
    const Bytes body = Writer()
                           .U8(1)
                           .U32(0x99)
                           .U32(0x03030303)
                           .U16(0x0303)
                           .U16(3)
                           .U16(3)
                           .U16(3)
                           .U16(0x10)
                           .U16(1)
                           .U16(2)
                           .U16(0)
                           .U32(0x00050021)
                           .bytes;
    handler.OnMultiTargetRequest(Received(0x99, body, false));
    EXPECT_EQ(targeting.log, (std::vector<std::string>{"begin 153 kind 1 flag 0"}));
    EXPECT_FALSE(GetMultiPreview().HasTiles());
    EXPECT_EQ(world.world.collectionRequests, 1);
}

TEST_F(TargetPacketHandlerTest, AnAttackIsConfirmedOnlyWithinEighteenTilesAndKeepsACurrentTarget)
{
    struct Case
    {
        const char* name;
        bool inRange;
        uint64_t currentTarget;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"out of range", false, 0, {"range 18 8192"}},
        {"in range, no target", true, 0, {"range 18 8192", "mark 8192", "target 8192 kind 2"}},
        {"in range, target set", true, 0x3000, {"range 18 8192", "mark 8192"}},
    };
    for (const Case& c : cases)
    {
        targeting.log.clear();
        targeting.inRange.clear();
        if (c.inRange)
            targeting.inRange.insert(0x2000);
        targeting.currentTarget = c.currentTarget;
        handler.OnAttackConfirmed(Received(0xAA, Writer().U32(0x2000).bytes, false));
        EXPECT_EQ(targeting.log, c.expected) << c.name;
        EXPECT_EQ(targeting.currentTarget, c.inRange && c.currentTarget == 0 ? 0x2000u : c.currentTarget)
            << c.name;
    }
}

TEST_F(TargetPacketHandlerTest, ClearingTheTargetActsOnlyOnTheCurrentOne)
{
    targeting.currentTarget = 0x2000;
    handler.OnClearTarget(Received(0xAA, Writer().U32(0x2001).bytes, false));
    EXPECT_EQ(targeting.currentTarget, 0x2000u);
    handler.OnClearTarget(Received(0xAA, Writer().U32(0x2000).bytes, false));
    EXPECT_EQ(targeting.currentTarget, 0u);
    EXPECT_EQ(targeting.log, (std::vector<std::string>{"clear target"}));
}

TEST_F(TargetPacketHandlerTest, WithoutTargetingRequestsAreDroppedAndResponsesCarryCursorZero)
{
    const ScopedService<ITargetingService> none(nullptr);
    handler.OnTargetRequest(Received(0x6C, TargetRequestBody(1, 5, 1), false));
    handler.OnAttackConfirmed(Received(0xAA, Writer().U32(0x2000).bytes, false));
    EXPECT_TRUE(targeting.log.empty());
    EXPECT_TRUE(TargetPacketHandler::SendTargetResponse(1, 1, 2, 3, 4, 5, 6));
    EXPECT_EQ(Sent(), (Bytes{0x6C, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6}));
}

TEST(TargetPacketHandlerNoConnectionTest, NothingIsSentWithoutAGameConnection)
{
    DestroyGameServerConnection();
    EXPECT_FALSE(TargetPacketHandler::SendAttackRequest(1));
    EXPECT_FALSE(SendUseObjectRequest(1));
}

} // namespace
