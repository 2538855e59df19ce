// The test shard's speech: the speech message it sends, field by field, and the speech requests
// it reads, plain, with keywords and in 8-bit text, and refused when cut short.
#include "tools/shardlib/SpeechMessageBuilders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
MessageBytes Request(uint8_t id, const MessageBytes& body)
{
    return FrameMessage(id, body, true);
}

MessageBytes WideUnits(const std::u16string& text)
{
    BigEndianWriter w;
    for (const char16_t unit : text)
        w.U16(unit);
    return w.bytes;
}

MessageBytes Join(MessageBytes first, const MessageBytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Type 0xC0, hue 52, font 3, "ENU".
const MessageBytes kKeywordHead = {0xC0, 0x00, 0x34, 0x00, 0x03, 'E', 'N', 'U', 0};
// Type 0x00, hue 52, font 3, "ENU".
const MessageBytes kPlainHead = {0x00, 0x00, 0x34, 0x00, 0x03, 'E', 'N', 'U', 0};

TEST(SpeechMessageBuildersTest, TheSpeechMessageCarriesItsFieldsAtTheirOffsets)
{
    const std::u16string text = u"A fine d\u00e4y";
    const MessageBytes message = BuildSpeechMessage(ShardSpeech{0x00002500, 400, 0, 52, 3, "Maren", text});
    ASSERT_EQ(message.size(), 48u + 2 * text.size() + 2);
    EXPECT_EQ(message[0], 0xAE);
    EXPECT_EQ(message[1] << 8 | message[2], static_cast<int>(message.size()));
    EXPECT_EQ((MessageBytes{message.begin() + 3, message.begin() + 14}),
              (MessageBytes{0x00, 0x00, 0x25, 0x00, 0x01, 0x90, 0x00, 0x00, 0x34, 0x00, 0x03}));
    EXPECT_EQ(std::string(message.begin() + 14, message.begin() + 18), std::string("ENU\0", 4));
    EXPECT_EQ(std::string(message.begin() + 18, message.begin() + 23), "Maren");
    EXPECT_EQ(message[23], 0) << "the name is padded to 30 bytes";
    EXPECT_EQ((MessageBytes{message.begin() + 48, message.end()}), Join(WideUnits(text), {0, 0}));
}

TEST(SpeechMessageBuildersTest, SpeechRequestsReadBackIntoTheirLines)
{
    const struct
    {
        const char* what;
        MessageBytes message;
        uint8_t type;
        std::u16string text;
    } cases[] = {
        {"plain wide text", Request(0xAD, Join(Join(kPlainHead, WideUnits(u"well met")), {0, 0, 0, 0})), 0,
         u"well met"},
        {"wide text without its terminator", Request(0xAD, Join(kPlainHead, WideUnits(u"hi"))), 0, u"hi"},
        // One keyword: its count and id, 24 bits in three bytes, then the UTF-8 text.
        {"keywords and UTF-8",
         Request(0xAD, Join(kKeywordHead, {0x00, 0x10, 0x2A, 'g', 0xC3, 0xA4, 'r', 0, 0})), 0, u"g\u00e4r"},
        // Two keywords: 36 bits in five bytes.
        {"two keywords", Request(0xAD, Join(kKeywordHead, {0x00, 0x20, 0x10, 0x02, 0x00, 'o', 'k', 0})), 0,
         u"ok"},
        {"8-bit text", Request(0x03, {0x02, 0x00, 0x34, 0x00, 0x03, 'w', 'a', 'v', 'e', 's', 0}), 2,
         u"waves"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShardSpeech speech;
        ASSERT_TRUE(ReadSpeechRequest(c.message, speech));
        EXPECT_EQ(speech.type, c.type);
        EXPECT_EQ(speech.hue, 52);
        EXPECT_EQ(speech.font, 3);
        EXPECT_EQ(speech.text, c.text);
    }
}

TEST(SpeechMessageBuildersTest, OtherMessagesAndRequestsCutShortAreNoSpeech)
{
    const struct
    {
        const char* what;
        MessageBytes message;
    } cases[] = {
        {"another message", Request(0xAE, Join(kPlainHead, WideUnits(u"hello")))},
        {"no language", Request(0xAD, {0x00, 0x00, 0x34, 0x00, 0x03, 'E'})},
        {"no keyword count", Request(0xAD, kKeywordHead)},
        // Three keywords need six bytes, five are there.
        {"a keyword block cut short", Request(0xAD, Join(kKeywordHead, {0x00, 0x30, 0x01, 0x00, 0x20}))},
        {"an 8-bit request without its font", Request(0x03, {0x00, 0x00, 0x34, 0x00})},
        {"nothing", {}},
    };
    for (const auto& c : cases)
    {
        ShardSpeech speech;
        EXPECT_FALSE(ReadSpeechRequest(c.message, speech)) << c.what;
    }
}
} // namespace
