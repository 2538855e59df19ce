// Generic gumps over a running UI with the default gump templates: the layout's commands,
// pages and groups, the GumpData table, updates in place, saved places, closing and rebuilding.
#include "GenericGumpTestSupport.h"

#include "files/assets/LocalizedStringTableAsset.h"
#include "files/strings/LanguageSettings.h"
#include "game_ui/gumps/GGumpItemPictures.h"
#include "game_ui/gumps/GGumpItemTexts.h"
#include "game_ui/gumps/GenericGumpLayout.h"
#include "game_ui/gumps/GenericGumpScript.h"
#include "ui/core/WindowTypes.h"
#include "ui/text/Label.h"

#include <lua.hpp>

namespace GenericGumpTest
{
namespace
{
using qm_gumps::GenericGump;
using qm_gumps::GGumpItemKind;

TEST(GenericGumpLayoutTest, BracesCutCommandsAsTheParserReadsThem)
{
    const struct
    {
        const char* layout;
        std::vector<std::string> words;
        std::vector<std::string> arguments;
    } cases[] = {
        {"", {}, {}},
        {"{ GumpPic  1 2 3 }", {"gumppic"}, {" 1 2 3"}},
        {"nodispose}{text 0 0 0 0}", {"nodispose", "text"}, {"", "0 0 0 0"}},
        {"{page 2}}{text 0 0 0 0}", {"page", "}", "text"}, {"2", "", "0 0 0 0"}},
        {"{text {1 2}", {"1"}, {"2"}},
        {"{page 1} between {noclose}{tail", {"page", "noclose"}, {"1", ""}},
    };
    for (const auto& c : cases)
    {
        const auto commands =
            qm_gumps::SplitGumpCommands(std::vector<uint8_t>(c.layout, c.layout + strlen(c.layout)));
        std::vector<std::string> words;
        std::vector<std::string> arguments;
        for (const auto& command : commands)
        {
            words.push_back(command.word);
            arguments.push_back(command.arguments);
        }
        EXPECT_EQ(words, c.words) << c.layout;
        EXPECT_EQ(arguments, c.arguments) << c.layout;
    }
}

TEST(GenericGumpLayoutTest, ALongCommandIsCutAndMissingNumbersReadZero)
{
    std::string layout = "{text 1 2 3 4";
    layout.append(3000, ' ');
    layout += "9}{noclose}";
    const auto commands = qm_gumps::SplitGumpCommands(std::vector<uint8_t>(layout.begin(), layout.end()));
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].arguments, "1 2 3 4") << "the tail past the buffer is dropped";
    EXPECT_EQ(commands[1].word, "noclose");
    EXPECT_EQ(qm_gumps::ScanGumpNumbers("5 -6 x 7", 4), (std::vector<int32_t>{5, -6, 0, 0}));
    EXPECT_EQ(qm_gumps::ScanGumpNumbers("  +3\t8", 3), (std::vector<int32_t>{3, 8, 0}));
}

