// Field appenders of outgoing messages and the general message 0xBF with its sub-command.
#include "net/core/MessageFieldWriters.h"

#include "tests/support/net/NetTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
// An outgoing message in host (little-endian) byte order, which no game message uses.
class HostOrderMessage : public QMNetMessageSend
{
public:
    HostOrderMessage() : QMNetMessageSend(0x01, true, 0) { m_networkOrder = 0; }
};

Bytes SentBytes(const QMNetMessageSend& message)
{
    Bytes bytes = BufferBytes(*message.GetBuffer());
    bytes.resize(message.GetPosition());
    return bytes;
}

TEST(MessageFieldWritersTest, U16IsBigEndianInGameMessagesAndSwappedOnlyThere)
{
    QMNetMessageSendPtr message = CreateGeneralMessage();
    WriteU16(0x000B, *message);
    const uint16_t value = 0x1234;
    WriteU16From(&value, WriteU16(0xABCD, *message));
    EXPECT_EQ(SentBytes(*message), (Bytes{0xBF, 0x00, 0x03, 0x00, 0x0B, 0xAB, 0xCD, 0x12, 0x34}));

    HostOrderMessage host;
    const uint32_t start = host.GetPosition();
    WriteU16(0x000B, host);
    const Bytes bytes = SentBytes(host);
    EXPECT_EQ(Bytes(bytes.begin() + start, bytes.end()), (Bytes{0x0B, 0x00}));
}

TEST(MessageFieldWritersTest, CStringAppendsItsBytesAndOneZero)
{
    QMNetMessageSendPtr message = CreateGeneralMessage();
    WriteCString("", *message);
    WriteCString("ab", *message);
    EXPECT_EQ(SentBytes(*message), (Bytes{0xBF, 0x00, 0x03, 0x00, 'a', 'b', 0x00}));
}

TEST(MessageFieldWritersTest, ClientLanguageMessageIsComplete)
{
    QMNetMessageSendPtr message = CreateClientLanguageMessage("ENU");
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetMessageId(), 0xBF);
    EXPECT_TRUE(message->IsVariableLength());
    ASSERT_TRUE(message->FinalizeLength());
    EXPECT_EQ(SentBytes(*message), (Bytes{0xBF, 0x00, 0x09, 0x00, 0x0B, 'E', 'N', 'U', 0x00}));

    QMNetMessageSendPtr same = CreateGeneralMessage(uint16_t{0x000B});
    WriteCString("ENU", *same);
    ASSERT_TRUE(same->FinalizeLength());
    EXPECT_EQ(SentBytes(*same), SentBytes(*message));
}

TEST(MessageFieldWritersTest, HostToNetworkOrder)
{
    const uint16_t s = HostToNet16(0x1234);
    const uint32_t l = HostToNet32(0x12345678u);
    const auto* sb = reinterpret_cast<const uint8_t*>(&s);
    const auto* lb = reinterpret_cast<const uint8_t*>(&l);
    EXPECT_EQ(sb[0], 0x12);
    EXPECT_EQ(sb[1], 0x34);
    EXPECT_EQ(lb[0], 0x12);
    EXPECT_EQ(lb[3], 0x78);
}
} // namespace
