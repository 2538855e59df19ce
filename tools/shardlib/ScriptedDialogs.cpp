// The test shard's dialogs step and its answers.
#include "tools/shardlib/ScriptedDialogs.h"

#include "tools/shardlib/DialogMessageBuilders.h"
#include "tools/shardlib/PropertyMessageBuilders.h"
#include "tools/shardlib/TestShard.h"
#include "tools/shardlib/WorldStateMessageBuilders.h"

namespace
{
constexpr uint16_t kDialogMobileBody = 0x190;
constexpr uint8_t kVendorStockLayer = 26;
// Graphics of the demo data: containers (backpack, chest, pouch) carry the container flag.
constexpr uint16_t kDialogBackpackGraphic = 0x0E75;
constexpr uint16_t kDialogChestGraphic = 0x0E42;
constexpr uint16_t kDialogPouchGraphic = 0x0E79;
constexpr uint16_t kDialogGemGraphic = 0x0F26;
constexpr uint16_t kDialogCoinsGraphic = 0x0EED;
constexpr uint16_t kDialogBottleGraphic = 0x0F3F;
constexpr uint16_t kDialogScrollGraphic = 0x0F40;
constexpr uint16_t kDialogSpellbookGraphic = kDialogScrollGraphic;
constexpr uint16_t kDialogBookGraphic = kDialogScrollGraphic;

ContainerItemRecord DialogItem(uint32_t serial, uint16_t graphic, uint32_t container, uint16_t amount,
                               uint16_t x, uint8_t grid)
{
    ContainerItemRecord r;
    r.serial = serial;
    r.graphic = graphic;
    r.amount = amount;
    r.x = x;
    r.y = 60;
    r.gridIndex = grid;
    r.container = container;
    return r;
}

uint32_t ReadDialogWord(const MessageBytes& message, size_t at)
{
    return static_cast<uint32_t>(message[at]) << 24 | static_cast<uint32_t>(message[at + 1]) << 16 |
           static_cast<uint32_t>(message[at + 2]) << 8 | message[at + 3];
}

std::vector<ShardBookPage> BookPages(uint16_t page)
{
    using namespace scripted_dialogs;
    if (page == 1)
        return {{1, {kBookFirstLine, kBookSecondLine}}};
    if (page == 2)
        return {{2, {kBookLastPageLine}}};
    return {{page, {}}};
}

MessageBytes VendorMenu()
{
    using namespace scripted_dialogs;
    return BuildContextMenuMessage(kVendor, {{kMenuFirstText, kMenuFirstCode, 0},
                                             {kMenuSecondText, kMenuSecondCode, 0},
                                             {kMenuThirdText, kMenuThirdCode, 0}});
}
} // namespace

