// Numbers shared by the world-object model: id halves, component type ids, change codes, graphics
// kinds and the type ranges that tell mobiles and bandages apart.
#pragma once

#include "core/geometry/DirectionSteps.h"

#include <cstdint>

// Component type ids: the key of an object's component map and what each component's GetType says.
enum ComponentTypeId : int32_t
{
    kComponentGraphics = 0,
    kComponentMovement = 1,
    kComponentContainer = 2,
    kComponentLighting = 3,
    kComponentEffects = 4,
    kComponentStatus = 5,
    kComponentEquipment = 6,
    kComponentChatText = 8,
    kComponentSkill = 9,
    kComponentSpellbook = 10,
    kComponentMulti = 11,
};

// The argument of NotifyChanged and of every component's OnObjectChanged.
enum ObjectChange : int32_t
{
    kChangePosition = 0,
    kChangeWorldPosition = 1,
    kChangeDirection = 2,
    kChangeHue = 3,
    kChangeAmount = 4,
    kChangeContainer = 5,
    kChangeAnimation = 6,
    kChangeStatusFlags = 7,
    kChangeContents = 8,
};

// What a graphics component draws.
enum GraphicsKind : int32_t
{
    kGraphicsSprite = 0,
    kGraphicsAnimatedTile = 1,
    kGraphicsMobileAnimation = 2,
    kGraphicsCorpseAnimation = 3,
    kGraphicsFoliage = 4,
};

// A mobile's type is its body number plus this; every type at or above it is a mobile type.
constexpr uint32_t kMobileTypeBase = 10000000u;
constexpr uint32_t kBandageType = 3617u;

constexpr uint32_t kStatusFlagFlying = 0x04u;
constexpr uint32_t kStatusFlagMovable = 0x20u;

// Cell height to world height along the viewer's height axis.
constexpr float kCellHeightScale = 0.12856454f;

constexpr uint64_t MakeObjectId(uint32_t low, uint32_t high)
{
    return (static_cast<uint64_t>(high) << 32) | low;
}
constexpr uint32_t ObjectIdLow(uint64_t id)
{
    return static_cast<uint32_t>(id);
}
constexpr uint32_t ObjectIdHigh(uint64_t id)
{
    return static_cast<uint32_t>(id >> 32);
}

// True for the bodies of the dead (ghost bodies of the three races).
constexpr bool IsDeadBodyType(uint32_t type)
{
    const uint32_t body = type - kMobileTypeBase;
    return body == 402 || body == 403 || body == 607 || body == 608 || body == 694 || body == 695;
}

// Cell position of a world object.
struct QMCellPosition
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    bool operator==(const QMCellPosition&) const = default;
};
