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
    // The emitting volume: a ball of this radius.
    float emitterRadius = 0.1f;
    float speed = 0.5f;
    float speedVariation = 0.2f;
    // Directions around the scene's z axis: 0 along it, pi in every direction.
    float spread = 3.14159265f;
    float lifeSeconds = 1.0f;
    float particleRadius = 0.06f;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
};

// The scene file's bytes; empty when it cannot be written.
std::vector<uint8_t> WriteEffectScene(const EffectSceneRecipe& recipe);

// A small mesh for mesh particles: a node holding one unlit tetrahedron of `size` in the colour
// (0xAARRGGBB), written as a scene file; empty when it cannot be written.
std::vector<uint8_t> WriteEffectMesh(float size, uint32_t colour);
