#include "TextTestSupport.h"

#include "tests/ui/core/WindowTestSupport.h"
#include "ui/definitions/TextDefs.h"
#include "ui/text/Label.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace TextTest;
using CorvUi::FixedFontLabel;
using CorvUi::GlyphQuad;
using CorvUi::Label;

// Keeps the arguments of each call.
class ArgumentScript final : public CorvUi::EventScript
{
public:
    ArgumentScript(std::string event, std::vector<std::vector<LuaData>>* calls)
        : m_event(std::move(event)), m_calls(calls)
    {
    }
    const std::string& GetEventName() const override { return m_event; }
    bool Call(std::span<const LuaData> args) override
    {
        m_calls->emplace_back(args.begin(), args.end());
        return true;
    }

private:
    std::string m_event;
    std::vector<std::vector<LuaData>>* m_calls;
};

class LabelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mono = fonts.Add("Mono", "DejaVu Sans Mono", "DejaVuSansMono.ttf", 16);
        sans = fonts.Add("Sans", "DejaVu Sans", "DejaVuSans.ttf", 16);
        advance = mono->GetAdvance(U'a');
        lineHeight = mono->GetLineHeight();
    }

    std::shared_ptr<CorvUi::LabelDef> Def(const char* font = "Mono")
    {
        auto def = std::make_shared<CorvUi::LabelDef>();
        def->name = "Caption";
        def->font = font;
        defs.push_back(def);
        return def;
    }

    // A label of width x height (layout units) at screen (10, 20).
    template <class L = Label, class D = CorvUi::LabelDef>
    std::unique_ptr<L> Make(const std::shared_ptr<D>& def, float width, float height, float uiScale = 1.0f)
    {
        CorvUi::WindowCreationInfo info;
        info.interfaceHost = &host;
        info.uiScale = uiScale;
        auto label = CorvUi::MakeWindow<L>(*def, info);
        label->SetDimensions(width, height);
        label->SetOffsetFromParent(10.0f, 20.0f);
        label->ProcessAnchors();
        return label;
    }

    std::vector<GlyphQuad> Quads(Label& label)
    {
        std::vector<GlyphQuad> quads;
        label.BuildDrawList(quads);
        return quads;
    }

    FontTable fonts;
    WindowTest::RecordingHost host;
    std::vector<std::shared_ptr<CorvUi::LabelDef>> defs;
    CorvUi::FreeTypeScreenFont* mono = nullptr;
    CorvUi::FreeTypeScreenFont* sans = nullptr;
    float advance = 0.0f;
    float lineHeight = 0.0f;
};

TEST_F(LabelTest, TheNineAlignmentsPlaceTheText)
{
    struct Case
    {
        const char* name;
        int horizontal; // 0 left, 1 centre, 2 right
        int vertical;   // 0 top, 1 centre, 2 bottom
    };
    const Case cases[] = {{"left", 0, 0},   {"top", 1, 0},        {"center", 1, 1},
                          {"right", 2, 0},  {"leftcenter", 0, 1}, {"rightcenter", 2, 1},
                          {"bottom", 1, 2}, {"bottomleft", 0, 2}, {"bottomright", 2, 2}};
    const float textWidth = 4 * advance;
    const CorvUi::FreeTypeScreenFont::Glyph first = *mono->GetGlyph(U'a');
    for (const Case& c : cases)
    {
        auto def = Def();
        def->textalign = c.name;
        auto label = Make(def, 200, 100);
        label->SetText(u"abcd");
        const std::vector<GlyphQuad> quads = Quads(*label);
        ASSERT_EQ(quads.size(), 4u) << c.name;
        const float x = c.horizontal == 0   ? 0.0f
                        : c.horizontal == 1 ? std::floor((200 - textWidth) / 2)
                                            : 200 - textWidth;
        const float y = c.vertical == 0   ? 0.0f
                        : c.vertical == 1 ? std::floor((100 - lineHeight) / 2)
                                          : 100 - lineHeight;
        EXPECT_FLOAT_EQ(quads[0].left, std::round(10 + x + first.offsetX)) << c.name;
        EXPECT_FLOAT_EQ(quads[0].top, std::round(20 + y + mono->GetAscender() + first.offsetY)) << c.name;
        EXPECT_FLOAT_EQ(quads[0].right - quads[0].left, static_cast<float>(first.width));
        EXPECT_EQ(quads[0].page, first.page);
        EXPECT_EQ(quads[0].pageX, first.pageX);
    }
    auto label = Make(Def(), 200, 100);
    EXPECT_FALSE(label->SetTextAlign("middle", true));
    EXPECT_EQ(label->GetTextAlign(), CorvUi::TextAlign::kLeftTop);
    EXPECT_TRUE(label->SetTextAlign("right", true));
    EXPECT_EQ(label->GetTextAlign(), CorvUi::TextAlign::kRightTop);
}

