// Small effect scenes for tests and the demonstration data: a node holding one particle system of
// the engine (an emitter driven by a birth-rate controller, ageing, movement, grow-and-fade and a
// kept-up bound) drawn as additive, unlit, coloured quads, written with the engine's scene-file
// stream. The engine is started for the write when it is not running.
#pragma once

#include <cstdint>
#include <vector>

struct EffectSceneRecipe
{
    uint16_t capacity = 64;
    // Particles per second while the emitter is on: from 0 to emitSeconds, or always when
    // emitSeconds is 0.
    float birthRate = 40.0f;
    float emitSeconds = 0.0f;
    // The emitter's time wraps with this period (the effect's loop); 0 does not wrap.
    float loopSeconds = 0.0f;
    // The emitting volume: a ball of this radius about the scene's origin, or, when boxWidth is
    // above 0, a box of these sides along the x, y and z axes of its own frame: the axes given as
    // the columns of a rotation in the scene and its centre. Particles leave along the frame's z.
    float emitterRadius = 0.1f;
    float boxWidth = 0.0f;
    float boxHeight = 0.0f;
    float boxDepth = 0.0f;
    float boxAxes[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    float boxCentre[3] = {0.0f, 0.0f, 0.0f};
    // Off for weather drawn over everything in the view rather than hidden behind the ground.
    bool depthTest = true;
    float speed = 0.5f;
    float speedVariation = 0.2f;
    // Directions around the scene's z axis: 0 along it, pi in every direction.
    float spread = 3.14159265f;
    float lifeSeconds = 1.0f;
    float particleRadius = 0.06f;
    // A turbulence that pushes each particle a random way this hard, so many times a second
    // (nothing when the strength is 0).
    float turbulence = 0.0f;
    float turbulenceFrequency = 4.0f;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
};

// The scene file's bytes; empty when it cannot be written.
std::vector<uint8_t> WriteEffectScene(const EffectSceneRecipe& recipe);

// A small mesh for mesh particles: a node holding one unlit tetrahedron of `size` in the colour
// (0xAARRGGBB), written as a scene file; empty when it cannot be written.
std::vector<uint8_t> WriteEffectMesh(float size, uint32_t colour);
