// The stage values and stage-writing steps the terrain, water and post-process shaders share.
#pragma once

#include "engine/core/NiTexturingProperty.h"
#include "platform/d3d9/D3D9States.h"

#include <cstdint>

class NiD3DTextureStage;

namespace qmstage
{
using plat::d3d9::TA_TEMP;
using plat::d3d9::TEXOPCAPS_BUMPENVMAP;
using plat::d3d9::TEXOPCAPS_BUMPENVMAPLUMINANCE;
using plat::d3d9::TOP_BLENDCURRENTALPHA;
using plat::d3d9::TOP_BLENDDIFFUSEALPHA;
using plat::d3d9::TOP_MODULATE4X;
constexpr uint32_t TCI_SPHEREMAP = plat::d3d9::TSS_TCI_SPHEREMAP;
// A map's clamp bits for wrapping in both directions.
constexpr uint32_t kWrapBoth = 3;
constexpr uint32_t kNoArg = ~0u;

// Stage states hold floats (bump matrix, luminance scale and offset) by their bits.
uint32_t FloatBits(float value);
// A map with a texture.
bool Usable(const NiTexturingProperty::Map* map);
// COLOROP and COLORARG1 (and COLORARG2 when given), in the saved or the plain set.
void Colour(NiD3DTextureStage* stage, bool save, uint32_t op, uint32_t arg1, uint32_t arg2 = kNoArg);
void Alpha(NiD3DTextureStage* stage, bool save, uint32_t op, uint32_t arg1, uint32_t arg2 = kNoArg);
// No texture; COLOROP and ALPHAOP DISABLE.
void Clear(NiD3DTextureStage* stage, bool save);
// The identity bump matrix with the luminance scale and offset 0, in the plain set.
void BumpMatrix(NiD3DTextureStage* stage, float luminanceScale);
// Scrolls a map's texture transform (when it has one) to the translation; the transform is marked
// changed only when a value differs.
void Scroll(const NiTexturingProperty::Map* map, float u, float v);
} // namespace qmstage
