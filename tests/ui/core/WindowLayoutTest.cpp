// Layout from anchors: every anchor point against every relative point, scaled offsets, two
// anchors sizing a window, empty, unknown and "$parent" relative windows, a cycle of anchors, and
// a resize moving what hangs on it in the same pass.
#include "tests/ui/core/WindowTestSupport.h"

#include <array>
#include <string_view>

namespace
{
using namespace WindowTest;

struct PointCase
{
    std::string_view name;
    float fx;
    float fy;
};

// The nine points as fractions of a rectangle; any other text is the top-left.
constexpr std::array<PointCase, 10> kPoints = {{
    {"top", 0.5f, 0.0f},
    {"bottom", 0.5f, 1.0f},
    {"left", 0.0f, 0.5f},
    {"right", 1.0f, 0.5f},
    {"center", 0.5f, 0.5f},
    {"TopLeft", 0.0f, 0.0f},
    {"topright", 1.0f, 0.0f},
    {"bottomleft", 0.0f, 1.0f},
    {"BOTTOMRIGHT", 1.0f, 1.0f},
    {"nowhere", 0.0f, 0.0f},
}};

class WindowLayoutTest : public WindowTreeTest
{
};

TEST_F(WindowLayoutTest, EachAnchorPointMeetsEachRelativePointWithScaledOffsets)
{
    auto targetDef = MakeDef("Target", 200, 100);
    AddAnchorDef(*targetDef, "topleft", "", "topleft", 100, 50);
    Build(*targetDef);
    for (const float scale : {1.0f, 1.5f})
    {
        for (const PointCase& point : kPoints)
        {
            for (const PointCase& relative : kPoints)
            {
                auto def = MakeDef("Mover", 40, 20);
                AddAnchorDef(*def, std::string(point.name), "Target", std::string(relative.name), 10, 6);
                CorvUi::Window& mover = Build(*def, scale);
                m_root->ProcessLayout();
                const float expectedX =
                    100.0f + relative.fx * 200.0f + 10.0f * scale - point.fx * 40.0f * scale;
                const float expectedY =
                    50.0f + relative.fy * 100.0f + 6.0f * scale - point.fy * 20.0f * scale;
                EXPECT_FLOAT_EQ(mover.GetScreenX(), expectedX)
                    << point.name << " to " << relative.name << " at scale " << scale;
                EXPECT_FLOAT_EQ(mover.GetScreenY(), expectedY)
                    << point.name << " to " << relative.name << " at scale " << scale;
                EXPECT_FLOAT_EQ(mover.GetScaledWidth(), 40.0f * scale);
                m_root->DestroyChild(mover);
            }
        }
    }
}

TEST_F(WindowLayoutTest, TwoAnchorsOnOppositeSidesSizeTheWindow)
{
    auto targetDef = MakeDef("Target", 200, 100);
    AddAnchorDef(*targetDef, "topleft", "", "topleft", 100, 50);
    Build(*targetDef);

    struct Case
    {
        const char* first;
        const char* second;
        float x, y, width, height; // pixels
    };
    // At scale 1.5 the window's own size is 40 x 20 layout units = 60 x 30 pixels.
    const Case cases[] = {
        {"topleft", "bottomright", 100.0f, 50.0f, 200.0f, 100.0f},
        {"bottomright", "topleft", 100.0f, 50.0f, 200.0f, 100.0f},
        {"left", "right", 100.0f, 50.0f + 50.0f - 15.0f, 200.0f, 30.0f},
        {"top", "bottom", 100.0f + 100.0f - 30.0f, 50.0f, 60.0f, 100.0f},
        {"topleft", "topright", 100.0f, 50.0f, 200.0f, 30.0f},
        {"topleft", "center", 100.0f, 50.0f, 60.0f, 30.0f}, // not opposite: the first places it
    };
    for (const Case& c : cases)
    {
        auto def = MakeDef("Spanner", 40, 20);
        AddAnchorDef(*def, c.first, "Target", c.first, 0, 0);
        AddAnchorDef(*def, c.second, "Target", c.second, 0, 0);
        CorvUi::Window& window = Build(*def, 1.5f);
        m_root->ProcessLayout();
        EXPECT_FLOAT_EQ(window.GetScreenX(), c.x) << c.first << "+" << c.second;
        EXPECT_FLOAT_EQ(window.GetScreenY(), c.y) << c.first << "+" << c.second;
        EXPECT_FLOAT_EQ(window.GetScaledWidth(), c.width) << c.first << "+" << c.second;
        EXPECT_FLOAT_EQ(window.GetScaledHeight(), c.height) << c.first << "+" << c.second;
        m_root->DestroyChild(window);
    }
}

TEST_F(WindowLayoutTest, SpanNeverGoesBelowTheMinimumSize)
{
    auto def = MakeDef("Squeezed", 10, 10);
    // Left edge at 300, right edge at 100: inverted.
    AddAnchorDef(*def, "left", "", "left", 300, 0);
    AddAnchorDef(*def, "right", "", "left", 100, 0);
    CorvUi::Window& window = Build(*def);
    window.SetMinimumSize(25.0f, 0.0f);
    m_root->ProcessLayout();
    EXPECT_FLOAT_EQ(window.GetScreenX(), 300.0f);
    EXPECT_FLOAT_EQ(window.GetScaledWidth(), 25.0f);
}

TEST_F(WindowLayoutTest, EmptyParentTokenAndUnknownRelativeWindowsMeanTheParent)
{
    auto frame = MakeDef("Frame", 300, 200);
    AddAnchorDef(*frame, "topleft", "", "topleft", 30, 40);
    auto empty = MakeDef("$parentEmpty", 10, 10);
    AddAnchorDef(*empty, "topleft", "", "topleft", 5, 5);
    auto token = MakeDef("$parentToken", 10, 10);
    AddAnchorDef(*token, "bottomright", "$parent", "bottomright", 0, 0);
    auto unknown = MakeDef("$parentUnknown", 10, 10);
    AddAnchorDef(*unknown, "topleft", "NoSuchWindow", "topleft", 7, 8);
    AddChildDef(*frame, empty);
    AddChildDef(*frame, token);
    AddChildDef(*frame, unknown);
    Build(*frame);
    m_root->ProcessLayout();

    EXPECT_FLOAT_EQ(Find("FrameEmpty").GetScreenX(), 35.0f);
    EXPECT_FLOAT_EQ(Find("FrameEmpty").GetScreenY(), 45.0f);
    EXPECT_FLOAT_EQ(Find("FrameToken").GetScreenX(), 30.0f + 300.0f - 10.0f);
    EXPECT_FLOAT_EQ(Find("FrameToken").GetScreenY(), 40.0f + 200.0f - 10.0f);
    EXPECT_FLOAT_EQ(Find("FrameUnknown").GetScreenX(), 37.0f);
    EXPECT_FLOAT_EQ(Find("FrameUnknown").GetScreenY(), 48.0f);

    // The missing window is reported once, not at every resolution.
    Find("FrameUnknown").ForceProcessAnchors();
    Find("Frame").SetDimensions(310.0f, 200.0f);
    m_root->ProcessLayout();
    ASSERT_EQ(m_host.log.lines.size(), 1u);
    EXPECT_EQ(m_host.log.lines[0].first, CorvUi::kUiLogFilterError);
    EXPECT_NE(m_host.log.lines[0].second.find("NoSuchWindow"), std::string::npos);
}

TEST_F(WindowLayoutTest, SiblingCycleEndsAgainstTheParentWithOneLogLine)
{
    auto first = MakeDef("First", 20, 20);
    AddAnchorDef(*first, "topleft", "Second", "bottomright", 1, 1);
    auto second = MakeDef("Second", 20, 20);
    AddAnchorDef(*second, "topleft", "First", "bottomright", 2, 2);
    Build(*first);
    Build(*second);
    m_root->ProcessLayout();

    // The anchor that closes the loop falls back to the parent; the other one still holds.
    CorvUi::Window& a = Find("First");
    CorvUi::Window& b = Find("Second");
    EXPECT_FLOAT_EQ(a.GetScreenX(), 1.0f + 800.0f);
    EXPECT_FLOAT_EQ(a.GetScreenY(), 1.0f + 600.0f);
    EXPECT_FLOAT_EQ(b.GetScreenX(), a.GetScreenX() + 20.0f + 2.0f);
    ASSERT_EQ(m_host.log.lines.size(), 1u);
    EXPECT_NE(m_host.log.lines[0].second.find("First"), std::string::npos);
    EXPECT_NE(m_host.log.lines[0].second.find("Second"), std::string::npos);

    // Laying them out again neither loops nor logs again.
    a.MarkLayoutDirty();
    m_root->ProcessLayout();
    a.ForceProcessAnchors();
    b.ForceProcessAnchors();
    EXPECT_EQ(m_host.log.lines.size(), 1u);
}

TEST_F(WindowLayoutTest, WindowAnchoredToItsOwnChildEnds)
{
    auto outer = MakeDef("Outer", 50, 50);
    AddAnchorDef(*outer, "topleft", "Inner", "bottomright", 0, 0);
    auto inner = MakeDef("Inner", 10, 10);
    AddAnchorDef(*inner, "topleft", "", "topleft", 3, 3);
    AddChildDef(*outer, inner);
    Build(*outer);
    m_root->ProcessLayout();
    EXPECT_FLOAT_EQ(Find("Outer").GetScreenX(), 800.0f);
    EXPECT_FLOAT_EQ(Find("Inner").GetScreenX(), 803.0f);
    EXPECT_EQ(m_host.log.lines.size(), 1u);
}

TEST_F(WindowLayoutTest, ParentResizeMovesAnchoredChildrenAndDependentsInTheSamePass)
{
    auto frame = MakeDef("Frame", 100, 100);
    AddAnchorDef(*frame, "topleft", "", "topleft", 10, 10);
    auto corner = MakeDef("Corner", 10, 10);
    AddAnchorDef(*corner, "bottomright", "$parent", "bottomright", -5, -5);
    AddChildDef(*frame, corner);
    Build(*frame);
    auto beside = MakeDef("Beside", 30, 30);
    AddAnchorDef(*beside, "topleft", "Corner", "topright", 0, 0);
    Build(*beside);
    m_root->ProcessLayout();
    EXPECT_FLOAT_EQ(Find("Corner").GetScreenX(), 10.0f + 100.0f - 5.0f - 10.0f);

    Find("Frame").SetDimensions(200.0f, 150.0f);
    EXPECT_TRUE(Find("Corner").IsLayoutDirty());
    m_root->ProcessLayout();
    EXPECT_FLOAT_EQ(Find("Corner").GetScreenX(), 10.0f + 200.0f - 5.0f - 10.0f);
    EXPECT_FLOAT_EQ(Find("Corner").GetScreenY(), 10.0f + 150.0f - 5.0f - 10.0f);
    EXPECT_FLOAT_EQ(Find("Beside").GetScreenX(), 10.0f + 200.0f - 5.0f);
    EXPECT_FLOAT_EQ(Find("Beside").GetScreenY(), 10.0f + 150.0f - 5.0f - 10.0f);
    EXPECT_FALSE(Find("Beside").IsLayoutDirty());
}

TEST_F(WindowLayoutTest, ScreenSizeChangeRelaysTheRoot)
{
    auto def = MakeDef("Pinned", 20, 20);
    AddAnchorDef(*def, "bottomright", "", "bottomright", 0, 0);
    CorvUi::Window& window = Build(*def);
    m_root->ProcessLayout();
    EXPECT_FLOAT_EQ(window.GetScreenX(), 780.0f);
    CorvUi::SetRootScreenSize(*m_root, 1024.0f, 768.0f);
    m_root->ProcessLayout();
    EXPECT_FLOAT_EQ(window.GetScreenX(), 1004.0f);
    EXPECT_FLOAT_EQ(window.GetScreenY(), 748.0f);
}

TEST_F(WindowLayoutTest, ClearAnchorsDetachesAndPlacesByTheOffset)
{
    auto target = MakeDef("Target", 50, 50);
    AddAnchorDef(*target, "topleft", "", "topleft", 100, 100);
    Build(*target);
    auto def = MakeDef("Follower", 10, 10);
    AddAnchorDef(*def, "topleft", "Target", "bottomright", 0, 0);
    CorvUi::Window& follower = Build(*def);
    m_root->ProcessLayout();
    EXPECT_FLOAT_EQ(follower.GetScreenX(), 150.0f);

    follower.SetOffsetFromParent(12.0f, 13.0f);
    follower.ClearAnchors();
    EXPECT_FLOAT_EQ(follower.GetOffsetX(), 0.0f);
    m_root->ProcessLayout();
    EXPECT_FLOAT_EQ(follower.GetScreenX(), 0.0f);
    // Detached: moving the old relative window leaves it alone.
    Find("Target").SetOffsetFromParent(5.0f, 5.0f);
    EXPECT_FALSE(follower.IsLayoutDirty());

    follower.SetOffsetFromParent(12.0f, 13.0f);
    follower.AddAnchor(CorvUi::WindowAnchor("center", "Target", "center", 0.0f, 0.0f));
    follower.ProcessAnchors();
    EXPECT_FLOAT_EQ(follower.GetScreenX(), 100.0f + 25.0f - 5.0f);
}

TEST_F(WindowLayoutTest, DestroyingTheRelativeWindowFallsBackToTheParent)
{
    auto target = MakeDef("Target", 50, 50);
    AddAnchorDef(*target, "topleft", "", "topleft", 100, 100);
    CorvUi::Window& targetWindow = Build(*target);
    auto def = MakeDef("Follower", 10, 10);
    AddAnchorDef(*def, "topleft", "Target", "bottomright", 0, 0);
    CorvUi::Window& follower = Build(*def);
    m_root->ProcessLayout();
    m_root->DestroyChild(targetWindow);
    EXPECT_TRUE(follower.IsLayoutDirty());
    m_root->ProcessLayout();
    // The top-left now sits on the parent's bottom-right.
    EXPECT_FLOAT_EQ(follower.GetScreenX(), 800.0f);
    EXPECT_FLOAT_EQ(follower.GetScreenY(), 600.0f);
}

TEST_F(WindowLayoutTest, ScalePropagatesToDescendantsAndMultipliesSizes)
{
    auto outer = MakeDef("Outer", 100, 50);
    AddChildDef(*outer, MakeDef("$parentInner", 10, 10));
    CorvUi::Window& window = Build(*outer, 1.5f);
    window.SetScale(2.0f, true);
    EXPECT_FLOAT_EQ(window.GetScale(), 3.0f);
    EXPECT_FLOAT_EQ(window.GetScaledWidth(), 300.0f);
    EXPECT_FLOAT_EQ(Find("OuterInner").GetScale(), 3.0f);
    EXPECT_FLOAT_EQ(Find("OuterInner").GetScaledHeight(), 30.0f);
    window.SetScale(1.0f, false);
    EXPECT_FLOAT_EQ(window.GetScale(), 1.5f);
    EXPECT_FLOAT_EQ(Find("OuterInner").GetScale(), 3.0f);
}
} // namespace
