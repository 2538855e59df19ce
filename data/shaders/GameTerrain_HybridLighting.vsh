// Game terrain, hybrid lighting: ambient and attenuation per vertex, the lights' angles per pixel (the vertex half).
//# param USE_SPECULAR
//# param USE_PIXEL_SHADER_FOG
//# param LAYER_COUNT 7
//# param LIGHT_TYPE_0 5
//# param LIGHT_TYPE_1 5
//# param AMBIENT_TYPE 3
//# target vs_2_0
#define TERRAIN_LIGHTING 1
#include "GameTerrainVertex.hlsl"
