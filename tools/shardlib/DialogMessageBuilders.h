// Builders of the game server's dialog messages (whole messages, id first, big-endian) for the
// test shard's dialogs step and the tests of the gump manager: open gump, vendor prices, sell
// list, secure trade, context menu, spellbook contents, books, hue picker, profile, window monitor
// and highlight, and the request for the next hotbar action.
#pragma once

#include "tools/shardlib/WorldMessages.h"

#include <cstdint>
#include <string>
#include <vector>

struct ShardBuyEntry
{
    uint32_t price = 0;
    std::string name;
};

struct ShardSellEntry
{
    uint32_t serial = 0;
    uint16_t type = 0;
    uint16_t hue = 0;
    uint16_t amount = 0;
    uint16_t price = 0;
    std::string name;
};

struct ShardBookPage
{
    uint16_t number = 0;
    std::vector<std::string> lines; // UTF-8
};

struct ShardMenuEntry
{
    uint32_t textId = 0;
    uint16_t returnCode = 0;
    uint16_t flags = 0;
};

// 0x24.
MessageBytes BuildOpenGumpMessage(uint32_t serial, uint16_t gumpId, uint16_t slotCount);
// 0x74: the prices and names of a stock container's items, last item first.
MessageBytes BuildBuyListMessage(uint32_t containerId, const std::vector<ShardBuyEntry>& entries);
// 0x9E.
MessageBytes BuildSellListMessage(uint32_t vendorId, const std::vector<ShardSellEntry>& entries);
// 0x6F: the name (at most 30 bytes) follows only when hasName is set.
MessageBytes BuildTradeMessage(uint8_t action, uint32_t id1, uint32_t id2, uint32_t id3, bool hasName,
                               const std::string& name);
// 0xBF 0x14.
MessageBytes BuildContextMenuMessage(uint32_t objectId, const std::vector<ShardMenuEntry>& entries);
// 0xBF 0x1B: the eight content bytes as given.
MessageBytes BuildSpellbookContentsMessage(uint32_t bookId, uint16_t graphic, uint16_t offset,
                                           const uint8_t (&contents)[8]);
// 0xD4: title and author as UTF-8 with their byte counts.
MessageBytes BuildBookHeaderMessage(uint32_t bookId, uint8_t flag1, uint8_t flag2, uint16_t pageCount,
                                    const std::string& title, const std::string& author);
// 0x66: each line ended by a NUL.
MessageBytes BuildBookPagesMessage(uint32_t bookId, const std::vector<ShardBookPage>& pages);
// 0x95.
MessageBytes BuildHuePickerMessage(uint32_t objectId, uint16_t listType, uint16_t objectType);
// 0xB8: the 8-bit title, then the two texts as 16-bit characters, each ended by a 0.
MessageBytes BuildCharProfileMessage(uint32_t mobileId, const std::string& title, const std::u16string& age,
                                     const std::u16string& info);
// 0xE7.
MessageBytes BuildMonitorRequestMessage(uint32_t requestId, uint16_t windowKind, uint32_t instanceId,
                                        uint8_t action);
// 0xE9: the suffix in its 64-byte field.
MessageBytes BuildHighlightMessage(uint16_t windowKind, uint32_t instanceId, const std::string& suffix,
                                   uint32_t durationMs);
// 0xea.
MessageBytes BuildUIActionRequestMessage(uint16_t value);