TEST_F(LabelTest, CharactersFittingWidthUsesTheUiScale)
{
    struct Case
    {
        float uiScale;
        bool fixed;
        float columns;
        int32_t fitting;
    };
    // A label is drawn at the UI scale, so the count does not change with it; a fixed-font
    // label is not, so more characters fit into the wider area.
    const Case cases[] = {{1.0f, false, 4.5f, 4}, {1.25f, false, 4.5f, 4},  {1.0f, true, 4.5f, 4},
                          {1.25f, true, 4.5f, 5}, {1.0f, false, 20.0f, 10}, {1.0f, false, 0.5f, 0}};
    for (const Case& c : cases)
    {
        std::unique_ptr<Label> label;
        if (c.fixed)
        {
            auto def = std::make_shared<CorvUi::FixedFontLabelDef>();
            def->name = "Fixed";
            def->font = "Mono";
            label = Make<FixedFontLabel>(def, 300, 50, c.uiScale);
        }
        else
            label = Make(Def(), 300, 50, c.uiScale);
        label->SetText(u"abcdefghij");
        EXPECT_EQ(label->CharactersFittingWidth(c.columns * advance), c.fitting)
            << c.uiScale << " " << c.fixed;
    }
    // Never inside a pair.
    auto label = Make(Def(), 300, 50);
    label->SetText(u"ab\U0001F600c");
    const float pairStart = 2 * advance;
    EXPECT_EQ(label->CharactersFittingWidth(pairStart + 1.0f), 2);
}

TEST_F(LabelTest, ClipToHeightKeepsTheLinesThatFit)
{
    auto def = Def();
    def->wordwrap.Set(true);
    auto label = Make(def, 4 * advance + 0.5f, 200);
    label->SetText(u"aaaa bbbb cccc");
    EXPECT_EQ(label->GetLineCount(), 3);
    label->ClipToHeight(2 * lineHeight + 1);
    EXPECT_EQ(label->GetText(), u"aaaa bbbb ");
    EXPECT_EQ(label->GetLineCount(), 2);
    label->ClipToHeight(5 * lineHeight);
    EXPECT_EQ(label->GetText(), u"aaaa bbbb ");
    label->ClipToHeight(lineHeight - 1);
    EXPECT_EQ(label->GetText(), u"");
}

TEST_F(LabelTest, TextThatDoesNotFitIsCutWithDots)
{
    auto def = Def();
    auto label = Make(def, 8 * advance + 0.5f, 50);
    label->SetText(u"Hello world!");
    EXPECT_TRUE(label->IsTextCropped());
    EXPECT_EQ(label->GetShownText(), u"Hello...");
    EXPECT_EQ(Quads(*label).size(), 8u);
    ASSERT_EQ(host.log.lines.size(), 1u);
    EXPECT_EQ(host.log.lines[0].second, "Text is cut off in Label Caption.");

    // Too many lines: the last line that fits ends in dots.
    auto wrapped = Def();
    wrapped->wordwrap.Set(true);
    wrapped->warnOnTextCropped.Set(false);
    auto tall = Make(wrapped, 6 * advance + 0.5f, 2 * lineHeight + 1);
    tall->SetText(u"first second third");
    EXPECT_EQ(tall->GetShownText(), u"first \nsec...");
    EXPECT_EQ(host.log.lines.size(), 1u);

    auto fits = Make(Def(), 12 * advance + 0.5f, 50);
    fits->SetText(u"Hello world!");
    EXPECT_FALSE(fits->IsTextCropped());
    EXPECT_EQ(fits->GetShownText(), u"Hello world!");
}

TEST_F(LabelTest, ABlankThatStandsOutWhereALineWrapsCutsNothing)
{
    auto def = Def();
    def->wordwrap.Set(true);
    auto label = Make(def, 4 * advance + 0.5f, 200);
    label->SetText(u"aaaa bbbb");
    EXPECT_EQ(label->GetLineCount(), 2);
    EXPECT_FALSE(label->IsTextCropped());
    EXPECT_EQ(label->GetShownText(), u"aaaa\nbbbb");
    EXPECT_TRUE(host.log.lines.empty());
    // Without wrapping the same text is cut.
    auto single = Make(Def(), 4 * advance + 0.5f, 200);
    single->SetText(u"aaaa bbbb");
    EXPECT_TRUE(single->IsTextCropped());
}

