// The window factory: windows by name and from templates, the trees they build, and template
// inheritance with its two lines, its chains and cycles.
#include "ResourceFactoryTestSupport.h"

#include "ui/core/Window.h"
#include "ui/definitions/TemplateReadContext.h"
#include "ui/definitions/TextDefs.h"
#include "ui/definitions/WindowDef.h"
#include "ui/text/Label.h"

using CorvUi::kResourceLogError;
using CorvUi::Window;

namespace
{
std::vector<std::string> ChildNames(const Window& window)
{
    std::vector<std::string> names;
    for (const auto& child : window.GetChildren())
        names.push_back(child->GetName());
    return names;
}

std::shared_ptr<CorvUi::WindowDef> WindowNamed(const std::string& name)
{
    return std::dynamic_pointer_cast<CorvUi::WindowDef>(CorvUi::FindDefinition(name));
}
} // namespace

TEST_F(ResourceFactoryTest, CreateWindowBuildsATopLevelWindowWithItsChildrenInOrder)
{
    Loose("ui/root.xml", R"(<I><Windows>
        <Window name="Main"><Windows><Label name="Title"/><Button name="Ok"><Windows><Window name="OkIcon"/></Windows></Button>
          <Window name="Footer"/></Windows></Window>
      </Windows></I>)");
    Load("root.xml", "ui", "ui");
    std::unique_ptr<Window> main = factory->CreateWindow("Main", nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetName(), "Main");
    EXPECT_EQ(main->GetParent(), nullptr);
    EXPECT_EQ(ChildNames(*main), (std::vector<std::string>{"Title", "Ok", "Footer"}));
    const Window& ok = *main->GetChildren()[1];
    EXPECT_EQ(ok.GetDefinitionKind(), 49);
    EXPECT_EQ(ChildNames(ok), std::vector<std::string>{"OkIcon"});
    EXPECT_EQ(ok.GetCreationInfo().factory, factory.get());
    EXPECT_EQ(ok.GetCreationInfo().parent, main.get());
    EXPECT_TRUE(ok.GetCreationInfo().registerWindow);
    EXPECT_FLOAT_EQ(ok.GetCreationInfo().uiScale, 1.0f);
    // Nested windows and unknown names are not candidates.
    EXPECT_EQ(factory->CreateWindow("Ok", nullptr), nullptr);
    EXPECT_EQ(factory->CreateWindow("Nobody", nullptr), nullptr);
    EXPECT_EQ(factory->CreateWindow(static_cast<const char*>(nullptr), nullptr), nullptr);
}

