// The plain text block of the edit box and the log display: lines at newlines and wrapped at
// blanks, caret positions and the index nearest a point, pairs and masks.
#include "TextTestSupport.h"

#include "ui/text/TextBlock.h"

#include <gtest/gtest.h>

namespace
{
class TextBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        font = TextTest::MakeFont("DejaVuSans.ttf", 14);
        block.SetFont(font.get());
    }
    std::unique_ptr<CorvUi::FreeTypeScreenFont> font;
    CorvUi::TextBlock block;
};

TEST_F(TextBlockTest, NewlinesEndLinesAndCaretsFindTheirLine)
{
    block.SetText(u"ab\n\ncd");
    const auto& lines = block.GetLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].start, 0u);
    EXPECT_EQ(lines[0].end, 2u);
    EXPECT_EQ(lines[1].start, 3u);
    EXPECT_EQ(lines[1].end, 3u);
    EXPECT_EQ(lines[2].start, 4u);
    EXPECT_FLOAT_EQ(block.GetHeight(), 3.0f * font->GetLineHeight());
    uint32_t line = 9;
    float x = -1.0f;
    block.CaretPosition(2, line, x);
    EXPECT_EQ(line, 0u);
    EXPECT_FLOAT_EQ(x, font->GetAdvance(U'a') + font->GetKerning(U'a', U'b') + font->GetAdvance(U'b'));
    block.CaretPosition(3, line, x);
    EXPECT_EQ(line, 1u);
    EXPECT_FLOAT_EQ(x, 0.0f);
    // A point below the last line and far right is the text's end.
    EXPECT_EQ(block.IndexAt(1000.0f, 1000.0f), 6u);
    EXPECT_EQ(block.IndexAt(-5.0f, -5.0f), 0u);
}

TEST_F(TextBlockTest, WrapsAfterBlanksAndBreaksLongWords)
{
    const float blank = font->GetAdvance(U' ');
    const float m = font->GetAdvance(U'm');
    block.SetWrapWidth(m * 5.0f + blank * 0.5f);
    block.SetText(u"mmm mmm mmmmmmmmmmmm");
    const auto& lines = block.GetLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].start, 0u);
    EXPECT_EQ(lines[1].start, 4u) << "the first line keeps its trailing blank";
    EXPECT_EQ(lines[2].start, 8u);
    for (const auto& l : lines)
        EXPECT_LE(l.width, m * 5.0f + blank * 0.5f);
    // The end of a wrapped line is the start of the next: the caret goes to the next line, and a
    // point right of the first line stays on it.
    uint32_t line = 0;
    float x = 0.0f;
    block.CaretPosition(4, line, x);
    EXPECT_EQ(line, 1u);
    EXPECT_EQ(block.IndexOnLine(0, 1000.0f), 3u);
}

TEST_F(TextBlockTest, APairIsOneCharacterAndAMaskHidesTheText)
{
    block.SetText(u"a\U0001F600b\xD800");
    const auto& chars = block.GetChars();
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_EQ(chars[1].code, U'\U0001F600');
    EXPECT_EQ(chars[1].units, 2u);
    EXPECT_EQ(chars[2].start, 3u);
    EXPECT_EQ(chars[3].code, U'\uFFFD') << "a lone half shows as the replacement character";
    uint32_t line = 0;
    float inside = 0.0f;
    float before = 0.0f;
    block.CaretPosition(2, line, inside);
    block.CaretPosition(1, line, before);
    EXPECT_FLOAT_EQ(inside, before) << "an index inside a pair is the pair's start";
    block.SetMaskCharacter(U'*');
    for (const auto& c : block.GetChars())
        EXPECT_EQ(c.code, U'*');
    EXPECT_EQ(block.GetText(), u"a\U0001F600b\xD800");
}

TEST_F(TextBlockTest, ATabIsFourBlanksWide)
{
    block.SetText(u"\tx");
    const auto& chars = block.GetChars();
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_FLOAT_EQ(chars[1].x, 4.0f * font->GetAdvance(U' '));
}
} // namespace
