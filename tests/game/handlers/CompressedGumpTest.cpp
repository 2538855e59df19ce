// The compressed gump's record, its zlib blocks and its text lines: lengths from the server are
// held to the bytes present, and broken or oversized blocks are refused without a crash.
#include "game/handlers/CompressedGump.h"

#include "tools/shardlib/GumpMessageBuilders.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace
{

MessageBytes GumpTextBytes(const std::string& text)
{
    return MessageBytes(text.begin(), text.end());
}

// A block whose size word says size and whose stream holds payload.
MessageBytes GumpBlockWithSize(uint32_t size, const MessageBytes& payload)
{
    MessageBytes block = CompressGumpBlock(payload);
    block[0] = static_cast<uint8_t>(size >> 24);
    block[1] = static_cast<uint8_t>(size >> 16);
    block[2] = static_cast<uint8_t>(size >> 8);
    block[3] = static_cast<uint8_t>(size);
    return block;
}

TEST(CompressedGumpTest, TheRecordHoldsTheWordsAndBothBlocksExactly)
{
    const MessageBytes layout = CompressGumpBlock(GumpTextBytes("{page 0}"));
    const MessageBytes text = CompressGumpBlock(EncodeGumpTextLines({u"a"}));
    auto message =
        ReceiveBuilt(BuildRawCompressedGumpMessage(0x40000001, 686, 12, 34, layout, 1, text), true);
    CompressedGumpRecord record;
    ASSERT_TRUE(ReadCompressedGumpRecord(*message, record));
    EXPECT_EQ(record.serial, 0x40000001u);
    EXPECT_EQ(record.gumpId, 686u);
    EXPECT_EQ(record.x, 12u);
    EXPECT_EQ(record.y, 34u);
    EXPECT_EQ(record.layoutLength, layout.size());
    EXPECT_EQ(record.layout, layout);
    EXPECT_EQ(record.lineCount, 1u);
    EXPECT_EQ(record.textLength, text.size());
    EXPECT_EQ(record.text, text);
}

TEST(CompressedGumpTest, ABlockLengthBeyondTheMessageRefusesTheGump)
{
    struct Case
    {
        const char* name;
        size_t cutFromEnd;
        bool lieAboutLayout;
    };
    for (const Case& c : {Case{"layout length beyond the bytes", 0, true}, Case{"text cut short", 3, false}})
    {
        SCOPED_TRACE(c.name);
        MessageBytes bytes =
            BuildRawCompressedGumpMessage(1, 5000, 0, 0, CompressGumpBlock(GumpTextBytes("{page 0}")), 1,
                                          CompressGumpBlock(EncodeGumpTextLines({u"a"})));
        if (c.lieAboutLayout)
        {
            // Offset 19 is the layout length: 0x7FFFFFF0 bytes would be far beyond the message.
            bytes[19] = 0x7F;
            bytes[20] = 0xFF;
            bytes[21] = 0xFF;
            bytes[22] = 0xF0;
        }
        bytes.resize(bytes.size() - c.cutFromEnd);
        bytes[1] = static_cast<uint8_t>(bytes.size() >> 8);
        bytes[2] = static_cast<uint8_t>(bytes.size());
        auto message = ReceiveBuilt(bytes, true);
        CompressedGumpRecord record;
        EXPECT_FALSE(ReadCompressedGumpRecord(*message, record));
    }
}

TEST(CompressedGumpTest, WordsMissingFromAShortMessageReadZero)
{
    auto message = ReceiveBuilt(FrameMessage(0xDD, BigEndianWriter().U32(9).U32(686).bytes, true), true);
    CompressedGumpRecord record;
    ASSERT_TRUE(ReadCompressedGumpRecord(*message, record));
    EXPECT_EQ(record.serial, 9u);
    EXPECT_EQ(record.gumpId, 686u);
    EXPECT_EQ(record.layoutLength, 0u);
    EXPECT_TRUE(record.layout.empty());
    EXPECT_EQ(record.lineCount, 0u);
    EXPECT_TRUE(record.text.empty());
}

TEST(CompressedGumpTest, AGoodBlockInflatesToItsBytes)
{
    const MessageBytes layout = GumpTextBytes("{page 0}{button 1 2 3 4 5 6 7}");
    std::vector<uint8_t> out;
    ASSERT_TRUE(InflateGumpBlock(CompressGumpBlock(layout), out));
    EXPECT_EQ(out, layout);
}

TEST(CompressedGumpTest, SizeWordZeroSucceedsEmpty)
{
    std::vector<uint8_t> out = {1, 2, 3};
    ASSERT_TRUE(InflateGumpBlock({0, 0, 0, 0}, out));
    EXPECT_TRUE(out.empty());
}

TEST(CompressedGumpTest, AFailedInflationKeepsTheOutput)
{
    const MessageBytes payload = GumpTextBytes("some layout text that is long enough");
    MessageBytes corrupt = CompressGumpBlock(payload);
    corrupt[6] ^= 0xFF;
    MessageBytes truncated = CompressGumpBlock(payload);
    truncated.resize(truncated.size() - 4);
    struct Case
    {
        const char* name;
        MessageBytes block;
    };
    const Case cases[] = {
        {"not a zlib stream", {0, 0, 0, 8, 1, 2, 3, 4, 5}},
        {"corrupt stream", corrupt},
        {"stream cut short", truncated},
        {"size word smaller than the stream", GumpBlockWithSize(4, payload)},
        {"size word above the limit", GumpBlockWithSize(kMaxInflatedGumpBlock + 1, payload)},
        {"size word of 4 GiB", GumpBlockWithSize(0xFFFFFFFF, payload)},
        {"no room for a size word", {0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out = {7, 7};
        EXPECT_FALSE(InflateGumpBlock(c.block, out));
        EXPECT_EQ(out, (std::vector<uint8_t>{7, 7}));
    }
}

TEST(CompressedGumpTest, ASizeWordLargerThanTheStreamGivesWhatZlibProduced)
{
    const MessageBytes payload = GumpTextBytes("{page 0}");
    std::vector<uint8_t> out;
    ASSERT_TRUE(InflateGumpBlock(GumpBlockWithSize(1000, payload), out));
    EXPECT_EQ(out, payload);
}

TEST(CompressedGumpTest, ABombBeyondTheLimitIsRefused)
{
    // Two MiB of zeros compress to a few kilobytes; the size word tells the truth.
    const MessageBytes zeros(2u << 20, 0);
    std::vector<uint8_t> out;
    const MessageBytes block = CompressGumpBlock(zeros);
    ASSERT_LT(block.size(), 0x10000u);
    EXPECT_FALSE(InflateGumpBlock(block, out));
    EXPECT_TRUE(out.empty());
    // Exactly at the limit is still accepted.
    EXPECT_TRUE(InflateGumpBlock(CompressGumpBlock(MessageBytes(kMaxInflatedGumpBlock, 0)), out));
    EXPECT_EQ(out.size(), kMaxInflatedGumpBlock);
}

TEST(CompressedGumpTest, TextLinesDecodeInOrder)
{
    std::vector<std::u16string> lines;
    DecodeGumpTextLines(EncodeGumpTextLines({u"one", u"", u"\u00e9t\u00e9"}), 3, lines);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"one", u"", u"\u00e9t\u00e9"}));
}

TEST(CompressedGumpTest, DecodingStopsAtTheFirstLineThatIsNotWhole)
{
    struct Case
    {
        const char* name;
        MessageBytes bytes;
        uint32_t count;
        std::vector<std::u16string> expected;
    };
    MessageBytes cutLine = EncodeGumpTextLines({u"ab", u"cdef"});
    cutLine.pop_back();
    MessageBytes oddByte = EncodeGumpTextLines({u"ab"});
    oddByte.push_back(0);
    const Case cases[] = {
        {"more lines announced than present", EncodeGumpTextLines({u"ab"}), 1000000, {u"ab"}},
        {"second line cut", cutLine, 2, {u"ab"}},
        {"lone byte where a count should be", oddByte, 2, {u"ab"}},
        {"count of 65535 with nothing behind", {0xFF, 0xFF, 0, 65}, 1, {}},
        {"fewer lines wanted than present", EncodeGumpTextLines({u"ab", u"cd"}), 1, {u"ab"}},
        {"nothing at all", {}, 4, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::u16string> lines;
        DecodeGumpTextLines(c.bytes, c.count, lines);
        EXPECT_EQ(lines, c.expected);
    }
}

} // namespace
