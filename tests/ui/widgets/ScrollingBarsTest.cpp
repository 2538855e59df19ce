// Scrollbars, scroll windows, slider bars and status bars built by the window factory from
// templates, driven by the wheel, the mouse, scripts and the UI update.
#include "tests/ui/widgets/BarsTestSupport.h"
#include "ui/core/WindowTree.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ResizeImage.h"
#include "ui/widgets/ScrollWindow.h"
#include "ui/widgets/Scrollbar.h"
#include "ui/widgets/SliderBar.h"
#include "ui/widgets/StatusBar.h"

#include <cmath>

namespace
{
using namespace BarsTest;
using CorvUi::Scrollbar;
using CorvUi::ScrollWindow;
using CorvUi::SliderBar;
using CorvUi::StatusBar;
using CorvUi::Window;

constexpr const char* kRecorders = R"(
Scrolls = {}
BarMoves = {}
Slides = {}
function Rec_Scroll(offset) Scrolls[#Scrolls + 1] = offset end
function Rec_Bar(position) BarMoves[#BarMoves + 1] = position end
function Rec_Slide(position) Slides[#Slides + 1] = position end
)";

// Arrows of 10 x 10, a thumb of at least 12, a bar template with its own position event.
std::string ScrollbarParts()
{
    return "<Button name=\"ArrowT\">" + Size(10, 10) + "</Button>" +
           "<VerticalResizeImage name=\"VThumbT\">" + Size(10, 12) + "</VerticalResizeImage>" +
           "<VerticalResizeImage name=\"VGutterT\">" + Size(10, 10) + "</VerticalResizeImage>" +
           "<HorizontalResizeImage name=\"HGutterT\">" + Size(10, 10) + "</HorizontalResizeImage>" +
           R"(<VerticalScrollbar name="VBarT" up="ArrowT" down="ArrowT" thumb="VThumbT" gutter="VGutterT">)" +
           Size(10, 100) +
           R"(<EventHandlers><EventHandler event="OnScrollPosChanged" function="Rec_Bar"/></EventHandlers>)"
           "</VerticalScrollbar>"
           R"(<HorizontalScrollbar name="MixedBar" up="ArrowT" down="NoSuchButton" thumb="VThumbT" gutter="HGutterT">)" +
           Size(100, 10) + "</HorizontalScrollbar>";
}

// A scroll window of 100 x 200 at (x, y) whose child's content reaches `content` and whose bar
// runs along its right edge.
std::string ScrollWindowText(const std::string& name, int x, int y, int content, const std::string& extra)
{
    return "<ScrollWindow name=\"" + name + R"(" childscrollwindow="$parentChild" scrollbar="$parentBar" )" +
           extra + ">" + Size(100, 200) + TopLeftAt(x, y) +
           R"(<EventHandlers><EventHandler event="OnScrollPosChanged" function="Rec_Scroll"/></EventHandlers>)"
           "<Windows><Window name=\"$parentChild\">" +
           Size(80, 10) + TopLeftAt(0, 0) + "<Windows><Window name=\"$parentLast\">" + Size(10, 10) +
           TopLeftAt(0, content - 10) + "</Window></Windows></Window>" +
           R"(<VerticalScrollbar name="$parentBar" inherits="VBarT"><Anchors>
                <Anchor point="topright" relativePoint="topright"/>
                <Anchor point="bottomright" relativePoint="bottomright"/></Anchors></VerticalScrollbar>)"
           "</Windows></ScrollWindow>";
}

class ScrollingBarsTest : public BarsFixture
{
protected:
    void SetUp() override
    {
        BarsFixture::SetUp();
        ASSERT_TRUE(Run(kRecorders));
        LoadTemplates(ScrollbarParts() +
                      ScrollWindowText("Log", 50, 50, 1000, R"(lineheight="20" movable="true")") +
                      ScrollWindowText("Short", 300, 50, 150, "") +
                      ScrollWindowText("Kept", 450, 50, 150, R"(autoHideScrollBar="0")"));
    }

