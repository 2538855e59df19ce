#include "ui/text/TextMarkup.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using CorvUi::MarkupElement;
using CorvUi::ParsedMarkup;
using CorvUi::ParseTextMarkup;

// The elements as text: characters as themselves (link characters in [ ]), "|" a line break,
// "#" a paragraph.
std::u16string MarkupShape(const ParsedMarkup& parsed)
{
    std::u16string out;
    int32_t link = -1;
    for (const MarkupElement& element : parsed.elements)
    {
        if (element.link != link)
        {
            if (link >= 0)
                out += u']';
            if (element.link >= 0)
                out += u'[';
            link = element.link;
        }
        if (element.kind == MarkupElement::kLineBreak)
            out += u'|';
        else if (element.kind == MarkupElement::kParagraph)
            out += u'#';
        else if (element.code >= 0x10000)
            out += u'@';
        else
            out += static_cast<char16_t>(element.code);
    }
    if (link >= 0)
        out += u']';
    return out;
}

TEST(TextMarkupTest, BreaksTabsAndLinks)
{
    struct Case
    {
        std::u16string text;
        std::u16string shape;
        size_t links;
    };
    const Case cases[] = {
        {u"a<BR>b<br>c\nd", u"a|b|c|d", 0},
        {u"a<P>b<p>c", u"a#b#c", 0},
        {u"<Br>", u"<Br>", 0}, // the tags are exact
        {u"x\ty", u"x    y", 0},
        {u"x\r\ny", u"x|y", 0},
        {u"go ((LINK data=\"p2\" text=\"here\")) now", u"go [here] now", 1},
        {u"((LINK text=\"t\" data=\"d\"))((LINK data=\"e\" text=\"u\"))", u"[t][u]", 2},
        {u"((LINK data=\"d\" text=\"t\"", u"((LINK data=\"d\" text=\"t\"", 0}, // unterminated
        {u"((LINK data=\"d text=\"t\"))", u"((LINK data=\"d text=\"t\"))", 0}, // quote eaten, no value after
        {u"((LINK data=d text=\"t\"))", u"((LINK data=d text=\"t\"))", 0},     // missing quotes
        {u"((LINK))", u"((LINK))", 0},                                         // nothing inside
        {u"a)) b", u"a)) b", 0},                                               // stray close
        {u"((LINK size=\"1\" text=\"t\"))", u"((LINK size=\"1\" text=\"t\"))", 0}, // unknown attribute
        {u"p\U0001F600q", u"p@q", 0},
        {u"\xD800z\xDC00", u"\xFFFDz\xFFFD", 0}, // lone surrogates
    };
    for (const Case& c : cases)
    {
        const ParsedMarkup parsed = ParseTextMarkup(c.text, false);
        EXPECT_EQ(MarkupShape(parsed), c.shape) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(parsed.links.size(), c.links);
    }
}

TEST(TextMarkupTest, LinkAttributesAndSourcePositions)
{
    const std::u16string text =
        u"ab((LINK data=\"page 2\" text=\"go\" color=\"#00FF80\" highlight=\"255,0,10\"))c";
    const ParsedMarkup parsed = ParseTextMarkup(text, false);
    ASSERT_EQ(parsed.links.size(), 1u);
    const CorvUi::MarkupLink& link = parsed.links[0];
    EXPECT_EQ(link.data, u"page 2");
    EXPECT_EQ(link.text, u"go");
    ASSERT_TRUE(link.hasColor);
    EXPECT_EQ(link.color, (CorvUi::MarkupColor{0.0f, 1.0f, 128 / 255.0f}));
    ASSERT_TRUE(link.hasHighlight);
    EXPECT_EQ(link.highlight, (CorvUi::MarkupColor{1.0f, 0.0f, 10 / 255.0f}));
    ASSERT_EQ(parsed.elements.size(), 5u);
    // Cutting the source after a character never cuts inside the link.
    EXPECT_EQ(parsed.elements[1].sourceEnd, 2u);
    EXPECT_EQ(parsed.elements[2].sourceEnd, 2u);
    EXPECT_EQ(parsed.elements[3].sourceEnd, text.size() - 1);
    EXPECT_EQ(parsed.elements[4].sourceEnd, text.size());
}

TEST(TextMarkupTest, IgnoringFormattingTagsShowsTheMarkup)
{
    const std::u16string text = u"a<BR>((LINK data=\"d\" text=\"t\"))";
    const ParsedMarkup parsed = ParseTextMarkup(text, true);
    EXPECT_EQ(MarkupShape(parsed), text);
    EXPECT_TRUE(parsed.links.empty());
    EXPECT_EQ(MarkupShape(ParseTextMarkup(u"a\nb", true)), u"a|b");
}

TEST(TextMarkupTest, ColoursAndCuts)
{
    CorvUi::MarkupColor color;
    for (const char16_t* bad : {u"", u"#12345", u"12345G", u"1,2", u"1,2,3,4", u"256,0,0", u"a,b,c", u"1,,3"})
        EXPECT_FALSE(CorvUi::ParseMarkupColor(bad, color))
            << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
    EXPECT_TRUE(CorvUi::ParseMarkupColor(u"ff0000", color));
    EXPECT_EQ(color, (CorvUi::MarkupColor{1.0f, 0.0f, 0.0f}));

    const std::u16string pair = u"ab\U0001F600c"; // a b high low c
    EXPECT_EQ(CorvUi::CutUtf16(pair, 3), u"ab");
    EXPECT_EQ(CorvUi::CutUtf16(pair, 4), u"ab\U0001F600");
    EXPECT_EQ(CorvUi::CutUtf16(pair, 2), u"ab");
    EXPECT_EQ(CorvUi::CutUtf16(pair, 99), pair);
    EXPECT_EQ(CorvUi::CutUtf16(pair, 0), u"");
}
} // namespace