class GenericGumps : public GumpFixture
{
protected:
    void SetUp() override
    {
        GumpFixture::SetUp();
        LanguageSettings* language = CreateLanguageSettings();
        auto table = std::make_shared<LocalizedStringTableAsset>();
        table->SetString(1060001, u"lower words ~1_A~ and ~2_B~");
        table->SetString(1011000, u"First tip");
        table->SetString(1011001, u"Second tip ~1_X~");
        table->SetString(1051008, u"Compassion");
        language->SetTableLoader([table](uint32_t) { return table; });
    }
    void TearDown() override
    {
        GumpFixture::TearDown();
        DestroyLanguageSettings();
    }
    std::string Table(uint32_t gumpId, const std::string& member)
    {
        return String("GumpTable(" + std::to_string(gumpId) + ")" + member);
    }
    std::string List(uint32_t gumpId, const std::string& list)
    {
        return String("Joined(GumpTable(" + std::to_string(gumpId) + ")." + list + ")");
    }
    bool HasTable(uint32_t gumpId)
    {
        return String("HasGumpTable(" + std::to_string(gumpId) + ")") == "true";
    }
    // A window under the root holding the name that the gump's item `offset` will take (counted from
    // the next item), whose shutdown runs the script: the item destroys it in the middle of the parse.
    void HoldNextItemName(int32_t offset, const std::string& shutdownScript)
    {
        ASSERT_TRUE(working.Folder().WriteFile(
            "ui/Holder.xml", std::string(R"(<Interface><Windows><Window name="NameHolderTemplate">
      <Size><AbsPoint x="0" y="0"/></Size>
      <EventHandlers><EventHandler event="OnShutdown" function="NameHolderShutdown"/></EventHandlers>
    </Window></Windows></Interface>)")));
        ASSERT_TRUE(Run(R"(LoadResources("ui", "ui", "Holder.xml"))"));
        ASSERT_TRUE(Run("function NameHolderShutdown() " + shutdownScript + " end"));
        ASSERT_NE(ui->CreateWindowFromTemplate(ItemName(qm_gumps::PeekNextGumpItemNumber() + offset),
                                               "NameHolderTemplate", "Root", false),
                  nullptr);
    }
};

TEST_F(GenericGumps, AnEmptyLayoutMakesAnEmptyHiddenWindowAtTheMessagePlaceAndNoTable)
{
    GenericGump* gump = Open("");
    ASSERT_NE(gump, nullptr);
    CorvUi::Window* window = gump->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetName(), "GenericGump" + std::to_string(gump->GetInstance()));
    EXPECT_EQ(window->GetId(), gump->GetInstance());
    EXPECT_FLOAT_EQ(window->GetWidth(), 0.0f);
    EXPECT_FLOAT_EQ(window->GetHeight(), 0.0f);
    EXPECT_FLOAT_EQ(window->GetScreenX(), 40.0f);
    EXPECT_FLOAT_EQ(window->GetScreenY(), 50.0f);
    EXPECT_TRUE(gump->GetItems().empty());
    EXPECT_FALSE(HasTable(77));
    EXPECT_EQ(Dispatched(GenericGump::kEventDataReady), 1u);
    EXPECT_EQ(qm_gumps::GetOpenGenericGumps().size(), 1u);
}

TEST_F(GenericGumps, OnlyTheInPlaceAndLockedGumpsStartShown)
{
    const struct
    {
        uint32_t gumpId;
        bool shown;
    } cases[] = {{77, false},    {9232, true},   {9266, true},   {999116, true},
                 {999117, true}, {999128, true}, {999131, true}, {999112, false}};
    for (const auto& c : cases)
    {
        // Parsed without GG_DATA_READY, whose handler shows every gump window.
        GenericGump gump(0, 0, Layout("{gumppic 0 0 5100}"), {}, 0, 1, c.gumpId);
        gump.ParseLayout();
        ASSERT_NE(gump.GetWindow(), nullptr) << c.gumpId;
        EXPECT_EQ(gump.GetWindow()->IsShowing(), c.shown) << c.gumpId;
        const bool locked = c.gumpId == 999128 || c.gumpId == 999131;
        EXPECT_EQ(gump.GetWindow()->IsLocked(), locked) << c.gumpId;
        EXPECT_EQ(HasTable(c.gumpId), !locked) << c.gumpId;
        ui->DestroyWindow(gump.GetWindow(), false);
        qm_gumps::RemoveGumpScriptTable(c.gumpId);
    }
}

TEST_F(GenericGumps, TheDataReadyHandlerShowsTheGumpWindowsTheTemplateNoted)
{
    GenericGump* first = Open("{gumppic 0 0 5100}");
    GenericGump* second = Open("{gumppic 0 0 5100}", 78);
    ASSERT_NE(first->GetWindow(), nullptr);
    ASSERT_NE(second->GetWindow(), nullptr);
    EXPECT_TRUE(first->GetWindow()->IsShowing());
    EXPECT_TRUE(second->GetWindow()->IsShowing());
    EXPECT_NE(first->GetInstance(), second->GetInstance()) << "two gumps open side by side";
}

TEST_F(GenericGumps, ItemsShowOnTheirPageAndPageZeroOnEveryPage)
{
    const int32_t first = qm_gumps::PeekNextGumpItemNumber();
    GenericGump* gump = Open("{page 2}{text 10 10 0 0}{page 0}{text 10 30 0 1}");
    ASSERT_EQ(gump->GetItems().size(), 2u);
    EXPECT_EQ(gump->GetCurrentPage(), 1);
    EXPECT_FALSE(Window(ItemName(first))->IsShowing());
    EXPECT_TRUE(Window(ItemName(first + 1))->IsShowing());
    gump->SetPage(2);
    EXPECT_TRUE(Window(ItemName(first))->IsShowing());
    EXPECT_TRUE(Window(ItemName(first + 1))->IsShowing());
    EXPECT_EQ(Table(77, ".Labels[" + std::to_string(first) + "].text[2]"), "Beta");
    EXPECT_EQ(Table(77, ".Labels[" + std::to_string(first + 1) + "].id"), "2");
}

TEST_F(GenericGumps, AScriptFailingWhileTheItemsAreMadeLeavesTheLabelsWholeAndTheScriptStackAsItWas)
{
    // A window holding the name of the gump's second item: the item destroys it at once, and the
    // window's shutdown script fails in the middle of the gump.
    const int32_t first = qm_gumps::PeekNextGumpItemNumber();
    HoldNextItemName(1, "ShutdownRan = true error('the shutdown fails')");
    ASSERT_FALSE(HasFatalFailure());
    lua_State* state = ui->GetLuaHost()->GetState();
    const int top = lua_gettop(state);

    GenericGump* gump = Open("{text 0 0 0 0}{text 10 0 0 1}{text 20 0 0 2}");

    EXPECT_EQ(lua_gettop(state), top);
    EXPECT_EQ(String("ShutdownRan"), "true");
    ASSERT_EQ(gump->GetItems().size(), 3u);
    EXPECT_EQ(Window(ItemName(first + 1))->GetTypeId(), CorvUi::WindowType::kLabel);
    const std::string name = gump->GetWindowName();
    const struct
    {
        int32_t key;
        const char* id;
    } labels[] = {{first, "1"}, {first + 1, "2"}, {first + 2, "3"}};
    for (const auto& label : labels)
    {
        const std::string at = ".Labels[" + std::to_string(label.key) + "]";
        EXPECT_EQ(Table(77, at + ".id"), label.id) << at;
        EXPECT_EQ(Table(77, at + ".windowName"), name) << at;
        EXPECT_EQ(Table(77, at + ".text[3]"), "Gamma") << at;
    }
    gump->Close();
    EXPECT_EQ(lua_gettop(state), top);
    EXPECT_FALSE(HasTable(77));
}

TEST_F(GenericGumps, ItemsMadeAfterAWindowWasLetGoStillGoUnderTheGumpWindow)
{
    // The item taking the second name destroys the window holding it, whose shutdown script lets a
    // bystander go: the gump window has to be found by its name again for the later items.
    ASSERT_NE(ui->CreateWindowFromTemplate("Bystander", "GenericGumpTemplate", "Root", false), nullptr);
    const int32_t first = qm_gumps::PeekNextGumpItemNumber();
    HoldNextItemName(1, "DestroyWindow('Bystander')");
    ASSERT_FALSE(HasFatalFailure());

    GenericGump* gump = Open("{text 0 0 0 0}{text 10 0 0 1}{text 20 5 0 2}");

    EXPECT_EQ(ui->FindWindow("Bystander"), nullptr);
    ASSERT_EQ(gump->GetItems().size(), 3u);
    for (int32_t i = 0; i < 3; ++i)
    {
        const CorvUi::Window* label = Window(ItemName(first + i));
        ASSERT_NE(label, nullptr) << i;
        EXPECT_EQ(label->GetParent(), gump->GetWindow()) << i;
        EXPECT_EQ(label->GetTypeId(), CorvUi::WindowType::kLabel) << i;
    }
    EXPECT_EQ(Window(ItemName(first + 2))->GetScreenRect().left - gump->GetWindow()->GetScreenRect().left,
              20.0f);
}

// The holder's shutdown destroys the gump's window at once (no handler of it is running); the
// parse used to size and place the freed window, which the sanitizer build reports.
TEST_F(GenericGumps, AScriptDestroyingTheGumpsWindowMidParseEndsTheParseWithoutIt)
{
    GenericGump* probe = Open("");
    ASSERT_NE(probe, nullptr);
    const std::string next = "GenericGump" + std::to_string(probe->GetInstance() + 1);
    probe->Close();
    const int32_t first = qm_gumps::PeekNextGumpItemNumber();
    HoldNextItemName(1, "DestroyWindow('" + next + "')");
    ASSERT_FALSE(HasFatalFailure());

    GenericGump* gump = Open("{text 0 0 0 0}{text 10 0 0 1}{text 20 5 0 2}");

    ASSERT_NE(gump, nullptr);
    EXPECT_EQ(gump->GetWindowName(), next);
    EXPECT_EQ(ui->FindWindow(next), nullptr);
    EXPECT_EQ(gump->GetWindow(), nullptr);
    EXPECT_EQ(ui->FindWindow(ItemName(first + 2)), nullptr) << "no window to hold the later items";
    gump->Close();
    ui->Update(0.0f);
}

TEST_F(GenericGumps, CommandsFillTheScriptTableWithTheItemsTheyMade)
{
    const struct
    {
        const char* layout;
        const char* images;
        const char* buttons;
        const char* id;
        size_t items;
    } cases[] = {
        // Item numbers are written relative to the gump's first item: %0, %1, ...
        {"{GumpPic 1 2 5100}", "%0", "", "1", 1},
        {"{gumppic 0 0 5100}{gumppic 1 2}", "%0,%0", "", "2", 1},
        {"{gumppic 1 2}", "", "", "nil", 0},
        {"{gumppic 0 0 1}{gumppic 0 0 2}{button 0 0 100 101 1 0 1}", "%0,%1", "%2", "1", 3},
        {"{checkbox 0 0 210 211 0 5}{radio 0 0 208 209 1 6}", "", "%1", "1", 2},
        {"{group 1}{gumppic 0 0 5100}{endgroup}{gumppic 0 0 5100}", "%1,%2", "", "2", 2},
        {"{group 0}{page 1}{tilepic 0 0 3821}{unknown 1 2}", "%1", "", "1", 2},
    };
    for (const auto& c : cases)
    {
        const int32_t first = qm_gumps::PeekNextGumpItemNumber();
        GenericGump* gump = Open(c.layout);
        auto expand = [first](std::string text)
        {
            for (int i = 9; i >= 0; --i)
            {
                const std::string mark = "%" + std::to_string(i);
                for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark))
                    text.replace(at, mark.size(), ItemName(first + i));
            }
            return text;
        };
        EXPECT_EQ(List(77, "Images"), expand(c.images)) << c.layout;
        EXPECT_EQ(List(77, "Buttons"), expand(c.buttons)) << c.layout;
        EXPECT_EQ(Table(77, ".id"), c.id) << c.layout;
        EXPECT_EQ(gump->GetItems().size(), c.items) << c.layout;
        gump->Close();
        EXPECT_FALSE(HasTable(77)) << "closing removes the table";
    }
}

