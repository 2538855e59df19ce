// Message readers and writers: end-of-data rules, fixed-width fields, length finalisation.
#include "net/core/GameRequests.h"
#include "net/core/MessageDefinitionTable.h"
#include "net/core/QMNetMessage.h"
#include "tests/support/net/NetTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
QMNetMessageReceive ReceivedAt(const Bytes& bytes, uint32_t position = 0)
{
    return QMNetMessageReceive(MakeBuffer(bytes), position, bytes.empty() ? 0 : bytes[0]);
}

class NetMessageTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateMessageDefinitionTable(); }
    void TearDown() override { DestroyMessageDefinitionTable(); }
};
} // namespace

TEST_F(NetMessageTest, ReadBytesOfZeroAtTheEndSucceeds)
{
    QMNetMessageReceive message = ReceivedAt({1, 2}, 2);
    uint8_t sink = 0;
    EXPECT_TRUE(message.ReadBytes(0, &sink));
    EXPECT_FALSE(message.ReadBytes(1, &sink));
    EXPECT_FALSE(message.ReadBytes(1, nullptr));
}

TEST_F(NetMessageTest, ShortIntegerReadFailsWithoutMoving)
{
    QMNetMessageReceive message = ReceivedAt({0xAA, 0x12, 0x34, 0x56}, 1);
    uint32_t wide = 77;
    EXPECT_FALSE(message.ReadUInt32(wide));
    EXPECT_EQ(wide, 77u);
    uint16_t narrow = 0;
    EXPECT_TRUE(message.ReadUInt16(narrow));
    EXPECT_EQ(narrow, 0x1234);
    uint8_t byte = 0;
    message.ReadUInt8(byte);
    EXPECT_EQ(byte, 0x56);
    byte = 9;
    message.ReadUInt8(byte);
    EXPECT_EQ(byte, 0) << "an 8-bit read past the end gives 0";
    EXPECT_EQ(message.GetPosition(), 4u);
}

TEST_F(NetMessageTest, SixtyFourBitReadIsBigEndian)
{
    QMNetMessageReceive message = ReceivedAt({1, 2, 3, 4, 5, 6, 7, 8});
    uint64_t value = 0;
    ASSERT_TRUE(message.ReadUInt64(value));
    EXPECT_EQ(value, 0x0102030405060708ull);
}

TEST_F(NetMessageTest, FixedStringConsumesItsWholeWidth)
{
    Bytes bytes = {'a', 'b', 'c'};
    bytes.resize(30, 0);
    bytes.push_back(0x42);
    QMNetMessageReceive message = ReceivedAt(bytes);
    std::string text;
    message.ReadString(30, text);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(message.GetPosition(), 30u);
    message.ReadString(2, text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(message.GetPosition(), 30u) << "too few bytes: nothing consumed";
}

TEST_F(NetMessageTest, FullWidthStringHasNoTerminator)
{
    QMNetMessageReceive message = ReceivedAt({'a', 'b', 'c', 'd'});
    std::string text;
    message.ReadString(4, text);
    EXPECT_EQ(text, "abcd");
}

TEST_F(NetMessageTest, WideStringStopsAfterTheZeroCharacter)
{
    QMNetMessageReceive message = ReceivedAt({0, 'a', 0, 'b', 0, 0, 0, 'c'});
    std::u16string text = u">";
    message.ReadWideString(5, text);
    EXPECT_EQ(text, u">ab");
    EXPECT_EQ(message.GetPosition(), 6u);
    message.ReadWideString(5, text);
    EXPECT_EQ(text, u">abc");
    message.ReadWideString(5, text);
    EXPECT_EQ(message.GetPosition(), 8u);
}

TEST_F(NetMessageTest, ShortBlockIsZeroFilled)
{
    QMNetMessageReceive message = ReceivedAt({7, 8, 9}, 1);
    std::vector<uint8_t> block;
    message.ReadBlock(5, block);
    EXPECT_EQ(block, (Bytes{8, 9, 0, 0, 0}));
    EXPECT_EQ(message.GetPosition(), 3u);
}

TEST_F(NetMessageTest, WideStringWriterWritesExactlyTheCount)
{
    NetMessageSend shortField;
    shortField.WriteWideString(u"abcdef", 4);
    EXPECT_EQ(BufferBytes(*shortField.GetBuffer()), (Bytes{0, 'a', 0, 'b', 0, 'c', 0, 'd'}));

    NetMessageSend longField;
    longField.WriteWideString(u"abcdef", 8);
    const Bytes bytes = BufferBytes(*longField.GetBuffer());
    ASSERT_EQ(bytes.size(), 16u);
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.end()), (Bytes{0, 0, 0, 0}));
}

