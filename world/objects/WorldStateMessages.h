// The container and world-state messages of the game server read into plain records: an item
// put into a container (0x25) and a container's contents (0x3C), the graphical effects (0x70,
// 0xC0, 0xC7), the mobile animations (0x6E, 0xE2), deaths (0xAF, 0x2C), light (0x4F, 0x4E) and
// weather (0x65). Fields are big-endian and read in order; a field the message is too short for
// stays 0 and reading goes on with the next.
#pragma once

#include "net/core/QMNetMessage.h"
#include "world/objects/QMEffectRequest.h"

#include <cstdint>
#include <vector>

// One item inside a container: the body of 0x25 and each entry of 0x3C.
struct ContainerItemRecord
{
    uint32_t serial = 0;
    uint16_t graphic = 0;
    uint16_t amount = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    uint8_t gridIndex = 0;
    uint32_t container = 0;
    uint16_t hue = 0;
};

constexpr uint32_t kContainerItemRecordSize = 20;

// 0x6E: only the action matters.
struct AnimationMessage
{
    uint32_t serial = 0;
    uint16_t action = 0;
};

// 0xE2.
struct NewAnimationMessage
{
    uint32_t serial = 0;
    uint16_t type = 0;
    uint16_t action = 0;
    uint8_t variant = 0;
};

// 0xAF.
struct DeathMessage
{
    uint32_t mobile = 0;
    uint32_t corpse = 0;
    uint32_t variant = 0;
};

// 0x4E: the serial is read and not used.
struct PersonalLightMessage
{
    uint32_t serial = 0;
    uint8_t level = 0;
};

// 0x65: the count and temperature are read and not used.
struct WeatherMessage
{
    int8_t type = 0;
    uint8_t count = 0;
    uint8_t temperature = 0;
};

// Each reads from the message's read position (behind the id, and the length of 0x3C).
ContainerItemRecord ReadContainerItemRecord(QMNetMessageReceive& message);
// Only the whole records the message holds, whatever the count claims.
std::vector<ContainerItemRecord> ReadContainerContents(QMNetMessageReceive& message);
// 0x70 reads the first block, 0xC0 also the hue block, 0xC7 all three.
QMEffectRequest ReadGraphicalEffect(QMNetMessageReceive& message);
QMEffectRequest ReadHuedEffect(QMNetMessageReceive& message);
QMEffectRequest ReadParticleEffect(QMNetMessageReceive& message);
AnimationMessage ReadAnimationMessage(QMNetMessageReceive& message);
NewAnimationMessage ReadNewAnimationMessage(QMNetMessageReceive& message);
DeathMessage ReadDeathMessage(QMNetMessageReceive& message);
PersonalLightMessage ReadPersonalLightMessage(QMNetMessageReceive& message);
WeatherMessage ReadWeatherMessage(QMNetMessageReceive& message);

// The brightness of a global light level (0 brightest, 30 darkest); false for 31 and above.
bool GlobalLightBrightness(uint8_t level, float& brightness);
