// The camera-facing quads of the player and hued effects: four corners turned by the world
// camera's rotation, two triangles (0, 2, 1) and (1, 2, 3), one colour at every corner and any
// number of texture-coordinate sets, handed to the engine's geometry data through the geometry
// writers; and the shader maps their texturing holds.
#pragma once

#include "engine/core/NiTexturingProperty.h"
#include "engine/core/math/NiMatrix3.h"
#include "engine/core/math/NiPoint3.h"

#include <cstdint>

class NiColorA;
class NiPoint2;
class NiTriShapeData;

// The world camera's rotation; the identity without a world viewer or camera.
NiMatrix3 GetWorldCameraRotation();
// The world camera's view direction; (0, 0, -1) without a world viewer.
NiPoint3 GetWorldViewDirection();
// A shader map of the id holding the texture, with the map flags word (bits 0-7 the texture
// coordinate set, 8-11 the filter mode, 12-13 the clamp mode).
NiTexturingProperty::ShaderMap* MakeEffectShaderMap(uint32_t id, NiTexture* texture, uint16_t flags);
// `sets` holds setCount x 4 coordinates, set after set.
NiTriShapeData* MakeEffectQuadData(const NiPoint3 (&corners)[4], const NiColorA& colour, const NiPoint2* sets,
                                   uint16_t setCount);
