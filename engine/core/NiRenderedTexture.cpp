// Rendered textures: the size rule, creation through the renderer and the renderer's record
// dropped with the texture.
#include "engine/core/NiRenderedTexture.h"

#include "engine/core/NiRenderer.h"
#include "engine/core/NiViewerStrings.h"

#include <bit>

NiImplementRTTI(NiRenderedTexture, NiTexture);

namespace
{
NiRenderedTexture* Discard(NiRenderedTexture* texture)
{
    const NiRenderedTexturePtr release = texture;
    return nullptr;
}
} // namespace

NiRenderedTexture::~NiRenderedTexture()
{
    if (m_pkRendererData == nullptr)
    {
        if (NiRenderer* renderer = NiRenderer::GetRenderer())
        {
            renderer->RemoveRenderedTextureData(this);
        }
    }
    m_spBuffer = nullptr;
}

bool NiRenderedTexture::IsSizeAccepted(const NiRenderer& renderer, uint32_t width, uint32_t height)
{
    if (std::has_single_bit(width) && std::has_single_bit(height))
    {
        return true;
    }
    return (renderer.GetFlags() &
            (NiRenderer::CAPS_NONPOW2_TEXT | NiRenderer::CAPS_NONPOW2_CONDITIONAL_TEXT)) != 0;
}

NiRenderedTexture* NiRenderedTexture::Create(NiRenderer* renderer, uint32_t width, uint32_t height,
                                             const FormatPrefs& prefs, uint32_t option)
{
    if (renderer == nullptr || !IsSizeAccepted(*renderer, width, height))
    {
        return nullptr;
    }
    auto* texture = new NiRenderedTexture;
    texture->SetFormatPreferences(prefs);
    texture->m_spBuffer = Ni2DBuffer::Create(width, height);
    if (!renderer->CreateRenderedTextureRendererData(texture, option))
    {
        return Discard(texture);
    }
    return texture;
}

NiRenderedTexture* NiRenderedTexture::Create(NiRenderer* renderer, uint32_t width, uint32_t height,
                                             uint32_t option)
{
    return Create(renderer, width, height, FormatPrefs(), option);
}

NiRenderedTexture* NiRenderedTexture::Create(Ni2DBuffer* buffer, NiRenderer* renderer)
{
    if (renderer == nullptr || buffer == nullptr ||
        !IsSizeAccepted(*renderer, buffer->GetWidth(), buffer->GetHeight()))
    {
        return nullptr;
    }
    auto* texture = new NiRenderedTexture;
    texture->m_spBuffer = buffer;
    if (!renderer->CreateRenderedTextureRendererData(texture, kExistingBufferOption))
    {
        return Discard(texture);
    }
    return texture;
}

uint32_t NiRenderedTexture::GetWidth() const
{
    return m_spBuffer != nullptr ? m_spBuffer->GetWidth() : 0;
}

uint32_t NiRenderedTexture::GetHeight() const
{
    return m_spBuffer != nullptr ? m_spBuffer->GetHeight() : 0;
}

void NiRenderedTexture::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
}

bool NiRenderedTexture::RegisterStreamables(NiStream& stream)
{
    return NiObject::RegisterStreamables(stream);
}

void NiRenderedTexture::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTexture::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiRenderedTexture"));
}
