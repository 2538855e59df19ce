// Where the game's effects stand in the world: the world point of a cell point, the camera's up
// vector and the rotation that turns an effect's scene to the camera as the world's sprites are
// turned, all read from the world viewer (a plain upright camera without one).
#pragma once

#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"

struct QMCellPosition;

// The world height of one z unit of a cell.
constexpr float kEffectHeightScale = 0.12856454f;

// (x, 0, -y) + (z x kEffectHeightScale) x the camera's up vector.
NiPoint3 EffectCellToWorld(float x, float y, float z);
// The cell whose world point is nearest the point (the inverse of EffectCellToWorld).
QMCellPosition EffectWorldToCell(const NiPoint3& point);
// Minus the world viewer's camera-down vector.
NiPoint3 GetEffectUpVector();
// The world viewer's sprite orientation (its billboard rotation).
NiMatrix3 GetEffectSpriteRotation();
