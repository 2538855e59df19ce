// The container and world-state messages as the test shard sends them.
#include "tools/shardlib/WorldStateMessageBuilders.h"

namespace
{
void WriteContainerItem(BigEndianWriter& w, const ContainerItemRecord& item)
{
    w.U32(item.serial).U16(item.graphic).U8(0).U16(item.amount).U16(item.x).U16(item.y).U8(item.gridIndex);
    w.U32(item.container).U16(item.hue);
}

void WriteEffectBase(BigEndianWriter& w, const QMEffectRequest& e)
{
    w.U8(e.type).U32(e.sourceId).U32(e.targetId).U16(e.graphic);
    w.U16(e.sourceX).U16(e.sourceY).U8(static_cast<uint8_t>(e.sourceZ));
    w.U16(e.targetX).U16(e.targetY).U8(static_cast<uint8_t>(e.targetZ));
    w.U8(e.speed).U8(e.duration).U8(e.unused[0]).U8(e.unused[1]).U8(e.unused[2]).U8(e.flags);
}
} // namespace

MessageBytes BuildAddToContainerMessage(const ContainerItemRecord& item)
{
    BigEndianWriter w;
    WriteContainerItem(w, item);
    return FrameMessage(0x25, w.bytes, false);
}

MessageBytes BuildContainerContentsMessage(const std::vector<ContainerItemRecord>& items)
{
    BigEndianWriter w;
    w.U16(static_cast<uint32_t>(items.size()));
    for (const ContainerItemRecord& item : items)
    {
        WriteContainerItem(w, item);
    }
    return FrameMessage(0x3C, w.bytes, true);
}

MessageBytes BuildGraphicalEffectMessage(const QMEffectRequest& effect)
{
    BigEndianWriter w;
    WriteEffectBase(w, effect);
    return FrameMessage(0x70, w.bytes, false);
}

MessageBytes BuildHuedEffectMessage(const QMEffectRequest& effect)
{
    BigEndianWriter w;
    WriteEffectBase(w, effect);
    w.U32(effect.hue).U32(effect.renderMode);
    return FrameMessage(0xC0, w.bytes, false);
}

MessageBytes BuildParticleEffectMessage(const QMEffectRequest& effect)
{
    BigEndianWriter w;
    WriteEffectBase(w, effect);
    w.U32(effect.hue).U32(effect.renderMode);
    w.U16(effect.effectNumber)
        .U16(effect.explosionEffect)
        .U16(effect.explosionSound)
        .U32(effect.trailingValue);
    w.U8(effect.trailing[0]).U8(effect.trailing[1]).U8(effect.trailing[2]);
    return FrameMessage(0xC7, w.bytes, false);
}

MessageBytes BuildAnimationMessage(uint32_t serial, uint16_t action)
{
    BigEndianWriter w;
    w.U32(serial).U16(action).U16(5).U16(1).U8(0).U8(1).U8(0);
    return FrameMessage(0x6E, w.bytes, false);
}

MessageBytes BuildNewAnimationMessage(uint32_t serial, uint16_t type, uint16_t action, uint8_t variant)
{
    BigEndianWriter w;
    w.U32(serial).U16(type).U16(action).U8(variant);
    return FrameMessage(0xE2, w.bytes, false);
}

MessageBytes BuildDeathMessage(uint32_t mobile, uint32_t corpse, uint32_t variant)
{
    BigEndianWriter w;
    w.U32(mobile).U32(corpse).U32(variant);
    return FrameMessage(0xAF, w.bytes, false);
}

MessageBytes BuildDeathScreenMessage(uint8_t action)
{
    return FrameMessage(0x2C, {action}, false);
}

MessageBytes BuildGlobalLightMessage(uint8_t level)
{
    return FrameMessage(0x4F, {level}, false);
}

MessageBytes BuildPersonalLightMessage(uint32_t serial, uint8_t level)
{
    BigEndianWriter w;
    w.U32(serial).U8(level);
    return FrameMessage(0x4E, w.bytes, false);
}

MessageBytes BuildWeatherMessage(int8_t type, uint8_t count, uint8_t temperature)
{
    return FrameMessage(0x65, {static_cast<uint8_t>(type), count, temperature}, false);
}