TEST_F(ResourceFactoryTest, LabelDefinitionsBuildLabelWidgets)
{
    Loose("ui/root.xml", R"(<I><Windows>
        <Window name="Panel"><Windows><Label name="Caption"/><FixedFontLabel name="Counter"/><Window name="Plain"/></Windows></Window>
      </Windows></I>)");
    Load("root.xml", "ui", "ui");
    std::unique_ptr<Window> panel = factory->CreateWindow("Panel", nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetChildren().size(), 3u);
    EXPECT_NE(dynamic_cast<CorvUi::Label*>(panel->GetChildren()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<CorvUi::FixedFontLabel*>(panel->GetChildren()[1].get()), nullptr);
    EXPECT_EQ(dynamic_cast<CorvUi::Label*>(panel->GetChildren()[2].get()), nullptr);
}

TEST_F(ResourceFactoryTest, TwoTopLevelWindowsOfOneNameComeFromTheFileWithTheSmallerKey)
{
    Loose("ui/root.xml", R"(<I><Include file="x.xml"/><Include file="y.xml"/></I>)");
    Loose(
        "ui/x.xml",
        R"(<I><Windows><Window name="Twin"><Windows><Window name="FromX"/></Windows></Window></Windows></I>)");
    Loose(
        "ui/y.xml",
        R"(<I><Windows><Window name="Twin"><Windows><Window name="FromY"/></Windows></Window></Windows></I>)");
    Load("root.xml", "ui", "ui");
    const std::string first = ByKey("ui/x.xml", "ui/y.xml").first;
    std::unique_ptr<Window> byName = factory->CreateWindow("Twin", nullptr);
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(ChildNames(*byName), std::vector<std::string>{first == "ui/x.xml" ? "FromX" : "FromY"});
    // The registry holds the one read last.
    std::unique_ptr<Window> fromTemplate = factory->CreateWindowFromTemplate("Copy", "Twin", nullptr);
    ASSERT_NE(fromTemplate, nullptr);
    EXPECT_EQ(fromTemplate->GetName(), "Copy");
    EXPECT_EQ(ChildNames(*fromTemplate), std::vector<std::string>{"FromY"});
}

TEST_F(ResourceFactoryTest, ATemplateCarriesTheNewNameOnlyWhileItBuilds)
{
    Loose("ui/root.xml", R"(<I><Windows>
        <Window name="RowTemplate"><Windows><Label name="$parentText"/></Windows></Window>
        <HyperLinkWindow name="Link"/>
      </Windows><Assets><Texture name="Tex"/><Font name="Fnt"/></Assets></I>)");
    Load("root.xml", "ui", "ui");
    std::unique_ptr<Window> row = factory->CreateWindowFromTemplate("Row1", "RowTemplate", nullptr);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetName(), "Row1");
    EXPECT_EQ(ChildNames(*row), std::vector<std::string>{"Row1Text"});
    EXPECT_EQ(WindowNamed("RowTemplate")->name, "RowTemplate");

    // A creation nested in another from the same template puts back the name it found.
    WindowNamed("RowTemplate")->name = "OuterRow";
    std::unique_ptr<Window> inner = factory->CreateWindowFromTemplate("InnerRow", "RowTemplate", nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetName(), "InnerRow");
    EXPECT_EQ(WindowNamed("RowTemplate")->name, "OuterRow");
    WindowNamed("RowTemplate")->name = "RowTemplate";

    EXPECT_EQ(factory->CreateWindowFromTemplate("X", "Tex", nullptr), nullptr);
    EXPECT_EQ(factory->CreateWindowFromTemplate("X", "Fnt", nullptr), nullptr);
    EXPECT_EQ(factory->CreateWindowFromTemplate("X", "Missing", nullptr), nullptr);
    EXPECT_EQ(factory->CreateWindowFromTemplate(nullptr, "RowTemplate", nullptr), nullptr);
    EXPECT_EQ(factory->CreateWindowFromTemplate("X", static_cast<const char*>(nullptr), nullptr), nullptr);
    // A hyperlink window builds a plain window.
    std::unique_ptr<Window> link = factory->CreateWindowFromTemplate("MyLink", "Link", nullptr);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetDefinitionKind(), 28);
}

TEST_F(ResourceFactoryTest, CreateChildFromTemplateAttachesTheWindowUnderItsParent)
{
    Loose("ui/root.xml", R"(<I><Windows><Window name="Frame"/><Window name="Part"/></Windows></I>)");
    Load("root.xml", "ui", "ui");
    std::unique_ptr<Window> frame = factory->CreateWindow("Frame", nullptr);
    ASSERT_NE(frame, nullptr);
    Window* part = factory->CreateChildFromTemplate("FramePart", "Part", *frame);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetParent(), frame.get());
    EXPECT_EQ(ChildNames(*frame), std::vector<std::string>{"FramePart"});
    EXPECT_EQ(factory->CreateChildFromTemplate("Nothing", "Missing", *frame), nullptr);
}

