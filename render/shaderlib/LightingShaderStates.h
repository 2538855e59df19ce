// Choosing the cached lighting state of a lit geometry: an index from the rim flag, the sky mode
// and the first pass's light kinds into the table of 750 factories of render/lighting_states.
#pragma once

#include "render/lighting_states/LightingStateFactoryTable.h"

#include <cstdint>

class LightingShader;
struct LightRecord;
struct LightingShaderBindings;

// The light record of slot n (0 to 2) of the shader's first pass, or none: a slot beyond the
// pass's own light count, or naming no live record of the last gathering, holds no light.
const LightRecord* GetFirstPassSlotRecord(const LightingShader& shader, int32_t slot);

// The table index of the shader's last gathering (LightingStateIndex); -1 when a selector is out
// of its range.
int32_t GetLightingShaderStateIndex(const LightingShader& shader, const LightingShaderBindings& bindings);

// The table's factory at the index; none outside the table.
LightingShaderStateFactory GetLightingShaderStateFactory(int32_t index);

// The new lighting state for the cached generic state, or none when the lighting situation has no
// state class. The caller owns the result.
CachedLightingShaderState* SelectLightingShaderState(const LightingShader& shader,
                                                     CachedShaderState* genericState,
                                                     LightingShaderBindings& bindings,
                                                     NiDX9RenderState* renderState, NiGeometry* geometry);
