// Window elements of template files read into window definitions: values, set flags, children
// and the `Windows` dispatch.
#include "TemplateTestSupport.h"

#include "ui/definitions/ButtonDef.h"
#include "ui/definitions/ListDefs.h"
#include "ui/definitions/TextDefs.h"

#include <string>

namespace
{
using namespace CorvUi;

TEST_F(TemplateReadTest, AbsentWindowAttributesKeepTheirDefaultsWithFlagsClear)
{
    const auto def = ReadWindow("<Window/>");
    ASSERT_TRUE(def);
    EXPECT_EQ(def->GetTag(), 27);
    EXPECT_TRUE(def->name.empty());
    EXPECT_TRUE(def->layer.empty());
    EXPECT_FALSE(def->movable.isSet);
    EXPECT_FALSE(def->movable.value);
    EXPECT_TRUE(def->popable.value);
    EXPECT_EQ(def->taborder.value, 0);
    EXPECT_EQ(def->id.value, 0);
    EXPECT_TRUE(def->handleinput.value);
    EXPECT_FALSE(def->skipinput.value);
    EXPECT_FALSE(def->sticky.value);
    EXPECT_FALSE(def->draganddrop.value);
    EXPECT_FALSE(def->localscriptvars.value);
    EXPECT_FLOAT_EQ(def->alpha.value, 1.0f);
    for (const bool set : {def->popable.isSet, def->taborder.isSet, def->id.isSet, def->handleinput.isSet,
                           def->skipinput.isSet, def->sticky.isSet, def->draganddrop.isSet,
                           def->localscriptvars.isSet, def->alpha.isSet})
        EXPECT_FALSE(set);
    EXPECT_FALSE(def->size || def->anchors || def->eventHandlers || def->windows || def->sounds || def->tint);
}

TEST_F(TemplateReadTest, BooleansAreTrueOnlyForTrueAndAnyGivenValueSetsItsFlag)
{
    const auto def = ReadWindow(R"(<Window movable="TRUE" popable="yes" sticky="1"/>)");
    EXPECT_TRUE(def->movable.isSet);
    EXPECT_TRUE(def->movable.value);
    EXPECT_TRUE(def->popable.isSet);
    EXPECT_FALSE(def->popable.value);
    EXPECT_TRUE(def->sticky.isSet);
    EXPECT_FALSE(def->sticky.value);
    EXPECT_TRUE(def->handleinput.value);
    EXPECT_FALSE(def->handleinput.isSet);
}

struct NumberCase
{
    const char* attributes;
    int32_t taborder;
    float alpha;
};

TEST_F(TemplateReadTest, NumbersStopAtTheFirstCharacterThatDoesNotFit)
{
    const NumberCase cases[] = {
        {R"(taborder="12abc" alpha=".5")", 12, 0.5f},
        {R"(taborder="letters" alpha="x")", 0, 0.0f},
        {R"(taborder=" -3" alpha="2.5e-1")", -3, 0.25f},
        {R"(taborder="4294967296" alpha="-1")", 2147483647, -1.0f},
    };
    for (const NumberCase& c : cases)
    {
        const auto def = ReadWindow(std::string("<Window ") + c.attributes + "/>");
        EXPECT_TRUE(def->taborder.isSet) << c.attributes;
        EXPECT_EQ(def->taborder.value, c.taborder) << c.attributes;
        EXPECT_TRUE(def->alpha.isSet) << c.attributes;
        EXPECT_FLOAT_EQ(def->alpha.value, c.alpha) << c.attributes;
    }
}

TEST_F(TemplateReadTest, AttributeAndElementNamesMatchInAnyLetterCase)
{
    const auto def = ReadWindow(R"(<WINDOW NAME="Frame" Inherits="Base" LAYER="popup" TabOrder="3">
                                     <size><absPOINT X="10" y="20"/></size>
                                   </WINDOW>)");
    ASSERT_TRUE(def);
    EXPECT_EQ(def->name, "Frame");
    EXPECT_EQ(def->inherits, "Base");
    EXPECT_EQ(def->layer, "popup");
    EXPECT_EQ(def->taborder.value, 3);
    ASSERT_TRUE(def->size && def->size->absPoint);
    EXPECT_EQ(def->size->absPoint->x.value, 10);
    EXPECT_EQ(def->size->absPoint->y.value, 20);
}

TEST_F(TemplateReadTest, ALaterLikeChildReplacesTheEarlierOne)
{
    const auto def = ReadWindow(R"(<Window>
        <Size><AbsPoint x="1" y="2"/></Size>
        <Size><AbsPoint x="3" y="4"/></Size>
        <Anchors><Anchor point="top"/><Anchor point="bottom"/></Anchors>
        <Anchors><Anchor point="left"/></Anchors>
      </Window>)");
    ASSERT_TRUE(def->size && def->size->absPoint);
    EXPECT_EQ(def->size->absPoint->x.value, 3);
    EXPECT_EQ(def->size->absPoint->y.value, 4);
    ASSERT_TRUE(def->anchors);
    ASSERT_EQ(def->anchors->anchors.size(), 1u);
    EXPECT_EQ(def->anchors->anchors[0]->point, "left");
}

TEST_F(TemplateReadTest, UnknownNamesAndElementTextArePassedOver)
{
    const auto def = ReadWindow(R"(<Window colour="red" name="A">some text
        <Mystery><Size><AbsPoint x="9"/></Size></Mystery>
        <TintColor r="10" shade="2"/>
      </Window>)");
    EXPECT_EQ(def->name, "A");
    EXPECT_FALSE(def->size);
    ASSERT_TRUE(def->tint);
    EXPECT_EQ(def->tint->r.value, 10);
    EXPECT_EQ(def->tint->g.value, 255);
    EXPECT_FALSE(def->tint->g.isSet);
    EXPECT_TRUE(m_log.lines.empty());
}

TEST_F(TemplateReadTest, AnchorsKeepTheirOffsetsAndPointNamesMapInAnyCase)
{
    const auto def = ReadWindow(R"(<Window><Anchors>
        <Anchor point="TopLeft" relativeTo="$parent" relativePoint="BOTTOMRIGHT">
          <AbsPoint x="5" y="-6"/><RelPoint x="0.5"/>
        </Anchor>
        <Anchor point="middle" relativePoint=""/>
      </Anchors></Window>)");
    ASSERT_TRUE(def->anchors);
    ASSERT_EQ(def->anchors->anchors.size(), 2u);
    const AnchorDef& first = *def->anchors->anchors[0];
    EXPECT_EQ(AnchorPointFromName(first.point), 6);
    EXPECT_EQ(AnchorPointFromName(first.relativePoint), 9);
    EXPECT_EQ(first.relativeTo, "$parent");
    ASSERT_TRUE(first.offset && first.relPoint);
    EXPECT_EQ(first.offset->x.value, 5);
    EXPECT_EQ(first.offset->y.value, -6);
    EXPECT_FLOAT_EQ(first.relPoint->x.value, 0.5f);
    EXPECT_EQ(AnchorPointFromName(def->anchors->anchors[1]->point), 0);
    EXPECT_EQ(AnchorPointFromName(def->anchors->anchors[1]->relativePoint), 0);
}

TEST(WindowValueTablesTest, LayerNamesAreComparedExactly)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"background", 0}, {"secondary", 2}, {"popup", 3},   {"overlay", 4},
        {"Popup", 1},      {"", 1},          {"default", 1}, {"OVERLAY", 1},
    };
    for (const auto& [name, layer] : cases)
        EXPECT_EQ(LayerFromName(name), layer) << name;
}