TEST_F(ResourceFactoryTest, InheritanceCompletesChainsFromTheirFarEndAndSharesChildren)
{
    // The templates come after the windows that use them in the file.
    Loose("ui/root.xml", R"(<I><Windows>
        <Window name="Dialog" inherits="Framed" layer="popup"/>
        <Window name="Framed" inherits="Base" movable="true"><Windows><Window name="$parentClose"/></Windows></Window>
        <Window name="Base" layer="overlay" alpha="0.5" popable="false"/>
      </Windows></I>)");
    Load("root.xml", "ui", "ui");
    const auto dialog = WindowNamed("Dialog");
    const auto framed = WindowNamed("Framed");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->layer, "popup");
    EXPECT_TRUE(dialog->movable.isSet && dialog->movable.value);
    EXPECT_TRUE(dialog->alpha.isSet);
    EXPECT_FLOAT_EQ(dialog->alpha.value, 0.5f);
    EXPECT_TRUE(dialog->popable.isSet && !dialog->popable.value);
    EXPECT_EQ(framed->layer, "overlay");
    EXPECT_EQ(dialog->windows, framed->windows);
    std::unique_ptr<Window> built = factory->CreateWindow("Dialog", nullptr);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(ChildNames(*built), std::vector<std::string>{"DialogClose"});
    EXPECT_TRUE(Lines(kResourceLogError).size() == 1u); // the folder line only
}

TEST_F(ResourceFactoryTest, AMissingTemplateOrOneOfAnotherKindIsLoggedAndChangesNothing)
{
    Loose("ui/root.xml", R"(<I><Windows>
        <Window name="Orphan" inherits="Nowhere"/>
        <Label name="Caption" inherits="Panel" font="Small"/>
        <Window name="Panel" layer="popup"/>
      </Windows></I>)");
    Load("root.xml", "ui", "ui");
    EXPECT_TRUE(Logged(kResourceLogError, "Error Loading XML Definition Orphan: Template Nowhere not found"));
    EXPECT_TRUE(Logged(
        kResourceLogError,
        "Error Loading XML Definition Caption: Template Panel is not of the same window element type."));
    EXPECT_EQ(WindowNamed("Caption")->layer, "");
}

TEST_F(ResourceFactoryTest, ACycleOfTemplatesEnds)
{
    Loose("ui/root.xml", R"(<I><Windows>
        <Window name="A" inherits="B" layer="popup"/>
        <Window name="B" inherits="A" movable="true"/>
        <Window name="Self" inherits="Self" layer="overlay"/>
      </Windows></I>)");
    Load("root.xml", "ui", "ui");
    // B took A's fields as they were, then A took B's.
    EXPECT_EQ(WindowNamed("B")->layer, "popup");
    EXPECT_TRUE(WindowNamed("A")->movable.isSet);
    EXPECT_EQ(WindowNamed("Self")->layer, "overlay");
}

TEST_F(ResourceFactoryTest, AChainOfAHundredThousandTemplatesIsCompletedFromItsFarEnd)
{
    // Each window inherits the next; a resolver that recursed would need a frame per link.
    constexpr int kLinks = 100000;
    std::string text = "<I><Windows>";
    for (int i = 0; i < kLinks; ++i)
        text += "<Window name=\"W" + std::to_string(i) + "\" inherits=\"W" + std::to_string(i + 1) + "\"/>";
    text +=
        "<Window name=\"W" + std::to_string(kLinks) + "\" layer=\"popup\" movable=\"true\"/></Windows></I>";
    Loose("ui/chain.xml", text);
    Load("chain.xml", "ui", "ui");
    ASSERT_NE(WindowNamed("W0"), nullptr);
    EXPECT_EQ(WindowNamed("W0")->layer, "popup");
    EXPECT_TRUE(WindowNamed("W0")->movable.isSet && WindowNamed("W0")->movable.value);
    EXPECT_EQ(WindowNamed("W50000")->layer, "popup");
    EXPECT_EQ(Lines(kResourceLogError).size(), 1u); // the folder line only
}

