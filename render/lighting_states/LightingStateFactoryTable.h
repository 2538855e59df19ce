// The 750 factories of cached lighting states, indexed by 375 x rim + 125 x sky mode + 25 x L0 +
// 5 x L1 + L2 (L0 to L2 the light kinds of the first pass's slots). 180 entries make a state; the
// others hold CreateNullLightingState. The shader library indexes it without knowing the states.
#pragma once

#include <array>
#include <cstdint>

class CachedLightingShaderState;
class CachedShaderState;
class NiDX9RenderState;
class NiGeometry;
struct LightingShaderBindings;

using LightingShaderStateFactory = CachedLightingShaderState* (*)(CachedShaderState* genericState,
                                                                  NiGeometry* geometry,
                                                                  LightingShaderBindings& bindings,
                                                                  NiDX9RenderState* renderState);

constexpr int32_t kLightingShaderStateCount = 750;

// Whether light kinds (L0, L1, L2) have a state class: kinds never rise from slot to slot, and
// only slot 0 holds a shadow-mapped light.
constexpr bool IsLightingStateTriple(int32_t l0, int32_t l1, int32_t l2)
{
    return l0 >= l1 && l1 >= l2 && l2 >= 0 && l0 <= 4 && l1 <= 3;
}

// The entry of a lighting situation without a state class: makes nothing.
CachedLightingShaderState* CreateNullLightingState(CachedShaderState* genericState, NiGeometry* geometry,
                                                   LightingShaderBindings& bindings,
                                                   NiDX9RenderState* renderState);

extern const std::array<LightingShaderStateFactory, kLightingShaderStateCount> LightingStateFactoryTable;
