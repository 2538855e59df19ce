// A source texture's image already converted for one target platform, as scene files store it,
// so that loading needs no conversion. The renderer derives its own class from it.
#pragma once

#include "engine/core/NiObject.h"
#include "engine/core/NiPixelFormat.h"

#include <cstdint>

class NiPalette;
class NiSourceTexture;

class NiPersistentSrcTextureRendererData : public NiObject
{
    NiDeclareRTTI;

public:
    enum PlatformID : uint32_t
    {
        NI_ANY = 0,
        NI_XENON = 1,
        NI_PS3 = 2,
        NI_DX9 = 3,
        NI_NUM_PLATFORM_IDS = 4,
    };

    NiPersistentSrcTextureRendererData();
    ~NiPersistentSrcTextureRendererData() override;

    // Converts the texture's pixel data for the platform and installs the result as the texture's
    // persistent data, releasing its pixel data; null leaves the texture unchanged.
    static NiPointer<NiPersistentSrcTextureRendererData> Create(NiSourceTexture* texture, uint32_t platform);

    // One block for every face's levels and the level tables; false when the layout is refused.
    virtual bool AllocateData(uint32_t levels, uint32_t faces, uint32_t faceSize);
    virtual void FreeData();

    NiSourceTexture* GetSourceTexture() const { return m_pkSourceTexture; }
    void SetSourceTexture(NiSourceTexture* texture) { m_pkSourceTexture = texture; }
    uint32_t GetWidth(uint32_t level = 0) const;
    uint32_t GetHeight(uint32_t level = 0) const;
    const NiPixelFormat& GetPixelFormat() const { return m_kPixelFormat; }
    NiPalette* GetPalette() const;
    uint32_t GetNumMipmapLevels() const { return m_uiMipmapLevels; }
    uint32_t GetNumFaces() const { return m_uiFaces; }
    uint32_t GetPixelStride() const { return m_uiPixelStride; }
    uint32_t GetFaceSize() const;
    uint32_t GetPaddedFaceSize() const { return m_uiPadOffsetInBytes; }
    uint32_t GetTotalSizeInBytes() const { return GetFaceSize() * m_uiFaces; }
    uint32_t GetOffsetInBytes(uint32_t level) const;
    // Bytes of one level of one face; null outside the data.
    uint8_t* GetPixels(uint32_t level = 0, uint32_t face = 0) const;
    uint32_t GetTargetPlatform() const { return m_eTargetPlatform; }
    static const char* GetPlatformName(uint32_t platform);

    // When on, loading keeps the bytes as read and saving writes them back unchanged.
    static bool GetKeepLoadedData();
    static void SetKeepLoadedData(bool keep);

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    // Level-0 size, format and level count give every table; false when they cannot be laid out.
    bool BuildLayout(uint32_t width, uint32_t height, uint32_t levels, uint32_t faces,
                     uint32_t tables[3][16]);
    void FreeLoadedCopy();

    NiSourceTexture* m_pkSourceTexture = nullptr;
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    NiPixelFormat m_kPixelFormat;
    uint8_t* m_pucPixels = nullptr;
    uint32_t* m_puiWidth = nullptr;
    uint32_t* m_puiHeight = nullptr;
    uint32_t* m_puiOffsetInBytes = nullptr;
    uint32_t m_uiPadOffsetInBytes = 0;
    uint32_t m_uiMipmapLevels = 0;
    uint32_t m_uiPixelStride = 0;
    uint32_t m_uiFaces = 0;
    uint32_t m_eTargetPlatform = NI_ANY;
    uint8_t* m_pucLoadedRendererData = nullptr;
    uint32_t m_uiLoadedFaceSize = 0;
    uint32_t m_uiLoadedPadSize = 0;
    NiPointer<NiPalette> m_spPalette;
};

NiSmartPointer(NiPersistentSrcTextureRendererData);