std::vector<MessageBytes> BuildDialogStepMessages(const ShardConfig& config)
{
    using namespace scripted_dialogs;
    const uint16_t x = config.playerX;
    const uint16_t y = config.playerY;
    const auto z = static_cast<int8_t>(config.playerZ);
    const auto at = [&](int dx, int dy)
    {
        const auto cellX = static_cast<uint16_t>(x + dx);
        const auto cellY = static_cast<uint16_t>(y + dy);
        return WorldItem{0, 0, 1, cellX, cellY, scripted_world::DemoGroundZ(cellX, cellY), 0};
    };
    std::vector<MessageBytes> messages;

    // A writable book, opened when the player uses it.
    WorldItem writable = at(0, 2);
    writable.serial = kBook;
    writable.graphic = kDialogBookGraphic;
    messages.push_back(BuildItemMessage(writable));

    // A chest with a gem and coins, opened by the server.
    WorldItem chest = at(1, 1);
    chest.serial = kChest;
    chest.graphic = kDialogChestGraphic;
    messages.push_back(BuildItemMessage(chest));
    messages.push_back(BuildContainerContentsMessage(
        {DialogItem(kChestGem, kDialogGemGraphic, kChest, 1, 40, 0),
         DialogItem(kChestCoins, kDialogCoinsGraphic, kChest, kChestCoinsAmount, 80, 1)}));
    // Their names come with their property lists, which the client asks for.
    for (const uint32_t item : {kChestGem, kChestCoins})
        messages.push_back(BuildPropertyRevisionMessage(item, scripted_world::kPropertyRevision));
    messages.push_back(BuildOpenGumpMessage(kChest, kChestGump, 0xFFFF));

    // The vendor with its stock worn on the vendor layer, priced, and its shop opened.
    messages.push_back(
        BuildMobileMessage(WorldMobile{kVendor,
                                       kDialogMobileBody,
                                       static_cast<uint16_t>(x - 2),
                                       y,
                                       z,
                                       2,
                                       0,
                                       0,
                                       1,
                                       {{kStock, kDialogBackpackGraphic, kVendorStockLayer, 0}}}));
    messages.push_back(
        BuildContainerContentsMessage({DialogItem(kLantern, kDialogGemGraphic, kStock, 5, 30, 0),
                                       DialogItem(kBottle, kDialogBottleGraphic, kStock, 20, 60, 1),
                                       DialogItem(kScroll, kDialogScrollGraphic, kStock, 3, 90, 2)}));
    messages.push_back(BuildBuyListMessage(
        kStock,
        {{kScrollPrice, "Scroll of Light"}, {kBottlePrice, "Oil Flask"}, {kLanternPrice, "Lantern"}}));
    messages.push_back(BuildOpenGumpMessage(kVendor, 0x0030, 0));

    // A trade partner with the two trade containers.
    messages.push_back(BuildMobileMessage(WorldMobile{kPartner,
                                                      kDialogMobileBody,
                                                      static_cast<uint16_t>(x + 2),
                                                      static_cast<uint16_t>(y - 1),
                                                      z,
                                                      6,
                                                      0,
                                                      0,
                                                      1,
                                                      {}}));
    for (const uint32_t mobile : {kVendor, kPartner})
        messages.push_back(BuildPropertyRevisionMessage(mobile, scripted_world::kPropertyRevision));
    for (const uint32_t box : {kMyTradeBox, kTheirTradeBox})
    {
        WorldItem item = at(0, box == kMyTradeBox ? -2 : -3);
        item.serial = box;
        item.graphic = kDialogPouchGraphic;
        messages.push_back(BuildItemMessage(item));
    }
    messages.push_back(BuildTradeMessage(0, kPartner, kMyTradeBox, kTheirTradeBox, true, kPartnerName));

    // The vendor's menu.
    messages.push_back(VendorMenu());

    // A spellbook with two spells, and its window.
    WorldItem book = at(-1, 2);
    book.serial = kSpellbook;
    book.graphic = kDialogSpellbookGraphic;
    messages.push_back(BuildItemMessage(book));
    messages.push_back(
        BuildSpellbookContentsMessage(kSpellbook, kDialogSpellbookGraphic, 1, {0x05, 0, 0, 0, 0, 0, 0, 0}));
    messages.push_back(BuildOpenGumpMessage(kSpellbook, 0xFFFF, 0xFFFF));

    // A dye tub's hue picker, the vendor's profile, the window questions, the radar's highlight
    // and the request for the next hotbar action.
    WorldItem tub = at(1, -1);
    tub.serial = kDyeTub;
    tub.graphic = kDyeTubGraphic;
    messages.push_back(BuildItemMessage(tub));
    messages.push_back(BuildHuePickerMessage(kDyeTub, 0, kDyeTubGraphic));
    messages.push_back(BuildCharProfileMessage(kVendor, kProfileTitle, kProfileAge, kProfileText));
    messages.push_back(BuildMonitorRequestMessage(kStatusQuestion, 31004, 0, 1));
    messages.push_back(BuildMonitorRequestMessage(kClosedBoxQuestion, 31001, kClosedBox, 0));
    messages.push_back(BuildHighlightMessage(31007, 0, "", kHighlightMs));
    messages.push_back(BuildUIActionRequestMessage(1));
    return messages;
}

std::vector<MessageBytes> AnswerDialogMessage(const ShardConfig& config, const MessageBytes& message)
{
    using namespace scripted_dialogs;
    if (!config.dialogsStep || message.size() < 5)
        return {};
    // A purchase: the vendor offers to buy one of the player's items.
    if (message[0] == 0x3B)
        return {
            BuildSellListMessage(kVendor, {{kSellItem, kDialogScrollGraphic, 0, 1, kSellPrice, "Scroll"}})};
    // The player accepts the trade: the partner accepts too, and the trade completes.
    if (message[0] == 0x6F && message.size() >= 12 && message[3] == 2 && ReadDialogWord(message, 8) != 0)
    {
        const uint32_t box = ReadDialogWord(message, 4);
        return {BuildTradeMessage(2, box, 1, 1, false, ""), BuildTradeMessage(1, box, 0, 0, false, "")};
    }
    // A context-menu request on anything: the vendor's menu.
    if (message[0] == 0xBF && message[3] == 0x00 && message[4] == 0x13)
        return {VendorMenu()};
    // The book used: its header, whose window then asks for its pages.
    if (message[0] == 0x06 && ReadDialogWord(message, 1) == kBook)
        return {BuildBookHeaderMessage(kBook, 1, 1, 2, kBookTitle, kBookAuthor)};
    // A page request of the book: that page.
    if (message[0] == 0x66 && message.size() == 13 && ReadDialogWord(message, 3) == kBook &&
        message[11] == 0xFF && message[12] == 0xFF)
        return {
            BuildBookPagesMessage(kBook, BookPages(static_cast<uint16_t>(message[9] << 8 | message[10])))};
    // A profile request: the profile of whom it names.
    if (message[0] == 0xB8 && message.size() == 12 && message[3] == 0)
        return {
            BuildCharProfileMessage(ReadDialogWord(message, 4), kProfileTitle, kProfileAge, kProfileText)};
    return {};
}
