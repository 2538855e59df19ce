// The interface's outgoing messages byte by byte.
#include "game_ui/interface/InterfaceMessages.h"

#include "net/core/MessageDefinitionTable.h"
#include "tests/support/net/NetTestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using namespace qm_interface;

// Fixed messages take their length from the message-definition table.
class InterfaceMessages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_created = !MessageDefinitionTableExists();
        ASSERT_TRUE(CreateMessageDefinitionTable());
    }
    void TearDown() override
    {
        if (m_created)
            DestroyMessageDefinitionTable();
    }
    bool m_created = false;
};

Bytes Finished(const QMNetMessageSendPtr& message)
{
    EXPECT_NE(message, nullptr);
    if (message == nullptr)
        return {};
    EXPECT_TRUE(message->FinalizeLength());
    return BufferBytes(*message->GetBuffer());
}

TEST_F(InterfaceMessages, TheEncodedCommandHeaderIsSerialThenCommand)
{
    QMNetMessageSend message(0xD7, true, 0);
    const size_t before = BufferBytes(*message.GetBuffer()).size();
    WriteEncodedCommandHeader(4660, 0x32, message);
    const Bytes bytes = BufferBytes(*message.GetBuffer());
    EXPECT_EQ(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(before), bytes.end()),
              (Bytes{0x00, 0x00, 0x12, 0x34, 0x00, 0x32}));
    EXPECT_EQ(Finished(BuildEncodedCommand(0x01020304, kEncodedOpenGuild)),
              (Bytes{0xD7, 0, 9, 1, 2, 3, 4, 0, 0x28}));
}

TEST_F(InterfaceMessages, ContextMenuRequestAndAnswer)
{
    EXPECT_EQ(Finished(BuildContextMenuRequest(0x40000001)), (Bytes{0xBF, 0, 9, 0, 0x13, 0x40, 0, 0, 1}));
    EXPECT_EQ(Finished(BuildContextMenuAnswer(0x40000001, 0x0203)),
              (Bytes{0xBF, 0, 11, 0, 0x15, 0x40, 0, 0, 1, 2, 3}));
}

TEST_F(InterfaceMessages, AHelpRequestSendsAtMost256TextBytesAndNoTerminator)
{
    const Bytes empty = Finished(BuildHelpRequest(0, ""));
    ASSERT_EQ(empty.size(), 258u);
    EXPECT_EQ(empty[0], 0x9B);
    EXPECT_EQ(Bytes(empty.begin() + 1, empty.end()), Bytes(257, 0));

    const std::string text(300, 'q');
    const Bytes cut = Finished(BuildHelpRequest(0, text));
    ASSERT_EQ(cut.size(), 258u);
    EXPECT_EQ(Bytes(cut.begin() + 2, cut.end()), Bytes(256, 'q')) << "no terminating zero";

    const Bytes shortText = Finished(BuildHelpRequest(1, "ab"));
    EXPECT_EQ(Bytes(shortText.begin(), shortText.begin() + 5), (Bytes{0x9B, 1, 'a', 'b', 0}));
    EXPECT_EQ(Bytes(shortText.begin() + 4, shortText.end()), Bytes(254, 0));
}

TEST_F(InterfaceMessages, AStanzaAddsItsTypeItsTextAndOneZero)
{
    const Bytes ten = Finished(BuildGlobalChatStanza(1, "<a>01</a>x"));
    ASSERT_EQ(ten.size(), 3u + 12u);
    EXPECT_EQ(ten[1], 0);
    EXPECT_EQ(ten[2], 15);
    EXPECT_EQ(ten[3], 1);
    EXPECT_EQ(ten.back(), 0);
    EXPECT_NE(BuildGlobalChatStanza(0, std::string(10000, 'x')), nullptr);
    EXPECT_EQ(BuildGlobalChatStanza(0, std::string(10001, 'x')), nullptr);
}

TEST_F(InterfaceMessages, TheStoreRequestIsTheIdAlone)
{
    EXPECT_EQ(Finished(BuildStoreRequest()), (Bytes{0xFA}));
}

TEST_F(InterfaceMessages, WideTextEndsWithFourZerosUnlessEmptyOrAlreadyEnded)
{
    struct Case
    {
        std::u16string text;
        Bytes body;
    };
    const Case cases[] = {
        {u"", {}},
        {u"A", {0, 'A', 0, 0, 0, 0}},
        {std::u16string{u'A', 0}, {0, 'A', 0, 0}},
        {u"\u20AC", {0x20, 0xAC, 0, 0, 0, 0}},
    };
    for (const Case& entry : cases)
    {
        QMNetMessageSend message(0xC2, true, 0);
        const size_t before = BufferBytes(*message.GetBuffer()).size();
        WriteWideText(entry.text, message);
        const Bytes bytes = BufferBytes(*message.GetBuffer());
        EXPECT_EQ(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(before), bytes.end()), entry.body);
    }
}

TEST_F(InterfaceMessages, TheTextEntryReplyFitsItsLengthField)
{
    TextEntryReply reply;
    reply.first = 1;
    reply.second = 2;
    reply.third = 3;
    reply.language = "ENU";
    reply.text = u"\u20ACb";
    EXPECT_EQ(Finished(BuildTextEntryReply(reply)),
              (Bytes{0xC2, 0,   27,  0,   0, 0,    1,    0,   0, 0, 2, 0, 0, 0,
                     3,    'E', 'N', 'U', 0, 0xAC, 0x20, 'b', 0, 0, 0, 0, 0}));
    reply.text.assign(40000, u'x');
    const Bytes long_ = Finished(BuildTextEntryReply(reply));
    const size_t length = (static_cast<size_t>(long_[1]) << 8) | long_[2];
    EXPECT_EQ(length, long_.size());
    EXPECT_EQ(long_.size(), kTextEntryFixedBytes + 2 * kMaxTextEntryUnits);
    EXPECT_LE(long_.size(), 0xFFFFu);
}
} // namespace
