// A source texture's image already converted for one target platform, as scene files store it.
// Only the type and the level-0 size that source textures read are here so far.
#pragma once

#include "engine/core/NiObject.h"

#include <cstdint>

class NiPersistentSrcTextureRendererData : public NiObject
{
    NiDeclareRTTI;

public:
    NiPersistentSrcTextureRendererData() = default;

    uint32_t GetWidth() const { return m_uiWidth; }
    uint32_t GetHeight() const { return m_uiHeight; }
    void SetSize(uint32_t width, uint32_t height)
    {
        m_uiWidth = width;
        m_uiHeight = height;
    }

private:
    uint32_t m_uiWidth = 0;
    uint32_t m_uiHeight = 0;
};

NiSmartPointer(NiPersistentSrcTextureRendererData);
