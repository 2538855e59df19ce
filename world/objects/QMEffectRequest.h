// A server effect request as the object manager's handlers of 0x70, 0xC0 and 0xC7 fill it: zeroed,
// then the message's fields copied in (0x70 fills the fields up to the flags, 0xC0 adds the hue
// and render mode, 0xC7 the rest).
#pragma once

#include <cstdint>

struct QMEffectRequest
{
    // 0 moving, 1 lightning, 2 at a location, 3 on an object, 4 screen fade.
    uint8_t type = 0;
    uint32_t sourceId = 0;
    uint32_t targetId = 0;
    // The graphic; the fade's value for type 4.
    uint16_t graphic = 0;
    uint16_t sourceX = 0;
    uint16_t sourceY = 0;
    int8_t sourceZ = 0;
    uint16_t targetX = 0;
    uint16_t targetY = 0;
    int8_t targetZ = 0;
    uint8_t speed = 0;
    // Updates of an effect at a location; the count of a tile effect.
    uint8_t duration = 0;
    uint8_t unused[3] = {0, 0, 0};
    // Bit 0 explode, bit 1 return trip.
    uint8_t flags = 0;
    uint32_t hue = 0;
    uint32_t renderMode = 0;
    // The effect definition's id plus 1; 0 and 9502 a tile effect of the graphic, 9501 nothing.
    uint16_t effectNumber = 0;
    uint16_t explosionEffect = 0;
    uint16_t explosionSound = 0;
    uint32_t trailingValue = 0;
    uint8_t trailing[3] = {0, 0, 0};

    bool operator==(const QMEffectRequest&) const = default;
};
