// The renderer data of a source cube map: a managed Direct3D cube texture made from the cube
// map's persistent data, its six-face pixel data or its image file. Images that cannot be a cube
// map get the engine's error image on every face; a device without cube-map formats gets none.
#pragma once

#include "engine/dx9/resources/NiDX9SourceTextureData.h"

class NiSourceCubeMap;

class NiDX9SourceCubeMapData : public NiDX9SourceTextureData
{
public:
    static constexpr uint32_t kErrorCubeFormat = 0x80000007u;
    static constexpr uint32_t kErrorCubeNoImage = 0x80000008u;
    static constexpr uint32_t kErrorCubeSize = 0x80000009u;

    // Null without any cube-map format or when the cube texture cannot be made; otherwise data
    // linked as the cube map's renderer data.
    static NiDX9SourceCubeMapData* Create(NiSourceCubeMap* cubeMap, NiDX9Renderer* renderer);

    void Update() override;

protected:
    NiDX9SourceCubeMapData(NiTexture* texture, NiDX9Renderer* renderer);

    bool CreateCube(uint32_t edge, uint32_t levels, plat::d3d9::Format format);
    void CopyFaces(const NiPixelData& pixels);
    void CopyFaces(const NiPersistentSrcTextureRendererData& persistent);
};