TEST(WindowValueTablesTest, AnchorPointNamesAreOneToNine)
{
    const char* const names[] = {"top",     "bottom",   "left",       "right",      "center",
                                 "topleft", "topright", "bottomleft", "bottomright"};
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(AnchorPointFromName(names[i]), i + 1) << names[i];
    EXPECT_EQ(AnchorPointFromName("centre"), 0);
    EXPECT_EQ(AnchorPointFromName(""), 0);
}

TEST_F(TemplateReadTest, SoundsKeepOneScriptPerKnownEventTheLaterWinning)
{
    const auto def = ReadWindow(R"(<Window><Sounds>
        <Sound event="OnLButtonDown" script="Click"/>
        <Sound event="OnMButtonDown" script="Middle"/>
        <Sound event="OnShown" script=""/>
        <Sound event="onhidden" script="WrongCase"/>
        <Sound event="OnLButtonDown" script="Click2"/>
        <Sound event="OnHidden" script="Hide"/>
      </Sounds></Window>)");
    ASSERT_TRUE(def->sounds);
    EXPECT_EQ(def->sounds->sounds.size(), 6u);
    const auto scripts = SoundScriptsByEvent(def->sounds.get());
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        const std::string_view event = kSoundEventNames[i];
        const std::string expected = event == "OnLButtonDown" ? "Click2" : event == "OnHidden" ? "Hide" : "";
        EXPECT_EQ(scripts[i], expected) << event;
    }
    EXPECT_EQ(SoundEventFromName("OnMouseWheel"), 9);
    EXPECT_EQ(SoundEventFromName("OnMButtonDown"), -1);
}