TEST_F(LabelTest, AutoFitScalesDownInStepsToTheMinimum)
{
    auto def = Def();
    def->textAutoFitMinScale.Set(0.8f);
    def->warnOnTextCropped.Set(false);
    auto label = Make(def, 9 * advance + 0.5f, 50);
    label->SetText(u"abcdefghij");
    EXPECT_NEAR(label->GetAutoFitScale(), 0.9f, 1e-5f);
    EXPECT_FALSE(label->IsTextCropped());
    const std::vector<GlyphQuad> quads = Quads(*label);
    ASSERT_EQ(quads.size(), 10u);
    EXPECT_NEAR(quads[0].right - quads[0].left, mono->GetGlyph(U'a')->width * 0.9f, 1e-3f);

    label->SetText(u"abcdefghijklmnopqrst");
    EXPECT_NEAR(label->GetAutoFitScale(), 0.8f, 1e-5f);
    EXPECT_TRUE(label->IsTextCropped());
    // At 0.8, 9 columns hold 11 characters; the last three become dots.
    EXPECT_EQ(label->GetShownText(), u"abcdefgh...");

    // A fixed-font label never scales.
    auto fixedDef = std::make_shared<CorvUi::FixedFontLabelDef>();
    fixedDef->name = "Fixed";
    fixedDef->font = "Mono";
    fixedDef->textAutoFitMinScale.Set(0.5f);
    fixedDef->warnOnTextCropped.Set(false);
    auto fixed = Make<FixedFontLabel>(fixedDef, 9 * advance + 0.5f, 50, 2.0f);
    fixed->SetText(u"abcdefghij");
    EXPECT_FLOAT_EQ(fixed->GetAutoFitScale(), 1.0f);
    // The window is 18 columns wide on screen at UI scale 2; the glyphs keep their pixel size.
    EXPECT_FALSE(fixed->IsTextCropped());
    const std::vector<GlyphQuad> fixedQuads = Quads(*fixed);
    ASSERT_EQ(fixedQuads.size(), 10u);
    EXPECT_FLOAT_EQ(fixedQuads[0].right - fixedQuads[0].left,
                    static_cast<float>(mono->GetGlyph(U'a')->width));
}

TEST_F(LabelTest, MaxCharsCutsWithoutSplittingAPair)
{
    auto def = Def();
    def->maxchars.Set(3);
    auto label = Make(def, 300, 50);
    label->SetText(u"ab\U0001F600c");
    EXPECT_EQ(label->GetText(), u"ab");
    def->maxchars.Set(4);
    auto longer = Make(def, 300, 50);
    longer->SetText(u"ab\U0001F600c");
    EXPECT_EQ(longer->GetText(), u"ab\U0001F600");
    auto standard = Make(Def(), 300, 50);
    standard->SetText(std::u16string(300, u'x'));
    EXPECT_EQ(standard->GetText().size(), 255u);
}

TEST_F(LabelTest, SetFontByAssetByFaceOrNotAtAll)
{
    auto label = Make(Def(), 300, 50);
    EXPECT_EQ(label->GetFont(), mono);
    EXPECT_TRUE(label->SetFont("Sans", true));
    EXPECT_EQ(label->GetFont(), sans);
    EXPECT_TRUE(label->SetFont("DejaVu Sans Mono", true));
    EXPECT_EQ(label->GetFont(), mono);
    EXPECT_FALSE(label->SetFont("Unknown", true));
    EXPECT_EQ(label->GetFont(), mono);
    label->SetText(u"abc");
    EXPECT_FLOAT_EQ(label->GetTextWidth(), 3 * advance);
    EXPECT_FLOAT_EQ(label->GetLineHeight(), lineHeight);

    // Without a font a label shows and measures nothing.
    auto bare = Make(Def("Missing"), 300, 50);
    bare->SetText(u"abc");
    EXPECT_EQ(bare->GetFont(), nullptr);
    EXPECT_FLOAT_EQ(bare->GetTextWidth(), 0.0f);
    EXPECT_TRUE(Quads(*bare).empty());
}

