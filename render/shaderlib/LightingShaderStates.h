// Choosing the cached lighting state of a lit geometry: an index from the rim flag, the sky mode
// and the first pass's light kinds into the table of 750 factories of render/lighting_states.
#pragma once

#include "render/lighting_states/LightingStateFactoryTable.h"
#include "render/shaderlib/LightingShader.h"
#include "render/shaderlib/LightingShaderBindings.h"
#include "render/shaderlib/LightingShaderLights.h"

#include <cstdint>

// The light record of slot n (0 to 2) of the shader's first pass, or none: a slot beyond the
// pass's own light count, or naming no live record of the last gathering, holds no light.
const LightRecord* GetFirstPassSlotRecord(const LightingShader& shader, int32_t slot);

// The table index of the shader's last gathering (LightingStateIndex); -1 when a selector is out
// of its range. Chosen per draw, so the gathering keeps all but the sky term ready.
inline int32_t GetLightingShaderStateIndex(const LightingShader& shader,
                                           const LightingShaderBindings& bindings)
{
    return shader.GetLightState().GetFirstPassStateIndex(bindings.currentAmbientType.IsVertexSky());
}

// The table's factory at the index; none outside the table.
inline LightingShaderStateFactory GetLightingShaderStateFactory(int32_t index)
{
    // One unsigned test covers both ends.
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(kLightingShaderStateCount)
               ? LightingStateFactoryTable[static_cast<size_t>(index)]
               : nullptr;
}

static_assert(kNoLightingStateEntry >= 0 && kNoLightingStateEntry < kLightingShaderStateCount &&
                  !IsLightingStateTriple(4, 4, 4),
              "the entry read for a situation outside the table makes no state");

// The factory for the shader's last gathering and these bindings, as the table holds it at
// GetLightingShaderStateIndex; CreateNullLightingState where that index is -1. Read per draw: the
// light state keeps the entry inside the table, so nothing is tested between the reads.
inline LightingShaderStateFactory GetLightingShaderStateFactory(const LightingShader& shader,
                                                                const LightingShaderBindings& bindings)
{
    return LightingStateFactoryTable[static_cast<size_t>(
        shader.GetLightState().GetFirstPassStateEntry(bindings.currentAmbientType.IsVertexSky()))];
}

// The new lighting state for the cached generic state, or none when the lighting situation has no
// state class. The caller owns the result.
CachedLightingShaderState* SelectLightingShaderState(const LightingShader& shader,
                                                     CachedShaderState* genericState,
                                                     LightingShaderBindings& bindings,
                                                     NiDX9RenderState* renderState, NiGeometry* geometry);
