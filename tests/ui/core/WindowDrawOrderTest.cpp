// Drawing order: layers across attach order, the popable raise, children drawn first, hidden
// windows left out, and the effective alpha, font alpha, tint and clip handed to drawing.
#include "tests/ui/core/WindowTestSupport.h"

namespace
{
using namespace WindowTest;

class WindowDrawOrderTest : public WindowTreeTest
{
protected:
    std::vector<std::string> DrawOrder()
    {
        std::vector<CorvUi::WindowDrawItem> items;
        CorvUi::CollectDrawOrder(*m_root, items);
        std::vector<std::string> names;
        for (const auto& item : items)
            names.push_back(item.window->GetName());
        return names;
    }

    CorvUi::WindowDrawItem ItemOf(const std::string& name)
    {
        std::vector<CorvUi::WindowDrawItem> items;
        CorvUi::CollectDrawOrder(*m_root, items);
        for (const auto& item : items)
        {
            if (item.window->GetName() == name)
                return item;
        }
        ADD_FAILURE() << name << " not drawn";
        return {};
    }
};

using DrawNames = std::vector<std::string>;

TEST_F(WindowDrawOrderTest, LayersComeBeforeAttachOrder)
{
    auto parent = MakeDef("P", 100, 100);
    const std::pair<const char*, const char*> children[] = {
        {"A", ""},        {"B", "background"}, {"C", "popup"},
        {"D", "default"}, {"E", "overlay"},    {"F", "secondary"},
    };
    for (const auto& [name, layer] : children)
    {
        auto child = MakeDef(name, 10, 10);
        child->layer = layer;
        AddChildDef(*parent, child);
    }
    Build(*parent);
    EXPECT_EQ(DrawOrder(), (DrawNames{"Root", "P", "B", "A", "D", "F", "C", "E"}));

    Find("B").SetLayer(CorvUi::kLayerDefault);
    EXPECT_EQ(DrawOrder(), (DrawNames{"Root", "P", "A", "D", "B", "F", "C", "E"}));
    EXPECT_FALSE(Find("B").SetLayer(5));
    EXPECT_EQ(Find("B").GetLayer(), CorvUi::kLayerDefault);
}

TEST_F(WindowDrawOrderTest, PressOnPopableWindowRaisesItsTopLevelAncestor)
{
    auto first = MakeDef("First", 10, 10);
    AddChildDef(*first, MakeDef("FirstChild", 5, 5));
    Build(*first);
    auto second = MakeDef("Second", 10, 10);
    second->popable.Set(false);
    Build(*second);
    auto third = MakeDef("Third", 10, 10);
    Build(*third);
    EXPECT_EQ(DrawOrder(), (DrawNames{"Root", "First", "FirstChild", "Second", "Third"}));

    CorvUi::RaisePopable(Find("FirstChild"));
    EXPECT_EQ(DrawOrder(), (DrawNames{"Root", "Second", "Third", "First", "FirstChild"}));
    CorvUi::RaisePopable(Find("Second"));
    EXPECT_EQ(DrawOrder(), (DrawNames{"Root", "Second", "Third", "First", "FirstChild"}));
    CorvUi::RaisePopable(*m_root);
    EXPECT_EQ(DrawOrder(), (DrawNames{"Root", "Second", "Third", "First", "FirstChild"}));
}

TEST_F(WindowDrawOrderTest, DrawChildrenFirstAndHiddenWindows)
{
    auto button = MakeDef("Button", 10, 10);
    AddChildDef(*button, MakeDef("Label", 5, 5));
    AddChildDef(*button, MakeDef("Icon", 5, 5));
    Build(*button);
    auto hidden = MakeDef("Hidden", 10, 10);
    AddChildDef(*hidden, MakeDef("HiddenChild", 5, 5));
    Build(*hidden);
    Find("Hidden").SetShowing(false);
    static_cast<TestWindow&>(Find("Button")).drawChildrenFirst = true;
    EXPECT_EQ(DrawOrder(), (DrawNames{"Root", "Label", "Icon", "Button"}));

    // A child shown under a hidden parent stays invisible.
    Find("HiddenChild").SetShowing(true);
    EXPECT_TRUE(Find("HiddenChild").IsShowing());
    EXPECT_FALSE(Find("HiddenChild").IsVisible());
    EXPECT_EQ(DrawOrder(), (DrawNames{"Root", "Label", "Icon", "Button"}));
}

TEST_F(WindowDrawOrderTest, EffectiveValuesMultiplyDownTheTree)
{
    auto outer = MakeDef("Outer", 100, 100);
    AddAnchorDef(*outer, "topleft", "", "topleft", 10, 20);
    auto inner = MakeDef("Inner", 200, 200);
    AddChildDef(*outer, inner);
    AddChildDef(*inner, MakeDef("Leaf", 5, 5));
    Build(*outer);
    m_root->ProcessLayout();
    Find("Outer").SetAlpha(0.5f);
    Find("Outer").SetFontAlpha(0.8f);
    Find("Outer").SetTintColor(255, 128, 0, 255);
    Find("Inner").SetAlpha(0.5f);
    Find("Inner").SetTintColor(51, 255, 255, 255);
    static_cast<TestWindow&>(Find("Outer")).clips = true;

    const CorvUi::WindowDrawItem leaf = ItemOf("Leaf");
    EXPECT_FLOAT_EQ(leaf.alpha, 0.25f);
    EXPECT_FLOAT_EQ(leaf.fontAlpha, 0.8f);
    EXPECT_FLOAT_EQ(leaf.tint.r, 51.0f / 255.0f);
    EXPECT_FLOAT_EQ(leaf.tint.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(leaf.tint.b, 0.0f);
    EXPECT_TRUE(leaf.clipped);
    EXPECT_EQ(leaf.clip, (CorvUi::UiRect{10.0f, 20.0f, 110.0f, 120.0f}));
    const CorvUi::WindowDrawItem outerItem = ItemOf("Outer");
    EXPECT_FALSE(outerItem.clipped);
    EXPECT_FLOAT_EQ(outerItem.alpha, 0.5f);

    // Alpha and tint are clamped to their ranges.
    Find("Inner").SetAlpha(3.0f);
    Find("Inner").SetTintColor(-4, 400, 255, 255);
    EXPECT_FLOAT_EQ(Find("Inner").GetAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(Find("Inner").GetTintColor().r, 0.0f);
    EXPECT_FLOAT_EQ(Find("Inner").GetTintColor().g, 1.0f);
}
} // namespace
