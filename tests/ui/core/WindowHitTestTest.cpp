// The window under the mouse: topmost first, skipinput and handleinput passed over with their
// children still tested, the top-level pass-through flag, clipping and hidden ancestors.
#include "tests/ui/core/WindowTestSupport.h"

namespace
{
using namespace WindowTest;

class WindowHitTestTest : public WindowTreeTest
{
protected:
    // Root 800 x 600. Pixel rectangles (left, top, right, bottom):
    //   Backdrop (0, 0, 50, 50)
    //   Panel (100, 100, 400, 400)
    //     Button (110, 110, 160, 160)
    //     Overlay (100, 100, 400, 400), popup layer, skipinput
    //     Inert (200, 200, 300, 300), handleinput false
    //       InertChild (210, 210, 230, 230)
    //     Clipper (300, 100, 400, 150), clips its children
    //       Clipped (350, 100, 450, 150)
    //     HiddenParent (100, 300, 150, 350), hidden
    //       UnderHidden (100, 300, 150, 350)
    void SetUp() override
    {
        auto backdrop = MakeDef("Backdrop", 50, 50);
        Build(*backdrop);

        auto panel = MakeDef("Panel", 300, 300);
        AddAnchorDef(*panel, "topleft", "", "topleft", 100, 100);
        auto button = MakeDef("Button", 50, 50);
        AddAnchorDef(*button, "topleft", "", "topleft", 10, 10);
        auto overlay = MakeDef("Overlay", 300, 300);
        overlay->layer = "popup";
        overlay->skipinput.Set(true);
        auto inert = MakeDef("Inert", 100, 100);
        inert->handleinput.Set(false);
        AddAnchorDef(*inert, "topleft", "", "topleft", 100, 100);
        auto inertChild = MakeDef("InertChild", 20, 20);
        AddAnchorDef(*inertChild, "topleft", "", "topleft", 10, 10);
        AddChildDef(*inert, inertChild);
        auto clipper = MakeDef("Clipper", 100, 50);
        AddAnchorDef(*clipper, "topleft", "", "topleft", 200, 0);
        auto clipped = MakeDef("Clipped", 100, 50);
        AddAnchorDef(*clipped, "topleft", "", "topleft", 50, 0);
        AddChildDef(*clipper, clipped);
        auto hiddenParent = MakeDef("HiddenParent", 50, 50);
        AddAnchorDef(*hiddenParent, "topleft", "", "topleft", 0, 200);
        AddChildDef(*hiddenParent, MakeDef("UnderHidden", 50, 50));
        for (const auto& child : {button, overlay, inert, clipper, hiddenParent})
            AddChildDef(*panel, child);
        Build(*panel);

        static_cast<TestWindow&>(Find("Clipper")).clips = true;
        Find("HiddenParent").SetShowing(false);
        m_root->ProcessLayout();
    }

    std::string HitName(float x, float y, bool passThrough)
    {
        return CorvUi::HitTestWindows(*m_root, x, y, passThrough).GetName();
    }
};

TEST_F(WindowHitTestTest, FindsTheTopmostWindowThatTakesInput)
{
    struct Case
    {
        float x, y;
        bool passThrough;
        const char* expected;
        const char* why;
    };
    const Case cases[] = {
        {5, 5, true, "Backdrop", "a plain top-level window"},
        {700, 500, true, "Root", "nothing hit gives the root"},
        {120, 120, true, "Button", "the skipinput overlay above is passed over"},
        {150, 250, true, "Panel", "the skipinput overlay ends at the parent"},
        {205, 205, true, "Panel", "a window without handleinput is not hit"},
        {215, 215, true, "InertChild", "the children of a window without handleinput still are"},
        {360, 120, true, "Clipped", "inside the clip"},
        {420, 120, true, "Root", "a point in the clipped-away part of a child"},
        {120, 320, true, "Panel", "the child of a hidden window"},
        {120, 120, false, "Panel", "without pass-through a top-level window answers for its children"},
        {215, 215, false, "Panel", "without pass-through"},
        {5, 5, false, "Backdrop", "without pass-through, a window without children"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitName(c.x, c.y, c.passThrough), c.expected) << c.why << " at " << c.x << ", " << c.y;
}

TEST_F(WindowHitTestTest, ShowingTheHiddenParentMakesItsChildTheHit)
{
    Find("HiddenParent").SetShowing(true);
    EXPECT_EQ(HitName(120, 320, true), "UnderHidden");
    Find("Panel").SetShowing(false);
    EXPECT_EQ(HitName(120, 320, true), "Root");
}

TEST_F(WindowHitTestTest, TheLaterAttachedOrHigherLayerSiblingWins)
{
    auto over = MakeDef("Over", 50, 50);
    Build(*over);
    m_root->ProcessLayout();
    EXPECT_EQ(HitName(5, 5, true), "Over");
    Find("Over").SetLayer(CorvUi::kLayerBackground);
    EXPECT_EQ(HitName(5, 5, true), "Backdrop");
}

TEST_F(WindowHitTestTest, DrawChildrenFirstPutsTheWindowAboveItsChildren)
{
    static_cast<TestWindow&>(Find("Panel")).drawChildrenFirst = true;
    EXPECT_EQ(HitName(120, 120, true), "Panel");
}
} // namespace