    // The log window after its first update measured its content.
    ScrollWindow& Log()
    {
        ScrollWindow& log = Create<ScrollWindow>("Log");
        ui->Update(0.016f);
        ui->GetRootWindow()->ProcessLayout();
        return log;
    }
};

TEST_F(ScrollingBarsTest, TheFactoryBuildsTheBarWithItsPartsAndReplacesParentInTheNames)
{
    ScrollWindow& log = Log();
    EXPECT_EQ(log.GetScrollChildName(), "LogChild");
    EXPECT_EQ(log.GetScrollbarName(), "LogBar");
    EXPECT_EQ(log.GetScrollChild(), Find("LogChild"));
    Scrollbar* bar = log.GetScrollbar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar, Find("LogBar"));
    EXPECT_TRUE(bar->IsVertical());
    EXPECT_EQ(bar->GetUpButton(), Find("LogBarUpButton"));
    EXPECT_EQ(bar->GetDownButton(), Find("LogBarDownButton"));
    EXPECT_EQ(bar->GetThumb(), Find("LogBarThumb"));
    EXPECT_EQ(bar->GetGutter(), Find("LogBarGutter"));
    EXPECT_FLOAT_EQ(log.GetLineStep(), 20.0f);
    EXPECT_TRUE(log.AutoHidesScrollbar());
    // The bar spans the window's right edge; its arrows sit at its two ends, the gutter between.
    EXPECT_FLOAT_EQ(bar->GetScreenX(), 140.0f);
    EXPECT_FLOAT_EQ(bar->GetHeight(), 200.0f);
    EXPECT_FLOAT_EQ(bar->GetUpButton()->GetScreenY(), 50.0f);
    EXPECT_FLOAT_EQ(bar->GetDownButton()->GetScreenY(), 240.0f);
    EXPECT_FLOAT_EQ(bar->GetGutter()->GetScreenY(), 60.0f);
    EXPECT_FLOAT_EQ(bar->GetGutter()->GetHeight(), 180.0f);

    // A horizontal bar whose thumb names a vertical image gets no thumb; a missing button template
    // gives no button.
    auto& mixed = Create<Scrollbar>("MixedBar");
    EXPECT_FALSE(mixed.IsVertical());
    EXPECT_EQ(mixed.GetThumb(), nullptr);
    EXPECT_NE(mixed.GetGutter(), nullptr);
    EXPECT_NE(mixed.GetUpButton(), nullptr);
    EXPECT_EQ(mixed.GetDownButton(), nullptr);
}

TEST_F(ScrollingBarsTest, WheelAndScriptsMoveTheOffsetInsideItsRange)
{
    ScrollWindow& log = Log();
    Scrollbar& bar = *log.GetScrollbar();
    EXPECT_FLOAT_EQ(log.GetContentSize(), 1000.0f);
    EXPECT_FLOAT_EQ(log.GetMaxOffset(), 800.0f);
    EXPECT_TRUE(bar.IsShowing());

    // Three notches toward the user scroll three lines down; the child moves up with its content.
    EXPECT_TRUE(ui->MouseWheel(0, -3, 90.0f, 100.0f));
    EXPECT_FLOAT_EQ(log.GetOffset(), 60.0f);
    ui->GetRootWindow()->ProcessLayout();
    EXPECT_FLOAT_EQ(Find("LogChild")->GetScreenY(), 50.0f - 60.0f);
    EXPECT_FLOAT_EQ(Find("LogChildLast")->GetScreenY(), 50.0f + 990.0f - 60.0f);
    EXPECT_FLOAT_EQ(bar.GetPosition(), 60.0f);
    EXPECT_TRUE(ui->MouseWheel(0, 1, 90.0f, 100.0f));
    EXPECT_FLOAT_EQ(log.GetOffset(), 40.0f);

    // The end clamps; setting the offset it already has raises nothing.
    ASSERT_TRUE(Run("ScrollWindowSetOffset('Log', 5000)"));
    EXPECT_EQ(Number("ScrollWindowGetOffset('Log')"), 800.0);
    EXPECT_EQ(Number("ScrollWindowGetMaxOffset('Log')"), 800.0);
    ASSERT_TRUE(Run("ScrollWindowSetOffset('Log', 800)"));
    EXPECT_TRUE(ui->MouseWheel(0, -1, 90.0f, 100.0f));
    ASSERT_TRUE(Run("ScrollWindowSetOffset('Log', -5)"));
    EXPECT_EQ(Global("table.concat(Scrolls, ' ')"), "60 40 800 0");
    // The bar driving the window leaves the event to it.
    EXPECT_EQ(Global("#BarMoves"), "0");
    // The thumb follows: at the end of the track, then back at its start.
    EXPECT_FLOAT_EQ(bar.GetThumbStart(), 0.0f);
}

