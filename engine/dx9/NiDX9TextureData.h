// The renderer's record of an engine texture: the Direct3D texture made for it, its size, level
// count and pixel format, and the kind of texture it serves. Beside it, the texture side of the
// renderer's pixel formats: the conversion between the engine's pixel descriptors and Direct3D
// formats, the names of the formats, and the search of a texture-format table for a texture's
// format preferences or for a source image's format.
#pragma once

#include "engine/core/NiObject.h"
#include "engine/core/NiPixelFormat.h"
#include "engine/core/NiTexture.h"
#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

class NiDX9Renderer;
class NiPalette;
class NiTextureRendererData;

namespace plat::d3d9
{
class BaseTexture;
}

class NiDX9TextureData : public NiObject
{
public:
    // Kind flags.
    static constexpr uint16_t TEXTURETYPE_SOURCE = 0x1;
    static constexpr uint16_t TEXTURETYPE_RENDERED = 0x2;
    static constexpr uint16_t TEXTURETYPE_DYNAMIC = 0x4;

    // The renderer's texture-format tables have one entry per engine standard format.
    static constexpr uint32_t kFormatTableSize = 22;
    using FormatTable = const NiPixelFormat* [kFormatTableSize];

    NiDX9TextureData(NiTexture* texture, NiDX9Renderer* renderer);
    // Unbinds the Direct3D texture from every stage that holds it, then releases it.
    ~NiDX9TextureData() override;

    // Reads level count, size and format of a Direct3D texture; palettised formats are refused.
    virtual bool InitializeFromD3DTexture(plat::d3d9::BaseTexture* texture);
    // Uploads a changed image again; nothing for data that is not source data.
    virtual void Update() {}
    virtual NiPalette* GetPalette() const { return nullptr; }

    NiTexture* GetTexture() const { return m_pkTexture; }
    uint32_t GetWidth() const { return m_uiWidth; }
    uint32_t GetHeight() const { return m_uiHeight; }
    const NiPixelFormat& GetPixelFormat() const { return m_kPixelFormat; }
    NiDX9Renderer* GetRenderer() const { return m_pkRenderer; }
    plat::d3d9::BaseTexture* GetD3DTexture() const { return m_pkD3DTexture; }
    // Takes over the caller's reference; the previous texture is released.
    void SetD3DTexture(plat::d3d9::BaseTexture* texture);
    uint16_t GetLevels() const { return m_usLevels; }
    uint16_t GetTextureType() const { return m_usTextureType; }
    bool IsSourceData() const { return (m_usTextureType & TEXTURETYPE_SOURCE) != 0; }
    bool IsRenderedData() const { return (m_usTextureType & TEXTURETYPE_RENDERED) != 0; }
    bool IsDynamicData() const { return (m_usTextureType & TEXTURETYPE_DYNAMIC) != 0; }

    // Textures hold their renderer record through the engine's opaque handle; a texture's record
    // is always one of these while this renderer is current.
    static NiDX9TextureData* FromHandle(NiTextureRendererData* handle)
    {
        return reinterpret_cast<NiDX9TextureData*>(handle);
    }
    NiTextureRendererData* GetHandle() { return reinterpret_cast<NiTextureRendererData*>(this); }
    // The texture's data, or null.
    static NiDX9TextureData* GetFrom(const NiTexture* texture)
    {
        return texture != nullptr ? FromHandle(texture->GetRendererData()) : nullptr;
    }
    // Makes this the texture's renderer data; the texture holds one reference.
    void LinkToTexture();
    // Deletes the renderer data of every live engine texture.
    static void PurgeAllTextureData();

    // The Direct3D format of table index i (none for the two palettised slots).
    static plat::d3d9::Format GetTableFormat(uint32_t index);

    // The Direct3D format of an engine descriptor; 0 when it has none.
    static plat::d3d9::Format GetD3DFormat(const NiPixelFormat& format);
    // Fills a descriptor with the layout of a Direct3D format (the engine's no-format descriptor
    // for values without one); the descriptor remembers the format as its renderer hint.
    static void CopyPixelFormat(NiPixelFormat& format, plat::d3d9::Format d3dFormat);
    static NiPixelFormat* CreatePixelFormat(plat::d3d9::Format d3dFormat);
    static const char* GetFormatName(plat::d3d9::Format d3dFormat);

    // The first supported table entry for the preferences, in the preference order of each
    // layout; null when none fits.
    static const NiPixelFormat* FindClosestPixelFormat(const NiTexture::FormatPrefs& prefs,
                                                       const FormatTable& table);
    // The first supported table entry that the image converter can turn the source format into,
    // in the order the source's kind and the preferences give; null when none fits.
    static const NiPixelFormat* FindClosestSourceFormat(const NiPixelFormat& source,
                                                        const NiTexture::FormatPrefs& prefs,
                                                        const FormatTable& table);

protected:
    NiTexture* m_pkTexture = nullptr;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    NiPixelFormat m_kPixelFormat;
    NiDX9Renderer* m_pkRenderer = nullptr;
    plat::d3d9::BaseTexture* m_pkD3DTexture = nullptr;
    uint16_t m_usLevels = 0;
    uint16_t m_usTextureType = 0;
};

NiSmartPointer(NiDX9TextureData);
