// Hotbar notice builders.
#include "tools/shardlib/HotbarMessageBuilders.h"

MessageBytes BuildHighlightSpellIconMessage(uint16_t spellId, uint8_t flag)
{
    return FrameGeneralCommand(0x25, BigEndianWriter().U16(spellId).U8(flag).bytes);
}

MessageBytes BuildBandageDelayMessage(uint16_t kind, uint32_t objectType, uint32_t delay)
{
    return FrameGeneralCommand(0x31, BigEndianWriter().U16(kind).U32(objectType).U32(delay).bytes);
}