TEST_F(ScrollingBarsTest, TheThumbIsViewOverContentOfTheTrackButNeverBelowItsTemplate)
{
    ScrollWindow& log = Log();
    Scrollbar& bar = *log.GetScrollbar();
    EXPECT_FLOAT_EQ(bar.GetTrackLength(), 180.0f);
    EXPECT_FLOAT_EQ(bar.GetThumbLength(), 180.0f * 200.0f / 1000.0f);
    log.SetOffset(400.0f);
    EXPECT_FLOAT_EQ(bar.GetThumbStart(), (180.0f - 36.0f) / 2.0f);

    // Content that grew after a script changed the child is measured on request.
    ASSERT_TRUE(Run("WindowSetDimensions('LogChild', 80, 100000) ScrollWindowUpdateScrollRect('Log')"));
    EXPECT_FLOAT_EQ(log.GetContentSize(), 100000.0f);
    EXPECT_FLOAT_EQ(bar.GetThumbLength(), 12.0f);
    // The offset stays where it was; the thumb moves to its share of the longer range.
    EXPECT_FLOAT_EQ(log.GetOffset(), 400.0f);
    EXPECT_FLOAT_EQ(bar.GetThumbStart(), (180.0f - 12.0f) * 400.0f / (100000.0f - 200.0f));
}

TEST_F(ScrollingBarsTest, ContentThatFitsHidesAnAutoHideBarAndKeepsTheOffsetAtZero)
{
    ScrollWindow& shortWindow = Create<ScrollWindow>("Short");
    ScrollWindow& kept = Create<ScrollWindow>("Kept");
    ui->Update(0.016f);
    EXPECT_FLOAT_EQ(shortWindow.GetContentSize(), 150.0f);
    EXPECT_FLOAT_EQ(shortWindow.GetMaxOffset(), 0.0f);
    EXPECT_FALSE(shortWindow.GetScrollbar()->IsShowing());
    // lineheight absent (0) steps by 1; nothing to scroll keeps the offset at 0, and the wheel still
    // ends at the scroll window.
    EXPECT_FLOAT_EQ(shortWindow.GetLineStep(), 1.0f);
    EXPECT_TRUE(ui->MouseWheel(0, -3, 340.0f, 100.0f));
    shortWindow.SetOffset(30.0f);
    EXPECT_FLOAT_EQ(shortWindow.GetOffset(), 0.0f);
    EXPECT_EQ(Global("#Scrolls"), "0");
    // autoHideScrollBar="0": the bar stays.
    EXPECT_FALSE(kept.AutoHidesScrollbar());
    EXPECT_TRUE(kept.GetScrollbar()->IsShowing());
    EXPECT_FLOAT_EQ(kept.GetScrollbar()->GetThumbLength(), 180.0f);

    // Content that grows past the view shows the bar again.
    ASSERT_TRUE(Run("WindowSetDimensions('ShortChild', 80, 400) ScrollWindowUpdateScrollRect('Short')"));
    EXPECT_TRUE(shortWindow.GetScrollbar()->IsShowing());
    EXPECT_FLOAT_EQ(shortWindow.GetMaxOffset(), 200.0f);
}

