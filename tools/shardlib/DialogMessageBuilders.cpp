// Dialog message builders.
#include "tools/shardlib/DialogMessageBuilders.h"

#include <algorithm>

MessageBytes BuildOpenGumpMessage(uint32_t serial, uint16_t gumpId, uint16_t slotCount)
{
    return FrameMessage(0x24, BigEndianWriter().U32(serial).U16(gumpId).U16(slotCount).bytes, false);
}

MessageBytes BuildBuyListMessage(uint32_t containerId, const std::vector<ShardBuyEntry>& entries)
{
    BigEndianWriter w;
    w.U32(containerId).U8(static_cast<uint32_t>(entries.size()));
    for (const ShardBuyEntry& entry : entries)
    {
        w.U32(entry.price).U8(static_cast<uint32_t>(entry.name.size()));
        w.bytes.insert(w.bytes.end(), entry.name.begin(), entry.name.end());
    }
    return FrameMessage(0x74, w.bytes, true);
}

MessageBytes BuildSellListMessage(uint32_t vendorId, const std::vector<ShardSellEntry>& entries)
{
    BigEndianWriter w;
    w.U32(vendorId).U16(static_cast<uint32_t>(entries.size()));
    for (const ShardSellEntry& entry : entries)
    {
        w.U32(entry.serial).U16(entry.type).U16(entry.hue).U16(entry.amount).U16(entry.price);
        w.U16(static_cast<uint32_t>(entry.name.size()));
        w.bytes.insert(w.bytes.end(), entry.name.begin(), entry.name.end());
    }
    return FrameMessage(0x9E, w.bytes, true);
}

MessageBytes BuildTradeMessage(uint8_t action, uint32_t id1, uint32_t id2, uint32_t id3, bool hasName,
                               const std::string& name)
{
    BigEndianWriter w;
    w.U8(action).U32(id1).U32(id2).U32(id3).U8(hasName ? 1 : 0);
    if (hasName)
    {
        const size_t length = std::min<size_t>(name.size(), 30);
        w.bytes.insert(w.bytes.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length));
        w.bytes.insert(w.bytes.end(), 30 - length, 0);
    }
    return FrameMessage(0x6F, w.bytes, true);
}

MessageBytes BuildContextMenuMessage(uint32_t objectId, const std::vector<ShardMenuEntry>& entries)
{
    BigEndianWriter w;
    w.U16(1).U32(objectId).U8(static_cast<uint32_t>(entries.size()));
    for (const ShardMenuEntry& entry : entries)
        w.U32(entry.textId).U16(entry.returnCode).U16(entry.flags);
    return FrameGeneralCommand(0x14, w.bytes);
}

MessageBytes BuildSpellbookContentsMessage(uint32_t bookId, uint16_t graphic, uint16_t offset,
                                           const uint8_t (&contents)[8])
{
    BigEndianWriter w;
    w.U16(1).U32(bookId).U16(graphic).U16(offset);
    w.bytes.insert(w.bytes.end(), std::begin(contents), std::end(contents));
    return FrameGeneralCommand(0x1B, w.bytes);
}

MessageBytes BuildBookHeaderMessage(uint32_t bookId, uint8_t flag1, uint8_t flag2, uint16_t pageCount,
                                    const std::string& title, const std::string& author)
{
    BigEndianWriter w;
    w.U32(bookId).U8(flag1).U8(flag2).U16(pageCount);
    for (const std::string* text : {&title, &author})
    {
        w.U16(static_cast<uint32_t>(text->size()));
        w.bytes.insert(w.bytes.end(), text->begin(), text->end());
    }
    return FrameMessage(0xD4, w.bytes, true);
}

MessageBytes BuildBookPagesMessage(uint32_t bookId, const std::vector<ShardBookPage>& pages)
{
    BigEndianWriter w;
    w.U32(bookId).U16(static_cast<uint32_t>(pages.size()));
    for (const ShardBookPage& page : pages)
    {
        w.U16(page.number).U16(static_cast<uint32_t>(page.lines.size()));
        for (const std::string& line : page.lines)
        {
            w.bytes.insert(w.bytes.end(), line.begin(), line.end());
            w.U8(0);
        }
    }
    return FrameMessage(0x66, w.bytes, true);
}

MessageBytes BuildHuePickerMessage(uint32_t objectId, uint16_t listType, uint16_t objectType)
{
    return FrameMessage(0x95, BigEndianWriter().U32(objectId).U16(listType).U16(objectType).bytes, false);
}

MessageBytes BuildCharProfileMessage(uint32_t mobileId, const std::string& title, const std::u16string& age,
                                     const std::u16string& info)
{
    BigEndianWriter w;
    w.U32(mobileId);
    w.bytes.insert(w.bytes.end(), title.begin(), title.end());
    w.U8(0);
    for (const std::u16string* text : {&age, &info})
    {
        for (const char16_t unit : *text)
            w.U16(unit);
        w.U16(0);
    }
    return FrameMessage(0xB8, w.bytes, true);
}

MessageBytes BuildMonitorRequestMessage(uint32_t requestId, uint16_t windowKind, uint32_t instanceId,
                                        uint8_t action)
{
    return FrameMessage(
        0xE7, BigEndianWriter().U32(requestId).U16(windowKind).U32(instanceId).U8(action).bytes, false);
}

MessageBytes BuildHighlightMessage(uint16_t windowKind, uint32_t instanceId, const std::string& suffix,
                                   uint32_t durationMs)
{
    BigEndianWriter w;
    w.U16(windowKind).U32(instanceId);
    const size_t length = std::min<size_t>(suffix.size(), 64);
    w.bytes.insert(w.bytes.end(), suffix.begin(), suffix.begin() + static_cast<std::ptrdiff_t>(length));
    w.bytes.insert(w.bytes.end(), 64 - length, 0);
    w.U32(durationMs);
    return FrameMessage(0xE9, w.bytes, false);
}

MessageBytes BuildUIActionRequestMessage(uint16_t value)
{
    return FrameMessage(0xEA, BigEndianWriter().U16(value).bytes, false);
}
