// What a window takes from its definition and creation record: names with "$parent" (and the
// bound on their length), flags, layer, sticky, savesettings, size times the UI scale, tint,
// handlers through the event-script factory, sounds and registration.
#include "tests/ui/core/WindowTestSupport.h"
#include "tests/ui/definitions/TemplateTestSupport.h"
#include "ui/core/WindowSounds.h"

namespace
{
using namespace WindowTest;

class WindowConstructionTest : public WindowTreeTest
{
};

TEST_F(WindowConstructionTest, TakesTheWindowFieldsOfItsDefinition)
{
    auto def = MakeDef("Full", 30, 12);
    def->id.Set(77);
    def->taborder.Set(4);
    def->movable.Set(true);
    def->popable.Set(false);
    def->handleinput.Set(false);
    def->skipinput.Set(true);
    def->draganddrop.Set(true);
    def->localscriptvars.Set(true);
    def->gameactionbutton = "right";
    def->alpha.Set(0.25f);
    def->tint = std::make_shared<CorvUi::ColorDef>();
    def->tint->r.Set(255);
    def->tint->g.Set(51);
    def->tint->b.Set(0);
    AddAnchorDef(*def, "bottom", "$parent", "TOP", 3, -4);
    CorvUi::Window& window = Build(*def, 1.5f);

    EXPECT_EQ(window.GetId(), 77);
    EXPECT_EQ(window.GetTabOrder(), 4);
    EXPECT_TRUE(window.IsMovable());
    EXPECT_FALSE(window.IsPopable());
    EXPECT_FALSE(window.GetHandleInput());
    EXPECT_EQ(window.GetInputFlags() & CorvUi::Window::kInputTakesInput, 0u);
    EXPECT_TRUE(window.GetSkipInput());
    EXPECT_TRUE(window.GetDragAndDrop());
    EXPECT_TRUE(window.HasLocalScriptVars());
    EXPECT_EQ(window.GetGameActionButton(), CorvUi::Window::kGameActionRight);
    EXPECT_FLOAT_EQ(window.GetAlpha(), 0.25f);
    EXPECT_EQ(window.GetTintColor(), (CorvUi::UiColor{1.0f, 0.2f, 0.0f, 1.0f}));
    EXPECT_FLOAT_EQ(window.GetWidth(), 30.0f);
    EXPECT_FLOAT_EQ(window.GetScaledWidth(), 45.0f);
    EXPECT_FLOAT_EQ(window.GetScaledHeight(), 18.0f);
    EXPECT_EQ(window.GetTypeId(), CorvUi::WindowType::kWindow);
    EXPECT_EQ(window.GetDefinitionKind(), CorvUi::WindowDef::kTag);
    EXPECT_EQ(window.GetDefinition(), def.get());
    EXPECT_EQ(window.GetIdPair(), (uint64_t{77} << 32) | CorvUi::HashWindowName("Full"));
    ASSERT_EQ(window.GetAnchors().size(), 1u);
    const CorvUi::WindowAnchor& anchor = window.GetAnchors()[0];
    EXPECT_EQ(anchor.GetPoint(), 2);
    EXPECT_EQ(anchor.GetRelativePoint(), 1);
    EXPECT_EQ(anchor.GetPointName(), "bottom");
    EXPECT_EQ(anchor.GetRelativePointName(), "top");
    EXPECT_EQ(anchor.GetRelativeTo(), "$parent");
    EXPECT_FLOAT_EQ(anchor.GetY(), -4.0f);
}

TEST_F(WindowConstructionTest, DefaultsOfAnEmptyDefinition)
{
    CorvUi::Window& window = Build(*MakeDef("Plain"));
    EXPECT_EQ(window.GetLayer(), CorvUi::kLayerDefault);
    EXPECT_TRUE(window.IsPopable());
    EXPECT_FALSE(window.IsMovable());
    EXPECT_TRUE(window.GetHandleInput());
    EXPECT_TRUE(window.IsShowing());
    EXPECT_FLOAT_EQ(window.GetWidth(), 0.0f);
    EXPECT_EQ(window.GetGameActionButton(), CorvUi::Window::kGameActionLeft);
    EXPECT_EQ(window.GetTintColor(), CorvUi::UiColor{});
    EXPECT_EQ(window.GetSticky(), 1);
    EXPECT_TRUE(window.GetAnchors().empty());
}

TEST_F(WindowConstructionTest, LayerNamesAreComparedExactly)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"background", 0}, {"secondary", 2}, {"popup", 3},   {"overlay", 4},
        {"Popup", 1},      {"", 1},          {"default", 1},
    };
    for (const auto& [text, layer] : cases)
    {
        auto def = MakeDef("Layered");
        def->layer = text;
        CorvUi::Window& window = Build(*def);
        EXPECT_EQ(window.GetLayer(), layer) << text;
        const auto& list = m_root->GetLayerChildren(layer);
        EXPECT_NE(std::find(list.begin(), list.end(), &window), list.end()) << text;
        m_root->DestroyChild(window);
    }
}

