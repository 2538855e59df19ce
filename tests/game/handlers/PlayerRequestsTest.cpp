// Bytes and drop rules of the player's equipment, lock and skill requests.
#include "game/handlers/PlayerRequests.h"

#include "game/handlers/HandlerServices.h"
#include "net/core/GameServerConnection.h"
#include "tests/support/net/NetTestHelpers.h"

#include <gtest/gtest.h>

namespace
{

Bytes Finalized(const QMNetMessageSendPtr& message)
{
    EXPECT_TRUE(message->FinalizeLength());
    return BufferBytes(*message->GetBuffer());
}

TEST(PlayerRequestsTest, MessagesAreLaidOutBigEndianBehindTheirLength)
{
    struct Case
    {
        const char* name;
        QMNetMessageSendPtr message;
        Bytes expected;
    };
    const Case cases[] = {
        {"equip",
         BuildEquipItemsRequest({0x01020304, 0x0A0B0C0D}),
         {0xEC, 0, 12, 2, 1, 2, 3, 4, 0x0A, 0x0B, 0x0C, 0x0D}},
        {"take off", BuildTakeOffLayersRequest({13, 0x0102}), {0xED, 0, 8, 2, 0, 13, 1, 2}},
        {"stat lock", BuildStatLockChange(1, 2), {0xBF, 0, 7, 0, 0x1A, 1, 2}},
        {"skill lock", BuildSkillLockChange(0x0123, 1), {0x3A, 0, 6, 0x01, 0x23, 1}},
        {"use skill 21", BuildUseSkillRequest(21), {0x12, 0, 9, 0x24, '2', '1', ' ', '0', 0}},
        {"use skill 0", BuildUseSkillRequest(0), {0x12, 0, 8, 0x24, '0', ' ', '0', 0}},
        {"use skill keeps 16 bits", BuildUseSkillRequest(0x10005), {0x12, 0, 8, 0x24, '5', ' ', '0', 0}},
        {"use skill on target",
         BuildUseSkillOnTargetRequest(0x002E, 0x11223344),
         {0xBF, 0, 11, 0, 0x2E, 0, 0x2E, 0x11, 0x22, 0x33, 0x44}},
        {"invoke virtue", BuildInvokeVirtueRequest(12), {0x12, 0, 8, 0xF4, '1', '2', ' ', 0}},
        {"invoke a negative virtue", BuildInvokeVirtueRequest(-3), {0x12, 0, 8, 0xF4, '-', '3', ' ', 0}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Finalized(c.message), c.expected) << c.name;
    }
}

TEST(PlayerRequestsTest, AnEquipListIsCutToWhatItsCountByteCanSay)
{
    const std::vector<uint32_t> serials(300, 7);
    const Bytes bytes = Finalized(BuildEquipItemsRequest(serials));
    EXPECT_EQ(bytes[3], 255);
    EXPECT_EQ(bytes.size(), 4u + 255u * 4u);
}

class FakeShell final : public IHandlerShell
{
public:
    bool IsInPlayState() override { return true; }
    int32_t GetCursorKind() override { return cursorKind; }
    int32_t cursorKind = 0;
};

class PlayerRequestsSendTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateGameServerConnection());
        ServiceSlot<IHandlerShell>::Install(&shell);
    }
    void TearDown() override
    {
        ServiceSlot<IHandlerShell>::Install(nullptr);
        DestroyGameServerConnection();
    }
    Bytes Sent() const { return ContainerBytes(GetGameServerConnection()->GetSendQueue()); }

    FakeShell shell;
};

TEST_F(PlayerRequestsSendTest, TakeOffSendsUpTo25LayersAndDropsLongerLists)
{
    EXPECT_FALSE(SendTakeOffLayersRequest(std::vector<uint16_t>(26, 1)));
    EXPECT_TRUE(Sent().empty());

    EXPECT_TRUE(SendTakeOffLayersRequest(std::vector<uint16_t>(25, 1)));
    const Bytes sent = Sent();
    ASSERT_EQ(sent.size(), 4u + 50u);
    EXPECT_EQ(sent[0], 0xED);
    EXPECT_EQ(sent[3], 25);
}

TEST_F(PlayerRequestsSendTest, EquipmentRequestsAreDroppedWhileTargeting)
{
    shell.cursorKind = kTargetingCursorKind;
    EXPECT_FALSE(SendEquipItemsRequest({1}));
    EXPECT_FALSE(SendTakeOffLayersRequest({1}));
    EXPECT_TRUE(Sent().empty());

    // Lock and skill requests do not look at the cursor.
    EXPECT_TRUE(SendSkillLockChange(3, 1));
    EXPECT_EQ(Sent(), (Bytes{0x3A, 0, 6, 0, 3, 1}));
}

TEST(PlayerRequestsNoConnectionTest, NothingIsSentWithoutAGameConnection)
{
    DestroyGameServerConnection();
    EXPECT_FALSE(SendStatLockChange(0, 0));
    EXPECT_FALSE(SendUseSkillRequest(1));
}

} // namespace
