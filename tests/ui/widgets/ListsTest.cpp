// List boxes and combo boxes built by the window factory from templates, filled from Lua tables
// and driven by the mouse, the wheel, the keyboard and scripts.
#include "engine/core/NiImageConverter.h"
#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTextureRendererServices.h"
#include "tests/support/ImageWriter.h"
#include "tests/support/render/ArgbTexture.h"
#include "tests/ui/widgets/BarsTestSupport.h"
#include "ui/core/WindowTree.h"
#include "ui/definitions/ResourceFactory.h"
#include "ui/render/Texture.h"
#include "ui/text/Label.h"
#include "ui/widgets/ActionButtonGroup.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ComboBox.h"
#include "ui/widgets/DynamicImage.h"
#include "ui/widgets/ListBox.h"
#include "ui/widgets/PageWindow.h"
#include "ui/widgets/Scrollbar.h"

#include <string>

namespace
{
using namespace BarsTest;
using CorvUi::Button;
using CorvUi::ComboBox;
using CorvUi::ListBox;
using CorvUi::Window;

std::string NarrowListText(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out += static_cast<char>(c);
    return out;
}

constexpr const char* kAssets = R"(<Assets>
    <Font name="Mono" face="DejaVu Sans Mono" height="12"/>
    <Icon id="7" texture="icons/none.dds" x="4" y="8"/>
  </Assets>)";

// Rows of 100 x 20 with a name, a value and an icon; arrows of 10 x 10 for the bars.
std::string ListParts()
{
    return "<Button name=\"ArrowT\">" + Size(10, 10) + "</Button>" +
           "<VerticalResizeImage name=\"VThumbT\">" + Size(10, 12) + "</VerticalResizeImage>" +
           "<VerticalResizeImage name=\"VGutterT\">" + Size(10, 10) + "</VerticalResizeImage>" +
           R"(<VerticalScrollbar name="VBarT" up="ArrowT" down="ArrowT" thumb="VThumbT" gutter="VGutterT">)" +
           Size(10, 100) + "</VerticalScrollbar>" + "<Window name=\"RowT\">" + Size(100, 20) +
           "<Windows><Label name=\"$parentName\">" + Size(60, 20) + TopLeftAt(0, 0) + "</Label>" +
           "<Label name=\"$parentValue\">" + Size(30, 20) + TopLeftAt(60, 0) + "</Label>" +
           "<DynamicImage name=\"$parentIcon\">" + Size(10, 10) + TopLeftAt(90, 0) +
           "</DynamicImage></Windows></Window>";
}

std::string ListText(const std::string& name, const std::string& table, const std::string& valueStyle)
{
    return "<ListBox name=\"" + name +
           R"(" rowdef="RowT" scrollbar="VBarT" visiblerows="5" rowspacing="2">)" + Size(120, 108) +
           TopLeftAt(20, 20) + "<ListData table=\"" + table +
           R"(" populationfunction="Lists.Populated"><ListColumns>
             <ListColumn windowname="Name" variable="name" format="wstring"/>
             <ListColumn windowname="Value" variable="value" format="number" style=")" +
           valueStyle + R"("/>
             <ListColumn windowname="Icon" variable="icon" format="ICON"/>
           </ListColumns></ListData></ListBox>)";
}

