// The library's terrain-shader factory: kind 0 an atlas terrain shader, kind 1 a game terrain
// shader that owns the layer set, kind 2 an off-screen game terrain shader; any other kind none.
#pragma once

#include <cstdint>

class NiD3DShader;
class TerrainLayerSet_ShaderInterface;

// An initialised shader named "<name><n>" from a process-wide counter (starting at 0), or none
// when the kind is unknown or initialisation fails (the shader is then destroyed). A kind-0 or
// kind-1 shader owns the layer set from then on, also when it is destroyed at once.
NiD3DShader* CreateTerrainShader(TerrainLayerSet_ShaderInterface* layers, int32_t kind);
