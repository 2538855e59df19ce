// Stage-writing steps of the terrain, water and post-process shaders.
#include "render/gameshaders/QMStageValues.h"

#include "engine/core/NiTextureTransform.h"
#include "engine/dx9/shaders/NiD3DTextureStage.h"
#include "platform/d3d9/D3D9States.h"

#include <cstring>

namespace qmstage
{
uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

bool Usable(const NiTexturingProperty::Map* map)
{
    return map != nullptr && map->GetTexture() != nullptr;
}

void Colour(NiD3DTextureStage* stage, bool save, uint32_t op, uint32_t arg1, uint32_t arg2)
{
    stage->SetStageState(plat::d3d9::TSS_COLOROP, op, save);
    stage->SetStageState(plat::d3d9::TSS_COLORARG1, arg1, save);
    if (arg2 != kNoArg)
    {
        stage->SetStageState(plat::d3d9::TSS_COLORARG2, arg2, save);
    }
}

void Alpha(NiD3DTextureStage* stage, bool save, uint32_t op, uint32_t arg1, uint32_t arg2)
{
    stage->SetStageState(plat::d3d9::TSS_ALPHAOP, op, save);
    stage->SetStageState(plat::d3d9::TSS_ALPHAARG1, arg1, save);
    if (arg2 != kNoArg)
    {
        stage->SetStageState(plat::d3d9::TSS_ALPHAARG2, arg2, save);
    }
}

void Clear(NiD3DTextureStage* stage, bool save)
{
    if (stage != nullptr)
    {
        stage->SetTexture(nullptr);
        stage->SetStageState(plat::d3d9::TSS_COLOROP, plat::d3d9::TOP_DISABLE, save);
        stage->SetStageState(plat::d3d9::TSS_ALPHAOP, plat::d3d9::TOP_DISABLE, save);
    }
}

void BumpMatrix(NiD3DTextureStage* stage, float luminanceScale)
{
    namespace d3d = plat::d3d9;
    stage->SetStageState(d3d::TSS_BUMPENVMAT00, FloatBits(1.0f), false);
    stage->SetStageState(d3d::TSS_BUMPENVMAT01, FloatBits(0.0f), false);
    stage->SetStageState(d3d::TSS_BUMPENVMAT10, FloatBits(0.0f), false);
    stage->SetStageState(d3d::TSS_BUMPENVMAT11, FloatBits(1.0f), false);
    stage->SetStageState(d3d::TSS_BUMPENVLSCALE, FloatBits(luminanceScale), false);
    stage->SetStageState(d3d::TSS_BUMPENVLOFFSET, FloatBits(0.0f), false);
}

void Scroll(const NiTexturingProperty::Map* map, float u, float v)
{
    NiTextureTransform* transform = map != nullptr ? map->GetTextureTransform() : nullptr;
    if (transform == nullptr)
    {
        return;
    }
    const NiPoint2& old = transform->GetTranslate();
    if (old.x != u || old.y != v)
    {
        transform->SetTranslate(NiPoint2(u, v));
    }
}
} // namespace qmstage
