// Dynamic textures: creation and locking through the current renderer, and the renderer's record
// dropped with the texture.
#include "engine/core/NiDynamicTexture.h"

#include "engine/core/NiRenderer.h"

NiImplementRTTI(NiDynamicTexture, NiTexture);

NiDynamicTexture::NiDynamicTexture(uint32_t width, uint32_t height, bool tiled)
    : m_uiWidth(width), m_uiHeight(height), m_bTiled(tiled)
{
}

NiDynamicTexture::~NiDynamicTexture()
{
    if (m_pkRendererData == nullptr)
    {
        if (NiRenderer* renderer = NiRenderer::GetRenderer())
        {
            renderer->RemoveDynamicTextureData(this);
        }
    }
}

NiDynamicTexture* NiDynamicTexture::Create(uint32_t width, uint32_t height, const FormatPrefs& prefs,
                                           bool tiled)
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    if (renderer == nullptr || width == 0 || height == 0)
    {
        return nullptr;
    }
    auto* texture = new NiDynamicTexture(width, height, tiled);
    texture->SetFormatPreferences(prefs);
    if (!renderer->CreateDynamicTextureRendererData(texture))
    {
        const NiDynamicTexturePtr release = texture;
        return nullptr;
    }
    return texture;
}

void* NiDynamicTexture::Lock(int32_t& pitch)
{
    pitch = 0;
    NiRenderer* renderer = NiRenderer::GetRenderer();
    return renderer != nullptr ? renderer->LockDynamicTexture(this, pitch) : nullptr;
}

bool NiDynamicTexture::UnLock()
{
    NiRenderer* renderer = NiRenderer::GetRenderer();
    return renderer != nullptr && renderer->UnLockDynamicTexture(this);
}
