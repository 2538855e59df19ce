#include "TextTestSupport.h"

#include "ui/text/TextLayout.h"

#include <gtest/gtest.h>

namespace
{
using namespace TextTest;
using CorvUi::LayOutText;
using CorvUi::ParseTextMarkup;
using CorvUi::TextLayout;
using CorvUi::TextLayoutOptions;

// The characters of each line.
std::vector<std::u16string> LaidLineTexts(const TextLayout& layout)
{
    std::vector<std::u16string> lines(layout.lines.size());
    for (const CorvUi::LaidGlyph& glyph : layout.glyphs)
        lines[glyph.line] += static_cast<char16_t>(glyph.code);
    return lines;
}

class TextLayoutTest : public ::testing::Test
{
protected:
    std::unique_ptr<CorvUi::FreeTypeScreenFont> mono = MakeFont("DejaVuSansMono.ttf", 16);
    float advance = mono->GetAdvance(U'a');

    TextLayout Lay(const std::u16string& text, float columns, float spacing = 0.0f)
    {
        TextLayoutOptions options;
        options.wrapWidth = columns * advance;
        options.lineSpacing = spacing;
        return LayOutText(*mono, ParseTextMarkup(text, false), options);
    }
};

TEST_F(TextLayoutTest, WrapsAtBlanksAfterHyphensAndInsideLongWords)
{
    struct Case
    {
        std::u16string text;
        float columns;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {u"aaa bbb ccc", 7, {u"aaa bbb ", u"ccc"}},
        {u"aaa bbb ccc", 0, {u"aaa bbb ccc"}},
        {u"one-two", 5, {u"one-", u"two"}},
        {u"abcdefghij", 4, {u"abcd", u"efgh", u"ij"}},
        {u"ab abcdefghij", 4, {u"ab ", u"abcd", u"efgh", u"ij"}},
        {u"a<BR>b<br>c\nd", 0, {u"a", u"b", u"c", u"d"}},
        {u"a<P>b", 0, {u"a", u"", u"b"}},
        {u"aaaa    bb", 4, {u"aaaa    ", u"bb"}}, // blanks never start a line
        {u"", 4, {}},
    };
    for (const Case& c : cases)
    {
        const TextLayout layout = Lay(c.text, c.columns);
        EXPECT_EQ(LaidLineTexts(layout), c.lines) << std::string(c.text.begin(), c.text.end());
        for (const CorvUi::LaidLine& line : layout.lines)
            EXPECT_LE(line.width, c.columns > 0 ? c.columns * advance + 0.01f : 1e9f);
    }
}

TEST_F(TextLayoutTest, PositionsTabsPairsAndLineHeight)
{
    const TextLayout tabbed = Lay(u"a\tb", 0, 3.0f);
    ASSERT_EQ(tabbed.glyphs.size(), 6u);
    EXPECT_FLOAT_EQ(tabbed.glyphs[5].x, 5 * advance);
    EXPECT_FLOAT_EQ(tabbed.width, 6 * advance);
    EXPECT_FLOAT_EQ(tabbed.lineHeight, mono->GetLineHeight() + 3.0f);
    EXPECT_FLOAT_EQ(tabbed.Height(), mono->GetLineHeight() + 3.0f);

    const TextLayout pair = Lay(u"x\U0001F600y", 0);
    ASSERT_EQ(pair.glyphs.size(), 3u);
    EXPECT_EQ(pair.glyphs[1].code, 0x1F600u);
    EXPECT_EQ(pair.glyphs[2].sourceEnd, 4u);

    // Trailing blanks do not count toward the width.
    EXPECT_FLOAT_EQ(Lay(u"ab  ", 0).width, 2 * advance);
}

TEST(TextLayoutKerningTest, KerningPairsMoveCloser)
{
    auto sans = MakeFont("DejaVuSans.ttf", 32);
    const float kerning = sans->GetKerning(U'A', U'V');
    ASSERT_LT(kerning, 0.0f);
    const TextLayout layout = LayOutText(*sans, ParseTextMarkup(u"AV", false), {});
    ASSERT_EQ(layout.glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(layout.glyphs[1].x, sans->GetAdvance(U'A') + kerning);
    EXPECT_EQ(sans->GetKerning(U'o', U'o'), 0.0f);
}
} // namespace
