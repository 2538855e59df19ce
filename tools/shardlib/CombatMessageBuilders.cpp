// The targeting and combat messages of the test shard.
#include "tools/shardlib/CombatMessageBuilders.h"

namespace
{

void WriteSwappedText(BigEndianWriter& writer, const std::u16string& text)
{
    writer.U16(static_cast<uint32_t>(text.size()));
    for (char16_t unit : text)
        writer.U8(static_cast<uint32_t>(unit)).U8(static_cast<uint32_t>(unit) >> 8);
}

} // namespace

MessageBytes BuildTargetRequestMessage(uint8_t targetKind, uint32_t cursorId, uint8_t cursorFlag)
{
    BigEndianWriter body;
    body.U8(targetKind).U32(cursorId).U8(cursorFlag).U32(0).U16(0).U16(0).U16(0).U16(0);
    return FrameMessage(0x6C, body.bytes, false);
}

MessageBytes BuildMultiTargetRequestMessage(uint8_t targetKind, uint32_t cursorId, uint16_t multiId,
                                            int16_t x, int16_t y, int16_t z, uint32_t hue)
{
    BigEndianWriter body;
    body.U8(targetKind).U32(cursorId).U32(0).U16(0).U16(0).U16(0).U16(0);
    body.U16(multiId)
        .U16(static_cast<uint16_t>(x))
        .U16(static_cast<uint16_t>(y))
        .U16(static_cast<uint16_t>(z))
        .U32(hue);
    return FrameMessage(0x99, body.bytes, false);
}

MessageBytes BuildAttackConfirmedMessage(uint32_t serial)
{
    return FrameMessage(0xAA, BigEndianWriter().U32(serial).bytes, false);
}

MessageBytes BuildBuffMessage(uint32_t serial, uint16_t buffId, const std::vector<BuffEntryBytes>& entries)
{
    BigEndianWriter body;
    body.U32(serial).U16(buffId).U16(static_cast<uint32_t>(entries.size()));
    for (const BuffEntryBytes& entry : entries)
    {
        body.U16(0).U16(0).U16(0).U16(0).U8(0).U8(0).U8(0).U8(0);
        body.U16(entry.duration).U8(0).U8(0).U8(0);
        body.U32(entry.nameId).U32(entry.tooltipId).U32(0);
        WriteSwappedText(body, entry.nameArguments);
        WriteSwappedText(body, entry.tooltipArguments);
        body.U16(0);
    }
    return FrameMessage(0xDF, body.bytes, true);
}

MessageBytes BuildAbilityResetMessage()
{
    return FrameGeneralCommand(0x21, {});
}

MessageBytes BuildWarModeMessage(uint8_t warMode)
{
    return FrameMessage(0x72, BigEndianWriter().U8(warMode).U8(0).U8(0x32).U8(0).bytes, false);
}

MessageBytes BuildDamageMessage(uint32_t serial, uint16_t damage)
{
    return FrameMessage(0x0B, BigEndianWriter().U32(serial).U16(damage).bytes, false);
}
