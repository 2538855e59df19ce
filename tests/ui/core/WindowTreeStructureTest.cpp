// The tree itself: attaching and re-parenting (with the owner mod following the new parent),
// destruction children first, showing and visibility, sizes against the minimum, and the
// update and texture walks.
#include "tests/ui/core/WindowTestSupport.h"

namespace
{
using namespace WindowTest;

class WindowTreeStructureTest : public WindowTreeTest
{
};

TEST_F(WindowTreeStructureTest, ReparentedWindowTakesItsNewParentsOwner)
{
    RecordingOwner firstMod;
    RecordingOwner secondMod;
    auto home = MakeDef("Home", 10, 10);
    AddChildDef(*home, MakeDef("Mover", 5, 5));
    CorvUi::Window* homeWindow = BuildUnder(*m_root, *home, &m_host, 1.0f, &firstMod);
    CorvUi::Window* away = BuildUnder(*m_root, *MakeDef("Away", 10, 10), &m_host, 1.0f, &secondMod);
    ASSERT_TRUE(homeWindow && away);
    EXPECT_EQ(firstMod.calls, (std::vector<std::string>{"register Home", "register Mover"}));

    CorvUi::Window& mover = Find("Mover");
    ASSERT_TRUE(mover.SetParent(*away));
    EXPECT_EQ(mover.GetParent(), away);
    EXPECT_EQ(mover.GetOwner(), &secondMod);
    EXPECT_TRUE(homeWindow->GetChildren().empty());
    ASSERT_EQ(away->GetChildren().size(), 1u);
    EXPECT_EQ(firstMod.calls.back(), "unregister Mover");
    EXPECT_EQ(secondMod.calls, (std::vector<std::string>{"register Away", "register Mover"}));

    // A window cannot go under itself or its own descendant.
    EXPECT_FALSE(away->SetParent(mover));
    EXPECT_FALSE(away->SetParent(*away));

    m_root->DestroyChild(*away);
    EXPECT_EQ(secondMod.calls, (std::vector<std::string>{"register Away", "register Mover",
                                                         "unregister Mover", "unregister Away"}));
    // The mods outlive their windows.
    m_root->DestroyChild(*homeWindow);
    EXPECT_EQ(firstMod.calls.back(), "unregister Home");
}

TEST_F(WindowTreeStructureTest, DestructionTearsDownChildrenFirst)
{
    auto top = MakeDef("Top");
    auto middle = MakeDef("Middle");
    AddChildDef(*middle, MakeDef("LeafA"));
    AddChildDef(*middle, MakeDef("LeafB"));
    AddChildDef(*top, middle);
    AddChildDef(*top, MakeDef("Side"));
    CorvUi::Window& window = Build(*top);
    m_root->DestroyChild(window);
    EXPECT_EQ(m_host.destroyed, (std::vector<std::string>{"Side", "LeafB", "LeafA", "Middle", "Top"}));
    EXPECT_EQ(m_host.registry.FindWindow("LeafA"), nullptr);
    EXPECT_TRUE(m_root->GetChildren().empty());
    EXPECT_TRUE(m_root->GetLayerChildren(CorvUi::kLayerDefault).empty());
}

TEST_F(WindowTreeStructureTest, DetachedWindowLeavesTheTreeAndCanComeBack)
{
    CorvUi::Window& window = Build(*MakeDef("Loose"));
    std::unique_ptr<CorvUi::Window> owned = m_root->DetachChild(window);
    ASSERT_EQ(owned.get(), &window);
    EXPECT_EQ(window.GetParent(), nullptr);
    EXPECT_TRUE(m_root->GetLayerChildren(CorvUi::kLayerDefault).empty());
    EXPECT_FALSE(window.IsTopLevel());
    EXPECT_EQ(m_root->DetachChild(window), nullptr);
    // A window without a parent is attached by handing it over.
    EXPECT_FALSE(m_root->AttachChild(window));
    EXPECT_EQ(m_root->AttachChild(std::move(owned)), &window);
    EXPECT_TRUE(window.IsTopLevel());
    EXPECT_EQ(m_root->AttachChild(std::unique_ptr<CorvUi::Window>()), nullptr);
}

TEST_F(WindowTreeStructureTest, VisibilityNeedsEveryAncestorShowing)
{
    auto outer = MakeDef("Outer");
    auto middle = MakeDef("Middle");
    AddChildDef(*middle, MakeDef("Inner"));
    AddChildDef(*outer, middle);
    Build(*outer);
    Find("Outer").SetShowing(false);
    Find("Inner").SetShowing(true);
    EXPECT_FALSE(Find("Inner").IsVisible());
    Find("Outer").SetShowing(true);
    EXPECT_TRUE(Find("Inner").IsVisible());
    Find("Middle").SetShowingState(false);
    EXPECT_FALSE(Find("Inner").IsVisible());
    EXPECT_TRUE(Find("Inner").IsShowing());
    // Setting the state it already has reports nothing.
    const size_t changes = m_host.showingChanges.size();
    Find("Middle").SetShowing(false);
    EXPECT_EQ(m_host.showingChanges.size(), changes);
}

TEST_F(WindowTreeStructureTest, DimensionsAreClampedToTheMinimum)
{
    CorvUi::Window& window = Build(*MakeDef("Sized", 50, 40));
    window.SetMinimumSize(20.0f, 10.0f);
    const struct
    {
        float width, height, expectedWidth, expectedHeight;
    } cases[] = {
        {100.0f, 80.0f, 100.0f, 80.0f},
        {5.0f, 80.0f, 20.0f, 80.0f},
        {-30.0f, -1.0f, 20.0f, 10.0f},
        {20.0f, 10.0f, 20.0f, 10.0f},
    };
    for (const auto& c : cases)
    {
        window.SetDimensions(c.width, c.height);
        EXPECT_FLOAT_EQ(window.GetWidth(), c.expectedWidth) << c.width;
        EXPECT_FLOAT_EQ(window.GetHeight(), c.expectedHeight) << c.height;
    }
    // A raised minimum grows the window.
    window.SetMinimumSize(60.0f, 0.0f);
    EXPECT_FLOAT_EQ(window.GetWidth(), 60.0f);
}

TEST_F(WindowTreeStructureTest, InitializeAppliesTheOwnersSettingsFirst)
{
    RecordingScriptFactory factory;
    RecordingOwner mod;
    auto def = MakeDef("Saved");
    def->eventHandlers = std::make_shared<CorvUi::EventHandlersDef>();
    for (const char* event : {"OnInitialize", "OnInitializeCustomSettings", "OnUpdate"})
    {
        auto handler = std::make_shared<CorvUi::EventHandlerDef>();
        handler->event = event;
        handler->function = event;
        def->eventHandlers->handlers.push_back(handler);
    }
    CorvUi::Window* window = BuildUnder(*m_root, *def, &m_host, 1.0f, &mod);
    ASSERT_NE(window, nullptr);
    window->Initialize();
    EXPECT_EQ(factory.calls, (std::vector<std::string>{"OnInitialize/0", "OnInitializeCustomSettings/0"}));
    mod.applies = true;
    window->Initialize();
    EXPECT_EQ(factory.calls.size(), 3u);
    EXPECT_EQ(mod.calls.back(), "apply Saved");

    m_root->UpdateTree(0.25f);
    EXPECT_EQ(factory.calls.back(), "OnUpdate/1");
    m_root->DestroyChild(*window);
}

class TextureWatcher final : public TestWindow
{
public:
    using TestWindow::TestWindow;
    void TextureChanged(std::string_view name) override { seen.emplace_back(name); }
    std::vector<std::string> seen;
};

TEST_F(WindowTreeStructureTest, TextureChangeReachesEveryWindow)
{
    auto outerDef = MakeDef("Outer");
    auto innerDef = MakeDef("Inner");
    CorvUi::WindowCreationInfo info;
    info.interfaceHost = &m_host;
    auto outer = std::make_unique<TextureWatcher>(*outerDef, info);
    auto inner = std::make_unique<TextureWatcher>(*innerDef, info);
    TextureWatcher* innerPtr = inner.get();
    TextureWatcher* outerPtr = outer.get();
    outer->AttachChild(std::move(inner));
    m_root->AttachChild(std::move(outer));
    m_root->TextureChangedTree("Skin");
    EXPECT_EQ(outerPtr->seen, (std::vector<std::string>{"Skin"}));
    EXPECT_EQ(innerPtr->seen, (std::vector<std::string>{"Skin"}));
}
} // namespace