TEST_F(TemplateReadTest, EventHandlersAreKeptInDocumentOrder)
{
    const auto def = ReadWindow(R"(<Window><EventHandlers>
        <EventHandler event="OnInitialize" function="Frame.Init"/>
        <EventHandler event="OnUpdate" function="Frame.Update"/>
      </EventHandlers></Window>)");
    ASSERT_TRUE(def->eventHandlers);
    ASSERT_EQ(def->eventHandlers->handlers.size(), 2u);
    EXPECT_EQ(def->eventHandlers->handlers[0]->event, "OnInitialize");
    EXPECT_EQ(def->eventHandlers->handlers[1]->function, "Frame.Update");
}

struct ElementCase
{
    const char* element;
    int32_t tag;
};

TEST_F(TemplateReadTest, WindowsDispatchesEachWindowElementToItsClass)
{
    const ElementCase cases[] = {
        {"Window", 27},
        {"HyperLinkWindow", 28},
        {"EditBox", 29},
        {"LogDisplay", 30},
        {"Label", 31},
        {"FixedFontLabel", 32},
        {"VerticalScrollbar", 40},
        {"HorizontalScrollbar", 41},
        {"AnimatedImage", 42},
        {"DynamicImage", 43},
        {"NifDisplay", 59},
        {"MapDisplay", 44},
        {"ColorPicker", 45},
        {"CooldownDisplay", 46},
        {"CircleImage", 47},
        {"RenderedImage", 48},
        {"Button", 49},
        {"ScrollWindow", 50},
        {"HorizontalScrollWindow", 51},
        {"PageWindow", 52},
        {"ComboBox", 53},
        {"StatusBar", 55},
        {"SliderBar", 54},
        {"FullResizeImage", 56},
        {"VerticalResizeImage", 57},
        {"HorizontalResizeImage", 58},
        {"ListBox", 36},
        {"ActionButtonGroup", 39},
        {"DockableWindow", 64},
        {"MaskWindow", 65},
    };
    std::string xml = "<Windows>";
    for (const ElementCase& c : cases)
        xml += std::string("<") + c.element + " name=\"" + c.element + "Name\" movable=\"true\"/>";
    xml += "<window name=\"lower\"/><Texture name=\"notawindow\"/><Unknown/></Windows>";
    const auto windows = ReadWindowsDef(Parse(xml), m_context);
    ASSERT_TRUE(windows);
    ASSERT_EQ(windows->windows.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const WindowDef& def = *windows->windows[i];
        EXPECT_EQ(def.GetTag(), cases[i].tag) << cases[i].element;
        EXPECT_EQ(def.name, std::string(cases[i].element) + "Name");
        EXPECT_TRUE(def.movable.value) << cases[i].element;
        EXPECT_EQ(m_registry.FindDefinition(def.name), windows->windows[i]);
    }
    EXPECT_EQ(windows->windows.back()->GetTag(), 27);
    EXPECT_EQ(windows->windows.back()->name, "lower");
    EXPECT_FALSE(m_registry.FindDefinition("notawindow"));
}