TEST_F(GenericGumps, FlagsAndBraceRulesOfTheLayout)
{
    GenericGump* undisposable = Open("nodispose}{text 0 0 0 0}");
    EXPECT_FALSE(undisposable->IsDisposable());
    ASSERT_EQ(undisposable->GetItems().size(), 1u);
    EXPECT_EQ(undisposable->GetItems()[0]->GetKind(), GGumpItemKind::kText);
    EXPECT_EQ(undisposable->GetItems()[0]->GetPage(), 0);

    GenericGump* paged = Open("{page 2}}{text 0 0 0 0}", 78);
    ASSERT_EQ(paged->GetItems().size(), 1u);
    EXPECT_EQ(paged->GetItems()[0]->GetPage(), 2);

    GenericGump* fixed = Open("{nomove}{noclose}{text 0 0 0 0}", 79);
    EXPECT_FALSE(fixed->IsMovable());
    EXPECT_FALSE(fixed->IsClosable());
    EXPECT_FALSE(fixed->GetWindow()->IsMovable());
    EXPECT_TRUE(Open("{text 0 0 0 0}", 80)->GetWindow()->IsMovable());
}

TEST_F(GenericGumps, GroupsNestAndAGroupWithoutItsItemMakesNothing)
{
    GenericGump* gump = Open("{group 1}{text 0 0 0 0}{group 2}{text 0 0 0 1}{page 1}{text 0 0 0 2}");
    ASSERT_EQ(gump->GetItems().size(), 2u);
    const qm_gumps::GGumpItem& outer = *gump->GetItems()[0];
    EXPECT_EQ(outer.GetKind(), GGumpItemKind::kNoDraw);
    ASSERT_EQ(outer.GetChildren().size(), 2u);
    EXPECT_EQ(outer.GetChildren()[1]->GetKind(), GGumpItemKind::kNoDraw);
    EXPECT_EQ(outer.GetChildren()[1]->GetChildren().size(), 1u);
    EXPECT_EQ(gump->FindGroupItem(2), outer.GetChildren()[1].get());
    EXPECT_EQ(gump->GetItems()[1]->GetPage(), 1) << "page returns to the top level";
    const std::string inner = outer.GetChildren()[1]->GetChildren()[0]->GetWindowName();
    EXPECT_EQ(gump->FindItemByWindowName(inner), outer.GetChildren()[1]->GetChildren()[0].get());
    EXPECT_EQ(gump->FindItemByWindowName("nobody"), nullptr);
}

