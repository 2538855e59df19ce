// Abstract base of every texture: the format preferences the renderer honours when it makes the
// device texture, the renderer's record for it, and membership in the global list of live
// textures.
#pragma once

#include "engine/core/NiObjectNET.h"

#include <cstdint>

class NiRenderer;
class NiTextureRendererData;

class NiTexture : public NiObjectNET
{
    NiDeclareRTTI;

public:
    class FormatPrefs
    {
    public:
        enum PixelLayout : uint32_t
        {
            PALETTIZED_8 = 0,
            HIGH_COLOR_16 = 1,
            TRUE_COLOR_32 = 2,
            COMPRESSED = 3,
            BUMPMAP = 4,
            PALETTIZED_4 = 5,
            PIX_DEFAULT = 6,
            SINGLE_COLOR_8 = 7,
            SINGLE_COLOR_16 = 8,
            SINGLE_COLOR_32 = 9,
            DOUBLE_COLOR_32 = 10,
            DOUBLE_COLOR_64 = 11,
            FLOAT_COLOR_32 = 12,
            FLOAT_COLOR_64 = 13,
            FLOAT_COLOR_128 = 14,
        };
        enum AlphaFormat : uint32_t
        {
            NONE = 0,
            BINARY = 1,
            SMOOTH = 2,
            ALPHA_DEFAULT = 3,
        };
        enum MipFlag : uint32_t
        {
            NO = 0,
            YES = 1,
            MIP_DEFAULT = 2,
        };

        uint32_t m_ePixelLayout = PIX_DEFAULT;
        uint32_t m_eAlphaFmt = ALPHA_DEFAULT;
        uint32_t m_eMipMapped = MIP_DEFAULT;

        bool operator==(const FormatPrefs&) const = default;
    };

    NiTexture();
    ~NiTexture() override;

    virtual uint32_t GetWidth() const = 0;
    virtual uint32_t GetHeight() const = 0;
    // A texture may supply its own renderer data; the engine's textures leave it to the renderer.
    virtual NiTextureRendererData* CreateRendererDataHook(NiRenderer* renderer);

    const FormatPrefs& GetFormatPreferences() const { return m_kFormatPrefs; }
    void SetFormatPreferences(const FormatPrefs& prefs) { m_kFormatPrefs = prefs; }
    NiTextureRendererData* GetRendererData() const { return m_pkRendererData; }
    // Takes ownership; a previous record is deleted through the renderer.
    void SetRendererData(NiTextureRendererData* data);

    // The global list of live textures, oldest first. Walk it only while holding its lock.
    static void LockTextureList();
    static void UnlockTextureList();
    static NiTexture* GetListHead();
    NiTexture* GetListNext() const { return m_pkNext; }

    void LoadBinary(NiStream& stream) override;
    void LinkObject(NiStream& stream) override;
    bool RegisterStreamables(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

protected:
    FormatPrefs m_kFormatPrefs;
    NiTextureRendererData* m_pkRendererData = nullptr;

private:
    NiTexture* m_pkPrev = nullptr;
    NiTexture* m_pkNext = nullptr;
};

NiSmartPointer(NiTexture);
