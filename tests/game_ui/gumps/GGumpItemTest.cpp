// Gump items over a running UI: nine-piece backgrounds, hues and shader constants, worn art
// through the equipment conversion table, virtues, buttons, radios, check boxes, text entries,
// checker transparency and HTML text areas, and the reply bytes their gump sends.
#include "GenericGumpTestSupport.h"

#include "files/assets/LocalizedStringTableAsset.h"
#include "files/gamedata/GameData.h"
#include "files/strings/LanguageSettings.h"
#include "game/handlers/GumpReplies.h"
#include "game_ui/gumps/GGumpItemButtons.h"
#include "game_ui/gumps/GGumpItemPictures.h"
#include "game_ui/gumps/GGumpItemTexts.h"
#include "game_ui/gumps/GenericGumpReply.h"
#include "tests/support/world/FakeObjectWorld.h"
#include "ui/text/Label.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/DynamicImage.h"
#include "ui/widgets/ScrollWindow.h"
#include "ui/widgets/Scrollbar.h"
#include "ui/widgets/TextEditBox.h"
#include "world/definitions/QMAnimationAppearanceFilter.h"
#include "world/objects/ObjectTypes.h"

#include <cmath>

namespace GenericGumpTest
{
namespace
{
using qm_gumps::GenericGump;
using qm_gumps::GGumpItemKind;

class GumpItems : public GumpFixture
{
protected:
    CorvUi::DynamicImage* Image(const std::string& name)
    {
        return dynamic_cast<CorvUi::DynamicImage*>(Window(name));
    }
    CorvUi::Button* ButtonOf(const qm_gumps::GGumpItem& item)
    {
        return dynamic_cast<CorvUi::Button*>(item.GetWindow());
    }
    // Offset of a window inside its gump, in the gump's unscaled units.
    static std::pair<float, float> Place(const CorvUi::Window& window, const GenericGump& gump)
    {
        const CorvUi::Window& frame = *gump.GetWindow();
        const float scale = frame.GetScale();
        return {std::round((window.GetScreenX() - frame.GetScreenX()) / scale * 100.0f) / 100.0f,
                std::round((window.GetScreenY() - frame.GetScreenY()) / scale * 100.0f) / 100.0f};
    }
    void Click(const qm_gumps::GGumpItem& item)
    {
        ASSERT_TRUE(Run("GenericGumpOnClicked(" + std::to_string(item.GetGump().GetInstance()) + ", '" +
                        item.GetWindowName() + "')"));
    }
};

TEST_F(GumpItems, ANinePieceBackgroundStretchesItsEdgesAndLeavesOutCentresThatDoNotFit)
{
    struct Piece
    {
        float x, y, width, height;
    };
    const struct
    {
        int32_t width, height;
        std::vector<std::pair<int32_t, Piece>> pieces;
    } cases[] = {
        {100,
         60,
         {{0, {5, 7, 10, 10}},
          {1, {15, 7, 80, 10}},
          {2, {95, 7, 10, 10}},
          {3, {5, 17, 10, 40}},
          {4, {15, 17, 80, 40}},
          {5, {95, 17, 10, 40}},
          {6, {5, 57, 10, 10}},
          {7, {15, 57, 80, 10}},
          {8, {95, 57, 10, 10}}}},
        {20,
         60,
         {{0, {5, 7, 10, 10}},
          {2, {15, 7, 10, 10}},
          {3, {5, 17, 10, 40}},
          {5, {15, 17, 10, 40}},
          {6, {5, 57, 10, 10}},
          {8, {15, 57, 10, 10}}}},
    };
    for (const auto& c : cases)
    {
        GenericGump* gump =
            Open("{resizepic 5 7 9200 " + std::to_string(c.width) + " " + std::to_string(c.height) + "}");
        ASSERT_EQ(gump->GetItems().size(), 1u);
        const auto& item = static_cast<const qm_gumps::GGumpItemGumpPicResize&>(*gump->GetItems()[0]);
        EXPECT_EQ(item.GetKind(), GGumpItemKind::kResizePic);
        EXPECT_EQ(item.GetPieceNames().size(), c.pieces.size()) << c.width;
        EXPECT_EQ(item.GetWindow(), nullptr) << "the item's own name has no window";
        for (const auto& [index, piece] : c.pieces)
        {
            const CorvUi::DynamicImage* image =
                Image(qm_gumps::GGumpItemGumpPicResize::PieceName(item.GetWindowName(), index));
            ASSERT_NE(image, nullptr) << c.width << " piece " << index;
            EXPECT_EQ(Place(*image, *gump), std::make_pair(piece.x, piece.y))
                << c.width << " piece " << index;
            EXPECT_FLOAT_EQ(image->GetWidth(), piece.width) << c.width << " piece " << index;
            EXPECT_FLOAT_EQ(image->GetHeight(), piece.height) << c.width << " piece " << index;
            EXPECT_EQ(image->GetTextureName(), qm_scenes::FindGumpArtCacheEntry(9200 + index)->name);
        }
        EXPECT_FLOAT_EQ(gump->GetWindow()->GetWidth(), 5.0f + c.width);
        EXPECT_FLOAT_EQ(gump->GetWindow()->GetHeight(), 67.0f);
        gump->Close();
        EXPECT_EQ(qm_scenes::FindGumpArtCacheEntry(9200), nullptr) << "the art goes with the item";
    }
}

// Coordinates past any screen are clamped before the items add them up: the nine pieces keep
// their order to the right of a clamped place, with no sum wrapping around.
TEST_F(GumpItems, ServerCoordinatesAreClampedBeforeTheyAreAdded)
{
    GenericGump* gump = Open("{resizepic 2222222220 -2222222220 9200 2222222220 60}");
    ASSERT_EQ(gump->GetItems().size(), 1u);
    const auto& item = static_cast<const qm_gumps::GGumpItemGumpPicResize&>(*gump->GetItems()[0]);
    constexpr float kMax = static_cast<float>(GenericGump::kMaxCoordinate);
    const std::pair<float, float> places[] = {
        {kMax, -kMax}, {kMax + 10.0f, -kMax}, {kMax + kMax - 10.0f, -kMax}};
    for (int32_t piece = 0; piece < 3; ++piece)
    {
        const CorvUi::Window* window =
            Window(qm_gumps::GGumpItemGumpPicResize::PieceName(item.GetWindowName(), piece));
        ASSERT_NE(window, nullptr) << piece;
        EXPECT_EQ(Place(*window, *gump), places[piece]) << piece;
    }
    EXPECT_FLOAT_EQ(gump->GetWidth(), kMax + kMax);
    EXPECT_FLOAT_EQ(gump->GetHeight(), 0.0f) << "nothing reaches below the gump's top";
}

TEST_F(GumpItems, PicturesStoreTheirHueAndDrawItWithTheSpriteShader)
{
    const struct
    {
        const char* layout;
        GGumpItemKind kind;
        std::array<float, 3> constants;
    } cases[] = {
        {"{gumppic 10 20 5100 hue=33}", GGumpItemKind::kGumpPic, {34, 0, 0}},
        {"{gumppichued 10 20 5100 33}", GGumpItemKind::kGumpPic, {34, 0, 0}},
        {"{gumppicphued 10 20 5100 33}", GGumpItemKind::kGumpPicPHued, {34, 5100, 2}},
        {"{tilepic 5 5 3821,1153}", GGumpItemKind::kTilePic, {1153, 3821, 1}},
        {"{tilepichue 5 5 3821 7}", GGumpItemKind::kTilePic, {7, 3821, 1}},
        {"{picinpichued 0 0 5100 2 3 100 100 9}", GGumpItemKind::kGumpPicInPic, {10, 0, 0}},
    };
    for (const auto& c : cases)
    {
        GenericGump* gump = Open(c.layout);
        ASSERT_EQ(gump->GetItems().size(), 1u) << c.layout;
        EXPECT_EQ(gump->GetItems()[0]->GetKind(), c.kind) << c.layout;
        const CorvUi::Window* window = gump->GetItems()[0]->GetWindow();
        ASSERT_NE(window, nullptr) << c.layout;
        EXPECT_EQ(window->GetShaderName(), qm_gumps::GGumpItemImage::kShader) << c.layout;
        EXPECT_EQ(window->GetShaderConstants(), c.constants) << c.layout;
        gump->Close();
    }
    GenericGump* plain = Open("{tilepic 5 5 3821}{picinpic 0 0 5100 2 3 100 100}");
    ASSERT_EQ(plain->GetItems().size(), 2u);
    EXPECT_EQ(plain->GetItems()[0]->GetWindow()->GetShaderName(), "") << "no hue, no shader";
    const CorvUi::DynamicImage* tile = Image(plain->GetItems()[0]->GetWindowName());
    EXPECT_FLOAT_EQ(tile->GetWidth(), 44.0f);
    EXPECT_FLOAT_EQ(tile->GetTextureX(), 4.0f) << "the tile's place in its sheet";
    const CorvUi::DynamicImage* part = Image(plain->GetItems()[1]->GetWindowName());
    EXPECT_FLOAT_EQ(part->GetWidth(), 30.0f) << "no larger than the art";
    EXPECT_FLOAT_EQ(part->GetTextureX(), 2.0f);
    EXPECT_FLOAT_EQ(part->GetTextureY(), 3.0f);
}

TEST_F(GumpItems, MissingArtMakesAnItemWithoutWindow)
{
    const int32_t first = qm_gumps::PeekNextGumpItemNumber();
    GenericGump* gump = Open("{gumppic 0 0 4444}{button 0 0 100 4444 1 0 1}{checkbox 0 0 4444 211 1 7}");
    ASSERT_EQ(gump->GetItems().size(), 3u);
    for (const auto& item : gump->GetItems())
        EXPECT_EQ(item->GetWindow(), nullptr) << item->GetWindowName();
    EXPECT_EQ(String("GumpData.Gumps[77].Images[1]"), ItemName(first)) << "the entry is still written";
    EXPECT_FLOAT_EQ(gump->GetWindow()->GetWidth(), 0.0f);
}

TEST_F(GumpItems, WornArtFollowsTheDefinitionsAndTheEquipmentConversionTable)
{
    world.File("data/gamedata/equipconv.csv", "body,art,converted,gump,hue\n"
                                              "400,5000,0,5100,0\n"
                                              "401,5001,5100,0,0\n"
                                              "400,5002,0,0,33\n"
                                              "400,5007,5200,0,0\n");
    ASSERT_TRUE(world.Mount());
    ASSERT_TRUE(ReloadEquipConvTable());
    // The definitions come from the object manager's directory.
    ScopedFakeObjectWorld objects;
    const auto define = [&objects](uint32_t id) { return objects.world.AddDefinition(id); };
    for (const uint32_t body : {400u, 401u, 606u})
        define(kMobileTypeBase + body)->SetArtId(body);
    for (const uint32_t tile : {5000u, 5001u, 5002u, 5003u, 5008u})
        define(tile);
    // Worn art of kind 11 before kind 8, from either property set.
    auto both = define(5004);
    both->SetProperty2(11, 7011);
    both->properties[8] = 7008;
    define(5005)->properties[8] = 7008;
    // A replacement for body 400 only.
    auto replaced = define(5006);
    auto forBody = std::make_unique<AnimationAppearanceFilterByOwnerBodyType>();
    forBody->AddPair(400, 7100);
    replaced->AddAppearanceFilter(std::move(forBody));
    // Converted to 5200, whose worn art 7200 is hued by parts.
    define(5007);
    define(kMobileTypeBase + 5200)->SetProperty2(11, 7200);
    define(kMobileTypeBase + 7200)->tileFlags = 0x40000;

    const struct
    {
        const char* layout;
        uint32_t gumpId; // 0: no item
        uint32_t hue;
        GGumpItemKind kind;
    } cases[] = {
        {"{tilepicasgumppic 0 0 5000 5 1 0}", 5100, 5, GGumpItemKind::kGumpPic},
        {"{tilepicasgumppic 0 0 5001 0 1 1}", 65001, 0, GGumpItemKind::kGumpPic}, // 5100 has no definition
        {"{tilepicasgumppic 0 0 5002 0 9 0}", 55002, 33, GGumpItemKind::kGumpPic},
        {"{tilepicasgumppic 0 0 5003 0 2 1}", 65003, 0, GGumpItemKind::kGumpPic},
        {"{tilepicasgumppic 0 0 5004 0 1 0}", 57011, 0, GGumpItemKind::kGumpPic},
        {"{tilepicasgumppic 0 0 5005 0 1 0}", 57008, 0, GGumpItemKind::kGumpPic},
        {"{tilepicasgumppic 0 0 5006 0 1 0}", 57100, 0, GGumpItemKind::kGumpPic},
        {"{tilepicasgumppic 0 0 5006 0 1 1}", 65006, 0, GGumpItemKind::kGumpPic},
        {"{tilepicasgumppic 0 0 5007 4 1 0}", 57200, 4, GGumpItemKind::kGumpPicPHued},
        {"{tilepicasgumppic 0 0 5008 0 3 0}", 0, 0, GGumpItemKind::kGumpPic}, // no body 666
        {"{tilepicasgumppic 0 0 9999 0 1 0}", 0, 0, GGumpItemKind::kGumpPic}, // no tile definition
    };
    for (const auto& c : cases)
    {
        GenericGump* gump = Open(c.layout);
        if (c.gumpId == 0)
        {
            EXPECT_TRUE(gump->GetItems().empty()) << c.layout;
            gump->Close();
            continue;
        }
        ASSERT_EQ(gump->GetItems().size(), 1u) << c.layout;
        const auto& item = static_cast<const qm_gumps::GGumpItemGumpPic&>(*gump->GetItems()[0]);
        EXPECT_EQ(item.GetGumpId(), c.gumpId) << c.layout;
        EXPECT_EQ(item.GetHue(), c.hue) << c.layout;
        EXPECT_EQ(item.GetKind(), c.kind) << c.layout;
        gump->Close();
    }
    ClearGameDataTable(GameDataTable::EquipConv);
}

TEST_F(GumpItems, AVirtueTakesItsIdAndToolTipFromItsHue)
{
    LanguageSettings* language = CreateLanguageSettings();
    auto table = std::make_shared<LocalizedStringTableAsset>();
    table->SetString(1051008, u"Compassion");
    language->SetTableLoader([table](uint32_t) { return table; });
    GenericGump* gump =
        Open("{gumppic 5 5 108 hue=1153 class=VirtueGumpItem}{gumppic 5 5 108 hue=2401 class=Other}");
    ASSERT_EQ(gump->GetItems().size(), 2u);
    const auto* virtue = dynamic_cast<const qm_gumps::GGumpItemVirtue*>(gump->GetItems()[0].get());
    ASSERT_NE(virtue, nullptr);
    EXPECT_EQ(virtue->GetHue(), 1154u);
    EXPECT_EQ(virtue->GetId(), 1051008);
    EXPECT_EQ(virtue->GetWindow()->GetShaderConstants(), (std::array<float, 3>{1154, 108, 0}));
    EXPECT_EQ(String("GenericGumpGetToolTipText(" + std::to_string(gump->GetInstance()) + ", '" +
                     virtue->GetWindowName() + "')"),
              "Compassion");
    EXPECT_EQ(dynamic_cast<const qm_gumps::GGumpItemVirtue*>(gump->GetItems()[1].get()), nullptr);
    EXPECT_EQ(gump->GetItems()[1]->GetId(), 0);
    const struct
    {
        uint32_t gumpId, hue;
        int32_t id;
    } ids[] = {{108, 0, 1051000}, {106, 98, 1051031}, {110, 1552, 1051017}, {999, 1154, 0}};
    for (const auto& c : ids)
    {
        qm_gumps::GGumpItemVirtue item(*gump, 0, 0, c.gumpId, c.hue);
        EXPECT_EQ(item.GetId(), c.id) << c.gumpId << "/" << c.hue;
    }
    DestroyLanguageSettings();
}

TEST_F(GumpItems, ARadioReleasesOnlyTheOtherRadiosOfItsGroup)
{
    GenericGump* gump =
        Open("{radio 0 0 208 209 1 1}{group 1}{radio 0 20 208 209 1 2}{radio 0 40 208 209 0 3}");
    ASSERT_EQ(gump->GetItems().size(), 2u);
    const auto& top = *gump->GetItems()[0];
    const auto& group = *gump->GetItems()[1];
    ASSERT_EQ(group.GetChildren().size(), 2u);
    ButtonOf(*group.GetChildren()[1])->SetPressed(true);
    Click(*group.GetChildren()[1]);
    EXPECT_FALSE(ButtonOf(*group.GetChildren()[0])->IsPressed());
    EXPECT_TRUE(ButtonOf(*group.GetChildren()[1])->IsPressed());
    EXPECT_TRUE(ButtonOf(top)->IsPressed()) << "a radio of another group stays";
    EXPECT_TRUE(ButtonOf(top)->IsStayDown());
}

TEST_F(GumpItems, ButtonsAreSizedByTheirPressedArtAndPageButtonsTurnPages)
{
    GenericGump* gump =
        Open("{button 10 10 100 101 0 2 0}{button 10 40 100 101 0 0 0}{page 2}{gumppic 0 0 5100}");
    const auto& page = *gump->GetItems()[0];
    EXPECT_EQ(page.GetWidth(), 22);
    EXPECT_FLOAT_EQ(page.GetWindow()->GetHeight(), 12.0f);
    EXPECT_EQ(page.GetWindow()->GetId(), gump->GetInstance());
    EXPECT_FALSE(page.GetWindow()->IsPopable());
    EXPECT_FALSE(gump->GetItems()[2]->GetWindow()->IsShowing());
    Click(*gump->GetItems()[1]);
    EXPECT_EQ(gump->GetCurrentPage(), 1) << "page 0 does nothing";
    Click(page);
    EXPECT_EQ(gump->GetCurrentPage(), 2);
    EXPECT_TRUE(gump->GetItems()[2]->GetWindow()->IsShowing());
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(GumpItems, AnItemFollowsItsWindowNameOnceItsWindowIsDestroyed)
{
    GenericGump* gump = Open("{gumppic 0 0 5100}{page 2}{gumppic 10 10 5100}");
    ASSERT_EQ(gump->GetItems().size(), 2u);
    const qm_gumps::GGumpItem& item = *gump->GetItems()[1];
    ASSERT_NE(item.GetWindow(), nullptr);
    ui->DestroyWindow(item.GetWindow(), false);
    EXPECT_EQ(item.GetWindow(), nullptr);
    gump->SetPage(2);

    CorvUi::Window* stranger = ui->CreateWindowFromTemplate(
        item.GetWindowName(), GenericGump::kItemImageTemplate, gump->GetWindowName(), true);
    ASSERT_NE(stranger, nullptr);
    EXPECT_EQ(item.GetWindow(), stranger);
    gump->SetPage(1);
    EXPECT_FALSE(stranger->IsShowing()) << "the page pass reaches the window that now bears the name";
    EXPECT_TRUE(gump->GetItems()[0]->GetWindow()->IsShowing());
}

TEST_F(GumpItems, CheckerTransparencyDimsOnlyEarlierWindowsWhollyInsideOnItsPageAndGroup)
{
    GenericGump* gump = Open("{gumppic 10 10 5100}{gumppic 90 10 5100}{page 2}{gumppic 10 10 5100}{page 0}"
                             "{checkertrans 0 0 100 50}{gumppic 20 20 5100}");
    ASSERT_EQ(gump->GetItems().size(), 5u);
    EXPECT_FLOAT_EQ(gump->GetItems()[0]->GetWindow()->GetAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(gump->GetItems()[1]->GetWindow()->GetAlpha(), 1.0f) << "reaches past the rectangle";
    EXPECT_FLOAT_EQ(gump->GetItems()[2]->GetWindow()->GetAlpha(), 1.0f) << "another page";
    EXPECT_FLOAT_EQ(gump->GetItems()[4]->GetWindow()->GetAlpha(), 1.0f) << "made after it";
    EXPECT_FLOAT_EQ(gump->GetWindow()->GetWidth(), 120.0f);
}

TEST_F(GumpItems, AnHtmlBackgroundInsetsTheTextArea)
{
    GenericGump* gump = Open("{htmlgump 10 10 100 50 0 1 0}{htmlgump 0 70 60 20 1 0 1}");
    ASSERT_EQ(gump->GetItems().size(), 3u);
    const auto& background = *gump->GetItems()[0];
    EXPECT_EQ(background.GetKind(), GGumpItemKind::kResizePic);
    EXPECT_EQ(
        Place(*Window(qm_gumps::GGumpItemGumpPicResize::PieceName(background.GetWindowName(), 0)), *gump),
        std::make_pair(10.0f, 10.0f));
    EXPECT_EQ(background.GetWidth(), 100);
    EXPECT_EQ(background.GetHeight(), 50);
    const auto& html = *gump->GetItems()[1];
    EXPECT_EQ(html.GetKind(), GGumpItemKind::kHtml);
    const CorvUi::Window* label = html.GetWindow();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(Place(*label, *gump), std::make_pair(14.0f, 14.0f));
    EXPECT_FLOAT_EQ(label->GetWidth(), 92.0f);
    EXPECT_FLOAT_EQ(label->GetHeight(), 42.0f);
    EXPECT_EQ(static_cast<const CorvUi::Label*>(label)->GetText(), u"Alpha");
    const CorvUi::Window* scrolled = gump->GetItems()[2]->GetWindow();
    ASSERT_NE(scrolled, nullptr);
    EXPECT_EQ(scrolled->GetTypeId(), CorvUi::WindowType::kScrollWindow);
    const auto* inner =
        dynamic_cast<const CorvUi::Label*>(Window(gump->GetItems()[2]->GetWindowName() + "ChildLabel"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetText(), u"Beta");
    EXPECT_EQ(String("GumpData.Gumps[77].Labels[2].text[3]"), "Gamma") << "HTML labels by the label count";
}

TEST_F(GumpItems, AScrolledHtmlTextShowsItsBarWhileLongAndMovesWithItsArrowAndTheWheel)
{
    std::u16string story;
    for (int line = 1; line <= 30; ++line)
        story += u"Line " + std::u16string(1, static_cast<char16_t>(u'A' + line % 26)) + u"<br>";
    GenericGump* gump =
        Open("{htmlgump 10 10 200 100 0 0 1}{htmlgump 10 120 200 100 1 0 1}", 77, 0x1234, {story, u"Short"});
    ASSERT_EQ(gump->GetItems().size(), 2u);
    // The data-ready handler shows the gump; the game's interface lets the mouse reach the windows
    // inside top-level ones.
    ASSERT_TRUE(Run("GenericGump.OnDataReady()"));
    ui->SetTopLevelPassThrough(true);
    ASSERT_TRUE(gump->GetWindow()->IsVisible());
    ui->Update(0.016f);
    ui->GetRootWindow()->ProcessLayout();
    const std::string longName = gump->GetItems()[0]->GetWindowName();
    auto* scroll = CorvUi::AsScrollWindow(Window(longName));
    ASSERT_NE(scroll, nullptr);
    CorvUi::Scrollbar* bar = scroll->GetScrollbar();
    ASSERT_NE(bar, nullptr) << "the template names its bar";
    EXPECT_EQ(bar->GetName(), longName + "Scrollbar");
    ASSERT_NE(bar->GetUpButton(), nullptr);
    ASSERT_NE(bar->GetDownButton(), nullptr);
    EXPECT_NE(bar->GetThumb(), nullptr);
    EXPECT_NE(bar->GetGutter(), nullptr);
    EXPECT_TRUE(bar->IsVisible()) << "thirty lines overflow 100 pixels";
    EXPECT_GT(scroll->GetMaxOffset(), 0.0f);
    // The bar lies in the room the text leaves on the right, over the whole height.
    EXPECT_FLOAT_EQ(bar->GetScreenX() + bar->GetScaledWidth(),
                    scroll->GetScreenX() + scroll->GetScaledWidth());
    EXPECT_LE(bar->GetWidth(), static_cast<float>(qm_gumps::GGumpItemHTML::kScrollbarRoom));
    EXPECT_FLOAT_EQ(bar->GetHeight(), 100.0f);
    const auto* shortScroll = CorvUi::AsScrollWindow(Window(gump->GetItems()[1]->GetWindowName()));
    ASSERT_NE(shortScroll, nullptr);
    ASSERT_NE(shortScroll->GetScrollbar(), nullptr);
    EXPECT_FALSE(shortScroll->GetScrollbar()->IsShowing()) << "a text that fits has no bar";

    // A press and release on the down arrow moves the text one line; the wheel toward the user one
    // notch more, and away from the user back to the start.
    const auto child = [&] { return Window(longName + "Child")->GetScreenY(); };
    const float top = child();
    const CorvUi::UiRect down = bar->GetDownButton()->GetScreenRect();
    const float x = (down.left + down.right) / 2.0f;
    const float y = (down.top + down.bottom) / 2.0f;
    ui->MouseMove(x, y);
    ui->LButtonDown(0, x, y);
    ui->LButtonUp(0, x, y);
    ui->GetRootWindow()->ProcessLayout();
    EXPECT_FLOAT_EQ(scroll->GetOffset(), 14.0f);
    EXPECT_FLOAT_EQ(child(), top - 14.0f);
    const CorvUi::UiRect text = scroll->GetScreenRect();
    ui->MouseWheel(0, -1, text.left + 20.0f, text.top + 20.0f);
    ui->GetRootWindow()->ProcessLayout();
    EXPECT_FLOAT_EQ(scroll->GetOffset(), 28.0f);
    EXPECT_FLOAT_EQ(child(), top - 28.0f);
    EXPECT_GT(bar->GetThumbStart(), 0.0f) << "the thumb follows the text";
    ui->MouseWheel(0, 5, text.left + 20.0f, text.top + 20.0f);
    EXPECT_FLOAT_EQ(scroll->GetOffset(), 0.0f);
}

TEST_F(GumpItems, CroppedTextKeepsWhatFitsWithAnEllipsis)
{
    const struct
    {
        const char16_t* text;
        int32_t fitting;
        const char16_t* shown;
    } cases[] = {
        {u"Hello World", 6, u"Hel..."},
        {u"Hello World", 11, u"Hello World"},
        {u"Hello World", 3, u"..."},
        {u"Hello World", 2, u".."},
        {u"Hello World", 0, u""},
        {u"Hi", 1, u"."},
        {u"", 0, u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qm_gumps::CropGumpText(c.text, c.fitting), c.shown) << c.fitting;
}

TEST_F(GumpItems, ATextEntryAnswersWithItsTextAsTypedAndCheckedBoxesWithTheirSwitches)
{
    GenericGump* gump =
        Open("{checkbox 0 0 210 211 1 100}{checkbox 0 20 4444 211 1 101}{checkbox 0 40 210 211 0 102}"
             "{textentrylimited 0 60 80 20 0 5 0 3}",
             2, 1, {u"abc"});
    ASSERT_EQ(gump->GetItems().size(), 4u);
    auto* box = dynamic_cast<CorvUi::TextEditBox*>(gump->GetItems()[3]->GetWindow());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetText(), u"abc");
    EXPECT_EQ(box->GetMaxChars(), 3);
    gump->SendReply(0);
    const Bytes d8 = {0xB1, 0x00, 0x25, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00,
                      0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x64, 0x00, 0x00, 0x00,
                      0x01, 0x00, 0x05, 0x00, 0x03, 0x00, 0x61, 0x00, 0x62, 0x00, 0x63};
    EXPECT_EQ(TakeSent(), d8);
    box->SetMaxChars(1024);
    box->SetText(u"hello");
    gump->SendReply(4);
    const Bytes second = TakeSent();
    ASSERT_EQ(second.size(), 41u);
    EXPECT_EQ(second[14], 4) << "the button";
    EXPECT_EQ(second[30], 5) << "an entry of the five characters typed";
}

TEST_F(GumpItems, AReplyButtonClosesItsGumpUnlessAnInPlaceGumpKeepsIt)
{
    const struct
    {
        uint32_t gumpId;
        int32_t buttonId;
        bool staysOpen;
    } cases[] = {{9266, 3, true}, {9266, 0, false}, {9232, 2, true}, {77, 3, false}};
    for (const auto& c : cases)
    {
        GenericGump* gump =
            Open("{button 0 0 100 101 1 0 " + std::to_string(c.buttonId) + "}{textentry 0 20 50 20 0 9 1}",
                 c.gumpId);
        // The button's item goes with the gump while its click still runs.
        Click(*gump->GetItems()[0]);
        const Bytes sent = TakeSent();
        // 23 bytes, a text entry's id and length and its four characters.
        ASSERT_EQ(sent.size(), 35u) << c.gumpId << "/" << c.buttonId;
        EXPECT_EQ(sent[14], c.buttonId);
        EXPECT_EQ(qm_gumps::GetOpenGenericGumps().size(), c.staysOpen ? 1u : 0u)
            << c.gumpId << "/" << c.buttonId;
        qm_gumps::CloseAllGenericGumps();
    }
}

TEST_F(GumpItems, ATileArtButtonScalesItsArtIntoTheButton)
{
    GenericGump* gump = Open("{buttontileart 0 0 247 248 1 0 7 3821 0 10 4}");
    ASSERT_EQ(gump->GetItems().size(), 1u);
    const auto& item = static_cast<const qm_gumps::GGumpItemButtonTileArt&>(*gump->GetItems()[0]);
    const CorvUi::Window* image = Window(item.GetImageName());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetParent(), item.GetWindow());
    // The legacy art is the definition's own 44 x 44: to 40 wide, then to 20 high.
    EXPECT_NEAR(image->GetHeight(), 20.0f, 0.01f);
    EXPECT_NEAR(image->GetWidth(), 20.0f, 0.5f);
    EXPECT_FALSE(image->GetHandleInput());
}
} // namespace
} // namespace GenericGumpTest
