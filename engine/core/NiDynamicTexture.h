// A texture the program writes into while it is in use: the renderer keeps a device texture the
// program locks, fills and unlocks, typically each frame.
#pragma once

#include "engine/core/NiTexture.h"

#include <cstdint>

class NiDynamicTexture : public NiTexture
{
    NiDeclareRTTI;

public:
    ~NiDynamicTexture() override;

    // Null without a renderer, for a zero size, or when the renderer cannot make the texture's
    // data (a tiled texture, for one).
    static NiDynamicTexture* Create(uint32_t width, uint32_t height, const FormatPrefs& prefs,
                                    bool tiled = false);

    uint32_t GetWidth() const override { return m_uiWidth; }
    uint32_t GetHeight() const override { return m_uiHeight; }
    bool IsTiled() const { return m_bTiled; }

    // The texel memory and its row pitch until UnLock; null (pitch 0) when already locked or
    // without data.
    void* Lock(int32_t& pitch);
    bool UnLock();

protected:
    NiDynamicTexture(uint32_t width, uint32_t height, bool tiled);

    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
    bool m_bTiled = false;
};

NiSmartPointer(NiDynamicTexture);
