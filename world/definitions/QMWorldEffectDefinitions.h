// The definitions of the world's effects that the game's code builds on the spot: a graphic flying
// from a source to a target, a graphic shown on one cell, and the rain and snow around the player.
// They hold only what the code filled in; the visual effects make their instances.
#pragma once

#include "world/definitions/QMEffectDefinitions.h"

#include <cstdint>

class QMProjectileEffectDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindProjectile; }

    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t sourceZ = 0;
    int32_t targetX = 0;
    int32_t targetY = 0;
    int32_t targetZ = 0;
    float speed = 1.0f;
    int32_t graphic = 0;
    // The server's hue plus one; 0 for none.
    int32_t hue = 0;
    uint32_t targetId = 0;
    uint32_t sourceId = 0;
    bool explode = false;
    bool returnTrip = false;
    // An effect definition id plus one; 0 for the default explosion.
    uint16_t explosionEffect = 0;
    // 0 for none.
    uint16_t explosionSound = 0;
    int32_t renderMode = 0;
    // Straight flight and no attached effects.
    bool effectMarker = false;
};

class QMTileEffectDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindTile; }

    int32_t graphic = 0;
    // The server's hue plus one; 0 for none.
    int32_t hue = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    // Updates to show; 0 or less ends at the first check.
    int32_t count = 0;
    bool effectMarker = false;
    // Shown on an object (drawn after the object's other items).
    bool onObject = false;
    int32_t renderMode = 0;
};

class QMRainEffectDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindRain; }
};

class QMSnowEffectDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindSnow; }
};