constexpr const char* kScripts = R"(
Lists = { calls = {} }
function Lists.Populated(name) Lists.calls[#Lists.calls + 1] = name end
Choices = {}
function Rec_Choice(index) Choices[#Choices + 1] = index end
Skills = {}
for i = 1, 30 do Skills[i] = { name = towstring("Entry " .. i), value = i * 100, icon = 7 } end
)";

class ListsTest : public BarsFixture
{
protected:
    void SetUp() override
    {
        BarsFixture::SetUp();
        ASSERT_TRUE(Run(kScripts));
    }

    void Load(const std::string& windows)
    {
        ASSERT_TRUE(working.Folder().WriteFile("ui/lists.xml", std::string("<I>") + kAssets + "<Windows>" +
                                                                   windows + "</Windows></I>"));
        ASSERT_TRUE(resources->LoadResources("ui", "ui", "lists.xml"));
    }

    std::string RowText(const std::string& list, int row, const char* column)
    {
        auto* label = dynamic_cast<CorvUi::Label*>(Find(list + "Row" + std::to_string(row) + column));
        return label != nullptr ? NarrowListText(label->GetText()) : "<none>";
    }

    std::vector<std::string> Names(const std::string& list, int rows)
    {
        std::vector<std::string> names;
        for (int row = 1; row <= rows; ++row)
            names.push_back(RowText(list, row, "Name"));
        return names;
    }

    // A left click (press and release) at a window's centre.
    void Click(const Window& window)
    {
        const CorvUi::UiRect rect = window.GetScreenRect();
        const float x = (rect.left + rect.right) * 0.5f;
        const float y = (rect.top + rect.bottom) * 0.5f;
        ui->LButtonDown(0, x, y);
        ui->LButtonUp(0, x, y);
        ui->GetRootWindow()->ProcessLayout();
    }
};

TEST_F(ListsTest, NumbersShowCutTowardZeroWithOneCommaFromAThousandOn)
{
    struct Case
    {
        double value;
        bool comma;
        const char* text;
    };
    const Case cases[] = {
        {999.0, true, "999"},          {1000.0, true, "1,000"}, {1005.0, true, "1,005"},
        {1234567.0, true, "1234,567"}, {1000.0, false, "1000"}, {-1500.0, true, "-1500"},
        {12.9, false, "12"},           {-12.9, false, "-12"},   {0.0 / 0.0, true, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NarrowListText(CorvUi::FormatListNumber(c.value, c.comma)), c.text) << c.value;
}

TEST_F(ListsTest, RowsAreBuiltFromTheTemplateAndShowTheFirstEntriesOfTheTable)
{
    Load(ListParts() + ListText("Skills", "Skills", "comma"));
    auto& list = Create<ListBox>("Skills");
    ui->Update(0.016f);
    ui->GetRootWindow()->ProcessLayout();

    EXPECT_EQ(list.GetBuiltRowCount(), 5);
    ASSERT_NE(list.GetRow(1), nullptr);
    EXPECT_EQ(list.GetRow(1), Find("SkillsRow1"));
    EXPECT_EQ(list.GetRow(5), Find("SkillsRow5"));
    EXPECT_EQ(list.GetRow(6), nullptr);
    // Rows 20 high, 2 apart, from the list's top-left; the bar along the right edge.
    EXPECT_FLOAT_EQ(Find("SkillsRow3")->GetScreenY(), 20.0f + 2 * 22.0f);
    ASSERT_NE(list.GetScrollbar(), nullptr);
    EXPECT_EQ(list.GetScrollbar(), Find("SkillsScrollBar"));
    EXPECT_FLOAT_EQ(list.GetScrollbar()->GetScreenX(), 20.0f + 110.0f);
    EXPECT_FLOAT_EQ(list.GetScrollbar()->GetHeight(), 108.0f);

    EXPECT_EQ(list.GetEntryCount(), 30);
    EXPECT_EQ(Names("Skills", 5),
              (std::vector<std::string>{"Entry 1", "Entry 2", "Entry 3", "Entry 4", "Entry 5"}));
    EXPECT_EQ(RowText("Skills", 4, "Value"), "400");
    EXPECT_EQ(Number("ListBoxGetDataIndex('Skills', 2)"), 2.0);
    EXPECT_EQ(Number("ListBoxGetDataIndex('Skills', 9)"), 0.0);
    auto* icon = dynamic_cast<CorvUi::DynamicImage*>(Find("SkillsRow1Icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetTextureName(), "icon000007");
    EXPECT_FLOAT_EQ(icon->GetTextureX(), 4.0f);
    EXPECT_FLOAT_EQ(icon->GetTextureY(), 8.0f);
    // The first update filled the rows once and called the population function with the name.
    EXPECT_EQ(Number("#Lists.calls"), 1.0);
    EXPECT_EQ(Global("Lists.calls[1]"), "Skills");
}

TEST_F(ListsTest, TheWheelAndTheScrollbarMoveTheRowsOneEntryAStep)
{
    Load(ListParts() + ListText("Skills", "Skills", "comma"));
    auto& list = Create<ListBox>("Skills");
    ui->Update(0.016f);
    ui->GetRootWindow()->ProcessLayout();

    // One notch toward the user: entries 2-6.
    EXPECT_TRUE(ui->MouseWheel(0, -1, 50.0f, 50.0f));
    EXPECT_EQ(Names("Skills", 5),
              (std::vector<std::string>{"Entry 2", "Entry 3", "Entry 4", "Entry 5", "Entry 6"}));
    EXPECT_EQ(Number("ListBoxGetDataIndex('Skills', 1)"), 2.0);
    EXPECT_FLOAT_EQ(list.GetScrollbar()->GetPosition(), 1.0f);
    EXPECT_EQ(Number("#Lists.calls"), 2.0);

    // The bar's down arrow steps one entry on.
    ui->GetRootWindow()->ProcessLayout();
    Button* down = list.GetScrollbar()->GetDownButton();
    ASSERT_NE(down, nullptr);
    Click(*down);
    EXPECT_EQ(list.GetFirstShown(), 2);
    EXPECT_EQ(RowText("Skills", 1, "Name"), "Entry 3");

    // The end and the start clamp.
    EXPECT_TRUE(ui->MouseWheel(0, -100, 50.0f, 50.0f));
    EXPECT_EQ(list.GetFirstShown(), 25);
    EXPECT_EQ(RowText("Skills", 5, "Name"), "Entry 30");
    EXPECT_TRUE(ui->MouseWheel(0, 100, 50.0f, 50.0f));
    EXPECT_EQ(RowText("Skills", 1, "Name"), "Entry 1");
}

TEST_F(ListsTest, ADisplayOrderAndAVisibleRowCountChooseWhatTheRowsShow)
{
    Load(ListParts() + ListText("Skills", "Skills", "comma"));
    auto& list = Create<ListBox>("Skills");
    ASSERT_TRUE(Run("local order = {} for i = 30, 1, -1 do order[#order + 1] = i end "
                    "ListBoxSetDisplayOrder('Skills', order)"));
    EXPECT_EQ(Names("Skills", 3), (std::vector<std::string>{"Entry 30", "Entry 29", "Entry 28"}));
    EXPECT_EQ(RowText("Skills", 1, "Value"), "3,000");
    EXPECT_EQ(Number("ListBoxGetDataIndex('Skills', 1)"), 30.0);
    EXPECT_EQ(Number("#Lists.calls"), 1.0);

    // A short order hides the rows it does not reach.
    ASSERT_TRUE(Run("ListBoxSetDisplayOrder('Skills', {4, 2})"));
    EXPECT_EQ(list.GetEntryCount(), 2);
    EXPECT_TRUE(Find("SkillsRow2")->IsShowing());
    EXPECT_FALSE(Find("SkillsRow3")->IsShowing());
    EXPECT_EQ(RowText("Skills", 2, "Name"), "Entry 2");

    ASSERT_TRUE(Run("ListBoxSetDisplayOrder('Skills', {}) ListBoxSetVisibleRowCount('Skills', 3)"));
    EXPECT_EQ(list.GetVisibleRowCount(), 3);
    EXPECT_TRUE(Find("SkillsRow3")->IsShowing());
    EXPECT_FALSE(Find("SkillsRow4")->IsShowing());
    EXPECT_EQ(Number("ListBoxGetDataIndex('Skills', 4)"), 0.0);
    ASSERT_TRUE(Run("ListBoxSetVisibleRowCount('Skills', 50)"));
    EXPECT_EQ(list.GetVisibleRowCount(), 5);
    // Each refresh called the population function once.
    EXPECT_EQ(Number("#Lists.calls"), 5.0);
    EXPECT_EQ(Number("#Lists.calls"), static_cast<double>(list.GetRefreshCount()));
}

TEST_F(ListsTest, AFieldOfAnotherTypeShowsEmptyAndIsLoggedOncePerList)
{
    Load(ListParts() + ListText("Odd", "OddData", ""));
    ASSERT_TRUE(Run("OddData = { { name = {}, value = 'many', icon = 7 }, { name = towstring('Fine'), "
                    "value = 1000 }, { name = true } }"));
    Create<ListBox>("Odd");
    ui->Update(0.016f);
    EXPECT_EQ(RowText("Odd", 1, "Name"), "");
    EXPECT_EQ(RowText("Odd", 1, "Value"), "");
    EXPECT_EQ(RowText("Odd", 2, "Name"), "Fine");
    EXPECT_EQ(RowText("Odd", 2, "Value"), "1000");
    EXPECT_EQ(RowText("Odd", 3, "Name"), "");
    size_t lines = 0;
    CorvUi::TextLog& log = ui->GetUiLog();
    for (size_t i = 0; i < log.GetEntryCount(); ++i)
        lines += NarrowListText(log.GetEntry(i).text).find("ListBox Odd:") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u);

    // Scripts asking a window of another kind are told so.
    ASSERT_TRUE(Run("ListBoxSetVisibleRowCount('OddRow1', 2)"));
    EXPECT_TRUE(
        LogContains("Error in function call 'ListBoxSetVisibleRowCount': Window OddRow1 is not a ListBox"));
    EXPECT_FALSE(Run("ListBoxSetDisplayOrder('Odd', 5)"));
}

// ---- Combo boxes ------------------------------------------------------------------------------

std::string ComboParts()
{
    return std::string(R"(<Button name="SelT" font="Mono">)") + Size(120, 24) + "</Button>" +
           R"(<Button name="ItemT" font="Mono">)" + Size(100, 20) + "</Button>" +
           R"(<Button name="SizelessItemT" font="Mono"/>)" + "<Window name=\"MenuBgT\">" + Size(10, 10) +
           "</Window>" + "<Button name=\"ArrowT\">" + Size(10, 10) + "</Button>" +
           "<VerticalResizeImage name=\"VThumbT\">" + Size(10, 12) + "</VerticalResizeImage>" +
           R"(<VerticalScrollbar name="VBarT" up="ArrowT" down="ArrowT" thumb="VThumbT">)" + Size(10, 100) +
           "</VerticalScrollbar>";
}

std::string ComboText(const std::string& name, const std::string& extra, int x, int y,
                      const std::string& item = "ItemT")
{
    return "<ComboBox name=\"" + name + "\" menuitembutton=\"" + item +
           R"(" selectedbutton="SelT" menubackground="MenuBgT" scrollbar="VBarT" )" + extra + ">" +
           Size(120, 24) + TopLeftAt(x, y) +
           R"(<MenuButtonOffset x="2" y="3"/>)"
           R"(<EventHandlers><EventHandler event="OnSelChanged" function="Rec_Choice"/></EventHandlers>)"
           "</ComboBox>";
}

class ComboTest : public ListsTest
{
protected:
    ComboBox& Choice()
    {
        Load(ComboParts() + ComboText("Choice", "maxvisibleitems=\"5\"", 50, 50) +
             "<Window name=\"Elsewhere\">" + Size(40, 40) + TopLeftAt(400, 400) + "</Window>");
        Create("Elsewhere");
        auto& combo = Create<ComboBox>("Choice");
        EXPECT_TRUE(Run("for _, t in ipairs({'Low', 'Medium', 'High'}) do "
                        "ComboBoxAddMenuItem('Choice', towstring(t)) end"));
        ui->GetRootWindow()->ProcessLayout();
        return combo;
    }
    std::string SelectedText(ComboBox& combo)
    {
        return combo.GetSelectedButton() != nullptr ? NarrowListText(combo.GetSelectedButton()->GetText())
                                                    : "<none>";
    }
};

TEST_F(ComboTest, ThePressedBoxOpensItsMenuInThePopupLayerAndAChoiceClosesItAndIsReported)
{
    ComboBox& combo = Choice();
    ASSERT_NE(combo.GetSelectedButton(), nullptr);
    EXPECT_EQ(combo.GetSelectedButton(), Find("ChoiceSelectedButton"));
    EXPECT_EQ(Number("ComboBoxGetNumMenuItems('Choice')"), 3.0);
    EXPECT_EQ(combo.GetMenu(), nullptr);

    Click(*combo.GetSelectedButton());
    ASSERT_TRUE(combo.IsMenuOpen());
    Window* menu = Find("ChoiceMenu");
    ASSERT_EQ(menu, combo.GetMenu());
    EXPECT_TRUE(menu->IsTopLevel());
    EXPECT_EQ(menu->GetLayer(), 3);
    EXPECT_TRUE(menu->ClipsChildren());
    // Below the box and as wide; three entries of 20 inside the 2, 3 offset; no bar needed.
    EXPECT_FLOAT_EQ(menu->GetScreenX(), 50.0f);
    EXPECT_FLOAT_EQ(menu->GetScreenY(), 74.0f);
    EXPECT_FLOAT_EQ(menu->GetWidth(), 120.0f);
    EXPECT_FLOAT_EQ(menu->GetHeight(), 66.0f);
    Window* background = Find("ChoiceMenuBackground");
    ASSERT_NE(background, nullptr);
    EXPECT_FLOAT_EQ(background->GetHeight(), 66.0f);
    EXPECT_FALSE(Find("ChoiceMenuScrollBar")->IsShowing());
    auto* third = dynamic_cast<Button*>(Find("ChoiceMenuItem3"));
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(NarrowListText(third->GetText()), "High");
    EXPECT_FLOAT_EQ(third->GetScreenX(), 52.0f);
    EXPECT_FLOAT_EQ(third->GetScreenY(), 74.0f + 3.0f + 40.0f);
    EXPECT_FLOAT_EQ(third->GetWidth(), 116.0f);

    Click(*third);
    EXPECT_FALSE(combo.IsMenuOpen());
    EXPECT_EQ(Number("ComboBoxGetSelectedMenuItem('Choice')"), 3.0);
    EXPECT_EQ(Number("#Choices"), 1.0);
    EXPECT_EQ(Number("Choices[1]"), 3.0);
    EXPECT_EQ(SelectedText(combo), "High");

    // Choosing the entry already chosen closes the menu without a change.
    Click(*combo.GetSelectedButton());
    ASSERT_TRUE(combo.IsMenuOpen());
    Click(*third);
    EXPECT_FALSE(combo.IsMenuOpen());
    EXPECT_EQ(Number("#Choices"), 1.0);
}

TEST_F(ComboTest, AnOutsidePressEscapeOrASecondPressOnTheBoxCloseTheMenuWithoutAChange)
{
    ComboBox& combo = Choice();
    Click(*combo.GetSelectedButton());
    ASSERT_TRUE(combo.IsMenuOpen());
    Click(*Find("Elsewhere"));
    EXPECT_FALSE(combo.IsMenuOpen());
    EXPECT_EQ(ui->GetOpenPopup(), nullptr);

    Click(*combo.GetSelectedButton());
    ASSERT_TRUE(combo.IsMenuOpen());
    // A press on the empty screen closes it too.
    ui->LButtonDown(0, 700.0f, 20.0f);
    ui->LButtonUp(0, 700.0f, 20.0f);
    EXPECT_FALSE(combo.IsMenuOpen());

    Click(*combo.GetSelectedButton());
    ASSERT_TRUE(combo.IsMenuOpen());
    EXPECT_TRUE(ui->KeyDown(CorvUi::kKeyEscape, 0, 1));
    EXPECT_FALSE(combo.IsMenuOpen());

    Click(*combo.GetSelectedButton());
    ASSERT_TRUE(combo.IsMenuOpen());
    Click(*combo.GetSelectedButton());
    EXPECT_FALSE(combo.IsMenuOpen());

    EXPECT_EQ(Number("#Choices"), 0.0);
    EXPECT_EQ(combo.GetSelected(), 0);
    EXPECT_EQ(SelectedText(combo), "");
}

TEST_F(ComboTest, ManyEntriesScrollInsideTheMenuAlongItsBar)
{
    ComboBox& combo = Choice();
    ASSERT_TRUE(Run("for i = 4, 12 do ComboBoxAddMenuItem('Choice', towstring('Item ' .. i)) end"));
    Click(*combo.GetSelectedButton());
    ASSERT_TRUE(combo.IsMenuOpen());
    Window* menu = combo.GetMenu();
    EXPECT_FLOAT_EQ(menu->GetHeight(), 5 * 20.0f + 6.0f);
    Window* bar = Find("ChoiceMenuScrollBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsShowing());
    // Along the right edge, inset by the offset.
    EXPECT_FLOAT_EQ(bar->GetScreenX(), 50.0f + 120.0f - 2.0f - 10.0f);
    EXPECT_FLOAT_EQ(bar->GetScreenY(), 74.0f + 3.0f);
    EXPECT_FLOAT_EQ(bar->GetHeight(), 100.0f);
    EXPECT_EQ(Find("ChoiceMenuItem6"), nullptr);

    // Two notches toward the user over the menu: the entries from the third on.
    EXPECT_TRUE(ui->MouseWheel(0, -2, 100.0f, 100.0f));
    EXPECT_EQ(combo.GetMenuFirstItem(), 2);
    ui->GetRootWindow()->ProcessLayout();
    auto* first = dynamic_cast<Button*>(Find("ChoiceMenuItem1"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(NarrowListText(first->GetText()), "High");
    Click(*Find("ChoiceMenuItem2"));
    EXPECT_EQ(combo.GetSelected(), 4);
    EXPECT_EQ(SelectedText(combo), "Item 4");
    EXPECT_EQ(Number("Choices[1]"), 4.0);
}

TEST_F(ComboTest, TheVisibleCountComesFromTheTemplateOrHalfTheScreen)
{
    Load(ComboParts() + ComboText("Derived", "", 0, 0) + ComboText("Sizeless", "", 0, 30, "SizelessItemT") +
         ComboText("Five", "maxvisibleitems=\"5\"", 0, 60) +
         ComboText("Zero", "maxvisibleitems=\"0\"", 0, 90));
    ui->SetScreenSize(1024.0f, 768.0f);
    EXPECT_EQ(Create<ComboBox>("Derived").GetMaxVisibleItems(), 384 / 20);
    EXPECT_EQ(Create<ComboBox>("Sizeless").GetMaxVisibleItems(), 10);
    EXPECT_EQ(Create<ComboBox>("Five").GetMaxVisibleItems(), 5);
    auto& zero = Create<ComboBox>("Zero");
    EXPECT_EQ(zero.GetMaxVisibleItems(), 19);
    // An entry scaled to 24 pixels on a 768 screen: 16 entries.
    zero.SetScale(1.2f, false);
    EXPECT_EQ(zero.GetMaxVisibleItems(), 16);
    ui->SetScreenSize(1024.0f, 30.0f);
    EXPECT_EQ(zero.GetMaxVisibleItems(), 1);
}

TEST_F(ComboTest, ScriptsSetClearAndReadTheChoiceWithoutEvents)
{
    ComboBox& combo = Choice();
    ASSERT_TRUE(Run("ComboBoxSetSelectedMenuItem('Choice', 2)"));
    EXPECT_EQ(Number("ComboBoxGetSelectedMenuItem('Choice')"), 2.0);
    EXPECT_EQ(SelectedText(combo), "Medium");
    ASSERT_TRUE(Run("ComboBoxSetSelectedMenuItem('Choice', 4)"));
    EXPECT_TRUE(
        LogContains("Error in function call 'ComboBoxSetSelectedMenuItem': Argument 2 is out of range"));
    EXPECT_EQ(combo.GetSelected(), 2);
    ASSERT_TRUE(Run("ComboBoxClearMenuItems('Choice')"));
    EXPECT_EQ(Number("ComboBoxGetNumMenuItems('Choice')"), 0.0);
    EXPECT_EQ(Number("ComboBoxGetSelectedMenuItem('Choice')"), 0.0);
    EXPECT_EQ(SelectedText(combo), "");
    EXPECT_EQ(Number("#Choices"), 0.0);
    // An empty box opens no menu.
    Click(*combo.GetSelectedButton());
    EXPECT_FALSE(combo.IsMenuOpen());
}

TEST_F(ComboTest, DestroyingTheBoxTakesItsMenuAlongAndTheMenuMayGoFirst)
{
    ComboBox& combo = Choice();
    Click(*combo.GetSelectedButton());
    ASSERT_NE(Find("ChoiceMenu"), nullptr);
    ui->DestroyWindow(Find("ChoiceMenu"), false);
    EXPECT_EQ(combo.GetMenu(), nullptr);
    EXPECT_EQ(ui->GetOpenPopup(), nullptr);
    Click(*combo.GetSelectedButton());
    ASSERT_TRUE(combo.IsMenuOpen());
    ui->DestroyWindow(&combo, false);
    EXPECT_EQ(Find("Choice"), nullptr);
    EXPECT_EQ(Find("ChoiceMenu"), nullptr);
    EXPECT_EQ(ui->GetOpenPopup(), nullptr);
    ui->LButtonDown(0, 60.0f, 90.0f);
    ui->LButtonUp(0, 60.0f, 90.0f);
}
} // namespace

// ---- Page windows -----------------------------------------------------------------------------

namespace
{
// A book of 210 x 100 at (30, 40) showing two pages of 100 with a gutter of 10; its content holds
// five pages of 100, one 80 x 20 window 10 below the top of each.
std::string BookText(const std::string& extra)
{
    std::string pages;
    for (int k = 1; k <= 5; ++k)
        pages += "<Window name=\"$parentP" + std::to_string(k) + "\">" + Size(80, 20) +
                 TopLeftAt(0, (k - 1) * 100 + 10) + "</Window>";
    return R"(<Label name="NumT">)" + Size(100, 12) + "</Label>" +
           R"(<PageWindow name="Book" childcontentswindow="$parentContent" pagenumbertemplate="NumT" guttersize="10" )" +
           extra + ">" + Size(210, 100) + TopLeftAt(30, 40) + "<Windows><Window name=\"$parentContent\">" +
           Size(100, 500) + TopLeftAt(0, 0) + "<Windows>" + pages +
           "</Windows></Window></Windows></PageWindow>";
}

using PagesTest = ListsTest;

TEST_F(PagesTest, FivePagesOfContentShowPagesThreeAndFourSideBySideAfterTurningToThree)
{
    Load(BookText(""));
    auto& book = Create<CorvUi::PageWindow>("Book");
    ui->Update(0.016f);
    ui->GetRootWindow()->ProcessLayout();
    EXPECT_EQ(book.GetPagesDisplayed(), 2);
    EXPECT_EQ(book.GetContentName(), "BookContent");
    EXPECT_EQ(book.GetContent(), Find("BookContent"));
    EXPECT_FLOAT_EQ(book.GetPageWidth(), 100.0f);
    EXPECT_EQ(Number("PageWindowGetNumPages('Book')"), 5.0);
    EXPECT_EQ(Number("PageWindowGetCurrentPage('Book')"), 1.0);
    EXPECT_TRUE(Find("BookContentP1")->IsVisible());
    EXPECT_TRUE(Find("BookContentP2")->IsVisible());
    EXPECT_FALSE(Find("BookContentP3")->IsVisible());

    ASSERT_TRUE(Run("PageWindowSetCurrentPage('Book', 3)"));
    ui->GetRootWindow()->ProcessLayout();
    EXPECT_EQ(Number("PageWindowGetCurrentPage('Book')"), 3.0);
    Window* left = book.GetPageView(0);
    Window* right = book.GetPageView(1);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(left, Find("BookPage1"));
    EXPECT_TRUE(left->ClipsChildren());
    EXPECT_FLOAT_EQ(right->GetScreenX(), 30.0f + 110.0f);
    EXPECT_FLOAT_EQ(right->GetWidth(), 100.0f);
    // Page 3 at the top of the left page, page 4 at the top of the right one, the rest hidden.
    Window* three = Find("BookContentP3");
    Window* four = Find("BookContentP4");
    EXPECT_EQ(three->GetParent(), left);
    EXPECT_EQ(four->GetParent(), right);
    EXPECT_TRUE(three->IsVisible());
    EXPECT_TRUE(four->IsVisible());
    EXPECT_FLOAT_EQ(three->GetScreenX(), 30.0f);
    EXPECT_FLOAT_EQ(three->GetScreenY(), 40.0f + 10.0f);
    EXPECT_FLOAT_EQ(four->GetScreenX(), 140.0f);
    EXPECT_FLOAT_EQ(four->GetScreenY(), 40.0f + 10.0f);
    for (const char* hidden : {"BookContentP1", "BookContentP2", "BookContentP5"})
        EXPECT_FALSE(Find(hidden)->IsVisible()) << hidden;
    // The page numbers at the bottom of each page.
    auto* number = dynamic_cast<CorvUi::Label*>(Find("BookPageNumber2"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(NarrowListText(number->GetText()), "4");
    EXPECT_FLOAT_EQ(number->GetScreenY(), 40.0f + 88.0f);
    // A press on page 4's window reaches it through the page.
    EXPECT_EQ(&CorvUi::HitTestWindows(*ui->GetRootWindow(), 150.0f, 55.0f, true), four);

    // Turning beyond the last page stops at it; before the first at the first.
    ASSERT_TRUE(Run("PageWindowSetCurrentPage('Book', 9)"));
    EXPECT_EQ(book.GetCurrentPage(), 5);
    EXPECT_EQ(Find("BookContentP5")->GetParent(), left);
    ASSERT_TRUE(Run("PageWindowSetCurrentPage('Book', -2)"));
    EXPECT_EQ(book.GetCurrentPage(), 1);
    EXPECT_EQ(Find("BookContentP2")->GetParent(), right);
}

TEST_F(PagesTest, PagesDisplayedZeroShowsNoPage)
{
    Load(BookText("pagesdisplayed=\"0\""));
    auto& book = Create<CorvUi::PageWindow>("Book");
    ui->Update(0.016f);
    EXPECT_EQ(book.GetPagesDisplayed(), 0);
    EXPECT_EQ(book.GetPageView(0), nullptr);
    EXPECT_FALSE(Find("BookContentP1")->IsVisible());
    ASSERT_TRUE(Run("PageWindowSetCurrentPage('Book', 2)"));
    EXPECT_EQ(book.GetCurrentPage(), 2);
}
} // namespace

// ---- Action button groups ---------------------------------------------------------------------

namespace
{
constexpr uint32_t kIconColours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                     0xFFFFFF00u, 0xFF00FFFFu, 0xFFFF00FFu};

// A renderer that takes every texture it is handed, keeping only a token.
class UploadingRenderer final : public NiTextureRendererServices
{
public:
    bool CreateSourceTextureRendererData(NiSourceTexture* texture) override
    {
        if (texture->GetSourcePixelData() == nullptr)
            return false;
        texture->SetRendererData(reinterpret_cast<NiTextureRendererData*>(&m_token));
        return true;
    }
    void NotifyPalette(NiPalette*) override {}
    uint32_t GetRendererDataWidth(const NiTextureRendererData*) const override { return 8; }
    uint32_t GetRendererDataHeight(const NiTextureRendererData*) const override { return 8; }
    // The token is the renderer's own: textures that outlive the test's renderer leave nothing behind.
    void DeleteRendererData(NiTextureRendererData*) override {}

private:
    int m_token = 0;
};

class ActionButtonsTest : public ListsTest
{
protected:
    void LoadBar(const std::string& buttonTemplate)
    {
        std::string icons;
        for (int k = 1; k <= 6; ++k)
            icons += "<Icon id=\"" + std::to_string(k) + "\" texture=\"icons/none.dds\" x=\"" +
                     std::to_string(k == 6 ? 8 : 0) + "\" y=\"0\"/>";
        // Icon 7 is a green picture read from its file.
        icons += "<Icon id=\"7\" texture=\"icons/seven.tga\"/>";
        imagetest::Image seven{8, 8, std::vector<imagetest::Rgba>(64, imagetest::Rgba{0, 255, 0, 255})};
        const std::vector<uint8_t> tga =
            imagetest::WriteTgaTrueColor(seven, imagetest::TgaOptions{.depth = 32});
        ASSERT_TRUE(working.Folder().WriteFile("ui/icons/seven.tga", std::string(tga.begin(), tga.end())));
        const std::string windows =
            "<Button name=\"SlotT\">" + Size(8, 8) + "</Button><Window name=\"PlainT\">" + Size(8, 8) +
            "</Window><DynamicImage name=\"IconT\">" + Size(8, 8) + "</DynamicImage>" +
            "<Label name=\"TextT\" font=\"Mono\">" + Size(8, 8) + "</Label>" +
            "<CooldownDisplay name=\"CoolT\">" + Size(8, 8) + "</CooldownDisplay>" +
            "<ActionButtonGroup name=\"Bar\" numRows=\"2\" numCols=\"3\">" + Size(30, 20) +
            TopLeftAt(100, 100) + "<ActionButtonDefs><ButtonDef templateName=\"" + buttonTemplate +
            "\"/><IconDef templateName=\"IconT\"/><TextDef templateName=\"TextT\"/>"
            "<TimerDef templateName=\"TextT\"/><CooldownDef templateName=\"CoolT\"/></ActionButtonDefs>"
            "<ButtonSpacing x=\"2\" y=\"4\"/></ActionButtonGroup>";
        ASSERT_TRUE(working.Folder().WriteFile(
            "ui/bar.xml", "<I><Assets><Font name=\"Mono\" face=\"DejaVu Sans Mono\" height=\"12\"/>" + icons +
                              "</Assets><Windows>" + windows + "</Windows></I>"));
        ASSERT_TRUE(resources->LoadResources("ui", "ui", "bar.xml"));
        // Icons 1-5 are solid 8 x 8 pictures; icon 6 is the right half of a red | blue picture.
        for (int k = 1; k <= 5; ++k)
        {
            const uint32_t colour = kIconColours[k - 1];
            m_textures.push_back(
                qm::test::MakeTexture(8, 8, [colour](uint32_t, uint32_t) { return colour; }));
            resources->GetFactory().AddTexture("icon00000" + std::to_string(k), m_textures.back());
        }
        m_textures.push_back(qm::test::MakeTexture(
            16, 8, [](uint32_t x, uint32_t) { return x < 8 ? 0xFFFF0000u : 0xFFFF00FFu; }));
        resources->GetFactory().AddTexture("icon000006", m_textures.back());
    }

    // The grid canvas's colour (0xAARRGGBB) at a pixel.
    static uint32_t GridPixel(const CorvUi::Canvas& grid, uint32_t x, uint32_t y)
    {
        NiPixelDataPtr pixels = grid.GetPixelData();
        const uint8_t* p = pixels->GetPixels() + (size_t{y} * grid.GetWidth() + x) * 4;
        return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }

    std::vector<NiPointer<NiSourceTexture>> m_textures;
};

TEST_F(ActionButtonsTest, ATwoByThreeGridPutsIconKIntoCellKOfItsCanvas)
{
    LoadBar("SlotT");
    auto& bar = Create<CorvUi::ActionButtonGroup>("Bar");
    EXPECT_EQ(bar.GetRows(), 2);
    EXPECT_EQ(bar.GetColumns(), 3);
    ASSERT_EQ(bar.GetSlotCount(), 6);
    EXPECT_EQ(bar.GetButton(1), Find("BarButton1"));
    EXPECT_EQ(bar.GetButton(6), Find("BarButton6"));
    EXPECT_EQ(bar.GetPart(5, "Icon"), Find("BarButton5Icon"));
    EXPECT_EQ(bar.GetPart(5, "Text"), Find("BarButton5Text"));
    EXPECT_EQ(bar.GetPart(5, "Timer"), Find("BarButton5Timer"));
    EXPECT_EQ(bar.GetPart(5, "Cooldown"), Find("BarButton5Cooldown"));
    // Buttons 8 apart plus the spacing, row after row.
    EXPECT_FLOAT_EQ(Find("BarButton2")->GetScreenX(), 110.0f);
    EXPECT_FLOAT_EQ(Find("BarButton3")->GetScreenX(), 120.0f);
    EXPECT_FLOAT_EQ(Find("BarButton4")->GetScreenX(), 100.0f);
    EXPECT_FLOAT_EQ(Find("BarButton4")->GetScreenY(), 112.0f);
    EXPECT_FLOAT_EQ(Find("BarButton4Icon")->GetScreenY(), 112.0f);

    CorvUi::Canvas* grid = bar.GetGridCanvas();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetWidth(), 24u);
    EXPECT_EQ(grid->GetHeight(), 16u);
    ASSERT_TRUE(Run("for k = 1, 6 do ActionButtonGroupSetIcon('Bar', k, k) end"));
    for (int k = 1; k <= 6; ++k)
    {
        const CorvUi::UiRect cell = bar.GetCell(k);
        EXPECT_FLOAT_EQ(cell.left, static_cast<float>(((k - 1) % 3) * 8)) << k;
        EXPECT_FLOAT_EQ(cell.top, static_cast<float>(((k - 1) / 3) * 8)) << k;
        const uint32_t expected = k == 6 ? 0xFFFF00FFu : kIconColours[k - 1];
        for (const auto& [dx, dy] : {std::pair{0u, 0u}, std::pair{7u, 7u}, std::pair{3u, 5u}})
            EXPECT_EQ(
                GridPixel(*grid, static_cast<uint32_t>(cell.left) + dx, static_cast<uint32_t>(cell.top) + dy),
                expected)
                << "cell " << k;
        // Each icon part shows its cell of the grid texture.
        auto* icon = dynamic_cast<CorvUi::DynamicImage*>(bar.GetPart(k, "Icon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetTextureName(), "BarIconGrid");
        EXPECT_FLOAT_EQ(icon->GetTextureX(), cell.left);
        EXPECT_FLOAT_EQ(icon->GetTextureY(), cell.top);
        EXPECT_FLOAT_EQ(icon->GetTextureWidth(), 8.0f);
    }
    EXPECT_TRUE(resources->GetFactory().HasRuntimeTexture("BarIconGrid"));

    // Icon 0 empties the cell; the neighbours keep theirs.
    ASSERT_TRUE(Run("ActionButtonGroupSetIcon('Bar', 2, 0)"));
    EXPECT_EQ(GridPixel(*grid, 12, 4), 0u);
    EXPECT_EQ(GridPixel(*grid, 4, 4), kIconColours[0]);
    EXPECT_EQ(GridPixel(*grid, 20, 4), kIconColours[2]);
    ASSERT_TRUE(Run("ActionButtonGroupSetIcon('Bar', 7, 1)"));
    EXPECT_TRUE(LogContains("Error in function call 'ActionButtonGroupSetIcon': Argument 2 is out of range"));
}

TEST_F(ActionButtonsTest, AnIconWhosePixelsWentToTheRendererIsReadAgainFromItsFile)
{
    struct Guard
    {
        UploadingRenderer renderer;
        Guard() { NiImageConverterBase::SetImageConverter(new NiImageConverter); }
        ~Guard()
        {
            ServiceSlot<NiTextureRendererServices>::Install(nullptr);
            NiImageConverterBase::SetImageConverter(nullptr);
        }
    } guard;
    LoadBar("SlotT");
    auto& bar = Create<CorvUi::ActionButtonGroup>("Bar");
    CorvUi::Texture* seven = resources->GetFactory().GetTexture("icon000007");
    ASSERT_NE(seven, nullptr);
    // Drawn elsewhere first: uploaded, and the upload let the pixels go.
    ServiceSlot<NiTextureRendererServices>::Install(&guard.renderer);
    seven->EnsureLoaded();
    auto* source = dynamic_cast<NiSourceTexture*>(seven->GetEngineTexture());
    ASSERT_NE(source, nullptr);
    ASSERT_NE(source->GetRendererData(), nullptr);
    source->DestroyAppPixelData();
    ASSERT_TRUE(Run("ActionButtonGroupSetIcon('Bar', 2, 7)"));
    CorvUi::Canvas* grid = bar.GetGridCanvas();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(GridPixel(*grid, 8, 0), 0xFF00FF00u);
    EXPECT_EQ(GridPixel(*grid, 15, 7), 0xFF00FF00u);
    EXPECT_EQ(GridPixel(*grid, 0, 0), 0u) << "slot 1 stays empty";
}

TEST_F(ActionButtonsTest, ScriptsSetTheTextsAndTimersOfTheSlots)
{
    LoadBar("SlotT");
    auto& bar = Create<CorvUi::ActionButtonGroup>("Bar");
    ASSERT_TRUE(
        Run("ActionButtonGroupSetText('Bar', 2, towstring('F2')) ActionButtonGroupSetTimer('Bar', 3, 2.5)"));
    auto* text = dynamic_cast<CorvUi::Label*>(bar.GetPart(2, "Text"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(NarrowListText(text->GetText()), "F2");
    auto* timer = dynamic_cast<CorvUi::Label*>(bar.GetPart(3, "Timer"));
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->IsShowing());
    EXPECT_EQ(NarrowListText(timer->GetText()), "3");
    EXPECT_FALSE(bar.GetPart(1, "Timer")->IsShowing());
    ui->Update(1.0f);
    EXPECT_EQ(NarrowListText(timer->GetText()), "2");
    ui->Update(2.0f);
    EXPECT_FALSE(timer->IsShowing());
    EXPECT_FLOAT_EQ(bar.GetTimer(3), 0.0f);
}

TEST_F(ActionButtonsTest, AButtonTemplateOfAnotherKindBuildsNoButtons)
{
    LoadBar("PlainT");
    auto& bar = Create<CorvUi::ActionButtonGroup>("Bar");
    EXPECT_EQ(bar.GetSlotCount(), 0);
    EXPECT_EQ(bar.GetGridCanvas(), nullptr);
    EXPECT_EQ(Find("BarButton1"), nullptr);
    ASSERT_TRUE(Run("ActionButtonGroupSetIcon('Bar', 1, 1)"));
    EXPECT_TRUE(LogContains("Argument 2 is out of range"));
}
} // namespace
