// An image in memory in one pixel format: every mipmap level of every face in one buffer, with
// each level's width, height and byte offset, and an optional palette.
#pragma once

#include "engine/core/NiObject.h"
#include "engine/core/NiPixelFormat.h"

#include <cstdint>

class NiPalette;

class NiPixelData : public NiObject
{
    NiDeclareRTTI;

public:
    // Level tables hold 16 entries: 15 levels and the closing offset.
    static constexpr uint32_t kMaxMipmapLevels = 15;
    // Largest pixel buffer the engine makes, all faces together.
    static constexpr uint64_t kMaxTotalBytes = 0x20000000;

    // Levels 0 means a full chain. Data that cannot be laid out (zero size, more than 15 levels,
    // faces other than 1 to 6, too large) leaves the object empty: IsValid is false.
    NiPixelData(uint32_t width, uint32_t height, const NiPixelFormat& format, uint32_t mipmapLevels = 1,
                uint32_t faces = 1);
    // Copies the layout and pixels; the copy gets its own copy of the palette.
    NiPixelData(const NiPixelData& other);
    NiPixelData& operator=(const NiPixelData&) = delete;
    // Empty, for streaming.
    NiPixelData();
    ~NiPixelData() override;

    bool IsValid() const { return m_pucPixels != nullptr; }
    const NiPixelFormat& GetPixelFormat() const { return m_kPixelFormat; }
    NiPalette* GetPalette() const;
    void SetPalette(NiPalette* palette);
    uint32_t GetWidth(uint32_t level = 0, uint32_t face = 0) const;
    uint32_t GetHeight(uint32_t level = 0, uint32_t face = 0) const;
    uint32_t GetNumMipmapLevels() const { return m_uiMipmapLevels; }
    uint32_t GetNumFaces() const { return m_uiFaces; }
    uint32_t GetPixelStride() const { return m_uiPixelStride; }
    // Bytes of one level of one face.
    uint32_t GetSizeInBytes(uint32_t level = 0, uint32_t face = 0) const;
    uint32_t GetOffsetInBytes(uint32_t level) const;
    uint32_t GetFaceSizeInBytes() const
    {
        return m_uiMipmapLevels != 0 ? m_puiOffsetInBytes[m_uiMipmapLevels] : 0;
    }
    uint32_t GetTotalSizeInBytes() const { return GetFaceSizeInBytes() * m_uiFaces; }
    uint8_t* GetPixels(uint32_t level = 0, uint32_t face = 0) const;
    // Null for block-compressed formats and coordinates outside the level.
    uint8_t* GetPixelAddress(uint32_t x, uint32_t y, uint32_t level = 0, uint32_t face = 0) const;
    uint32_t GetRevisionID() const { return m_uiRevID; }
    void MarkAsChanged() { ++m_uiRevID; }

    // Reverses the bytes of every 16-, 32- or 64-bit unit and flips the byte-order flag; false
    // for formats whose components differ in size or are of another size.
    bool SwapEndian();

    static uint32_t ComputeMipmapLevels(uint32_t width, uint32_t height);
    // Bytes of one level of that size in that format.
    static uint64_t ComputeLevelSize(uint32_t width, uint32_t height, const NiPixelFormat& format);

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

private:
    // Fills the tables for the size and level count (0: full chain) and allocates the block.
    bool AllocateLayout(uint32_t width, uint32_t height, uint32_t levels, uint32_t faces);
    void FreeData();

    NiPixelFormat m_kPixelFormat;
    NiPointer<NiPalette> m_spPalette;
    uint8_t* m_pucPixels = nullptr;
    uint32_t* m_puiWidth = nullptr;
    uint32_t* m_puiHeight = nullptr;
    uint32_t* m_puiOffsetInBytes = nullptr;
    uint32_t m_uiMipmapLevels = 0;
    uint32_t m_uiPixelStride = 0;
    uint32_t m_uiRevID = 1;
    uint32_t m_uiFaces = 1;
};

NiSmartPointer(NiPixelData);