TEST_F(GenericGumps, ToolTipsNeedAnItemAndJoinOnNewLines)
{
    GenericGump* gump = Open("{tooltip 1011000}{gumppic 0 0 5100}{tooltip 1011000}{tooltip 1011001 @x@}"
                             "{gumppic 0 0 5100}{tooltip 1076226 @1011000@}");
    ASSERT_EQ(gump->GetItems().size(), 2u);
    EXPECT_EQ(gump->GetItems()[0]->GetToolTipText(), u"First tip\nSecond tip x");
    EXPECT_EQ(gump->GetItems()[1]->GetToolTipText(), u"First tip");
}

TEST_F(GenericGumps, TextLinesPastTheDeclaredCountAreEmpty)
{
    const struct
    {
        int32_t index;
        uint32_t declared;
        std::u16string expected;
    } cases[] = {{0, 3, u"Alpha"}, {2, 3, u"Gamma"}, {3, 3, u""}, {2, 2, u""}, {-1, 3, u""}, {5, 9, u""}};
    for (const auto& c : cases)
    {
        GenericGump gump(0, 0, {}, {u"Alpha", u"Beta", u"Gamma"}, c.declared, 0, 1);
        EXPECT_EQ(gump.GetTextLine(c.index), c.expected) << c.index << " of " << c.declared;
    }
}

