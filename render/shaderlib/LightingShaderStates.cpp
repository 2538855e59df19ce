// The choice of a cached lighting state's factory.
#include "render/shaderlib/LightingShaderStates.h"

#include "render/shaderlib/LightingShader.h"
#include "render/shaderlib/LightingShaderBindings.h"
#include "render/shaderlib/LightingShaderLights.h"

#include <algorithm>

const LightRecord* GetFirstPassSlotRecord(const LightingShader& shader, int32_t slot)
{
    const LightingShaderLightState& lights = shader.GetLightState();
    if (slot < 0 || slot >= LightingShaderBindings::kLightSlots || lights.GetPassCount() <= 0)
    {
        return nullptr;
    }
    const LightingShaderLightState::LightPass& pass = lights.GetPass(0);
    // Slots past the pass's own count keep the indices of an earlier gathering.
    if (slot >= std::min(pass.lightCount, LightingShaderLightState::kMaxLightsPerPass))
    {
        return nullptr;
    }
    const int32_t index = pass.records[slot];
    if (index < 0 || index >= LightingShaderLightState::kMaxRecords)
    {
        return nullptr;
    }
    const LightRecord* record = &lights.GetRecord(index);
    for (int32_t i = 0; i < lights.GetRecordCount(); ++i)
    {
        if (&lights.GetSortedRecord(i) == record)
        {
            return record;
        }
    }
    return nullptr;
}

int32_t GetLightingShaderStateIndex(const LightingShader& shader, const LightingShaderBindings& bindings)
{
    const LightingShaderLightState& lights = shader.GetLightState();
    const int32_t sky = LightingSkyMode(lights.GetAmbientLightCount(), bindings.currentAmbientType);
    int32_t kinds[3] = {0, 0, 0};
    for (int32_t i = 0; i < 3; ++i)
    {
        const LightRecord* record = GetFirstPassSlotRecord(shader, i);
        kinds[i] = record != nullptr ? record->kind : LightKind::None;
        if (kinds[i] < LightKind::None || kinds[i] > LightKind::DirectionalShadowed)
        {
            return -1;
        }
    }
    if (sky < 0 || sky > 2)
    {
        return -1;
    }
    return LightingStateIndex(lights.HasRim(), sky, kinds[0], kinds[1], kinds[2]);
}

LightingShaderStateFactory GetLightingShaderStateFactory(int32_t index)
{
    return index >= 0 && index < kLightingShaderStateCount ? LightingStateFactoryTable[index] : nullptr;
}

CachedLightingShaderState* SelectLightingShaderState(const LightingShader& shader,
                                                     CachedShaderState* genericState,
                                                     LightingShaderBindings& bindings,
                                                     NiDX9RenderState* renderState, NiGeometry* geometry)
{
    LightingShaderStateFactory factory =
        GetLightingShaderStateFactory(GetLightingShaderStateIndex(shader, bindings));
    return factory != nullptr ? factory(genericState, geometry, bindings, renderState) : nullptr;
}