TEST_F(ScrollingBarsTest, ArrowsStepALineAndTheGutterAView)
{
    ScrollWindow& log = Log();
    // The down arrow (bottom 10 pixels of the bar), then the up arrow.
    ui->LButtonDown(0, 145.0f, 245.0f);
    ui->LButtonUp(0, 145.0f, 245.0f);
    EXPECT_FLOAT_EQ(log.GetOffset(), 20.0f);
    ui->LButtonDown(0, 145.0f, 55.0f);
    ui->LButtonUp(0, 145.0f, 55.0f);
    EXPECT_FLOAT_EQ(log.GetOffset(), 0.0f);
    // The gutter below the thumb (60 to 96), then above it (96 to 132 at offset 200).
    ui->LButtonDown(0, 145.0f, 200.0f);
    ui->LButtonUp(0, 145.0f, 200.0f);
    EXPECT_FLOAT_EQ(log.GetOffset(), 200.0f);
    ui->GetRootWindow()->ProcessLayout();
    EXPECT_FLOAT_EQ(log.GetScrollbar()->GetThumb()->GetScreenY(), 60.0f + 36.0f);
    ui->LButtonDown(0, 145.0f, 70.0f);
    ui->LButtonUp(0, 145.0f, 70.0f);
    EXPECT_FLOAT_EQ(log.GetOffset(), 0.0f);
    EXPECT_EQ(Global("table.concat(Scrolls, ' ')"), "20 0 200 0");
}

TEST_F(ScrollingBarsTest, DraggingTheThumbScrollsTheContentAndLeavesTheWindowInPlace)
{
    ScrollWindow& log = Log();
    Window* child = Find("LogChild");
    // Press inside the thumb (60 to 96) and drag it down 72 of its 144 free pixels.
    EXPECT_TRUE(ui->LButtonDown(0, 145.0f, 70.0f));
    ui->MouseMove(145.0f, 142.0f);
    EXPECT_FLOAT_EQ(log.GetOffset(), 400.0f);
    ui->GetRootWindow()->ProcessLayout();
    EXPECT_FLOAT_EQ(child->GetScreenY(), 50.0f - 400.0f);
    EXPECT_FLOAT_EQ(log.GetScrollbar()->GetThumb()->GetScreenY(), 60.0f + 72.0f);
    // Beyond either end the thumb stops there.
    ui->MouseMove(150.0f, 1000.0f);
    EXPECT_FLOAT_EQ(log.GetOffset(), 800.0f);
    ui->MouseMove(130.0f, 0.0f);
    EXPECT_FLOAT_EQ(log.GetOffset(), 0.0f);
    ui->LButtonUp(0, 130.0f, 0.0f);
    EXPECT_FALSE(log.GetScrollbar()->IsDraggingThumb());
    // The movable scroll window did not follow the drag.
    EXPECT_FLOAT_EQ(log.GetScreenX(), 50.0f);
    EXPECT_FLOAT_EQ(log.GetScreenY(), 50.0f);
    EXPECT_FALSE(log.IsMoving());
    EXPECT_EQ(Global("table.concat(Scrolls, ' ')"), "400 800 0");
    // After the release moves go nowhere.
    ui->MouseMove(145.0f, 200.0f);
    EXPECT_FLOAT_EQ(log.GetOffset(), 0.0f);
}

TEST_F(ScrollingBarsTest, AHandlerThatDestroysTheBarItMovedEndsThePressSafely)
{
    ScrollWindow& log = Log();
    ASSERT_TRUE(Run("function Rec_Scroll(offset) DestroyWindow('LogBar') end"));
    // A press on the gutter pages down; the scroll window's handler destroys the bar under the press.
    EXPECT_TRUE(ui->LButtonDown(0, 145.0f, 200.0f));
    EXPECT_EQ(Find("LogBar"), nullptr);
    EXPECT_EQ(log.GetScrollbar(), nullptr);
    EXPECT_FLOAT_EQ(log.GetOffset(), 200.0f);
    ui->MouseMove(145.0f, 220.0f);
    ui->LButtonUp(0, 145.0f, 220.0f);
    // Without its bar the window still scrolls.
    EXPECT_TRUE(ui->MouseWheel(0, -1, 90.0f, 100.0f));
    EXPECT_FLOAT_EQ(log.GetOffset(), 220.0f);
}