TEST_F(GenericGumps, TokenHtmlNeedsEightNumbersElseTheParseStops)
{
    const int32_t first = qm_gumps::PeekNextGumpItemNumber();
    GenericGump* gump = Open("{toggleupperwordcase}{xmfhtmltok 0 0 300 20 0 0 32767 1060001 @a@@b@}");
    ASSERT_EQ(gump->GetItems().size(), 1u);
    EXPECT_EQ(Table(77, ".Labels[1].tid"), "1060001");
    EXPECT_EQ(String("Joined(GumpData.Gumps[77].Labels[1].tidParms)"), "a,b");
    auto* label = dynamic_cast<CorvUi::Label*>(Window(ItemName(first)));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), u"Lower Words A And B");
    EXPECT_FLOAT_EQ(label->GetTextColor().r, 1.0f);
    EXPECT_FLOAT_EQ(label->GetTextColor().b, 1.0f);

    GenericGump* stopped = Open("{gumppic 0 0 5100}{xmfhtmltok 0 0 100 20 0 0 32767}{gumppic 0 0 5100}", 78);
    EXPECT_EQ(stopped->GetItems().size(), 1u) << "later commands are not run";
    ASSERT_NE(stopped->GetWindow(), nullptr);
    EXPECT_FLOAT_EQ(stopped->GetWindow()->GetWidth(), 30.0f) << "the window is still sized";
}

