// Renderer data of textures that live in Direct3D's default pool: render-target textures and
// cube maps (each face's level 0 wrapped as the engine buffer the renderer draws into) and dynamic
// textures (one dynamic texture, or a drawn texture with a system-memory staging copy on devices
// without dynamic textures). The renderer releases and remakes them around a device reset.
#pragma once

#include "engine/dx9/NiDX9TextureData.h"

class NiDynamicTexture;
class NiRenderedCubeMap;
class NiRenderedTexture;

namespace plat::d3d9
{
class Texture;
}

class NiDX9RenderedTextureData : public NiDX9TextureData
{
public:
    // Null when no render-target format fits or the device refuses; otherwise linked to the
    // texture.
    static NiDX9RenderedTextureData* Create(NiRenderedTexture* texture, NiDX9Renderer* renderer);
    ~NiDX9RenderedTextureData() override;

protected:
    explicit NiDX9RenderedTextureData(NiRenderedTexture* texture, NiDX9Renderer* renderer);

    // The texture as its own class, kept for leaving the renderer's list: when the data goes
    // with its texture, only the engine texture part of it is still alive.
    NiRenderedTexture* m_pkRendered = nullptr;
};

class NiDX9RenderedCubeMapData : public NiDX9TextureData
{
public:
    static NiDX9RenderedCubeMapData* Create(NiRenderedCubeMap* cubeMap, NiDX9Renderer* renderer);
    ~NiDX9RenderedCubeMapData() override;

protected:
    NiDX9RenderedCubeMapData(NiRenderedCubeMap* cubeMap, NiDX9Renderer* renderer);

    NiRenderedCubeMap* m_pkCubeMap = nullptr;
};

class NiDX9DynamicTextureData : public NiDX9TextureData
{
public:
    static NiDX9DynamicTextureData* Create(NiDynamicTexture* texture, NiDX9Renderer* renderer);
    ~NiDX9DynamicTextureData() override;

    // Null on devices with dynamic textures.
    virtual plat::d3d9::Texture* GetStagingTexture() const { return m_pkStaging; }
    virtual bool IsLocked() const { return m_bLocked; }
    virtual void SetLocked(bool locked) { m_bLocked = locked; }

protected:
    NiDX9DynamicTextureData(NiDynamicTexture* texture, NiDX9Renderer* renderer);

    NiDynamicTexture* m_pkDynamic = nullptr;
    plat::d3d9::Texture* m_pkStaging = nullptr;
    bool m_bLocked = false;
};