TEST_F(ScrollingBarsTest, TheContentIsClippedToTheScrollWindow)
{
    ScrollWindow& log = Log();
    EXPECT_TRUE(log.ClipsChildren());
    Window& root = *ui->GetRootWindow();
    // At 700 the last row lies below the window (y 340 to 350): the point does not hit it.
    log.SetOffset(700.0f);
    root.ProcessLayout();
    EXPECT_FLOAT_EQ(Find("LogChildLast")->GetScreenY(), 340.0f);
    EXPECT_EQ(&CorvUi::HitTestWindows(root, 55.0f, 345.0f, true), &root);
    // Scrolled into view it is hit.
    log.SetOffset(800.0f);
    root.ProcessLayout();
    EXPECT_EQ(&CorvUi::HitTestWindows(root, 55.0f, 245.0f, true), Find("LogChildLast"));
}

TEST_F(ScrollingBarsTest, AHorizontalScrollWindowScrollsItsChildLeftByLineWidths)
{
    LoadTemplates(
        "<Button name=\"ArrowT\">" + Size(10, 10) + "</Button><HorizontalResizeImage name=\"HThumbT\">" +
            Size(12, 10) + "</HorizontalResizeImage>" +
            R"(<HorizontalScrollWindow name="Strip" childscrollwindow="$parentRow" scrollbar="$parentBar" linewidth="10"
             lineheight="99">)" +
            Size(100, 40) + TopLeftAt(20, 400) + "<Windows><Window name=\"$parentRow\">" + Size(300, 30) +
            TopLeftAt(0, 0) + "</Window>" +
            R"(<HorizontalScrollbar name="$parentBar" up="ArrowT" down="ArrowT" thumb="HThumbT">)" +
            Size(100, 10) +
            R"(<Anchors><Anchor point="bottomleft" relativePoint="bottomleft"/></Anchors></HorizontalScrollbar>)"
            "</Windows></HorizontalScrollWindow>",
        "strip.xml");
    auto& strip = Create<ScrollWindow>("Strip");
    ui->Update(0.016f);
    EXPECT_TRUE(strip.IsHorizontal());
    EXPECT_EQ(strip.GetTypeId(), CorvUi::WindowType::kHorizontalScrollWindow);
    EXPECT_FLOAT_EQ(strip.GetLineStep(), 10.0f);
    EXPECT_FLOAT_EQ(strip.GetContentSize(), 300.0f);
    EXPECT_FLOAT_EQ(strip.GetMaxOffset(), 200.0f);
    EXPECT_TRUE(ui->MouseWheel(0, -2, 60.0f, 410.0f));
    EXPECT_FLOAT_EQ(strip.GetOffset(), 20.0f);
    ui->GetRootWindow()->ProcessLayout();
    EXPECT_FLOAT_EQ(Find("StripRow")->GetScreenX(), 0.0f);
    EXPECT_FLOAT_EQ(Find("StripRow")->GetScreenY(), 400.0f);
    // The bar runs along x: arrows at its ends, a thumb of 80 x 100 / 300 of the track.
    Scrollbar& bar = *strip.GetScrollbar();
    EXPECT_FALSE(bar.IsVertical());
    EXPECT_FLOAT_EQ(bar.GetTrackLength(), 80.0f);
    EXPECT_FLOAT_EQ(bar.GetThumbLength(), 80.0f / 3.0f);
    EXPECT_FLOAT_EQ(bar.GetDownButton()->GetScreenX(), 110.0f);
    EXPECT_FLOAT_EQ(bar.GetThumb()->GetScreenY(), 430.0f);
    // Its right arrow steps a line width.
    ui->LButtonDown(0, 115.0f, 435.0f);
    ui->LButtonUp(0, 115.0f, 435.0f);
    EXPECT_FLOAT_EQ(strip.GetOffset(), 30.0f);
}

