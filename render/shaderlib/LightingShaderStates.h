// Choosing the cached lighting state of a lit geometry: an index from the rim flag, the sky mode
// and the first pass's light kinds into a table of 750 factories. The cached states' owner fills
// the table; an empty entry makes no state.
#pragma once

#include <cstdint>

class CachedShaderState;
class LightingShader;
class NiDX9Renderer;
class NiGeometry;
struct LightingShaderBindings;

// The lit part of a cached generic state: refreshes the light constants of its record before a
// replay. The cached generic state owns it.
class CachedLightingShaderState
{
public:
    virtual ~CachedLightingShaderState() = default;
    // False skips the draw. The root refreshes nothing.
    virtual bool Update(NiDX9Renderer* renderer, NiGeometry* geometry);
};

using LightingShaderStateFactory = CachedLightingShaderState* (*)(CachedShaderState* genericState,
                                                                  void* argument,
                                                                  LightingShaderBindings& bindings,
                                                                  uint32_t geometryValue);

constexpr int32_t kLightingShaderStateCount = 750;

LightingShaderStateFactory GetLightingShaderStateFactory(int32_t index);
// Out-of-range indices are ignored.
void SetLightingShaderStateFactory(int32_t index, LightingShaderStateFactory factory);

// The index of the shader's last gathering (LightingStateIndex).
int32_t GetLightingShaderStateIndex(const LightingShader& shader, const LightingShaderBindings& bindings);
// The factory's state for that index, or none.
CachedLightingShaderState* SelectLightingShaderState(const LightingShader& shader,
                                                     CachedShaderState* genericState,
                                                     LightingShaderBindings& bindings, uint32_t geometryValue,
                                                     void* argument);