TEST_F(TemplateReadTest, NestedWindowsAreRegisteredBeforeTheirParentAndTheLaterReadWins)
{
    const auto def = ReadWindow(R"(<Window name="Outer">
        <Windows>
          <Label name="Outer"/>
          <Button name="Inner"><Windows><Window name="Deep"/></Windows></Button>
        </Windows>
      </Window>)");
    ASSERT_TRUE(def->windows);
    ASSERT_EQ(def->windows->windows.size(), 2u);
    // The nested "Outer" label was registered first; the parent, finished later, replaced it.
    EXPECT_EQ(m_registry.FindDefinition("Outer"), def);
    const auto inner = std::dynamic_pointer_cast<ButtonDef>(m_registry.FindDefinition("Inner"));
    ASSERT_TRUE(inner);
    ASSERT_TRUE(inner->windows);
    EXPECT_EQ(m_registry.FindDefinition("Deep"), inner->windows->windows[0]);

    const auto later = ReadWindow(R"(<Window><Windows><Label name="Outer"/></Windows></Window>)");
    EXPECT_EQ(m_registry.FindDefinition("Outer"), later->windows->windows[0]);
}

TEST_F(TemplateReadTest, AttributeTextsAreCopiedWhole)
{
    const std::string longName(5000, 'n');
    const auto def = ReadWindow("<Window name=\"" + longName + "&amp;x\" savesettings=\"auto\"/>");
    EXPECT_EQ(def->name, longName + "&x");
    EXPECT_EQ(def->savesettings, "auto");
}

// A chain of nested windows, built with TinyXML directly so that no parse limit applies.
TiXmlDocument NestedWindows(int windows)
{
    TiXmlDocument document;
    TiXmlNode* parent = document.LinkEndChild(new TiXmlElement("Root"));
    for (int i = 0; i < windows; ++i)
    {
        TiXmlElement* list = new TiXmlElement("Windows");
        parent->LinkEndChild(list);
        TiXmlElement* window = new TiXmlElement("Window");
        window->SetAttribute("name", "W" + std::to_string(i));
        list->LinkEndChild(window);
        parent = window;
    }
    return document;
}

TEST_F(TemplateReadTest, NestingDeeperThanTheBoundStopsThatBranchWithOneErrorLine)
{
    // Root at depth 1, then a Windows and a Window per level: window i sits at depth 2i + 3.
    const TiXmlDocument document = NestedWindows(200);
    const auto file = ReadInterfaceDef(*document.RootElement(), m_context);
    ASSERT_TRUE(file && file->windows);
    ASSERT_EQ(m_log.lines.size(), 1u);
    EXPECT_EQ(m_log.lines[0].first, kUiLogFilterError);
    EXPECT_NE(m_log.lines[0].second.find("nested 256 deep"), std::string::npos) << m_log.lines[0].second;
    // Window 126 is at depth 255, its Windows at 256: that list is read but holds nothing.
    const auto last = std::dynamic_pointer_cast<WindowDef>(m_registry.FindDefinition("W126"));
    ASSERT_TRUE(last);
    ASSERT_TRUE(last->windows);
    EXPECT_TRUE(last->windows->windows.empty());
    EXPECT_FALSE(m_registry.FindDefinition("W127"));
    EXPECT_EQ(m_context.depth, 0);

    m_log.lines.clear();
    const TiXmlDocument shallow = NestedWindows(120);
    ReadInterfaceDef(*shallow.RootElement(), m_context);
    EXPECT_TRUE(m_log.lines.empty());
    EXPECT_TRUE(m_registry.FindDefinition("W119"));
}
} // namespace
