// Readers of the container and world-state messages, and the light level's brightness.
#include "world/objects/WorldStateMessages.h"

#include "world/movement/ObjectMessages.h"

namespace
{
void ReadEffectBase(QMNetMessageReceive& message, QMEffectRequest& r)
{
    r.type = ReadMessageU8(message);
    r.sourceId = ReadMessageU32(message);
    r.targetId = ReadMessageU32(message);
    r.graphic = ReadMessageU16(message);
    r.sourceX = ReadMessageU16(message);
    r.sourceY = ReadMessageU16(message);
    r.sourceZ = static_cast<int8_t>(ReadMessageU8(message));
    r.targetX = ReadMessageU16(message);
    r.targetY = ReadMessageU16(message);
    r.targetZ = static_cast<int8_t>(ReadMessageU8(message));
    r.speed = ReadMessageU8(message);
    r.duration = ReadMessageU8(message);
    for (uint8_t& byte : r.unused)
    {
        byte = ReadMessageU8(message);
    }
    r.flags = ReadMessageU8(message);
}

void ReadEffectHue(QMNetMessageReceive& message, QMEffectRequest& r)
{
    r.hue = ReadMessageU32(message);
    r.renderMode = ReadMessageU32(message);
}
} // namespace

ContainerItemRecord ReadContainerItemRecord(QMNetMessageReceive& message)
{
    ContainerItemRecord r;
    r.serial = ReadMessageU32(message);
    r.graphic = ReadMessageU16(message);
    ReadMessageU8(message); // not used
    r.amount = ReadMessageU16(message);
    r.x = ReadMessageU16(message);
    r.y = ReadMessageU16(message);
    r.gridIndex = ReadMessageU8(message);
    r.container = ReadMessageU32(message);
    r.hue = ReadMessageU16(message);
    return r;
}

std::vector<ContainerItemRecord> ReadContainerContents(QMNetMessageReceive& message)
{
    std::vector<ContainerItemRecord> records;
    const uint16_t count = ReadMessageU16(message);
    // A cut record would otherwise become an item of zeros.
    const uint32_t present = message.GetRemaining() / kContainerItemRecordSize;
    const uint32_t n = count < present ? count : present;
    records.reserve(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        records.push_back(ReadContainerItemRecord(message));
    }
    return records;
}

QMEffectRequest ReadGraphicalEffect(QMNetMessageReceive& message)
{
    QMEffectRequest r;
    ReadEffectBase(message, r);
    return r;
}

QMEffectRequest ReadHuedEffect(QMNetMessageReceive& message)
{
    QMEffectRequest r;
    ReadEffectBase(message, r);
    ReadEffectHue(message, r);
    return r;
}

QMEffectRequest ReadParticleEffect(QMNetMessageReceive& message)
{
    QMEffectRequest r;
    ReadEffectBase(message, r);
    ReadEffectHue(message, r);
    r.effectNumber = ReadMessageU16(message);
    r.explosionEffect = ReadMessageU16(message);
    r.explosionSound = ReadMessageU16(message);
    r.trailingValue = ReadMessageU32(message);
    for (uint8_t& byte : r.trailing)
    {
        byte = ReadMessageU8(message);
    }
    return r;
}

AnimationMessage ReadAnimationMessage(QMNetMessageReceive& message)
{
    AnimationMessage m;
    m.serial = ReadMessageU32(message);
    m.action = ReadMessageU16(message);
    return m;
}

NewAnimationMessage ReadNewAnimationMessage(QMNetMessageReceive& message)
{
    NewAnimationMessage m;
    m.serial = ReadMessageU32(message);
    m.type = ReadMessageU16(message);
    m.action = ReadMessageU16(message);
    m.variant = ReadMessageU8(message);
    return m;
}

DeathMessage ReadDeathMessage(QMNetMessageReceive& message)
{
    DeathMessage m;
    m.mobile = ReadMessageU32(message);
    m.corpse = ReadMessageU32(message);
    m.variant = ReadMessageU32(message);
    return m;
}

PersonalLightMessage ReadPersonalLightMessage(QMNetMessageReceive& message)
{
    PersonalLightMessage m;
    m.serial = ReadMessageU32(message);
    m.level = ReadMessageU8(message);
    return m;
}

WeatherMessage ReadWeatherMessage(QMNetMessageReceive& message)
{
    WeatherMessage m;
    m.type = static_cast<int8_t>(ReadMessageU8(message));
    m.count = ReadMessageU8(message);
    m.temperature = ReadMessageU8(message);
    return m;
}

bool GlobalLightBrightness(uint8_t level, float& brightness)
{
    if (level >= 31)
    {
        return false;
    }
    constexpr float kStep = 0.032258064f;
    float value = 1.0f - static_cast<float>(level) * kStep;
    value = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    brightness = value;
    return true;
}
