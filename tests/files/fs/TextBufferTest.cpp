#include "files/fs/TextBuffer.h"
#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/FileSystem.h"
#include "files/fs/TextLineReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> AllLines(const std::string& text)
{
    TextBuffer buffer(text.data(), static_cast<int32_t>(text.size()));
    std::vector<std::string> lines;
    char line[64];
    while (buffer.ReadLine(line, sizeof(line)))
        lines.emplace_back(line);
    return lines;
}

TEST(TextBuffer, ReadLineSplitsOnCrLfPairsAndSingleBreaks)
{
    EXPECT_EQ(AllLines("ab\r\ncd"), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_EQ(AllLines("ab\n\ncd"), (std::vector<std::string>{"ab", "", "cd"}));
    EXPECT_EQ(AllLines("ab\r\rcd\n"), (std::vector<std::string>{"ab", "", "cd"}));
    EXPECT_EQ(AllLines(""), (std::vector<std::string>{}));
}

TEST(TextBuffer, SkipLinePassesBlankLinesToo)
{
    const std::string text = "ab\n\ncd";
    TextBuffer buffer(text.data(), static_cast<int32_t>(text.size()));
    buffer.SkipLine();
    EXPECT_EQ(buffer.PeekChar(), 'c');
}

TEST(TextBuffer, ReadLineCutsToCapacityAndPassesTheRest)
{
    const std::string text = "abcdefgh\nxy";
    TextBuffer buffer(text.data(), static_cast<int32_t>(text.size()));
    char line[4];
    EXPECT_TRUE(buffer.ReadLine(line, sizeof(line)));
    EXPECT_STREQ(line, "abc");
    EXPECT_TRUE(buffer.ReadLine(line, sizeof(line)));
    EXPECT_STREQ(line, "xy");
    EXPECT_FALSE(buffer.ReadLine(line, sizeof(line)));
    EXPECT_STREQ(line, "");
}

TEST(TextBuffer, SeekClampsAndReportsTheEnd)
{
    const std::string text = "abc";
    TextBuffer buffer(text.data(), 3);
    EXPECT_FALSE(buffer.Seek(-5));
    EXPECT_EQ(buffer.Tell(), 0);
    EXPECT_TRUE(buffer.Seek(99));
    EXPECT_EQ(buffer.Tell(), 3);
    EXPECT_EQ(buffer.PeekChar(), 0);
    TextBuffer none(nullptr, 10);
    EXPECT_FALSE(none.HasData());
    EXPECT_TRUE(none.IsAtEnd());
    TextBuffer view(buffer);
    EXPECT_EQ(view.Tell(), 0);
    EXPECT_EQ(view.PeekChar(), 'a');
}

TEST(TextBuffer, ViewsAMemoryFile)
{
    auto* bytes = static_cast<uint8_t*>(FileSystem::AllocateBuffer(5, "t"));
    std::memcpy(bytes, "x\ny\n!", 5);
    const CorvMemoryInputFile file(bytes, 5);
    TextBuffer buffer(&file);
    ASSERT_TRUE(buffer.HasData());
    char line[8];
    EXPECT_TRUE(buffer.ReadLine(line, sizeof(line)));
    EXPECT_STREQ(line, "x");
    TextBuffer none(static_cast<const CorvInputFile*>(nullptr));
    EXPECT_FALSE(none.HasData());
}

TEST(TextLineReader, LongLinesAreCutAndTheNextLineFollows)
{
    const std::string text = std::string(3000, 'x') + "\nnext";
    TextBuffer buffer(text.data(), static_cast<int32_t>(text.size()));
    TextLineReader reader(&buffer, 0);
    ASSERT_TRUE(reader.NextLine());
    EXPECT_EQ(std::string(reader.GetLine()), std::string(2047, 'x'));
    ASSERT_TRUE(reader.NextLine());
    EXPECT_STREQ(reader.GetLine(), "next");
    EXPECT_FALSE(reader.NextLine());
}

TEST(TextLineReader, FieldsHonourQuotes)
{
    const std::string text = "header\na,\"b,c\",d\n";
    TextBuffer buffer(text.data(), static_cast<int32_t>(text.size()));
    TextLineReader reader(&buffer, 1);
    ASSERT_TRUE(reader.NextLine());
    char field[16];
    std::vector<std::string> fields;
    while (reader.ReadField(field, sizeof(field)))
        fields.emplace_back(field);
    EXPECT_EQ(fields, (std::vector<std::string>{"a", "b,c", "d"}));
}

TEST(TextLineReader, TypedFieldsFallBackToTheirDefaults)
{
    const std::string text = "12, -7 ,x,,2.5,1e3,0,3,99999999999\n";
    TextBuffer buffer(text.data(), static_cast<int32_t>(text.size()));
    TextLineReader reader(&buffer, 0);
    ASSERT_TRUE(reader.NextLine());
    EXPECT_EQ(reader.ReadInt(-1), 12);
    EXPECT_EQ(reader.ReadInt(-1), -7);
    int32_t value = 0;
    EXPECT_FALSE(reader.TryReadInt(&value, 55));
    EXPECT_EQ(value, 55);
    EXPECT_EQ(reader.ReadInt(-1), -1); // empty field
    EXPECT_FLOAT_EQ(reader.ReadFloat(0.0f), 2.5f);
    float f = 0.0f;
    EXPECT_TRUE(reader.TryReadFloat(&f, -1.0f));
    EXPECT_FLOAT_EQ(f, 1000.0f);
    EXPECT_FALSE(reader.ReadBool());
    EXPECT_TRUE(reader.ReadBool());
    EXPECT_EQ(reader.ReadInt(0), INT32_MAX); // clamped to 32 bits
    EXPECT_EQ(reader.ReadInt(-9), -9);       // line used up
    EXPECT_FALSE(reader.NextLine());
    EXPECT_EQ(reader.ReadInt(-3), -3);
}

TEST(TextLineReader, LastLineWithoutBreakIsRead)
{
    const std::string text = "1,2\n3,4";
    TextBuffer buffer(text.data(), static_cast<int32_t>(text.size()));
    TextLineReader reader(&buffer, 0);
    int sum = 0;
    while (reader.NextLine())
    {
        sum += reader.ReadInt(0);
        sum += reader.ReadInt(0);
    }
    EXPECT_EQ(sum, 10);
}

TEST(TextLineReader, UnclosedQuoteConsumesNothing)
{
    const std::string text = "\"open,never closed\n";
    TextBuffer buffer(text.data(), static_cast<int32_t>(text.size()));
    TextLineReader reader(&buffer, 0);
    ASSERT_TRUE(reader.NextLine());
    char field[8] = "junk";
    EXPECT_FALSE(reader.ReadField(field, sizeof(field)));
    EXPECT_STREQ(field, "");
}

TEST(TextLineReader, ReaderWithoutDataIsInvalid)
{
    TextBuffer empty;
    TextLineReader reader(&empty, 3);
    EXPECT_FALSE(reader.IsValid());
    EXPECT_FALSE(reader.NextLine());
    EXPECT_EQ(reader.ReadInt(4), 4);
}
} // namespace