TEST_F(ScrollingBarsTest, AScrollbarOverNoContentStaysAtZero)
{
    auto& bar = Create<Scrollbar>("VBarT");
    bar.SetRange(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(bar.GetMaxPosition(), 0.0f);
    EXPECT_FLOAT_EQ(bar.GetThumbLength(), bar.GetTrackLength());
    bar.SetPosition(5.0f);
    EXPECT_FLOAT_EQ(bar.GetPosition(), 0.0f);
    EXPECT_FLOAT_EQ(bar.GetThumbStart(), 0.0f);
    // Dragging a thumb that fills its track changes nothing.
    ui->LButtonDown(0, 5.0f, 20.0f);
    ui->MouseMove(5.0f, 60.0f);
    ui->LButtonUp(0, 5.0f, 60.0f);
    EXPECT_FLOAT_EQ(bar.GetPosition(), 0.0f);
    EXPECT_TRUE(std::isfinite(bar.GetThumbStart()));
    EXPECT_EQ(Global("#BarMoves"), "0");

    // A bar of its own raises its event for each change.
    bar.SetRange(100.0f, 300.0f);
    bar.SetPosition(50.0f);
    bar.SetPosition(500.0f);
    bar.SetPosition(200.0f);
    EXPECT_EQ(Global("table.concat(BarMoves, ' ')"), "50 200");
}

class SliderAndStatusBarTest : public BarsFixture
{
protected:
    void SetUp() override
    {
        BarsFixture::SetUp();
        ASSERT_TRUE(Run(kRecorders));
        const std::string handlers =
            R"(<EventHandlers><EventHandler event="OnSlide" function="Rec_Slide"/></EventHandlers>)";
        LoadTemplates(
            "<HorizontalResizeImage name=\"TrackT\">" + Size(10, 10) + "</HorizontalResizeImage>" +
            "<DynamicImage name=\"TickT\">" + Size(2, 6) + "</DynamicImage>" + "<Button name=\"KnobT\">" +
            Size(10, 10) + "</Button>" +
            R"(<SliderBar name="Volume" background="TrackT" tickmark="TickT" sliderbutton="KnobT"
                           numticks="5" locktoticks="true" movable="true">)" +
            Size(110, 10) + TopLeftAt(50, 300) + handlers + "</SliderBar>" +
            R"(<SliderBar name="Free" background="TrackT" tickmark="TickT" sliderbutton="KnobT"
                           numticks="0" orientation="Vertical" locktoticks="TRUE">)" +
            Size(110, 10) + TopLeftAt(50, 400) + handlers + "</SliderBar>" +
            R"(<SliderBar name="Upright" background="TrackT" sliderbutton="KnobT" orientation="vertical">)" +
            Size(10, 110) + TopLeftAt(300, 300) + "</SliderBar>" + "<HorizontalResizeImage name=\"EmptyT\">" +
            Size(10, 10) + "</HorizontalResizeImage>" + "<VerticalResizeImage name=\"UprightT\">" +
            Size(10, 10) + "</VerticalResizeImage>" +
            R"(<StatusBar name="Health" background="EmptyT" foreground="EmptyT">)" + Size(100, 10) +
            TopLeftAt(50, 500) + R"(<ForegroundOffset x="2" y="1"/></StatusBar>)" +
            R"(<StatusBar name="Mana" background="UprightT" foreground="EmptyT" reverseFill="TRUE"
                           interpolate="true">)" +
            Size(100, 10) + TopLeftAt(50, 520) + "</StatusBar>");
    }
};