TEST_F(NetMessageTest, FixedWidthBytesAreCutOrPadded)
{
    NetMessageSend message;
    const Bytes forty(40, 0x11);
    message.WriteBytes(30, forty.data(), 40);
    EXPECT_EQ(message.GetBuffer()->GetSize(), 30u);
    message.WriteBytes(4, forty.data(), 1);
    EXPECT_EQ(BufferBytes(*message.GetBuffer()),
              []
              {
                  Bytes expected(31, 0x11);
                  expected.resize(34, 0);
                  return expected;
              }());
    message.WriteCString("hi");
    message.WriteBytes(std::string("ok"));
    message.WriteBytes("!?", 1);
    message.WriteUInt64(0x0102030405060708ull);
    const Bytes bytes = BufferBytes(*message.GetBuffer());
    EXPECT_EQ(Bytes(bytes.begin() + 34, bytes.end()),
              (Bytes{'h', 'i', 0, 'o', 'k', '!', 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(NetMessageTest, FixedMessageIsSentOnlyAtItsExactLength)
{
    struct Case
    {
        int bodyBytes;
        bool sendable;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}})
    {
        QMNetMessageSendPtr message = CreateGameMessage(0x73, false);
        for (int i = 0; i < c.bodyBytes; ++i)
        {
            message->WriteUInt8(0x42);
        }
        EXPECT_EQ(message->FinalizeLength(), c.sendable) << c.bodyBytes << " body bytes";
    }
}

TEST_F(NetMessageTest, VariableMessageCarriesItsTotalLength)
{
    QMNetMessageSendPtr message = CreateGameMessage(0xBF, true);
    for (int i = 0; i < 10; ++i)
    {
        message->WriteUInt8(static_cast<uint8_t>(i));
    }
    ASSERT_TRUE(message->FinalizeLength());
    const Bytes bytes = BufferBytes(*message->GetBuffer());
    ASSERT_EQ(bytes.size(), 13u);
    EXPECT_EQ(bytes[1], 0x00);
    EXPECT_EQ(bytes[2], 0x0D);
}

TEST_F(NetMessageTest, FixedMessageOfAnUndefinedIdIsNeverSendable)
{
    QMNetMessageSendPtr message = CreateGameMessage(0xFE, false);
    EXPECT_FALSE(message->FinalizeLength());
}

TEST_F(NetMessageTest, CastSpellRequestBytes)
{
    QMNetMessageSendPtr message = BuildCastSpellRequest(0x0102);
    ASSERT_TRUE(message->FinalizeLength());
    EXPECT_EQ(BufferBytes(*message->GetBuffer()),
              (Bytes{0xBF, 0x00, 0x09, 0x00, 0x1C, 0x00, 0x02, 0x01, 0x02}));

    QMNetMessageSendPtr targeted = BuildCastSpellAtTargetRequest(0x0304, 0xA0B0C0D0);
    ASSERT_TRUE(targeted->FinalizeLength());
    EXPECT_EQ(BufferBytes(*targeted->GetBuffer()),
              (Bytes{0xBF, 0x00, 0x0B, 0x00, 0x2D, 0x03, 0x04, 0xA0, 0xB0, 0xC0, 0xD0}));

    QMNetMessageSendPtr racial = BuildRacialAbilityRequest(5, 6);
    ASSERT_TRUE(racial->FinalizeLength());
    EXPECT_EQ(BufferBytes(*racial->GetBuffer()),
              (Bytes{0xBF, 0x00, 0x0B, 0x00, 0x32, 0x00, 0x05, 0, 0, 0, 6}));
}
