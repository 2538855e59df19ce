// The terrain-shader factory, which makes each kind of terrain shader and counts those alive.
#include "render/shaders/TerrainShaderFactory.h"

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "render/shaders/AtlasTerrainShader.h"
#include "render/shaders/GameTerrainShader.h"

#include <atomic>
#include <cstdio>

namespace
{
std::atomic<int32_t> g_iTerrainShaderCount{0};
} // namespace

NiD3DShader* CreateTerrainShader(TerrainLayerSet_ShaderInterface* layers, int32_t kind)
{
    LightingShader* shader = nullptr;
    switch (kind)
    {
    case 0:
        shader = new AtlasTerrainShader(layers);
        break;
    case 1:
        shader = new GameTerrainShader(layers, false);
        break;
    case 2:
        shader = new GameTerrainShader(layers, true);
        break;
    default:
        return nullptr;
    }
    if (!shader->Initialize())
    {
        // The only reference: destroys the shader.
        NiPointer<LightingShader> discard = shader;
        return nullptr;
    }
    const NiShader& engine = *shader;
    char name[96];
    std::snprintf(name, sizeof(name), "%s%d", static_cast<const char*>(engine.GetName()),
                  g_iTerrainShaderCount.fetch_add(1));
    shader->SetName(NiFixedString(name));
    return shader;
}
