// Labels drawn by the interface's render operation on the OpenGL device (Mesa llvmpipe) and
// compared with their reference: three alignments, wrapped and cropped text, bold, outline and
// shadow styles and a highlighted link, in DejaVu Sans. Where the text lands is checked from the
// frame itself: the lit columns of each alignment, the lines of the wrapped label, the colours of
// the link and of the outline.
#include "TextTestSupport.h"

#include "engine/core/NiShaderFactory.h"
#include "engine/materials/NiMaterialsLibrary.h"
#include "tests/ui/core/InterfaceTestSupport.h"
#include "tests/ui/render/UiRenderTestSupport.h"
#include "ui/definitions/TextDefs.h"
#include "ui/render/UiRenderer.h"
#include "ui/text/Label.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using CorvUi::Label;
using uidraw::Rgb;

constexpr uint32_t kLabelFrameWidth = 256;
constexpr uint32_t kLabelFrameHeight = 128;

struct LitBox
{
    int left = -1;
    int right = -1;
    int top = -1;
    int bottom = -1;
    int rows = 0; // rows with a lit pixel
};

class LabelFrameGlTest : public InterfaceTest::InterfaceFixture
{
protected:
    void SetUp() override
    {
        uidraw::RestartEngine();
        InterfaceFixture::SetUp();
        m_renderer = uidraw::MakeRenderer(true, kLabelFrameWidth, kLabelFrameHeight);
        ASSERT_NE(m_renderer, nullptr) << NiDX9Renderer::GetLastErrorString();
        uidraw::StartShaderLibraries();
        AddFont("Sans", "DejaVuSans.ttf", TextTest::kAntialias, 0, 0);
        AddFont("Bold", "DejaVuSans.ttf", TextTest::kAntialias | CorvUi::FreeTypeScreenFont::kStyleBold, 0,
                0);
        AddFont("Outline", "DejaVuSans.ttf", TextTest::kAntialias | CorvUi::FreeTypeScreenFont::kStyleOutline,
                0, 1);
        AddFont("Shadow", "DejaVuSans.ttf", TextTest::kAntialias | CorvUi::FreeTypeScreenFont::kStyleShadow,
                2, 0);
    }
    void TearDown() override
    {
        if (m_renderer != nullptr)
        {
            if (auto* device = dynamic_cast<plat::d3d9::GlDevice*>(m_renderer->GetD3DDevice()))
            {
                EXPECT_EQ(device->GetGlErrorCount(), 0u);
            }
        }
        InterfaceFixture::TearDown();
        m_fonts.fonts.clear();
        uidraw::StopShaderLibraries();
        m_renderer = nullptr;
        uidraw::RestartEngine(false);
    }

    void AddFont(const std::string& name, const char* file, uint32_t style, int32_t shadow, int32_t outline)
    {
        auto font = std::make_unique<CorvUi::FreeTypeScreenFont>();
        ASSERT_TRUE(
            font->Init("DejaVu Sans", TextTest::FontFile(file), 14, 256, style, shadow, outline, true));
        m_fonts.fonts[name] = std::move(font);
    }

    Label& Add(const char* name, const char* font, float x, float y, float w, float h,
               const std::u16string& text, const std::function<void(CorvUi::LabelDef&)>& define = {})
    {
        auto def = std::make_shared<CorvUi::LabelDef>();
        def->name = name;
        def->font = font;
        def->warnOnTextCropped.Set(false);
        if (define)
            define(*def);
        m_defs.push_back(def);
        auto label = CorvUi::MakeWindow<Label>(*def, ui->MakeCreationInfo(ui->GetRootWindow()));
        label->SetDimensions(w, h);
        label->SetOffsetFromParent(x, y);
        label->SetText(text);
        return static_cast<Label&>(*ui->GetRootWindow()->AttachChild(std::move(label)));
    }

    qm::test::Image Frame()
    {
        ui->GetRootWindow()->ProcessLayout();
        qm::test::Image frame;
        EXPECT_TRUE(uidraw::DrawFrame(
            *m_renderer, [&] { EXPECT_TRUE(ui->RenderInto(*m_renderer)); }, &frame));
        return frame;
    }

