// An engine texture around a Direct3D texture that other code made, so that it can be used
// wherever the engine expects a texture; its renderer data refers to the wrapped texture.
#pragma once

#include "engine/core/NiTexture.h"
#include "engine/dx9/NiDX9TextureData.h"

#include <cstdint>

class NiDX9Renderer;

class NiDX9Direct3DTextureData : public NiDX9TextureData
{
public:
    NiDX9Direct3DTextureData(NiTexture* texture, NiDX9Renderer* renderer);
    // Reads the texture as the base does and keeps it (with a reference of its own).
    bool InitializeFromD3DTexture(plat::d3d9::BaseTexture* texture) override;
};

class NiDX9Direct3DTexture : public NiTexture
{
    NiDeclareRTTI;

public:
    NiDX9Direct3DTexture() = default;

    uint32_t GetWidth() const override { return m_uiWidth; }
    uint32_t GetHeight() const override { return m_uiHeight; }

    // Null for a null texture; a wrapper without renderer data (size 0) when the texture cannot
    // be read (palettised formats).
    static NiDX9Direct3DTexture* Create(NiDX9Renderer* renderer, plat::d3d9::BaseTexture* texture);
    // Points the wrapper at another Direct3D texture; false when it cannot be read.
    bool SetD3DTexture(NiDX9Renderer* renderer, plat::d3d9::BaseTexture* texture);

private:
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
};

NiSmartPointer(NiDX9Direct3DTexture);
