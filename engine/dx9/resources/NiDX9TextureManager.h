// The renderer's texture preparer: finds or makes an engine texture's renderer data when a stage
// or shader needs the Direct3D texture behind it, and brings changed source images up to date.
// Creation and update run under the renderer's texture lock, so two threads never make data for
// one texture nor upload one texture at once.
#pragma once

#include "engine/core/NiRefObject.h"
#include "platform/d3d9/D3D9Types.h"

class NiDX9Renderer;
class NiDX9TextureData;
class NiTexture;

namespace plat::d3d9
{
class BaseTexture;
class Device;
} // namespace plat::d3d9

class NiDX9TextureManager : public NiRefObject
{
public:
    NiDX9TextureManager(plat::d3d9::Device* device, NiDX9Renderer* renderer);
    ~NiDX9TextureManager() override;

    // The Direct3D texture to bind, or null; the flags tell whether data was made now, whether
    // the texture has mipmaps and whether a side is not a power of two.
    plat::d3d9::BaseTexture* PrepareTextureForRendering(NiTexture* texture, bool& created, bool& hasMipmaps,
                                                        bool& notPowerOfTwo);
    bool IsTextureReady(NiTexture* texture);
    plat::d3d9::Format GetTextureFormat(NiTexture* texture);

private:
    // The texture's data, made now when missing (under the caller's lock).
    NiDX9TextureData* FindOrCreateData(NiTexture* texture, bool& created);

    plat::d3d9::Device* m_pkD3DDevice = nullptr;
    NiDX9Renderer* m_pkRenderer = nullptr;
};