TEST_F(WindowConstructionTest, StickyAndSaveSettings)
{
    m_host.defaultSticky = 5;
    auto sticky = MakeDef("Sticky");
    sticky->sticky.Set(true);
    EXPECT_EQ(Build(*sticky).GetSticky(), 0);
    auto loose = MakeDef("Loose");
    loose->sticky.Set(false);
    EXPECT_EQ(Build(*loose).GetSticky(), 5);

    const std::pair<const char*, std::pair<bool, bool>> cases[] = {
        // text -> (top-level saves, nested saves)
        {"true", {true, true}}, {"false", {false, false}}, {"auto", {true, false}},
        {"", {true, false}},    {"TRUE", {true, false}},
    };
    for (const auto& [text, expected] : cases)
    {
        auto def = MakeDef("Saver");
        def->savesettings = text;
        auto nested = MakeDef("NestedSaver");
        nested->savesettings = text;
        AddChildDef(*def, nested);
        CorvUi::Window& window = Build(*def);
        EXPECT_EQ(window.SavesSettings(), expected.first) << text;
        EXPECT_EQ(Find("NestedSaver").SavesSettings(), expected.second) << text;
        m_root->DestroyChild(window);
    }
}

class WindowTemplateNameTest : public TemplateReadTest
{
};

TEST_F(WindowTemplateNameTest, ParentTokenIsReplacedInNestedTemplates)
{
    const auto def = ReadWindow(R"(<Window name="Outer"><Windows>
        <Window name="$parentInner"><Windows><Window name="$parentLeaf"/><Window name="x$parent$parent"/></Windows></Window>
        </Windows></Window>)");
    ASSERT_TRUE(def);
    RecordingHost host;
    auto rootDef = MakeDef("Root");
    CorvUi::WindowCreationInfo info;
    info.interfaceHost = &host;
    TestWindow root(*rootDef, info);
    root.SetRoot(true);
    ASSERT_NE(BuildUnder(root, *def, &host), nullptr);
    EXPECT_NE(host.registry.FindWindow("Outer"), nullptr);
    EXPECT_NE(host.registry.FindWindow("OuterInner"), nullptr);
    EXPECT_NE(host.registry.FindWindow("OuterInnerLeaf"), nullptr);
    EXPECT_NE(host.registry.FindWindow("xOuterInnerOuterInner"), nullptr);
}

TEST_F(WindowConstructionTest, NameLongerThanTheBoundRefusesTheWindowWithOneLine)
{
    // Each level doubles the name: 100, 200, 400, 800, then 1600 characters.
    auto top = MakeDef(std::string(100, 'n'));
    CorvUi::WindowDef* level = top.get();
    for (int i = 0; i < 6; ++i)
    {
        auto child = MakeDef("$parent$parent");
        CorvUi::WindowDef* next = child.get();
        AddChildDef(*level, std::move(child));
        level = next;
    }
    Build(*top);
    EXPECT_NE(m_host.registry.FindWindow(std::string(800, 'n')), nullptr);
    EXPECT_EQ(m_host.registry.GetCount(), 5u); // Root and the four that fit
    ASSERT_EQ(m_host.log.lines.size(), 1u);
    EXPECT_EQ(m_host.log.lines[0].first, CorvUi::kUiLogFilterError);
    EXPECT_NE(m_host.log.lines[0].second.find("1023"), std::string::npos);

    // Exactly at the bound is fine, one more is not.
    EXPECT_NE(BuildUnder(*m_root, *MakeDef(std::string(1023, 'a')), &m_host), nullptr);
    EXPECT_EQ(BuildUnder(*m_root, *MakeDef(std::string(1024, 'a')), &m_host), nullptr);
    EXPECT_EQ(m_host.log.lines.size(), 2u);
}

