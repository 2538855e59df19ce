// Game terrain, off-screen: no lights, depth test or fog (the vertex half).
//# param USE_SPECULAR
//# param USE_PIXEL_SHADER_FOG
//# param LAYER_COUNT 7
//# target vs_2_0
#define TERRAIN_LIGHTING 0
#include "GameTerrainVertex.hlsl"
