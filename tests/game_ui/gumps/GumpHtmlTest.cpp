// Gump HTML into label text: alignment, breaks, base colour and face, links in the labels' markup
// and every other tag dropped, with malformed tags that must still end.
#include "game_ui/gumps/GumpHtml.h"

#include <gtest/gtest.h>

namespace
{
using qm_gumps::ConvertGumpHtml;
using qm_gumps::GumpHtmlAlign;
using qm_gumps::GumpHtmlColor;

constexpr GumpHtmlColor kCallerColor{0.25f, 0.5f, 0.75f, 1.0f};

struct HtmlCase
{
    const char16_t* text;
    const char16_t* converted;
    GumpHtmlAlign align;
    GumpHtmlColor color;
    const char16_t* face;
};

TEST(GumpHtmlTest, TextsConvertToLabelTextWithTheirAlignmentColourAndFace)
{
    const HtmlCase cases[] = {
        {u"<CENTER>Hello<BR><a href=\"page2\">go</a></CENTER>", u"Hello\n((LINK data=\"page2\" text=\"go\"))",
         GumpHtmlAlign::kCenter, kCallerColor, u""},
        {u"<basefont color=#FF0000 face=Serif>Hi",
         u"Hi",
         GumpHtmlAlign::kNone,
         {1.0f, 0.0f, 0.0f, 1.0f},
         u"Serif"},
        {u"<center>a</center>b", u"ab", GumpHtmlAlign::kNone, kCallerColor, u""},
        {u"<center>open", u"open", GumpHtmlAlign::kNone, kCallerColor, u""},
        {u"<div align=right>Total</div>", u"Total", GumpHtmlAlign::kRight, kCallerColor, u""},
        {u"<DIV ALIGN=CENTER>x</DIV>", u"x", GumpHtmlAlign::kCenter, kCallerColor, u""},
        {u"a<br><BR>b<Br>", u"a\n\nb\n", GumpHtmlAlign::kNone, kCallerColor, u""},
        {u"<basefont color=#00FF00>x", u"x", GumpHtmlAlign::kNone, {0.0f, 1.0f, 0.0f, 1.0f}, u""},
        {u"<basefont color=#ZZ>x", u"x", GumpHtmlAlign::kNone, {0.0f, 0.0f, 0.0f, 1.0f}, u""},
        {u"<basefont color=#FF0000>a<basefont color=#0000FF>b", u"ab", GumpHtmlAlign::kNone, kCallerColor,
         u""},
        {u"<basefont>plain", u"plain", GumpHtmlAlign::kNone, kCallerColor, u""},
        {u"<basefont face=Arial size=3>T", u"T", GumpHtmlAlign::kNone, kCallerColor, u"Arial"},
        {u"2 > 1", u"2 > 1", GumpHtmlAlign::kNone, kCallerColor, u""},
        {u"1 < 2", u"1 ", GumpHtmlAlign::kNone, kCallerColor, u""},
        {u"<a href=\"x\"><b>bold</b></a>", u"((LINK data=\"x\" text=\"bold\"))", GumpHtmlAlign::kNone,
         kCallerColor, u""},
        {u"<A HREF=\"Up\">Go</A> and <a href='y\">z</a>",
         u"((LINK data=\"Up\" text=\"Go\")) and ((LINK data=\"y\" text=\"z\"))", GumpHtmlAlign::kNone,
         kCallerColor, u""},
    };
    for (const HtmlCase& c : cases)
    {
        std::u16string text = c.text;
        GumpHtmlColor color = kCallerColor;
        std::u16string face;
        const GumpHtmlAlign align = ConvertGumpHtml(text, color, face);
        const std::string label(std::u16string_view(c.text).begin(), std::u16string_view(c.text).end());
        EXPECT_EQ(text, c.converted) << label;
        EXPECT_EQ(align, c.align) << label;
        EXPECT_FLOAT_EQ(color.red, c.color.red) << label;
        EXPECT_FLOAT_EQ(color.green, c.color.green) << label;
        EXPECT_FLOAT_EQ(color.blue, c.color.blue) << label;
        EXPECT_FLOAT_EQ(color.alpha, c.color.alpha) << label;
        EXPECT_EQ(face, c.face) << label;
    }
}

TEST(GumpHtmlTest, TagsLeftOpenEndTheConversionWithoutFailing)
{
    const char16_t* texts[] = {
        u"<basefont",
        u"<basefont   ",
        u"<basefont face=   ",
        u"<a href=",
        u"<a href=\"never closed",
        u"<a href=\"d\">text without end",
        u"<a href=\"<a href=\"\"><a href=",
        u"<",
    };
    for (const char16_t* text : texts)
    {
        std::u16string converted = text;
        GumpHtmlColor color = kCallerColor;
        std::u16string face;
        ConvertGumpHtml(converted, color, face);
        EXPECT_EQ(converted.find(u'<'), std::u16string::npos)
            << std::string(std::u16string_view(text).begin(), std::u16string_view(text).end());
    }
    std::u16string unfinished = u"<a href=\"d\">go";
    GumpHtmlColor color;
    std::u16string face;
    ConvertGumpHtml(unfinished, color, face);
    EXPECT_EQ(unfinished, u"((LINK data=\"d\" text=\"go\"))") << "the link runs to the end of the text";
}
} // namespace