TEST_F(SliderAndStatusBarTest, ASliderLockedToTicksSnapsAndRaisesOnSlideForEachChange)
{
    auto& slider = Create<SliderBar>("Volume");
    EXPECT_FALSE(slider.IsVertical());
    EXPECT_TRUE(slider.LocksToTicks());
    ASSERT_EQ(slider.GetTickWindows().size(), 5u);
    ASSERT_NE(slider.GetTrack(), nullptr);
    ASSERT_NE(slider.GetKnob(), nullptr);
    // Ticks under the knob's centre at each stop: the knob travels 100 of the 110.
    EXPECT_FLOAT_EQ(slider.GetTickWindows()[0]->GetScreenX(), 50.0f + 5.0f - 1.0f);
    EXPECT_FLOAT_EQ(slider.GetTickWindows()[4]->GetScreenX(), 50.0f + 100.0f + 5.0f - 1.0f);
    EXPECT_FLOAT_EQ(slider.GetTickWindows()[2]->GetScreenY(), 300.0f + 2.0f);

    ASSERT_TRUE(Run("SliderBarSetCurrentPosition('Volume', 0.3)"));
    EXPECT_EQ(Number("SliderBarGetCurrentPosition('Volume')"), 0.25);
    ASSERT_TRUE(Run("SliderBarSetCurrentPosition('Volume', 0.26)"));
    ASSERT_TRUE(Run("SliderBarSetCurrentPosition('Volume', 7)"));
    ui->GetRootWindow()->ProcessLayout();
    EXPECT_FLOAT_EQ(slider.GetKnob()->GetScreenX(), 150.0f);

    // Dragging the knob: from its end back by 60 pixels gives 0.4, snapped to 0.5.
    ui->LButtonDown(0, 155.0f, 305.0f);
    ui->MouseMove(95.0f, 305.0f);
    EXPECT_FLOAT_EQ(slider.GetPosition(), 0.5f);
    ui->LButtonUp(0, 95.0f, 305.0f);
    // A press on the track centres the knob there.
    ui->LButtonDown(0, 60.0f, 305.0f);
    ui->LButtonUp(0, 60.0f, 305.0f);
    EXPECT_FLOAT_EQ(slider.GetPosition(), 0.0f);
    // The movable slider stayed where it was.
    EXPECT_FLOAT_EQ(slider.GetScreenX(), 50.0f);
    EXPECT_EQ(Global("table.concat(Slides, ' ')"), "0.25 1 0.5 0");
}

TEST_F(SliderAndStatusBarTest, OrientationAndLockAreExactTextsAndNoTicksCountAsOne)
{
    auto& free = Create<SliderBar>("Free");
    EXPECT_FALSE(free.IsVertical());
    EXPECT_FALSE(free.LocksToTicks());
    EXPECT_EQ(free.GetTickCount(), 1);
    EXPECT_EQ(free.GetTickWindows().size(), 1u);
    free.SetPosition(0.3f);
    EXPECT_FLOAT_EQ(free.GetPosition(), 0.3f);

    auto& upright = Create<SliderBar>("Upright");
    EXPECT_TRUE(upright.IsVertical());
    EXPECT_TRUE(upright.GetTickWindows().empty());
    // Top is 0: dragging the knob down half its travel.
    ui->LButtonDown(0, 305.0f, 305.0f);
    ui->MouseMove(305.0f, 355.0f);
    ui->LButtonUp(0, 305.0f, 355.0f);
    EXPECT_FLOAT_EQ(upright.GetPosition(), 0.5f);
}

