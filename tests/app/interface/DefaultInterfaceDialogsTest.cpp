// The default interface's dialog windows against the shard's dialogs step: the chest the shard
// opens, the vendor's menu, the shop's stock with its prices bought from and the sell list that
// follows, the trade with its offer and accept, the spellbook, the vendor's profile, the book read
// and written, the hue picker and the window questions; each answer as the shard got it.
#include "DefaultInterfaceFixture.h"

#include "game/handlers/TargetPacketHandler.h"
#include "game_ui/actions/TargetingWorld.h"
#include "render/components/HueManager.h"
#include "render/components/QMObjectComponentSprite.h"
#include "render/world/QMWorldViewer.h"
#include "script/LuaScriptHost.h"
#include "tools/shardlib/ScriptedDialogs.h"
#include "ui/widgets/Button.h"
#include "ui/widgets/ColorPicker.h"
#include "ui/widgets/TextEditBox.h"
#include "world/objects/QMObjectManager.h"

#include <algorithm>
#include <memory>

namespace defaultui
{
namespace
{
using namespace scripted_dialogs;

uint32_t WordAt(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The client's game messages of an id, in the order the shard got them.
std::vector<std::vector<uint8_t>> Sent(const TestShard& shard, uint8_t id)
{
    std::vector<std::vector<uint8_t>> found;
    for (const ShardRecord& record : shard.GetTranscript())
    {
        if (record.game && !record.bytes.empty() && record.bytes[0] == id)
            found.push_back(record.bytes);
    }
    return found;
}

// The trade messages' actions with their first number.
std::vector<std::pair<uint8_t, uint32_t>> TradeAnswers(const TestShard& shard)
{
    std::vector<std::pair<uint8_t, uint32_t>> answers;
    for (const auto& b : Sent(shard, 0x6F))
    {
        if (b.size() == 17 && WordAt(b, 4) == kMyTradeBox)
            answers.emplace_back(b[3], WordAt(b, 8));
    }
    return answers;
}

std::u16string EditText(const std::string& name)
{
    CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
    const auto* box =
        dynamic_cast<const CorvUi::TextEditBox*>(ui != nullptr ? ui->FindWindow(name) : nullptr);
    return box != nullptr ? box->GetText() : u"<no edit box>";
}

// The book's pages and title the client wrote back (page requests left out).
std::vector<std::vector<uint8_t>> WrittenPages(const TestShard& shard)
{
    std::vector<std::vector<uint8_t>> pages;
    for (const auto& b : Sent(shard, 0x66))
    {
        if (b.size() > 13 && WordAt(b, 3) == kBook)
            pages.push_back(b);
    }
    return pages;
}

std::u16string DialogButtonText(const std::string& name)
{
    CorvUi::CorvelInterface* const ui = CorvUi::CorvelInterface::Get();
    const auto* button = dynamic_cast<const CorvUi::Button*>(ui != nullptr ? ui->FindWindow(name) : nullptr);
    return button != nullptr ? button->GetText() : u"<no button>";
}

bool Contains(const std::u16string& text, const std::u16string& part)
{
    return text.find(part) != std::u16string::npos;
}

TEST_F(DefaultInterfaceTest, TheShardsDialogsOpenTheirWindowsAndTheAnswersReachTheShard)
{
    config.dialogsStep = true;
    StartShard();
    const std::string chest = "ContainerWindow_" + std::to_string(kChest);
    const std::string trade = "TradeWindow_" + std::to_string(kPartner);
    const std::string book = "Spellbook_" + std::to_string(kSpellbook);
    // The Lua type of an expression in the running interface.
    const auto luaType = [](const std::string& expression) -> std::string
    {
        LuaScriptHost* const host = Ui() != nullptr ? Ui()->GetLuaHost() : nullptr;
        const std::string code = "DialogTestType = type(" + expression + ")";
        if (host == nullptr || !host->RunString(code.c_str(), code.size(), "test"))
            return "<error>";
        LuaVariablePath path;
        LuaData value;
        if (!host->MakeVariablePath(0, path, "DialogTestType") ||
            !host->ReadAtPath(path, LuaData::kString, value))
            return "<error>";
        return std::string(value.GetString());
    };
    // Every stock item in the shop's rows with its name and price.
    const auto shopListsTheStock = []
    {
        std::vector<std::u16string> rows;
        for (int index = 1; index <= 3; ++index)
        {
            const std::string row = "ShopkeeperRow" + std::to_string(index);
            if (Showing(row))
                rows.push_back(LabelText(row));
        }
        for (const std::u16string line :
             {u"Lantern - 15 gp", u"Oil Flask - 8 gp", u"Scroll of Light - 42 gp"})
        {
            if (std::none_of(rows.begin(), rows.end(),
                             [&](const std::u16string& row) { return Contains(row, line); }))
                return false;
        }
        return true;
    };
    qm::test::Image frame;
    bool read = false;
    CorvUi::UiRect shown;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    steps.push_back({"the chest's window with its items",
                     [&]
                     {
                         // Named by the property lists the shard answers.
                         return Showing(chest) && LabelText(chest + "Row1") == u"Amber Gem" &&
                                LabelText(chest + "Row2") == u"Gold Coins";
                     },
                     nullptr});
    // The entries' texts from the string table; the third's text is not in it and shows its number.
    steps.push_back({"the vendor's menu with its entries' texts",
                     []
                     {
                         return Showing("ContextMenu") && Showing("ContextMenuItem3") &&
                                DialogButtonText("ContextMenuItem1") == u"Buy" &&
                                DialogButtonText("ContextMenuItem2") == u"Ask about the harbour" &&
                                DialogButtonText("ContextMenuItem3") == Wide(std::to_string(kMenuThirdText));
                     },
                     [] { Click("ContextMenuItem2"); }});
    steps.push_back({"the menu's choice at the shard",
                     [&]
                     {
                         for (const auto& b : Sent(*shard, 0xBF))
                         {
                             if (b.size() == 11 && b[3] == 0x00 && b[4] == 0x15 && WordAt(b, 5) == kVendor &&
                                 (b[9] << 8 | b[10]) == kMenuSecondCode)
                                 return !Showing("ContextMenu");
                         }
                         return false;
                     },
                     nullptr});
    // The frame is read a few passes after the stock shows, so that it shows the rows as laid
    // out and not a pass drawn while they were filled in.
    auto settled = std::make_shared<int>(0);
    steps.push_back({"the shop's stock with its prices",
                     [&, settled] { return Showing("Shopkeeper") && shopListsTheStock() && ++*settled >= 5; },
                     [&]
                     {
                         read = ReadFrame(frame);
                         shown = Find("Shopkeeper")->GetScreenRect();
                         Click("ShopkeeperAdd1");
                     }});
    steps.push_back({"one chosen", [] { return Contains(LabelText("ShopkeeperRow1"), u"(1/"); },
                     [] { Click("ShopkeeperAccept"); }});
    steps.push_back({"the purchase at the shard and the sell list shown",
                     [&]
                     {
                         const auto buys = Sent(*shard, 0x3B);
                         if (buys.size() != 1)
                             return false;
                         const auto& b = buys[0];
                         const uint32_t item = b.size() == 15 ? WordAt(b, 9) : 0;
                         EXPECT_EQ(b.size(), 15u);
                         EXPECT_EQ(WordAt(b, 3), kVendor);
                         EXPECT_EQ(b[7], 0x02);
                         EXPECT_EQ(b[8], 0x1A);
                         EXPECT_TRUE(item == kLantern || item == kBottle || item == kScroll) << item;
                         EXPECT_EQ(b[13] << 8 | b[14], 1);
                         return Showing("Shopkeeper") &&
                                LabelText("ShopkeeperTitle") == u"Sell to the vendor" &&
                                Contains(LabelText("ShopkeeperRow1"), u" - 3 gp (0/1)");
                     },
                     [] { Click("ShopkeeperCancel"); }});
    steps.push_back({"the trade with its partner",
                     [&]
                     {
                         return !Showing("Shopkeeper") && Showing(trade) &&
                                LabelText(trade + "Title") == u"Trade with Rowan Ashby";
                     },
                     [&] { Click(trade + "Gold"); }});
    steps.push_back({"the gold typed", [] { return true; }, [] { Type("250"); }});
    steps.push_back({"the offer", [] { return true; }, [&] { Click(trade + "Offer"); }});
    steps.push_back({"the offer at the shard",
                     [&]
                     {
                         const auto answers = TradeAnswers(*shard);
                         return std::find(answers.begin(), answers.end(),
                                          std::pair<uint8_t, uint32_t>{3, 250}) != answers.end();
                     },
                     [&] { Click(trade + "Accept"); }});
    steps.push_back({"accepted by both and closed by the shard",
                     [&]
                     {
                         const auto answers = TradeAnswers(*shard);
                         return std::find(answers.begin(), answers.end(),
                                          std::pair<uint8_t, uint32_t>{2, 1}) != answers.end() &&
                                Find(trade) == nullptr &&
                                luaType("WindowData.TradeInfo.containerId") == "nil";
                     },
                     nullptr});
    steps.push_back({"the spellbook",
                     [&] { return Showing(book) && LabelText(book + "Spells") == u"Spells 1, 3"; }, nullptr});
    steps.push_back({"the vendor's profile",
                     []
                     {
                         return Showing("CharProfileWindow") &&
                                LabelText("CharProfileWindowInfo") == kProfileText &&
                                LabelText("CharProfileWindowAge") == kProfileAge;
                     },
                     [] { Click("CharProfileWindowClose"); }});
    steps.push_back({"the profile closed", [] { return !Showing("CharProfileWindow"); },
                     [] { SendUseObjectRequest(kBook); }}); // the player uses the book
    const std::string written = "Book" + std::to_string(static_cast<int32_t>(kBook));
    steps.push_back({"the book with its title and the shard's pages",
                     [&]
                     {
                         return Showing(written) && EditText(written + "Title") == u"Tides of Amber" &&
                                EditText(written + "Author") == u"Mira Vale" &&
                                EditText(written + "LeftLine1") == u"Fair winds" &&
                                EditText(written + "LeftLine2") == u"and calm seas" &&
                                EditText(written + "RightLine1") == u"The end";
                     },
                     [&] { Click(written + "LeftLine3"); }});
    steps.push_back({"a line written", [] { return true; }, [] { Type("Ink"); }});
    steps.push_back({"the title chosen", [&] { return EditText(written + "LeftLine3") == u"Ink"; },
                     [&] { Click(written + "Title"); }});
    steps.push_back({"the title written", [] { return true; }, [] { Type(" II"); }});
    std::u16string newTitle;
    steps.push_back({"the book closed",
                     [&]
                     {
                         newTitle = EditText(written + "Title");
                         return newTitle.find(u" II") != std::u16string::npos;
                     },
                     [&] { Click(written + "Close"); }});
    steps.push_back({"the page and the title at the shard",
                     [&]
                     {
                         const auto pages = WrittenPages(*shard);
                         const auto titles = Sent(*shard, 0xD4);
                         if (Find(written) != nullptr || pages.size() != 1 || titles.size() != 1)
                             return false;
                         const std::string expectedLines =
                             std::string(kBookFirstLine) + '\0' + kBookSecondLine + '\0' + "Ink" + '\0';
                         const auto& page = pages[0];
                         EXPECT_EQ(page[9] << 8 | page[10], 1);  // page 1
                         EXPECT_EQ(page[11] << 8 | page[12], 3); // three lines
                         EXPECT_EQ(std::string(page.begin() + 13, page.end()), expectedLines);
                         const auto& title = titles[0];
                         const size_t titleLength = title.size() > 12 ? (title[11] << 8 | title[12]) : 0;
                         EXPECT_EQ(WordAt(title, 3), kBook);
                         EXPECT_EQ(titleLength, newTitle.size() + 1);
                         EXPECT_EQ(std::u16string(title.begin() + 13,
                                                  title.begin() + 13 + static_cast<long>(newTitle.size())),
                                   newTitle);
                         EXPECT_EQ(title[13 + newTitle.size()], ' ');
                         return true;
                     },
                     nullptr});
    const std::string picker = "HuePicker" + std::to_string(kDyeTub);
    steps.push_back(
        {"the dye tub's hue picker, every cell a hue of the hue data",
         [&]
         {
             const auto* colors = dynamic_cast<const CorvUi::ColorPicker*>(Find(picker + "Colors"));
             if (!Showing(picker) || colors == nullptr)
                 return false;
             EXPECT_EQ(colors->GetColors().size(), 40u);
             for (const CorvUi::ColorPicker::Entry& cell : colors->GetColors())
             {
                 uint8_t rgba[4] = {0, 0, 0, 0};
                 HueManager::GetHueColor(static_cast<uint32_t>(cell.id), rgba[0], rgba[1], rgba[2], rgba[3]);
                 EXPECT_NE(rgba[3], 0) << "hue " << cell.id << " is not in the hue data";
                 EXPECT_EQ((std::vector<int32_t>{cell.r, cell.g, cell.b}),
                           (std::vector<int32_t>{rgba[0], rgba[1], rgba[2]}))
                     << "hue " << cell.id;
             }
             return true;
         },
         [&] { Click(picker + "Colors"); }});
    std::u16string chosen;
    steps.push_back({"a hue chosen",
                     [&]
                     {
                         chosen = LabelText(picker + "Hue");
                         return chosen.rfind(u"Hue ", 0) == 0;
                     },
                     [&] { Click(picker + "OK"); }});
    steps.push_back({"the hue at the shard",
                     [&]
                     {
                         const auto replies = Sent(*shard, 0x95);
                         if (replies.size() != 1 || Find(picker) != nullptr)
                             return false;
                         const auto& b = replies[0];
                         EXPECT_EQ(b.size(), 9u);
                         EXPECT_EQ(WordAt(b, 1), kDyeTub);
                         EXPECT_EQ(b[5] << 8 | b[6], 0);
                         EXPECT_EQ(u"Hue " + Wide(std::to_string(b[7] << 8 | b[8])), chosen);
                         return true;
                     },
                     nullptr});
    steps.push_back({"the window questions answered",
                     [&]
                     {
                         bool status = false;
                         bool box = false;
                         for (const auto& b : Sent(*shard, 0xE8))
                         {
                             if (b.size() != 13)
                                 continue;
                             status = status || (WordAt(b, 1) == kStatusQuestion && b[11] == 1 && b[12] == 1);
                             box = box || (WordAt(b, 1) == kClosedBoxQuestion && WordAt(b, 7) == kClosedBox &&
                                           b[11] == 0 && b[12] == 0);
                         }
                         return status && box;
                     },
                     nullptr});
    EXPECT_TRUE(RunClient(steps, 60)) << missing;
    ASSERT_TRUE(read);
    // The panel lets a trace of the world behind it through (a few levels), and the world moves.
    qm::test::GoldenOptions nearly;
    nearly.tolerance = 4;
    EXPECT_TRUE(qm::test::MatchesGolden(qm::test::GoldenFolder("tests/app/interface/golden"), "shop_stock",
                                        CropTo(frame, shown), nearly));
    for (const std::string& error : UiLogErrors())
        ADD_FAILURE() << error;
}

// The window pixel in the middle of the book's picture on the ground; false until it is drawn.
bool BookOnScreen(int32_t& x, int32_t& y)
{
    QMObjectManager* objects = GetObjectManager();
    const QMObjectPtr item = objects != nullptr ? objects->FindObject(kBook) : nullptr;
    const auto sprite =
        item != nullptr
            ? std::dynamic_pointer_cast<QMObjectComponentSprite>(item->GetComponent(kComponentGraphics))
            : nullptr;
    const QMWorldViewer* viewer = QMWorldViewer::GetInstance();
    NiPoint3 corners[4];
    if (sprite == nullptr || viewer == nullptr || !sprite->GetPickCorners(corners))
        return false;
    return viewer->WorldToScreen((corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f, x, y);
}

// Whether the world's pick under the pointer finds the book first among the server's objects.
bool BookPicked()
{
    qm_actions::TargetingPick pick;
    GetService<qm_actions::ITargetingWorld>().GetPick(pick);
    for (const qm_actions::TargetingObject& object : pick.objects)
    {
        if (object.dynamic)
            return static_cast<uint32_t>(object.id) == kBook;
    }
    return false;
}

TEST_F(DefaultInterfaceTest, ADoubleClickOnTheBookOnTheGroundOpensItWithTheShardsPages)
{
    config.dialogsStep = true;
    StartShard();
    const std::string written = "Book" + std::to_string(static_cast<int32_t>(kBook));
    qm::test::Image frame;
    bool read = false;
    int32_t x = 0;
    int32_t y = 0;
    std::vector<Step> steps = Join(LogInSteps("tester", "secret"), EnterWorldSteps());
    // The step's windows that cover the world around the player are closed first, as a user would.
    const std::string trade = "TradeWindow_" + std::to_string(kPartner);
    const std::string picker = "HuePicker" + std::to_string(kDyeTub);
    steps.push_back({"the shop, trade, profile, menu and hue windows",
                     [trade, picker]
                     {
                         return Showing("Shopkeeper") && Showing(trade) && Showing("CharProfileWindow") &&
                                Showing("ContextMenu") && Showing(picker);
                     },
                     [] { Click("ShopkeeperCancel"); }});
    for (const std::string& close : {trade + "Close", std::string("CharProfileWindowClose"),
                                     std::string("ContextMenuItem2"), picker + "Cancel"})
        steps.push_back({"then " + close, [] { return true; }, [close] { Click(close); }});
    // The pointer goes to the middle of the book's picture once it is drawn; the frame shows it.
    steps.push_back(
        {"the book drawn on the ground", [&] { return BookOnScreen(x, y); }, [&] { MoveMouse(x, y); }});
    // The view settles around the player: until the pick finds the book the pointer follows it.
    steps.push_back({"the book under the pointer",
                     [&]
                     {
                         if (BookPicked())
                             return true;
                         if (BookOnScreen(x, y))
                             MoveMouse(x, y);
                         return false;
                     },
                     [&]
                     {
                         read = ReadFrame(frame);
                         for (int click = 0; click < 2; ++click)
                         {
                             MouseButton(true, SDL_BUTTON_LEFT);
                             MouseButton(false, SDL_BUTTON_LEFT);
                         }
                     }});
    steps.push_back({"the book's window with the shard's pages",
                     [written]
                     {
                         return Showing(written) && EditText(written + "Title") == u"Tides of Amber" &&
                                EditText(written + "LeftLine1") == u"Fair winds" &&
                                EditText(written + "RightLine1") == u"The end";
                     },
                     nullptr});
    EXPECT_TRUE(RunClient(steps, 60)) << missing;

    // One use, of the book, and page requests for it, as the shard got them.
    const auto uses = Sent(*shard, 0x06);
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0], (std::vector<uint8_t>{0x06, static_cast<uint8_t>(kBook >> 24),
                                             static_cast<uint8_t>(kBook >> 16),
                                             static_cast<uint8_t>(kBook >> 8), static_cast<uint8_t>(kBook)}));
    bool pagesAsked = false;
    for (const auto& b : Sent(*shard, 0x66))
        pagesAsked = pagesAsked || (b.size() == 13 && WordAt(b, 3) == kBook);
    EXPECT_TRUE(pagesAsked);
    // What the user double-clicked showed the book's own colour (tools/datalib's scroll art).
    ASSERT_TRUE(read);
    const uint8_t* const shown = frame.At(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    EXPECT_GT(shown[0], 150);
    EXPECT_GT(shown[0], shown[2] + 20);
    EXPECT_GT(shown[1], shown[2] + 20);
}
} // namespace
} // namespace defaultui