TEST_F(LabelTest, LinksAreColouredHighlightedAndClicked)
{
    auto def = Def();
    def->color = std::make_shared<CorvUi::ColorDef>();
    def->color->r.Set(0);
    def->color->g.Set(0);
    def->color->b.Set(0);
    def->linkColor = std::make_shared<CorvUi::ColorDef>();
    def->linkColor->r.Set(0);
    def->linkColor->g.Set(0);
    def->linkHighlightColor = std::make_shared<CorvUi::ColorDef>();
    def->linkHighlightColor->g.Set(0);
    def->linkHighlightColor->b.Set(0);
    auto label = Make(def, 300, 50);
    std::vector<std::vector<LuaData>> calls;
    ASSERT_TRUE(label->RegisterEventScript(std::make_unique<ArgumentScript>("OnHyperLinkClicked", &calls)));
    label->SetText(u"go ((LINK data=\"page2\" text=\"here\")) now");
    EXPECT_EQ(label->GetShownText(), u"go here now");

    std::vector<GlyphQuad> quads = Quads(*label);
    ASSERT_EQ(quads.size(), 9u); // blanks have no image
    EXPECT_EQ(quads[0].color, (CorvUi::UiColor{0, 0, 0, 1}));
    EXPECT_EQ(quads[2].color, (CorvUi::UiColor{0, 0, 1, 1}));

    const float linkX = 10 + 3 * advance + 1;
    const float linkY = 20 + lineHeight / 2;
    EXPECT_EQ(label->LinkAt(linkX, linkY), 0);
    EXPECT_EQ(label->LinkAt(10 + 1, linkY), -1);
    EXPECT_EQ(label->LinkAt(linkX, 20 + lineHeight + 1), -1);
    label->SetMousePosition(linkX, linkY);
    EXPECT_EQ(label->GetHighlightedLink(), 0);
    quads = Quads(*label);
    EXPECT_EQ(quads[2].color, (CorvUi::UiColor{1, 0, 0, 1}));
    EXPECT_EQ(quads[6].color, (CorvUi::UiColor{0, 0, 0, 1}));

    EXPECT_FALSE(label->ClickLink(0, 10 + 1, linkY));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(label->ClickLink(8, linkX, linkY));
    ASSERT_EQ(calls.size(), 1u);
    ASSERT_EQ(calls[0].size(), 4u);
    EXPECT_EQ(calls[0][0].GetWString(), u"page2");
    EXPECT_EQ(calls[0][1].GetNumber(), 8.0);
    EXPECT_FLOAT_EQ(static_cast<float>(calls[0][2].GetNumber()), linkX - 10);
    EXPECT_FLOAT_EQ(static_cast<float>(calls[0][3].GetNumber()), linkY - 20);

    // With ignoreFormattingTags the markup is shown as written.
    auto plainDef = Def();
    plainDef->ignoreFormattingTags.Set(true);
    auto plain = Make(plainDef, 600, 50);
    plain->SetText(u"a<BR>((LINK data=\"d\" text=\"t\"))");
    EXPECT_EQ(plain->GetShownText(), u"a<BR>((LINK data=\"d\" text=\"t\"))");
    EXPECT_TRUE(plain->GetLinks().empty());
}

TEST_F(LabelTest, TheHostsMouseRoutingReachesTheLinksThroughTheWindowHooks)
{
    auto label = Make(Def(), 300, 50);
    std::vector<std::vector<LuaData>> calls;
    ASSERT_TRUE(label->RegisterEventScript(std::make_unique<ArgumentScript>("OnHyperLinkClicked", &calls)));
    label->SetText(u"go ((LINK data=\"page2\" text=\"here\")) now");
    CorvUi::Window& window = *label;
    const float linkX = 10 + 3 * advance + 1;
    const float linkY = 20 + lineHeight / 2;
    window.OnMousePosition(linkX, linkY);
    EXPECT_EQ(label->GetHighlightedLink(), 0);
    window.OnMousePosition(400, 400);
    EXPECT_EQ(label->GetHighlightedLink(), -1) << "the mouse left the link";
    EXPECT_FALSE(window.OnLinkClick(0, 11, linkY));
    EXPECT_TRUE(window.OnLinkClick(4, linkX, linkY));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0][0].GetWString(), u"page2");
}

TEST_F(LabelTest, AutoResizeFollowsTheText)
{
    auto def = Def();
    def->autoresize.Set(true);
    def->autoresizewidth.Set(true);
    auto label = Make(def, 10, 10, 2.0f);
    label->SetText(u"ab<BR>abcde");
    EXPECT_FLOAT_EQ(label->GetTextWidth(), 5 * advance);
    EXPECT_FLOAT_EQ(label->GetWidth(), 5 * advance);
    EXPECT_FLOAT_EQ(label->GetHeight(), 2 * lineHeight);
    EXPECT_FALSE(label->IsTextCropped());
    // On screen the text is drawn at the UI scale.
    const std::vector<GlyphQuad> quads = Quads(*label);
    ASSERT_FALSE(quads.empty());
    EXPECT_FLOAT_EQ(quads[0].right - quads[0].left, 2.0f * mono->GetGlyph(U'a')->width);
}