TEST_F(SliderAndStatusBarTest, TheFilledBarShowsCurrentOverMaximum)
{
    auto& health = Create<StatusBar>("Health");
    CorvUi::ThreePieceImage* filled = health.GetForeground();
    ASSERT_NE(filled, nullptr);
    ASSERT_NE(health.GetBackground(), nullptr);
    EXPECT_FALSE(filled->IsReverseFill());
    // The filled bar sits the offset inside the empty one on every side.
    EXPECT_FLOAT_EQ(filled->GetScreenX(), 52.0f);
    EXPECT_FLOAT_EQ(filled->GetScreenY(), 501.0f);
    EXPECT_FLOAT_EQ(filled->GetWidth(), 96.0f);
    EXPECT_FLOAT_EQ(filled->GetHeight(), 8.0f);
    EXPECT_FLOAT_EQ(health.GetBackground()->GetWidth(), 100.0f);

    struct Case
    {
        const char* script;
        float fill;
        double current;
    };
    const Case cases[] = {
        {"StatusBarSetMaximumValue('Health', 80)", 0.0f, 0.0},
        {"StatusBarSetCurrentValue('Health', 40)", 0.5f, 40.0},
        {"StatusBarSetCurrentValue('Health', 80)", 1.0f, 80.0},
        {"StatusBarSetCurrentValue('Health', 500)", 1.0f, 80.0},
        {"StatusBarSetCurrentValue('Health', -3)", 0.0f, 0.0},
        // An empty maximum shows an empty bar and keeps nothing above it.
        {"StatusBarSetCurrentValue('Health', 60) StatusBarSetMaximumValue('Health', 0)", 0.0f, 0.0},
        {"StatusBarSetCurrentValue('Health', 60)", 0.0f, 0.0},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(Run(c.script)) << c.script;
        EXPECT_FLOAT_EQ(filled->GetFillFraction(), c.fill) << c.script;
        EXPECT_EQ(Number("StatusBarGetCurrentValue('Health')"), c.current) << c.script;
    }
    EXPECT_EQ(Number("StatusBarGetMaximumValue('Health')"), 0.0);

    ASSERT_TRUE(Run("StatusBarSetForegroundTint('Health', 255, 128, 300)"));
    EXPECT_FLOAT_EQ(filled->GetTintColor().g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(filled->GetTintColor().b, 1.0f);
}

TEST_F(SliderAndStatusBarTest, AnInterpolatingBarMovesAtItsRatePerSecond)
{
    auto& mana = Create<StatusBar>("Mana");
    // The background names a vertical image: no empty bar; the filled one fills from the right.
    EXPECT_EQ(mana.GetBackground(), nullptr);
    ASSERT_NE(mana.GetForeground(), nullptr);
    EXPECT_TRUE(mana.GetForeground()->IsReverseFill());
    EXPECT_FLOAT_EQ(mana.GetInterpolationRate(), 150.0f);
    mana.SetMaximumValue(200.0f);
    mana.SetCurrentValue(150.0f);
    EXPECT_FLOAT_EQ(mana.GetCurrentValue(), 150.0f);
    EXPECT_FLOAT_EQ(mana.GetShownValue(), 0.0f);
    ui->Update(0.5f);
    EXPECT_FLOAT_EQ(mana.GetShownValue(), 75.0f);
    EXPECT_FLOAT_EQ(mana.GetForeground()->GetFillFraction(), 75.0f / 200.0f);
    ui->Update(0.5f);
    EXPECT_FLOAT_EQ(mana.GetShownValue(), 150.0f);
    ui->Update(0.5f);
    EXPECT_FLOAT_EQ(mana.GetShownValue(), 150.0f);
    // Down again at the same rate; a lower maximum takes the shown value with it at once.
    mana.SetCurrentValue(100.0f);
    ui->Update(0.1f);
    EXPECT_FLOAT_EQ(mana.GetShownValue(), 135.0f);
    mana.SetMaximumValue(50.0f);
    EXPECT_FLOAT_EQ(mana.GetShownValue(), 50.0f);
    EXPECT_FLOAT_EQ(mana.GetForeground()->GetFillFraction(), 1.0f);
}

TEST_F(SliderAndStatusBarTest, ScriptFunctionsCheckTheWindowKindAndLocks)
{
    Create<StatusBar>("Health");
    auto& volume = Create<SliderBar>("Volume");
    ASSERT_TRUE(Run("StatusBarSetCurrentValue('Volume', 3)"));
    EXPECT_TRUE(
        LogContains("Error in function call 'StatusBarSetCurrentValue': Window Volume is not a StatusBar"));
    ASSERT_TRUE(Run("SliderBarGetCurrentPosition('Health')"));
    EXPECT_TRUE(LogContains(
        "Error in function call 'SliderBarGetCurrentPosition': Window Health is not a SliderBar"));
    ASSERT_TRUE(Run("ScrollWindowGetOffset('Nobody')"));
    EXPECT_TRUE(LogContains("Error in function call 'ScrollWindowGetOffset': Window Nobody does not exist"));
    EXPECT_FALSE(Run("StatusBarSetCurrentValue('Health')"));

    volume.SetLocked(true);
    ASSERT_TRUE(Run("SliderBarSetCurrentPosition('Volume', 1)"));
    EXPECT_TRUE(LogContains("Error in function call 'SliderBarSetCurrentPosition': Window Volume is locked"));
    EXPECT_FLOAT_EQ(volume.GetPosition(), 0.0f);
    EXPECT_EQ(Number("SliderBarGetCurrentPosition('Volume')"), 0.0);
}
} // namespace