TEST_F(GenericGumps, AnInPlaceGumpIdUpdatesItsOneWindowAndOthersOpenSideBySide)
{
    GenericGump* gump = Open("{gumppic 0 0 5100}", 9232);
    ASSERT_NE(gump->GetWindow(), nullptr);
    EXPECT_TRUE(gump->GetWindow()->IsShowing()) << "9232 starts shown";
    const int32_t instance = gump->GetInstance();
    const size_t ready = Dispatched(GenericGump::kEventDataReady);
    gump->Update(Layout("{gumppic 0 0 5100}{gumppic 40 0 5100}"), {}, 0);
    EXPECT_EQ(qm_gumps::GetOpenGenericGumps().size(), 1u);
    EXPECT_EQ(gump->GetInstance(), instance);
    EXPECT_EQ(gump->GetItems().size(), 2u);
    EXPECT_FLOAT_EQ(gump->GetWindow()->GetWidth(), 70.0f);
    EXPECT_EQ(Dispatched(GenericGump::kEventDataReady), ready + 1);

    gump->GetWindow()->SetMoving(true);
    gump->Update(Layout(""), {}, 0);
    EXPECT_EQ(gump->GetItems().size(), 2u) << "a window being dragged is left alone";
}

TEST_F(GenericGumps, AMovedGumpReopensWhereItWasAndMasterGumpsShareThePlace)
{
    GenericGump* gump = Open("{mastergump 500}{gumppic 0 0 5100}", 601);
    gump->SetPosition(0, 0);
    CorvUi::Window* window = gump->GetWindow();
    window->ClearAnchors();
    window->AddAnchor(CorvUi::WindowAnchor("topleft", "", "topleft", 123.0f, 77.0f));
    window->ProcessAnchors();
    gump->Close();
    EXPECT_EQ(qm_gumps::LoadGumpPosition(500), std::make_pair(123.0f, 77.0f));
    GenericGump* again = Open("{gumppic 0 0 5100}", 601);
    EXPECT_FLOAT_EQ(again->GetWindow()->GetScreenX(), 123.0f);
    EXPECT_FLOAT_EQ(again->GetWindow()->GetScreenY(), 77.0f);
    qm_gumps::SetMasterGump(602, 500);
    GenericGump* sibling = Open("", 602);
    EXPECT_FLOAT_EQ(sibling->GetWindow()->GetScreenX(), 123.0f);
    EXPECT_FLOAT_EQ(Open("", 603)->GetWindow()->GetScreenX(), 40.0f)
        << "a gump of its own keeps the message's place";
}

TEST_F(GenericGumps, NoCloseIgnoresTheRightClickButNotTheServer)
{
    GenericGump* gump = Open("{noclose}{gumppic 0 0 5100}", 90);
    const std::string instance = std::to_string(gump->GetInstance());
    ASSERT_TRUE(Run("GenericGumpOnRClicked(" + instance + ")"));
    EXPECT_EQ(qm_gumps::GetOpenGenericGumps().size(), 1u);
    EXPECT_TRUE(TakeSent().empty());
    qm_gumps::CloseGenericGumpsByGumpId(90);
    EXPECT_TRUE(qm_gumps::GetOpenGenericGumps().empty());
    EXPECT_TRUE(TakeSent().empty()) << "the server's close sends nothing";

    Open("{gumppic 0 0 5100}", 91);
    ASSERT_TRUE(Run("GenericGumpOnRClicked(" +
                    std::to_string(qm_gumps::GetOpenGenericGumps()[0]->GetInstance()) + ")"));
    EXPECT_TRUE(qm_gumps::GetOpenGenericGumps().empty());
    EXPECT_EQ(TakeSent().size(), 23u) << "closed with a reply of button 0";
    EXPECT_FALSE(Run("GenericGumpOnRClicked()"));
    EXPECT_FALSE(Run("GenericGumpOnRClicked(1, 2)"));
}

