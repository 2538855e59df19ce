// Reads the first level of a texture the renderer drew into (a rendered texture on the OpenGL
// device) back into an image, for the tests that look at what a scene rendered off screen.
#pragma once

#include "engine/core/NiTexture.h"
#include "engine/dx9/NiDX9TextureData.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "tests/support/render/GoldenImage.h"

namespace qm::test
{
// An empty image when the texture has no device texture or cannot be read.
inline Image ReadRenderedTexture(NiTexture* texture)
{
    Image image;
    NiDX9TextureData* data = NiDX9TextureData::GetFrom(texture);
    auto* device = data != nullptr ? static_cast<plat::d3d9::Texture*>(data->GetD3DTexture()) : nullptr;
    plat::d3d9::Surface* surface = nullptr;
    if (device != nullptr && device->GetSurfaceLevel(0, &surface) == plat::d3d9::kOk)
    {
        if (!ReadSurface(surface, image))
            image = Image{};
        surface->Release();
    }
    return image;
}
} // namespace qm::test
