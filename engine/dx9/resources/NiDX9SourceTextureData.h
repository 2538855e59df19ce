// The renderer data of a source texture: a managed Direct3D texture made from the texture's
// persistent data, its pixel data or its image file (directly through D3DX for BMP, TGA and DDS
// files when the texture asks for it), in the closest format the device offers. A texture that
// cannot be made gets one of the engine's error images instead, so it always has data.
#pragma once

#include "engine/core/NiPalette.h"
#include "engine/dx9/NiDX9TextureData.h"

#include <cstddef>
#include <cstdint>

class NiPersistentSrcTextureRendererData;
class NiPixelData;
class NiSourceTexture;

namespace plat::d3d9
{
class Surface;
}

class NiDX9SourceTextureData : public NiDX9TextureData
{
public:
    // Error-image codes.
    static constexpr uint32_t kErrorFormat = 0x80000004u;
    static constexpr uint32_t kErrorNoImage = 0x80000005u;
    static constexpr uint32_t kErrorSize = 0x80000006u;

    // Always data (an error image stands in), linked as the texture's renderer data; source
    // cube maps get cube-map data. Null only without a renderer or device.
    static NiDX9TextureData* Create(NiSourceTexture* texture, NiDX9Renderer* renderer);

    bool InitializeFromD3DTexture(plat::d3d9::BaseTexture* texture) override;
    void Update() override;
    NiPalette* GetPalette() const override { return m_spPalette; }

    bool IsReplacementData() const { return m_bReplacementData; }
    bool IsMipmapped() const { return m_bMipmap; }
    uint32_t GetFormattedSize() const { return m_uiFormattedSize; }
    uint32_t GetSkippedLevels() const { return m_uiSkipLevels; }

    // Makes the Direct3D texture for pixel data in the data's format, or for persistent data in
    // the given format; false leaves the data without texture.
    static bool CreateSurf(NiDX9SourceTextureData* data, const NiPixelData& pixels);
    static bool CreateSurfFromRendererData(NiDX9SourceTextureData* data,
                                           const NiPersistentSrcTextureRendererData& persistent,
                                           plat::d3d9::Format format);
    // Upload every level the texture has room for, skipped levels left out.
    static void CopyDataToSurface(NiDX9SourceTextureData* data, const NiPixelData& pixels);
    static bool CopyDataToSurfaceLevel(const NiPixelData& pixels, uint32_t level,
                                       plat::d3d9::Surface* surface, uint32_t face);
    static void CopyRendererDataToSurface(NiDX9SourceTextureData* data,
                                          const NiPersistentSrcTextureRendererData& persistent);
    static bool CopyRendererDataToSurfaceLevel(const NiPersistentSrcTextureRendererData& persistent,
                                               uint32_t level, plat::d3d9::Surface* surface, uint32_t face);
    // Copies one level's rows into a locked surface; never reads beyond `available` bytes.
    static bool CopyLevelBytes(const uint8_t* bytes, size_t available, uint32_t width, uint32_t height,
                               uint32_t bytesPerPixel, const NiPixelFormat& format,
                               plat::d3d9::Surface* surface);

    // BMP, TGA and DDS files straight into a Direct3D texture.
    static bool LoadThroughD3DX(NiDX9Renderer* renderer, NiDX9TextureData* data, const char* fileName,
                                const NiTexture::FormatPrefs& prefs);

    // Whether default mipmap preferences generate mipmaps (off at start).
    static void SetDefaultMipmap(bool mipmap);
    static bool GetDefaultMipmap();

    // Whether a size fits the device's largest texture and aspect ratio.
    static bool FitsDeviceLimits(const NiDX9Renderer& renderer, uint32_t width, uint32_t height);

protected:
    NiDX9SourceTextureData(NiTexture* texture, NiDX9Renderer* renderer);
    // Levels kept after the skip, size halved per skipped level.
    static bool CreateSurfFromLevels(NiDX9SourceTextureData* data, uint32_t sourceLevels,
                                     plat::d3d9::Format format);

    bool m_bReplacementData = false;
    bool m_bMipmap = false;
    uint32_t m_uiFormattedSize = 0;
    NiPalettePtr m_spPalette;
    uint32_t m_uiSkipLevels = 0;
    uint32_t m_uiSourceRevID = 0;
    uint32_t m_uiPalRevID = 0;
};