TEST_F(GenericGumps, DisposableGumpsReplyAndCloseAndRebuildKeepsTheOthers)
{
    Open("{gumppic 0 0 5100}", 95);
    GenericGump* kept = Open("{nodispose}{gumppic 0 0 5100}", 96);
    const int32_t instance = kept->GetInstance();
    const std::string before = kept->GetItems()[0]->GetWindowName();
    qm_gumps::RebuildAllGenericGumps();
    ASSERT_EQ(qm_gumps::GetOpenGenericGumps().size(), 1u);
    EXPECT_EQ(qm_gumps::GetOpenGenericGumps()[0]->GetInstance(), instance);
    ASSERT_EQ(kept->GetItems().size(), 1u);
    EXPECT_NE(kept->GetItems()[0]->GetWindowName(), before) << "new items with new numbers";
    EXPECT_EQ(TakeSent().size(), 23u) << "the disposable one replied";
    qm_gumps::CloseDisposableGumps();
    EXPECT_EQ(qm_gumps::GetOpenGenericGumps().size(), 1u);
}

// A layout of a few hundred compressed bytes can name tens of thousands of items: the parse stops
// at the gump's item limit, and the commands after it do nothing.
TEST_F(GenericGumps, TheParseStopsAtTheItemLimit)
{
    std::string layout;
    for (int32_t i = 0; i < GenericGump::kMaxItems + 500; ++i)
        layout += "{group 0}";
    layout += "{noclose}";
    GenericGump* gump = Open(layout, 90);
    EXPECT_EQ(gump->GetItems().size(), static_cast<size_t>(GenericGump::kMaxItems));
    EXPECT_TRUE(gump->IsClosable()) << "the commands past the limit do not run";
    EXPECT_NE(gump->GetWindow(), nullptr) << "the gump is shown with the items it has";
    EXPECT_EQ(Dispatched(GenericGump::kEventDataReady), 1u);
}

// A server that opens gumps without end: the oldest is answered and closed to make room.
TEST_F(GenericGumps, OpeningPastTheLimitClosesTheOldestWithAReply)
{
    const GenericGump* first = Open("{group 0}", 200, 0x4001);
    const int32_t firstInstance = first->GetInstance();
    for (uint32_t i = 1; i < GenericGump::kMaxOpenGumps; ++i)
        Open("{group 0}", 200 + i, 0);
    ASSERT_EQ(qm_gumps::GetOpenGenericGumps().size(), GenericGump::kMaxOpenGumps);
    EXPECT_TRUE(TakeSent().empty());

    Open("{group 0}", 999, 0);
    EXPECT_EQ(qm_gumps::GetOpenGenericGumps().size(), GenericGump::kMaxOpenGumps);
    EXPECT_EQ(qm_gumps::FindGenericGumpByInstance(firstInstance), nullptr);
    // 0xB1, length 23, serial 0x4001, gump id 200, button 0, no switches, no entries.
    const Bytes reply = {0xB1, 0x00, 0x17, 0x00, 0x00, 0x40, 0x01, 0x00, 0x00, 0x00, 0xC8, 0x00,
                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(TakeSent(), reply);
}

TEST_F(GenericGumps, ItemPropertiesAndLimitedScaleAreRead)
{
    ui->SetUiScale(1.0f);
    ui->SetGenericGumpScale(1.06f);
    GenericGump* scaled = Open("{gumppic 0 0 5100}{itemproperty 4660}", 97);
    EXPECT_FLOAT_EQ(scaled->GetWindow()->GetOwnScale(), 1.06f);
    EXPECT_EQ(scaled->GetItems()[0]->GetItemPropertiesId(), 4660);
    GenericGump* limited = Open("{togglelimitgumpscale}{gumppic 0 0 5100}", 98);
    EXPECT_FLOAT_EQ(limited->GetWindow()->GetOwnScale(), 1.0f);
    const std::string call = "GenericGumpGetItemPropertiesId(" + std::to_string(scaled->GetInstance()) +
                             ", '" + scaled->GetItems()[0]->GetWindowName() + "')";
    EXPECT_EQ(String(call), "4660");
    EXPECT_EQ(String("GenericGumpGetItemPropertiesId(" + std::to_string(scaled->GetInstance()) +
                     ", 'nobody') == nil"),
              "true");
}
} // namespace
} // namespace GenericGumpTest