TEST_F(LabelTest, OnlyAChangedScaleLaysTheTextOutAgain)
{
    auto label = Make(Def(), 300, 50);
    label->SetText(u"go ((LINK data=\"page2\" text=\"here\")) now");
    // A new layout parses the text into fresh links, so their storage shows whether it ran.
    const CorvUi::MarkupLink* laidOut = label->GetLinks().data();
    ASSERT_NE(laidOut, nullptr);
    const float width = label->GetTextWidth();

    label->SetScale(1.0f, true);
    EXPECT_EQ(label->GetLinks().data(), laidOut);
    EXPECT_FLOAT_EQ(label->GetTextWidth(), width);

    label->SetScale(2.0f, true);
    EXPECT_NE(label->GetLinks().data(), laidOut);
    EXPECT_FLOAT_EQ(label->GetScale(), 2.0f);
    const std::vector<GlyphQuad> quads = Quads(*label);
    ASSERT_FALSE(quads.empty());
    EXPECT_FLOAT_EQ(quads[0].right - quads[0].left, 2.0f * mono->GetGlyph(U'g')->width);
}

TEST_F(LabelTest, ColourMultipliesTintAlphaAndFontAlpha)
{
    auto label = Make(Def(), 300, 50);
    label->SetText(u"x");
    label->SetTextColor(1.0f, 0.5f, 1.0f, 0.8f);
    label->SetAlpha(0.5f);
    label->SetFontAlpha(0.5f);
    label->SetTintColor(255, 255, 0, 255);
    const std::vector<GlyphQuad> quads = Quads(*label);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].color.r, 1.0f);
    EXPECT_FLOAT_EQ(quads[0].color.g, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].color.b, 0.0f);
    EXPECT_FLOAT_EQ(quads[0].color.a, 0.2f);
}
} // namespace

namespace
{
using namespace TextTest;

TEST(LabelPageOverflowTest, DrawsAfterThePagesWereEmptiedShowTheRightGlyphs)
{
    std::vector<char32_t> codes;
    for (char32_t code = U'A'; code <= U'Z'; ++code)
        codes.push_back(code);
    for (char32_t code = 0x410; code <= 0x44F; ++code)
        codes.push_back(code);
    // How many glyphs fill the eight 64-pixel pages of this font.
    size_t filling = 0;
    {
        auto probe = MakeFont("DejaVuSans.ttf", 24, kAntialias, 64);
        for (; filling < codes.size() && probe->GetPageGeneration() == 0; ++filling)
            probe->GetGlyph(codes[filling]);
        ASSERT_EQ(probe->GetPageGeneration(), 1u);
        --filling; // the glyph that emptied the pages
    }
    FontTable fonts;
    fonts.fonts["Small"] = MakeFont("DejaVuSans.ttf", 24, kAntialias, 64);
    CorvUi::FreeTypeScreenFont& font = *fonts.fonts["Small"];
    for (size_t i = 0; i + 1 < filling; ++i)
        font.GetGlyph(codes[i]);
    ASSERT_EQ(font.GetPageGeneration(), 0u);

    auto def = std::make_shared<CorvUi::LabelDef>();
    def->name = "Overflow";
    def->font = "Small";
    CorvUi::WindowCreationInfo info;
    auto label = CorvUi::MakeWindow<Label>(*def, info);
    label->SetDimensions(400, 40);
    std::u16string text;
    for (char32_t code : {codes[filling - 1], codes[filling], codes[0], codes[1]})
        text += static_cast<char16_t>(code);
    label->SetText(text);
    std::vector<GlyphQuad> quads;
    label->BuildDrawList(quads);
    EXPECT_EQ(font.GetPageGeneration(), 1u);
    ASSERT_EQ(quads.size(), 4u);
    for (const GlyphQuad& quad : quads)
    {
        const CorvUi::FreeTypeScreenFont::Glyph* glyph = font.GetGlyph(quad.code);
        ASSERT_NE(glyph, nullptr);
        EXPECT_EQ(quad.page, glyph->page);
        EXPECT_EQ(quad.pageX, glyph->pageX);
        EXPECT_EQ(quad.pageY, glyph->pageY);
        EXPECT_TRUE(PageShowsReference(font, quad.code, RenderReference("DejaVuSans.ttf", 24, quad.code)));
    }
}
} // namespace