    // The lit pixels (any channel above 0x80) of a rectangle of the frame.
    static LitBox Lit(const qm::test::Image& frame, int x0, int y0, int x1, int y1,
                      const std::function<bool(uint32_t)>& lit = {})
    {
        LitBox box;
        for (int y = y0; y < y1; ++y)
        {
            bool rowLit = false;
            for (int x = x0; x < x1; ++x)
            {
                const uint32_t rgb = Rgb(frame, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
                const bool on =
                    lit ? lit(rgb)
                        : ((rgb >> 16) & 0xFF) > 0x80 || ((rgb >> 8) & 0xFF) > 0x80 || (rgb & 0xFF) > 0x80;
                if (!on)
                    continue;
                rowLit = true;
                box.left = box.left < 0 ? x : std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = box.top < 0 ? y : box.top;
                box.bottom = y;
            }
            box.rows += rowLit ? 1 : 0;
        }
        return box;
    }

    static std::string Golden() { return qm::test::GoldenFolder("tests/ui/text/golden"); }

    // The same text in two fonts of the same face, one fresh (its glyphs packed at its page's
    // corner) and one whose page already holds other text (its glyphs on a later shelf), gives
    // the same pixels: a glyph looks the same wherever its page holds it.
    void ExpectTheSameTextAlikeWhereverItsGlyphsArePacked();

    TextTest::FontTable m_fonts;
    NiDX9RendererPtr m_renderer;
    std::vector<std::shared_ptr<CorvUi::LabelDef>> m_defs;
};

TEST_F(LabelFrameGlTest, AlignmentsWrappingCroppingStylesAndALink)
{
    Add("Left", "Sans", 4, 4, 120, 18, u"Left");
    Label& centre = Add("Centre", "Sans", 4, 24, 120, 18, u"Centre");
    centre.SetTextAlign("center", true);
    Label& right = Add("Right", "Sans", 4, 44, 120, 18, u"Right");
    right.SetTextAlign("right", true);
    Add("Wrapped", "Sans", 132, 4, 120, 40, u"Wrapped words run on to a second line",
        [](CorvUi::LabelDef& def) { def.wordwrap.Set(true); });
    Label& cropped = Add("Cropped", "Sans", 132, 48, 70, 18, u"Cropped label text");
    Add("Bold", "Bold", 4, 66, 80, 18, u"Bold");
    Add("Outline", "Outline", 88, 66, 80, 18, u"Outline");
    Add("Shadow", "Shadow", 172, 66, 80, 20, u"Shadow");
    Label& link =
        Add("Link", "Sans", 4, 96, 240, 18, u"Go ((LINK data=\"x\" text=\"there\" highlight=\"#FF4000\"))");
    link.SetTextColor(0.5f, 0.75f, 1.0f, 1.0f);
    ui->GetRootWindow()->ProcessLayout();
    // The mouse over the link's text lights it.
    bool lit = false;
    for (float x = 4.0f; x < 200.0f && !lit; x += 2.0f)
    {
        link.SetMousePosition(x, 104.0f);
        lit = link.GetHighlightedLink() == 0;
    }
    ASSERT_TRUE(lit);

    const qm::test::Image frame = Frame();
    ASSERT_EQ(frame.width, kLabelFrameWidth);

    const LitBox leftBox = Lit(frame, 4, 4, 124, 22);
    const LitBox centreBox = Lit(frame, 4, 24, 124, 42);
    const LitBox rightBox = Lit(frame, 4, 44, 124, 62);
    ASSERT_GE(leftBox.left, 0);
    ASSERT_GE(centreBox.left, 0);
    ASSERT_GE(rightBox.left, 0);
    EXPECT_LE(leftBox.left, 6);
    EXPECT_NEAR((centreBox.left + centreBox.right) / 2.0, 64.0, 3.0);
    EXPECT_GE(rightBox.right, 120);
    EXPECT_GT(rightBox.left, 60);
    // Two lines of the wrapped label, one of the cropped one ending in "...".
    const LitBox wrappedBox = Lit(frame, 132, 4, 252, 44);
    EXPECT_GT(wrappedBox.bottom - wrappedBox.top, 20);
    EXPECT_EQ(cropped.GetShownText().substr(cropped.GetShownText().size() - 3), u"...");
    EXPECT_LE(Lit(frame, 132, 48, 252, 66).right, 202);
    // The outline draws black around white strokes; the shadow lies down and to the right.
    EXPECT_GE(Lit(frame, 88, 66, 168, 84,
                  [](uint32_t rgb) { return (rgb >> 16) < 8 && ((rgb >> 8) & 0xFF) < 8 && (rgb & 0xFF) < 8; })
                  .rows,
              5);
    EXPECT_GE(Lit(frame, 172, 66, 252, 86, [](uint32_t rgb) { return (rgb & 0xFF) < 0x14; }).rows, 5);
    // The text in its colour, the link in its highlight.
    EXPECT_GE(
        Lit(frame, 4, 96, 40, 114, [](uint32_t rgb) { return (rgb & 0xFF) > 0xC0 && (rgb >> 16) < 0xA0; })
            .rows,
        5);
    EXPECT_GE(Lit(frame, 20, 96, 120, 114,
                  [](uint32_t rgb)
                  { return (rgb >> 16) > 0xC0 && ((rgb >> 8) & 0xFF) < 0x60 && (rgb & 0xFF) < 0x40; })
                  .rows,
              5);
    EXPECT_TRUE(qm::test::MatchesGolden(Golden(), "labels", frame));
}

void LabelFrameGlTest::ExpectTheSameTextAlikeWhereverItsGlyphsArePacked()
{
    AddFont("Fresh", "DejaVuSans.ttf", TextTest::kAntialias, 0, 0);
    AddFont("Used", "DejaVuSans.ttf", TextTest::kAntialias, 0, 0);
    Add("Filler", "Used", 4, 80, 250, 40, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz",
        [](CorvUi::LabelDef& def) { def.wordwrap.Set(true); });
    Frame();
    Label& fresh = Add("FreshText", "Fresh", 4, 4, 120, 18, u"(0/5) 15 gp");
    Label& used = Add("UsedText", "Used", 4, 40, 120, 18, u"(0/5) 15 gp");
    const qm::test::Image frame = Frame();
    ASSERT_EQ(frame.width, kLabelFrameWidth);

    const CorvUi::FreeTypeScreenFont::Glyph* freshFive = m_fonts.fonts["Fresh"]->GetGlyph(U'5');
    ASSERT_NE(freshFive, nullptr);
    const uint32_t freshRow = freshFive->pageY;
    const CorvUi::FreeTypeScreenFont::Glyph* usedFive = m_fonts.fonts["Used"]->GetGlyph(U'5');
    ASSERT_NE(usedFive, nullptr);
    ASSERT_NE(usedFive->pageY, freshRow) << "the glyphs must lie on different shelves";
    // The fresh font's first glyph sits in its page's corner.
    EXPECT_EQ(m_fonts.fonts["Fresh"]->GetGlyph(U'(')->pageX, 0u);
    EXPECT_EQ(m_fonts.fonts["Fresh"]->GetGlyph(U'(')->pageY, 0u);

    ASSERT_EQ(fresh.GetScreenX(), used.GetScreenX());
    int lit = 0;
    int differing = 0;
    std::string first;
    for (uint32_t y = 0; y < 18; ++y)
    {
        for (uint32_t x = 4; x < 124; ++x)
        {
            const uint32_t a = Rgb(frame, x, 4 + y);
            const uint32_t b = Rgb(frame, x, 40 + y);
            lit += (a & 0xFF) > 0x80 ? 1 : 0;
            if (a != b && differing++ == 0)
                first = std::to_string(x) + ", " + std::to_string(y);
        }
    }
    EXPECT_GT(lit, 40);
    EXPECT_EQ(differing, 0) << "first at " << first;
}

TEST_F(LabelFrameGlTest, TheSameTextIsDrawnAlikeWhereverItsGlyphsArePacked)
{
    ExpectTheSameTextAlikeWhereverItsGlyphsArePacked();
}

// Without the interface's shader the renderer's default material (the standard material, as in the
// client) draws the interface, and puts texels on pixel centres as well.
class LabelFrameWithoutShaderGlTest : public LabelFrameGlTest
{
protected:
    void SetUp() override
    {
        NiMaterialsLibrary::Startup();
        LabelFrameGlTest::SetUp();
        NiShaderFactory* factory = NiShaderFactory::GetInstance();
        ASSERT_NE(factory, nullptr);
        factory->RemoveAllLibraries();
        factory->RemoveShader(CorvUi::Renderer::kShaderName, 0);
    }
    void TearDown() override
    {
        LabelFrameGlTest::TearDown();
        NiMaterialsLibrary::Shutdown();
    }
};

TEST_F(LabelFrameWithoutShaderGlTest, TheSameTextIsDrawnAlikeWhereverItsGlyphsArePacked)
{
    ASSERT_EQ(NiShaderFactory::GetInstance()->RetrieveShader(CorvUi::Renderer::kShaderName, 0, false),
              nullptr);
    ExpectTheSameTextAlikeWhereverItsGlyphsArePacked();
}

} // namespace
