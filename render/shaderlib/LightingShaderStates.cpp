// The cached lighting state table and the choice of its entry.
#include "render/shaderlib/LightingShaderStates.h"

#include "render/shaderlib/LightingShader.h"
#include "render/shaderlib/LightingShaderBindings.h"
#include "render/shaderlib/LightingShaderLights.h"

#include <algorithm>

namespace
{
LightingShaderStateFactory g_factories[kLightingShaderStateCount] = {};
} // namespace

bool CachedLightingShaderState::Update(NiDX9Renderer*, NiGeometry*)
{
    return true;
}

LightingShaderStateFactory GetLightingShaderStateFactory(int32_t index)
{
    return index >= 0 && index < kLightingShaderStateCount ? g_factories[index] : nullptr;
}

void SetLightingShaderStateFactory(int32_t index, LightingShaderStateFactory factory)
{
    if (index >= 0 && index < kLightingShaderStateCount)
    {
        g_factories[index] = factory;
    }
}

int32_t GetLightingShaderStateIndex(const LightingShader& shader, const LightingShaderBindings& bindings)
{
    const LightingShaderLightState& lights = shader.GetLightState();
    const int32_t sky = LightingSkyMode(lights.GetAmbientLightCount(), bindings.currentAmbientType);
    int32_t kinds[3] = {0, 0, 0};
    if (lights.GetPassCount() > 0)
    {
        const LightingShaderLightState::LightPass& pass = lights.GetPass(0);
        const int32_t n = std::min({lights.GetRecordCount(), 3, pass.lightCount});
        for (int32_t i = 0; i < n; ++i)
        {
            kinds[i] = lights.GetRecord(pass.records[i]).kind;
        }
    }
    return LightingStateIndex(lights.HasRim(), sky, kinds[0], kinds[1], kinds[2]);
}

CachedLightingShaderState* SelectLightingShaderState(const LightingShader& shader,
                                                     CachedShaderState* genericState,
                                                     LightingShaderBindings& bindings, uint32_t geometryValue,
                                                     void* argument)
{
    LightingShaderStateFactory factory =
        GetLightingShaderStateFactory(GetLightingShaderStateIndex(shader, bindings));
    return factory != nullptr ? factory(genericState, argument, bindings, geometryValue) : nullptr;
}