TEST_F(WindowConstructionTest, HandlersComeFromTheFactoryAndUnknownEventsAreDeleted)
{
    RecordingScriptFactory factory;
    auto def = MakeDef("Clicky");
    def->eventHandlers = std::make_shared<CorvUi::EventHandlersDef>();
    const std::pair<const char*, const char*> handlers[] = {
        {"OnLButtonUp", "Clicky.First"},
        {"OnFrobnicate", "Clicky.Nothing"},
        {"OnLButtonUp", "Clicky.Second"},
        {"OnShown", "Clicky.Shown"},
    };
    for (const auto& [event, function] : handlers)
    {
        auto handler = std::make_shared<CorvUi::EventHandlerDef>();
        handler->event = event;
        handler->function = function;
        def->eventHandlers->handlers.push_back(handler);
    }
    CorvUi::Window& window = Build(*def);
    // The unknown event's script and the replaced first one are gone.
    EXPECT_EQ(factory.deleted, 2);
    EXPECT_EQ(window.FindEventScript("OnFrobnicate"), nullptr);
    EXPECT_TRUE(window.RaiseEvent("OnLButtonUp"));
    EXPECT_FALSE(window.RaiseEvent("OnRButtonUp"));
    window.SetShowing(false);
    window.SetShowing(true);
    EXPECT_EQ(factory.calls, (std::vector<std::string>{"Clicky.Second/0", "Clicky.Shown/0"}));
    EXPECT_EQ(m_host.showingChanges,
              (std::vector<std::pair<std::string, bool>>{{"Clicky", false}, {"Clicky", true}}));
    // The scripts go with the window, before the factory that counts them.
    m_root->DestroyChild(window);
    EXPECT_EQ(factory.deleted, 4);
}

TEST_F(WindowConstructionTest, SoundsAreKeptPerEvent)
{
    auto def = MakeDef("Noisy");
    def->sounds = std::make_shared<CorvUi::SoundsDef>();
    const std::pair<const char*, const char*> sounds[] = {{"OnLButtonDown", "click"},
                                                          {"OnMButtonDown", "middle"},
                                                          {"OnHidden", ""},
                                                          {"OnLButtonDown", "clack"}};
    for (const auto& [event, script] : sounds)
    {
        auto sound = std::make_shared<CorvUi::SoundDef>();
        sound->event = event;
        sound->script = script;
        def->sounds->sounds.push_back(sound);
    }
    CorvUi::Window& window = Build(*def);
    EXPECT_EQ(window.GetSoundScript(static_cast<size_t>(CorvUi::SoundEventFromName("OnLButtonDown"))),
              "clack");
    EXPECT_EQ(window.GetSoundScript(static_cast<size_t>(CorvUi::SoundEventFromName("OnHidden"))), "");
    EXPECT_EQ(window.GetSoundScript(99), "");
}

class RecordedWindowSounds final : public CorvUi::IWindowSounds
{
public:
    void PlaySoundScript(const std::string& script) override { played.push_back(script); }
    std::vector<std::string> played;
};

TEST_F(WindowConstructionTest, RaisingASoundEventHandsItsScriptToTheWindowSounds)
{
    auto def = MakeDef("Clicky");
    def->sounds = std::make_shared<CorvUi::SoundsDef>();
    auto sound = std::make_shared<CorvUi::SoundDef>();
    sound->event = "OnLButtonDown";
    sound->script = "3";
    def->sounds->sounds.push_back(sound);
    CorvUi::Window& window = Build(*def);
    RecordedWindowSounds sounds;
    ScopedService<CorvUi::IWindowSounds> slot{&sounds};

    window.RaiseEvent("OnLButtonDown");
    window.RaiseEvent("OnLButtonUp");
    window.RaiseEvent("OnInitialize");
    window.PlayEventSound("OnLButtonDown");
    EXPECT_EQ(sounds.played, (std::vector<std::string>{"3", "3"})) << "only the event with a script sounds";
}

TEST_F(WindowConstructionTest, WindowsRegisterOnlyWhenAskedAndNamed)
{
    CorvUi::WindowCreationInfo info;
    info.interfaceHost = &m_host;
    auto named = MakeDef("Quiet");
    TestWindow quiet(*named, info);
    EXPECT_EQ(m_host.registry.FindWindow("Quiet"), nullptr);
    info.registerWindow = true;
    auto unnamed = MakeDef("");
    TestWindow anonymous(*unnamed, info);
    EXPECT_EQ(m_host.registry.GetCount(), 1u); // only the root
}
} // namespace
