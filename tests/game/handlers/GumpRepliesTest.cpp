// The gump reply and Unicode prompt reply writers and the gump messages' text readers, byte by
// byte.
#include "game/handlers/GumpReplies.h"

#include "net/core/QMNetMessage.h"
#include "tests/game/handlers/HandlerTestMessages.h"

#include <gtest/gtest.h>

namespace
{

Bytes WrittenGumpBytes(const QMNetMessageSendPtr& message)
{
    EXPECT_TRUE(message->FinalizeLength());
    const NetBufferPtr buffer = message->GetBuffer();
    return Bytes(buffer->GetDataAt(0), buffer->GetDataAt(0) + buffer->GetSize());
}

TEST(GumpRepliesTest, PrepareSetsTheCountsAndTheRealTextLengths)
{
    GumpReply reply;
    reply.switchCount = 9;
    reply.switchIds = {4, 5};
    reply.textCount = 0;
    reply.textEntries = {{1, 40, u"abc"}, {2, 0, u""}};
    PrepareGumpReply(reply);
    EXPECT_EQ(reply.switchCount, 2u);
    EXPECT_EQ(reply.textCount, 2u);
    EXPECT_EQ(reply.textEntries[0].length, 3u);
    EXPECT_EQ(reply.textEntries[1].length, 0u);
}

TEST(GumpRepliesTest, TheGumpReplyIsWrittenBigEndianInItsOrder)
{
    GumpReply reply;
    reply.serial = 0x40000100;
    reply.gumpId = 686;
    reply.buttonId = 3;
    reply.switchIds = {0x0102, 0x0304};
    reply.textEntries = {{0x0A, 0, u"Hi"}, {0x0B, 0, u""}};
    PrepareGumpReply(reply);
    QMNetMessageSendPtr message = CreateGameMessage(0xB1, true);
    WriteGumpReply(*message, reply);
    const Bytes expected = {0xB1, 0x00, 0x2B,                               // id, length 43
                            0x40, 0x00, 0x01, 0x00,                         // serial
                            0x00, 0x00, 0x02, 0xAE,                         // gump id
                            0x00, 0x00, 0x00, 0x03,                         // button
                            0x00, 0x00, 0x00, 0x02,                         // switch count
                            0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x03, 0x04, // switches
                            0x00, 0x00, 0x00, 0x02,                         // entry count
                            0x00, 0x0A, 0x00, 0x02, 0x00, 'H',  0x00, 'i',  // entry with text
                            0x00, 0x0B, 0x00, 0x00};                        // empty entry
    EXPECT_EQ(WrittenGumpBytes(message), expected);
}

TEST(GumpRepliesTest, TheUnicodePromptReplyEndsWithFourZerosOnlyAfterText)
{
    UnicodePromptReply reply{0x11223344, 0x55, 2, "ENU", u"\u4100\u4200"};
    QMNetMessageSendPtr message = CreateGameMessage(0xC2, true);
    WriteUnicodePromptReply(reply, *message);
    EXPECT_EQ(WrittenGumpBytes(message),
              (Bytes{0xC2, 0x00, 0x1B, 0x11, 0x22, 0x33, 0x44, 0,    0,    0, 0x55, 0, 0, 0,
                     2,    'E',  'N',  'U',  0,    0x41, 0x00, 0x42, 0x00, 0, 0,    0, 0}));

    UnicodePromptReply empty{1, 2, 0, "DEUTSCH", u""};
    message = CreateGameMessage(0xC2, true);
    WriteUnicodePromptReply(empty, *message);
    EXPECT_EQ(WrittenGumpBytes(message),
              (Bytes{0xC2, 0x00, 0x13, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 0, 'D', 'E', 'U', 'T'}));
}

TEST(GumpRepliesTest, ReadCStringStopsAtZeroOrTheEnd)
{
    auto message = Received(0xA5, Bytes{'a', 'b', 0, 'c'}, true);
    std::string text;
    EXPECT_TRUE(ReadCString(*message, text));
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(message->GetRemaining(), 1u);
    std::string rest;
    EXPECT_TRUE(ReadCString(*message, rest));
    EXPECT_EQ(rest, "c");
    EXPECT_EQ(message->GetRemaining(), 0u);
}

TEST(GumpRepliesTest, ReadNullTerminatedWStringStopsAtZeroOrAtALoneByte)
{
    auto message = Received(0x01, Bytes{0x00, 'a', 0x4E, 0x2D, 0x00, 0x00, 0x00, 'b', 0x00}, true);
    std::u16string text;
    ReadNullTerminatedWString(*message, text);
    EXPECT_EQ(text, u"a\u4E2D");
    std::u16string rest;
    ReadNullTerminatedWString(*message, rest);
    EXPECT_EQ(rest, u"b");
    EXPECT_EQ(message->GetRemaining(), 1u);
}

} // namespace
