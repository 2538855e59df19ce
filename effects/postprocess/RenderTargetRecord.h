// One render target as the post-process effects use it: the textures of its colour buffers, the
// group drawing into them, the screen quad a pass draws into it and an optional scissor rectangle.
#pragma once

#include "engine/core/NiRenderTargetGroup.h"
#include "engine/core/NiRenderedTexture.h"
#include "engine/core/NiScreenElements.h"

#include <array>
#include <cstdint>
#include <memory>

struct RenderTargetRecord
{
    static constexpr uint32_t kMaxTextures = 8;

    // Texture i is colour buffer i of the group; the members go in reverse order, so the
    // rectangle is freed first and the textures last, the last texture first.
    std::array<NiRenderedTexturePtr, kMaxTextures> textures;
    NiRenderTargetGroupPtr group;
    NiScreenElementsPtr quad;
    // Left, top, right, bottom in pixels; drawing the quad is clipped to it when present.
    std::unique_ptr<std::array<int32_t, 4>> scissor;
};

// The size of texture 0 and of buffer 0 of the group; 0 for what was not made.
inline uint32_t TextureWidth(const RenderTargetRecord& record)
{
    return record.textures[0] != nullptr ? record.textures[0]->GetWidth() : 0;
}
inline uint32_t TextureHeight(const RenderTargetRecord& record)
{
    return record.textures[0] != nullptr ? record.textures[0]->GetHeight() : 0;
}
inline uint32_t GroupWidth(const RenderTargetRecord& record)
{
    return record.group != nullptr ? record.group->GetWidth(0) : 0;
}
inline uint32_t GroupHeight(const RenderTargetRecord& record)
{
    return record.group != nullptr ? record.group->GetHeight(0) : 0;
}