TEST_F(ResourceFactoryTest, ChildrenInheritedAgainAndAgainAreNotBuiltDeeperThanATemplateNests)
{
    // Each template's child takes the next template's children: a window tree as deep as the chain.
    constexpr int kLinks = 400;
    std::string text = "<I><Windows>";
    for (int i = 0; i < kLinks; ++i)
        text += "<Window name=\"T" + std::to_string(i) + "\"><Windows><Window name=\"C" + std::to_string(i) +
                "\" inherits=\"T" + std::to_string(i + 1) + "\"/></Windows></Window>";
    text += "<Window name=\"T" + std::to_string(kLinks) + "\"/></Windows></I>";
    Loose("ui/deep.xml", text);
    Load("deep.xml", "ui", "ui");
    std::unique_ptr<Window> built = factory->CreateWindow("T0", nullptr);
    ASSERT_NE(built, nullptr);
    int depth = 1;
    for (const Window* window = built.get(); !window->GetChildren().empty();
         window = window->GetChildren()[0].get())
        ++depth;
    EXPECT_EQ(depth, CorvUi::kMaxTemplateDepth);
    EXPECT_EQ(Lines(kResourceLogError).size(), 2u);
    EXPECT_TRUE(Logged(kResourceLogError,
                       "Error Loading XML Definition C255: windows nested deeper than 256 are not "
                       "built"));
}

TEST_F(ResourceFactoryTest, AWindowThatInheritsItsOwnAncestorDoesNotContainItself)
{
    Loose("ui/root.xml", R"(<I><Windows>
        <Window name="Outer" layer="popup"><Windows><Window name="Inner" inherits="Outer"/></Windows></Window>
      </Windows></I>)");
    Load("root.xml", "ui", "ui");
    EXPECT_TRUE(Logged(kResourceLogError,
                       "Error Loading XML Definition Inner: Template Outer contains the window; its "
                       "child windows are not inherited."));
    const auto inner = WindowNamed("Inner");
    EXPECT_EQ(inner->windows, nullptr);
    EXPECT_EQ(inner->layer, "popup");
    std::unique_ptr<Window> outer = factory->CreateWindow("Outer", nullptr);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(ChildNames(*outer), std::vector<std::string>{"Inner"});
    EXPECT_TRUE(outer->GetChildren()[0]->GetChildren().empty());
}

TEST_F(ResourceFactoryTest, AHyperLinkWindowTakesNothingFromItsTemplate)
{
    Loose("ui/root.xml", R"(<I><Windows>
        <HyperLinkWindow name="Link" inherits="LinkBase"/>
        <HyperLinkWindow name="LinkBase" layer="popup"/>
        <Label name="Text" inherits="TextBase"/>
        <Label name="TextBase" layer="popup"/>
      </Windows></I>)");
    Load("root.xml", "ui", "ui");
    EXPECT_EQ(WindowNamed("Link")->layer, "");
    EXPECT_EQ(WindowNamed("Text")->layer, "popup");
    EXPECT_NE(std::dynamic_pointer_cast<CorvUi::LabelDef>(WindowNamed("Text")), nullptr);
}

TEST_F(ResourceFactoryTest, ATemplateFirstDefinedByALaterLoadIsNotTakenAfterwards)
{
    Loose("ui/first.xml", R"(<I><Windows><Window name="Early" inherits="Late"/></Windows></I>)");
    Loose("ui/second.xml", R"(<I><Windows><Window name="Late" layer="popup"/></Windows></I>)");
    Load("first.xml", "ui", "ui");
    EXPECT_TRUE(Logged(kResourceLogError, "Error Loading XML Definition Early: Template Late not found"));
    Load("second.xml", "ui", "ui");
    EXPECT_EQ(WindowNamed("Early")->layer, "");
}

TEST_F(ResourceFactoryTest, CreateWindowFromDefBuildsAnyDefinitionAndNothingForNull)
{
    auto def = std::make_shared<CorvUi::WindowDef>();
    def->name = "Loose";
    std::unique_ptr<Window> window = factory->CreateWindowFromDef(nullptr, def);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetName(), "Loose");
    EXPECT_EQ(factory->CreateWindowFromDef(nullptr, nullptr), nullptr);
}
