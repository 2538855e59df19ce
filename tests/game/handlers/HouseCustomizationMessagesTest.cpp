// The house-design messages: the 0xD7 head, data pairs and closing words of every sub-command,
// the floor view's numbering, the housing command 0xBF 0x2F, and nothing without a player.
#include "game/handlers/HouseCustomizationMessages.h"

#include "net/core/GameServerConnection.h"
#include "tests/support/net/NetTestHelpers.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "world/objects/QMObject.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

constexpr uint32_t kDesigner = 0x00C0FFEE;

// D7, the length, the player serial and the sub-command.
Bytes HouseDesignHead(uint16_t length, uint16_t subCommand)
{
    return {0xD7, static_cast<uint8_t>(length >> 8),     static_cast<uint8_t>(length),    0x00, 0xC0, 0xFF,
            0xEE, static_cast<uint8_t>(subCommand >> 8), static_cast<uint8_t>(subCommand)};
}

Bytes Concat(Bytes head, const Bytes& body)
{
    head.insert(head.end(), body.begin(), body.end());
    return head;
}

const Bytes kClosingWord = {0xFF, 0xFF, 0xFF, 0xFF};
const Bytes kTwoClosingWords = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

class HouseCustomizationMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateGameServerConnection());
        auto player = std::make_shared<QMObject>();
        player->SetId(kDesigner);
        player->SetType(10000400);
        m_world.world.objects[kDesigner] = player;
        m_world.world.player = player;
    }
    void TearDown() override { DestroyGameServerConnection(); }

    Bytes TakeSent()
    {
        const Bytes sent = ContainerBytes(GetGameServerConnection()->GetSendQueue());
        DestroyGameServerConnection();
        EXPECT_TRUE(CreateGameServerConnection());
        return sent;
    }

    ScopedFakeObjectWorld m_world;
};

TEST_F(HouseCustomizationMessagesTest, CommandsWithoutDataCloseWithEightAllOnesBytes)
{
    struct Case
    {
        uint16_t subCommand;
        std::function<void()> send;
    };
    const Case cases[] = {{0x02, SendHousingCommand02}, {0x03, SendHousingCommand03},
                          {0x04, SendHousingCommand04}, {0x0C, SendHousingCommand0C},
                          {0x0E, SendHousingCommand0E}, {0x0F, SendHousingCommand0F},
                          {0x10, SendHousingCommand10}, {0x1A, SendHousingCommand1A}};
    for (const Case& c : cases)
    {
        c.send();
        EXPECT_EQ(Concat(HouseDesignHead(17, c.subCommand), kTwoClosingWords), TakeSent())
            << int(c.subCommand);
    }
}

TEST_F(HouseCustomizationMessagesTest, CommandsWithDataWriteEachValueBehindAZeroByte)
{
    SendHousingCommand06(0x1234, 10, 20);
    EXPECT_EQ(Concat(HouseDesignHead(28, 0x06), {0x00, 0x00, 0x00, 0x12, 0x34, 0x00, 0x00, 0x00, 0x00, 0x0A,
                                                 0x00, 0x00, 0x00, 0x00, 0x14, 0xFF, 0xFF, 0xFF, 0xFF}),
              TakeSent());

    struct Case
    {
        const char* name;
        std::function<void()> send;
        uint16_t subCommand;
        Bytes values;
    };
    const Case cases[] = {
        {"remove", [] { SendHousingCommand05(0x0102, -1, 2, 7); }, 0x05, {0,    0,    0,    1, 2, 0, 0xFF,
                                                                          0xFF, 0xFF, 0xFF, 0, 0, 0, 0,
                                                                          2,    0,    0,    0, 0, 7}},
        {"place multi",
         [] { SendHousingCommand0D(9001, 3, -4); },
         0x0D,
         {0, 0, 0, 0x23, 0x29, 0, 0, 0, 0, 3, 0, 0xFF, 0xFF, 0xFF, 0xFC}},
        {"place roof", [] { SendHousingCommand13(0x0A0B, 1, 1, 6); }, 0x13, {0, 0, 0, 0x0A, 0x0B, 0, 0,
                                                                             0, 0, 1, 0,    0,    0, 0,
                                                                             1, 0, 0, 0,    0,    6}},
        {"never sent", [] { SendHousingCommand14(0x01020304); }, 0x14, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        c.send();
        const Bytes body = Concat(c.values, kClosingWord);
        EXPECT_EQ(Concat(HouseDesignHead(static_cast<uint16_t>(9 + body.size()), c.subCommand), body),
                  TakeSent())
            << c.name;
    }
}

TEST_F(HouseCustomizationMessagesTest, FloorIndexesZeroToThreeTravelAsOneToFour)
{
    for (uint32_t index = 0; index <= 3; ++index)
    {
        SendHouseFloorView(index);
        EXPECT_EQ(Concat(HouseDesignHead(18, 0x12),
                         {0x00, 0, 0, 0, static_cast<uint8_t>(index + 1), 0xFF, 0xFF, 0xFF, 0xFF}),
                  TakeSent())
            << index;
    }
    SendHouseFloorView(4);
    SendHouseFloorView(0xFFFFFFFFu);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(HouseCustomizationMessagesTest, NoPlayerObjectNoHouseDesignMessage)
{
    m_world.world.player.reset();
    SendHousingCommand02();
    SendHousingCommand0F();
    SendHousingCommand06(1, 2, 3);
    SendHouseFloorView(1);
    EXPECT_TRUE(TakeSent().empty());
    // The housing command names its house and user itself.
    SendHousingCommand(1, 2, 3, 4);
    EXPECT_EQ(19u, TakeSent().size());
}

TEST_F(HouseCustomizationMessagesTest, TheHousingCommandCarriesTheCommandsLowSixteenBits)
{
    SendHousingCommand(0x11223344, 0x55667788, 0x0001ABCD, 0xDEADBEEF);
    EXPECT_EQ((Bytes{0xBF, 0x00, 0x13, 0x00, 0x2F, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0xAB, 0xCD,
                     0xDE, 0xAD, 0xBE, 0xEF}),
              TakeSent());
}

} // namespace
