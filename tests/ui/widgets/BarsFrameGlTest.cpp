// A scroll window with its bar, a slider with ticks and two status bars, built from templates and
// drawn by the interface's render operation on the OpenGL device (Mesa llvmpipe), compared with
// their reference. The clipping of the scrolled rows, the thumb, the knob and the filled parts are
// checked from the frame itself too.
#include "tests/ui/render/UiRenderTestSupport.h"
#include "tests/ui/widgets/BarsTestSupport.h"
#include "tests/ui/widgets/WidgetFrameFixture.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/widgets/ScrollWindow.h"

#include <gtest/gtest.h>

namespace
{
using namespace BarsTest;
using uidraw::Rgb;

constexpr uint32_t kBarsFrameWidth = 192;
constexpr uint32_t kBarsFrameHeight = 128;

// Solid textures, by name and colour.
constexpr std::pair<const char*, uint32_t> kSolids[] = {
    {"Red", 0xFFFF0000u},   {"Green", 0xFF00C000u}, {"Blue", 0xFF0000FFu},  {"Orange", 0xFFFF8000u},
    {"Arrow", 0xFFFFFF00u}, {"Track", 0xFF606060u}, {"Thumb", 0xFFFFFFFFu}, {"Tick", 0xFF000000u},
    {"Knob", 0xFF00FFFFu},  {"Fill", 0xFF40E040u},
};

// A three-piece image of an 8 x 8 solid texture: ends of 2, a middle of 4.
std::string ThreePieces(const char* element, const char* name, const char* texture, bool vertical, int width,
                        int height)
{
    const char* first = vertical ? "top" : "left";
    const char* last = vertical ? "bottom" : "right";
    const char* First = vertical ? "Top" : "Left";
    const char* Last = vertical ? "Bottom" : "Right";
    return std::string("<") + element + " name=\"" + name + "\" texture=\"" + texture + "\">" +
           Size(width, height) + "<Sizes " + first + "=\"2\" middle=\"4\" " + last + "=\"2\"/><TexCoords><" +
           First + " x=\"0\" y=\"0\"/><Middle x=\"2\" y=\"2\"/><" + Last +
           " x=\"6\" y=\"6\"/></TexCoords></" + element + ">";
}

std::string Row(const char* name, const char* texture, int y)
{
    return std::string("<DynamicImage name=\"") + name + "\" texture=\"" + texture + "\">" + Size(64, 32) +
           TopLeftAt(0, y) + "</DynamicImage>";
}

class BarsFrameGlTest : public WidgetFrameFixture<BarsFixture>
{
protected:
    void SetUp() override
    {
        StartFrames(kBarsFrameWidth, kBarsFrameHeight);
        if (!HasFatalFailure())
            AddSolids(resources->GetFactory(), kSolids);
    }
};

TEST_F(BarsFrameGlTest, AScrolledWindowWithItsBarASliderAndTwoStatusBars)
{
    const std::string arrow = "<Button name=\"ArrowT\" backgroundtexture=\"Arrow\">" + Size(8, 8) +
                              "<TexCoords><Normal x=\"0\" y=\"0\"/></TexCoords></Button>";
    LoadTemplates(
        arrow + ThreePieces("VerticalResizeImage", "GutterT", "Track", true, 8, 8) +
        ThreePieces("VerticalResizeImage", "ThumbT", "Thumb", true, 8, 8) +
        ThreePieces("HorizontalResizeImage", "TrackT", "Track", false, 8, 8) +
        ThreePieces("HorizontalResizeImage", "FillT", "Fill", false, 8, 8) +
        "<DynamicImage name=\"TickT\" texture=\"Tick\">" + Size(2, 8) + "</DynamicImage>" +
        "<Button name=\"KnobT\" backgroundtexture=\"Knob\">" + Size(8, 8) +
        "<TexCoords><Normal x=\"0\" y=\"0\"/></TexCoords></Button>" +
        // 80 x 64 at (8, 24); four rows of 32 in a child 64 wide; the bar along the right edge.
        R"(<ScrollWindow name="Log" childscrollwindow="$parentChild" scrollbar="$parentBar" lineheight="8">)" +
        Size(80, 64) + TopLeftAt(8, 24) + "<Windows><Window name=\"$parentChild\">" + Size(64, 8) +
        TopLeftAt(0, 0) + "<Windows>" + Row("$parentA", "Red", 0) + Row("$parentB", "Green", 32) +
        Row("$parentC", "Blue", 64) + Row("$parentD", "Orange", 96) + "</Windows></Window>" +
        R"(<VerticalScrollbar name="$parentBar" up="ArrowT" down="ArrowT" thumb="ThumbT" gutter="GutterT">)" +
        Size(8, 8) +
        R"(<Anchors><Anchor point="topright" relativePoint="topright"/>
             <Anchor point="bottomright" relativePoint="bottomright"/></Anchors></VerticalScrollbar>)"
        "</Windows></ScrollWindow>" +
        R"(<SliderBar name="Volume" background="TrackT" tickmark="TickT" sliderbutton="KnobT" numticks="5">)" +
        Size(84, 8) + TopLeftAt(100, 16) + "</SliderBar>" +
        R"(<StatusBar name="Health" background="TrackT" foreground="FillT">)" + Size(84, 12) +
        TopLeftAt(100, 48) + R"(<ForegroundOffset x="2" y="2"/></StatusBar>)" +
        R"(<StatusBar name="Mana" background="TrackT" foreground="FillT" reverseFill="true">)" +
        Size(84, 12) + TopLeftAt(100, 72) + R"(<ForegroundOffset x="2" y="2"/></StatusBar>)");
    for (const char* name : {"Log", "Volume", "Health", "Mana"})
        Create(name);
    ui->Update(0.0f);
    ASSERT_TRUE(Run(R"(
        ScrollWindowSetOffset('Log', 32)
        SliderBarSetCurrentPosition('Volume', 0.5)
        StatusBarSetMaximumValue('Health', 10) StatusBarSetCurrentValue('Health', 5)
        StatusBarSetMaximumValue('Mana', 4) StatusBarSetCurrentValue('Mana', 1))"));
    auto* log = dynamic_cast<CorvUi::ScrollWindow*>(Find("Log"));
    ASSERT_NE(log, nullptr);
    ASSERT_FLOAT_EQ(log->GetContentSize(), 128.0f);

    const qm::test::Image frame = Frame();
    // The green and blue rows show; the red row scrolled above and the orange one below are cut.
    EXPECT_EQ(Rgb(frame, 20, 30), 0x00C000u);
    EXPECT_EQ(Rgb(frame, 20, 70), 0x0000FFu);
    EXPECT_NE(Rgb(frame, 20, 20), 0xFF0000u);
    EXPECT_NE(Rgb(frame, 20, 95), 0xFF8000u);
    // The bar: arrows at both ends, the thumb (24 of the 48 track pixels) halfway down the track.
    EXPECT_EQ(Rgb(frame, 84, 27), 0xFFFF00u);
    EXPECT_EQ(Rgb(frame, 84, 84), 0xFFFF00u);
    EXPECT_EQ(Rgb(frame, 84, 34), 0x606060u);
    EXPECT_EQ(Rgb(frame, 84, 45), 0xFFFFFFu);
    EXPECT_EQ(Rgb(frame, 84, 66), 0xFFFFFFu);
    EXPECT_EQ(Rgb(frame, 84, 78), 0x606060u);
    // The knob halfway along its travel of 76, over the middle tick.
    EXPECT_EQ(Rgb(frame, 142, 20), 0x00FFFFu);
    EXPECT_EQ(Rgb(frame, 104, 20), 0x000000u);
    // Health half filled from the left of its 80 inner pixels; mana a quarter from the right.
    EXPECT_EQ(Rgb(frame, 104, 54), 0x40E040u);
    EXPECT_EQ(Rgb(frame, 140, 54), 0x40E040u);
    EXPECT_EQ(Rgb(frame, 146, 54), 0x606060u);
    EXPECT_EQ(Rgb(frame, 180, 78), 0x40E040u);
    EXPECT_EQ(Rgb(frame, 160, 78), 0x606060u);
    EXPECT_TRUE(
        qm::test::MatchesGolden(qm::test::GoldenFolder("tests/ui/widgets/golden"), "scrolling_bars", frame));
}
} // namespace
