// The choice of a cached lighting state's factory.
#include "render/shaderlib/LightingShaderStates.h"

#include "render/shaderlib/LightingShader.h"
#include "render/shaderlib/LightingShaderBindings.h"
#include "render/shaderlib/LightingShaderLights.h"

static_assert(LightingShaderBindings::kLightSlots == LightingShaderLightState::kFirstPassSlots,
              "every binding slot has a first-pass record");

const LightRecord* GetFirstPassSlotRecord(const LightingShader& shader, int32_t slot)
{
    if (slot < 0 || slot >= LightingShaderLightState::kFirstPassSlots)
    {
        return nullptr;
    }
    const LightingShaderLightState& lights = shader.GetLightState();
    const int32_t index = lights.GetFirstPassSlotRecordIndex(slot);
    return index >= 0 ? &lights.GetRecord(index) : nullptr;
}

CachedLightingShaderState* SelectLightingShaderState(const LightingShader& shader,
                                                     CachedShaderState* genericState,
                                                     LightingShaderBindings& bindings,
                                                     NiDX9RenderState* renderState, NiGeometry* geometry)
{
    // A situation outside the table reads CreateNullLightingState, which makes nothing.
    return GetLightingShaderStateFactory(shader, bindings)(genericState, geometry, bindings, renderState);
}
