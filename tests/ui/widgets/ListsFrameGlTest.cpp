// A list box scrolled by one entry and an open combo box over another window, built from
// templates and drawn by the interface's render operation on the OpenGL device (Mesa llvmpipe),
// compared with their reference. The rows' icons, the bar and the menu above the window under it
// are checked from the frame itself too.
#include "tests/ui/render/UiRenderTestSupport.h"
#include "tests/ui/widgets/BarsTestSupport.h"
#include "tests/ui/widgets/WidgetFrameFixture.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ComboBox.h"
#include "ui/widgets/ListBox.h"

#include <gtest/gtest.h>

namespace
{
using namespace BarsTest;
using uidraw::Rgb;

constexpr uint32_t kListsFrameWidth = 192;
constexpr uint32_t kListsFrameHeight = 128;

constexpr std::pair<const char*, uint32_t> kListsSolids[] = {
    {"icon000001", 0xFFFF0000u}, {"icon000002", 0xFF00C000u}, {"icon000003", 0xFF0000FFu},
    {"RowBg", 0xFF808080u},      {"Arrow", 0xFFFFFF00u},      {"Track", 0xFF404040u},
    {"Thumb", 0xFFFFFFFFu},      {"Sel", 0xFF000080u},        {"Item", 0xFFC0C0C0u},
    {"MenuBg", 0xFFFFFFFFu},     {"Under", 0xFFFF8000u},
};

std::string SolidButton(const char* name, const char* texture, int width, int height)
{
    return std::string("<Button name=\"") + name + "\" backgroundtexture=\"" + texture + "\">" +
           Size(width, height) + "<TexCoords><Normal x=\"0\" y=\"0\"/></TexCoords></Button>";
}

std::string SolidImage(const char* name, const char* texture, int width, int height, const std::string& at)
{
    return std::string("<DynamicImage name=\"") + name + "\" texture=\"" + texture + "\">" +
           Size(width, height) + at + "</DynamicImage>";
}

std::string ListsThreePieces(const char* name, const char* texture)
{
    return std::string("<VerticalResizeImage name=\"") + name + "\" texture=\"" + texture + "\">" +
           Size(8, 8) +
           R"(<Sizes top="2" middle="4" bottom="2"/><TexCoords><Top x="0" y="0"/><Middle x="2" y="2"/><Bottom x="6" y="6"/></TexCoords></VerticalResizeImage>)";
}

class ListsFrameGlTest : public WidgetFrameFixture<BarsFixture>
{
protected:
    void SetUp() override
    {
        StartFrames(kListsFrameWidth, kListsFrameHeight);
        if (!HasFatalFailure())
            AddSolids(resources->GetFactory(), kListsSolids);
    }
};

TEST_F(ListsFrameGlTest, AScrolledListAndAnOpenComboBoxAboveAnotherWindow)
{
    const std::string windows =
        // Rows of 88 x 20, 4 apart, each a grey button with a 16 x 16 icon; an 8-pixel bar.
        SolidButton("ArrowT", "Arrow", 8, 8) + ListsThreePieces("GutterT", "Track") +
        ListsThreePieces("ThumbT", "Thumb") +
        R"(<VerticalScrollbar name="BarT" up="ArrowT" down="ArrowT" thumb="ThumbT" gutter="GutterT">)" +
        Size(8, 8) + "</VerticalScrollbar>" + R"(<Button name="RowT" backgroundtexture="RowBg">)" +
        Size(88, 20) + "<TexCoords><Normal x=\"0\" y=\"0\"/></TexCoords><Windows>" +
        SolidImage("$parentIcon", "", 16, 16, TopLeftAt(2, 2)) + "</Windows></Button>" +
        R"(<ListBox name="Skills" rowdef="RowT" scrollbar="BarT" visiblerows="4" rowspacing="4">)" +
        Size(100, 92) + TopLeftAt(8, 8) +
        R"(<ListData table="SkillIcons"><ListColumns><ListColumn windowname="Icon" variable="icon" format="icon"/></ListColumns></ListData></ListBox>)" +
        // A window the menu opens over, then the combo box.
        SolidImage("Under", "Under", 64, 60, TopLeftAt(120, 30)) + SolidButton("SelT", "Sel", 64, 16) +
        SolidButton("ItemT", "Item", 60, 12) + SolidImage("MenuBgT", "MenuBg", 8, 8, "") +
        R"(<ComboBox name="Choice" selectedbutton="SelT" menuitembutton="ItemT" menubackground="MenuBgT">)" +
        Size(64, 16) + TopLeftAt(120, 8) + R"(<MenuButtonOffset x="2" y="2"/></ComboBox>)";
    ASSERT_TRUE(working.Folder().WriteFile(
        "ui/frame.xml",
        R"(<I><Assets><Icon id="1" texture="i/none.dds" x="0" y="0"/>)"
        R"(<Icon id="2" texture="i/none.dds" x="0" y="0"/><Icon id="3" texture="i/none.dds" x="0" y="0"/>)"
        "</Assets><Windows>" +
            windows + "</Windows></I>"));
    ASSERT_TRUE(resources->LoadResources("ui", "ui", "frame.xml"));
    ASSERT_TRUE(Run("SkillIcons = {} for i = 1, 6 do SkillIcons[i] = { icon = (i - 1) % 3 + 1 } end"));
    for (const char* name : {"Skills", "Under", "Choice"})
        Create(name);
    ui->Update(0.0f);
    ASSERT_TRUE(
        Run("for _, t in ipairs({'A', 'B', 'C'}) do ComboBoxAddMenuItem('Choice', towstring(t)) end"));
    // One notch down the list: entries 2 to 5; a click on the box opens its menu.
    ASSERT_TRUE(ui->MouseWheel(0, -1, 40.0f, 40.0f));
    ui->GetRootWindow()->ProcessLayout();
    ASSERT_TRUE(ui->LButtonDown(0, 150.0f, 14.0f));
    ui->LButtonUp(0, 150.0f, 14.0f);
    ui->MouseMove(4.0f, 124.0f);
    auto* combo = dynamic_cast<CorvUi::ComboBox*>(Find("Choice"));
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(combo->IsMenuOpen());

    const qm::test::Image frame = Frame();
    // Row icons green, blue, red, green on grey rows.
    EXPECT_EQ(Rgb(frame, 17, 17), 0x00C000u);
    EXPECT_EQ(Rgb(frame, 17, 41), 0x0000FFu);
    EXPECT_EQ(Rgb(frame, 17, 65), 0xFF0000u);
    EXPECT_EQ(Rgb(frame, 17, 89), 0x00C000u);
    EXPECT_EQ(Rgb(frame, 60, 18), 0x808080u);
    EXPECT_EQ(Rgb(frame, 60, 30), Rgb(frame, 2, 2));
    // The bar: arrows at both ends, the thumb a quarter of the way down its track.
    EXPECT_EQ(Rgb(frame, 104, 11), 0xFFFF00u);
    EXPECT_EQ(Rgb(frame, 104, 96), 0xFFFF00u);
    EXPECT_EQ(Rgb(frame, 104, 40), 0xFFFFFFu);
    EXPECT_EQ(Rgb(frame, 104, 88), 0x404040u);
    // The box, and its menu above the window under it: white around three light grey entries.
    EXPECT_EQ(Rgb(frame, 150, 14), 0x000080u);
    EXPECT_EQ(Rgb(frame, 121, 25), 0xFFFFFFu);
    EXPECT_EQ(Rgb(frame, 150, 31), 0xC0C0C0u);
    EXPECT_EQ(Rgb(frame, 150, 55), 0xC0C0C0u);
    EXPECT_EQ(Rgb(frame, 150, 62), 0xFFFFFFu);
    EXPECT_EQ(Rgb(frame, 150, 80), 0xFF8000u);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/ui/widgets/golden"), "lists_combo", frame));
}
} // namespace
