// The bounded big-endian reader: values, length-prefixed data, and exhaustion after a failure.
#include "core/text/VariableDataReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(VariableDataReader, ReadsBigEndianIntegersAndLittleEndianFloats)
{
    const uint8_t data[] = {0x12, 0x34, 0xAB, 0x01, 0x02, 0x03, 0x04, 0x00, 0x00, 0x80,
                            0x3F, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
    VariableDataReader reader(data, sizeof data, "test");
    EXPECT_EQ(reader.ReadU16(), 0x1234);
    EXPECT_EQ(reader.ReadU8(), 0xAB);
    EXPECT_EQ(reader.ReadU32(), 0x01020304u);
    EXPECT_EQ(reader.ReadFloat(), 1.0f);
    EXPECT_EQ(reader.ReadU64(), 0x0102030405060708ull);
    EXPECT_EQ(reader.GetRemaining(), 0u);
    EXPECT_EQ(reader.GetConsumed(), sizeof data);
    EXPECT_TRUE(reader.GetLastFailure().empty());
}

TEST(VariableDataReader, UnderflowExhaustsTheReader)
{
    const uint8_t data[] = {0x00, 0x05, 'a', 'b', 0x09};
    VariableDataReader reader(data, sizeof data, nullptr);
    std::string text = "old";
    EXPECT_FALSE(reader.ReadString(text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(reader.GetLastFailure(),
              "VariableDataReader: Packet underflow! : (No Data Description Provided)");
    EXPECT_EQ(reader.GetRemaining(), 0u);
    EXPECT_EQ(reader.ReadU8(), 0); // later reads fail at once
}

TEST(VariableDataReader, ZeroLengthStringConsumesItsPrefix)
{
    const uint8_t data[] = {0x00, 0x00, 0x07};
    VariableDataReader reader(data, sizeof data, "names");
    std::string text = "old";
    EXPECT_FALSE(reader.ReadString(text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(reader.GetConsumed(), 2u);
    EXPECT_EQ(reader.ReadU8(), 7);
}

TEST(VariableDataReader, StringsDropTrailingZeros)
{
    const uint8_t data[] = {0x00, 0x04, 'h', 'i', 0x00, 0x00, 0x00, 0x03, 'o', 'k', 0x00};
    VariableDataReader reader(data, sizeof data, "s");
    std::string text;
    EXPECT_TRUE(reader.ReadString(text));
    EXPECT_EQ(text, "hi");
    std::u16string wide;
    EXPECT_TRUE(reader.ReadUtf8String(wide));
    EXPECT_EQ(wide, u"ok");
}

TEST(VariableDataReader, AdvancePastTheEndLeavesNothing)
{
    const uint8_t data[] = {1, 2, 3};
    VariableDataReader reader(data, sizeof data, "adv");
    reader.Advance(2);
    EXPECT_EQ(reader.GetRemaining(), 1u);
    reader.Advance(5);
    EXPECT_EQ(reader.GetRemaining(), 0u);
    EXPECT_EQ(reader.GetLastFailure(), "VariableDataReader: Attempted to advance past end of data! : (adv)");
    EXPECT_EQ(reader.ReadU8(), 0);
}

std::vector<uint8_t> Prefixed16(const std::string& bytes)
{
    std::vector<uint8_t> out;
    out.reserve(bytes.size() + 2);
    out.push_back(static_cast<uint8_t>(bytes.size() >> 8));
    out.push_back(static_cast<uint8_t>(bytes.size()));
    for (char c : bytes)
        out.push_back(static_cast<uint8_t>(c));
    return out;
}

TEST(VariableDataReader, Utf8StringsOfAnyLengthConvertTheSame)
{
    for (size_t units : {size_t{2048}, size_t{2049}, size_t{5000}})
    {
        std::string utf8;
        std::u16string expected;
        for (size_t i = 0; i < units; ++i)
        {
            utf8 += (i % 2) ? "\xC3\xA9" : "a";
            expected += (i % 2) ? u'\u00e9' : u'a';
        }
        const std::vector<uint8_t> data = Prefixed16(utf8);
        VariableDataReader reader(data.data(), static_cast<uint32_t>(data.size()), "long");
        std::u16string wide = u"stale";
        ASSERT_TRUE(reader.ReadUtf8String(wide));
        EXPECT_EQ(wide, expected) << units;
    }
}

TEST(VariableDataReader, Utf8IntoABufferThatIsTooSmallFails)
{
    const std::vector<uint8_t> data = Prefixed16("abcd");
    char16_t buffer[8];
    {
        VariableDataReader reader(data.data(), static_cast<uint32_t>(data.size()), "buf");
        EXPECT_TRUE(reader.ReadUtf8StringToBuffer(2, buffer, 5));
        EXPECT_EQ(std::u16string(buffer), u"abcd");
    }
    {
        VariableDataReader reader(data.data(), static_cast<uint32_t>(data.size()), "buf");
        EXPECT_FALSE(reader.ReadUtf8StringToBuffer(2, buffer, 4));
        EXPECT_EQ(buffer[0], 0);
        EXPECT_EQ(reader.GetLastFailure(),
                  "VariableDataReader: Server String is larger than client buffer : (buf)");
    }
}

TEST(VariableDataReader, LengthKindsAndBorrowedBytes)
{
    const uint8_t data[] = {0x02, 'x', 'y', 0x00, 0x00, 0x00, 0x01, 'z'};
    VariableDataReader reader(data, sizeof data, "k");
    const uint8_t* bytes;
    uint32_t length;
    ASSERT_TRUE(reader.ReadBytes(1, bytes, length));
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(bytes, data + 1);
    ASSERT_TRUE(reader.ReadBytes(4, bytes, length));
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(*bytes, 'z');
    EXPECT_FALSE(reader.ReadBytes(2, bytes, length));
}

TEST(VariableDataReader, CStringsAreCutToTheBuffer)
{
    const uint8_t data[] = {'l', 'o', 'n', 'g', 'e', 'r', 0, 'n', 'e', 'x', 't'};
    VariableDataReader reader(data, sizeof data, "c");
    char buffer[4];
    EXPECT_TRUE(reader.ReadCString(buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "lon");
    EXPECT_EQ(reader.GetConsumed(), 7u);
    char rest[8];
    EXPECT_TRUE(reader.ReadCString(rest, sizeof rest)); // runs to the end without a terminator
    EXPECT_STREQ(rest, "next");
    EXPECT_FALSE(reader.ReadCString(rest, sizeof rest));
}
} // namespace
