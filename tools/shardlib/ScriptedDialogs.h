// The test shard's dialogs step (ShardConfig::dialogsStep): a chest opened by the server, a vendor
// with its priced stock and its shop opened, a trade partner who opens a trade, a context menu on
// the vendor, a spellbook with its contents, a writable book, a hue picker for a dye tub, the
// vendor's profile, window questions (the status window, a closed box), a highlight of the radar
// and the request for the next hotbar action, all beside the player; and the shard's answers to
// the client's dialog messages (a purchase brings the vendor's sell list, an accepted trade is
// accepted by the partner and closed, every context-menu request gets the vendor's menu, the
// book's use opens it, a page request gets the book's page, a profile request the profile of whom
// it names).
#pragma once

#include "tools/shardlib/WorldMessages.h"

#include <cstdint>
#include <vector>

struct ShardConfig;

namespace scripted_dialogs
{
constexpr uint32_t kChest = 0x40000A01;
constexpr uint16_t kChestGump = 0x0049;
constexpr uint32_t kChestGem = 0x40000A02;
constexpr uint32_t kChestCoins = 0x40000A03;
constexpr uint16_t kChestCoinsAmount = 250;
constexpr uint32_t kVendor = 0x00002A00;
constexpr uint32_t kStock = 0x40000A10;
// The stock in its container's order; the buy list prices it from the last item back.
constexpr uint32_t kLantern = 0x40000A11;
constexpr uint32_t kBottle = 0x40000A12;
constexpr uint32_t kScroll = 0x40000A13;
constexpr uint32_t kLanternPrice = 15;
constexpr uint32_t kBottlePrice = 8;
constexpr uint32_t kScrollPrice = 42;
constexpr uint32_t kPartner = 0x00002A01;
constexpr uint32_t kMyTradeBox = 0x40000A20;
constexpr uint32_t kTheirTradeBox = 0x40000A21;
constexpr const char* kPartnerName = "Rowan Ashby";
constexpr uint32_t kSpellbook = 0x40000A30;
// The vendor's menu: its second entry's code comes back with the choice. The demo data's string
// table has the first two texts and not the third.
constexpr uint32_t kMenuFirstText = 3006103;
constexpr uint32_t kMenuSecondText = 3006150;
constexpr uint32_t kMenuThirdText = 3006999;
constexpr uint16_t kMenuFirstCode = 1;
constexpr uint16_t kMenuSecondCode = 2;
constexpr uint16_t kMenuThirdCode = 3;
// The sell list that answers a purchase: one of the player's backpack items.
constexpr uint32_t kSellItem = 0x40000030;
constexpr uint16_t kSellPrice = 3;
// The book: two pages, the second with one line.
constexpr uint32_t kBook = 0x40000A40;
constexpr const char* kBookTitle = "Tides of Amber";
constexpr const char* kBookAuthor = "Mira Vale";
constexpr const char* kBookFirstLine = "Fair winds";
constexpr const char* kBookSecondLine = "and calm seas";
constexpr const char* kBookLastPageLine = "The end";
constexpr uint32_t kDyeTub = 0x40000A41;
constexpr uint16_t kDyeTubGraphic = 0x0F3F;
constexpr const char* kProfileTitle = "Merchant";
constexpr const char16_t* kProfileAge = u"Young";
constexpr const char16_t* kProfileText = u"Sells lanterns by the harbour";
// The window questions: the status window (tell when open) and a box never opened (ask now).
constexpr uint32_t kClosedBox = 0x40000A42;
constexpr uint32_t kStatusQuestion = 0x00005101;
constexpr uint32_t kClosedBoxQuestion = 0x00005102;
constexpr uint32_t kHighlightMs = 5000;
} // namespace scripted_dialogs

std::vector<MessageBytes> BuildDialogStepMessages(const ShardConfig& config);
// The shard's answer to one client message of the dialogs (empty when it has none).
std::vector<MessageBytes> AnswerDialogMessage(const ShardConfig& config, const MessageBytes& message);
