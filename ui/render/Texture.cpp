// The UI texture over an engine texture.
#include "ui/render/Texture.h"

#include "engine/core/NiSourceTexture.h"
#include "engine/core/NiTextureRendererServices.h"
#include "render/gameshaders/QMNdlFile.h"

#include <algorithm>

namespace CorvUi
{
namespace
{
// The engine's preload switch turned off for one texture creation and put back afterwards.
class PreloadOff
{
public:
    PreloadOff() : m_previous(NiSourceTexture::GetUsePreloading())
    {
        NiSourceTexture::SetUsePreloading(false);
    }
    ~PreloadOff() { NiSourceTexture::SetUsePreloading(m_previous); }
    PreloadOff(const PreloadOff&) = delete;
    PreloadOff& operator=(const PreloadOff&) = delete;

private:
    bool m_previous;
};
} // namespace

NiPointer<Texture> Texture::Create(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    NiPointer<NiSourceTexture> source;
    {
        PreloadOff preloadOff;
        // UI images are looked up on disk before the package archives, so an interface folder
        // can replace packed art.
        ScopedLooseFilesFirst looseFirst;
        source = NiSourceTexture::Create(path);
    }
    if (source == nullptr)
        return nullptr;
    return new Texture(source);
}

NiPointer<Texture> Texture::Create(NiTexture* engineTexture)
{
    if (engineTexture == nullptr)
        return nullptr;
    return new Texture(engineTexture);
}

Texture::Texture(NiTexture* engineTexture) : m_texture(engineTexture) {}

Texture::~Texture() = default;

void Texture::AddSlice(uint32_t id, int32_t left, int32_t top, int32_t width, int32_t height)
{
    const Slice slice{id, left, top, width, height};
    const auto found =
        std::find_if(m_slices.begin(), m_slices.end(), [id](const Slice& s) { return s.id == id; });
    if (found != m_slices.end())
        *found = slice;
    else
        m_slices.push_back(slice);
}

const Texture::Slice* Texture::FindSlice(uint32_t id) const
{
    const auto found =
        std::find_if(m_slices.begin(), m_slices.end(), [id](const Slice& s) { return s.id == id; });
    return found != m_slices.end() ? &*found : nullptr;
}

void Texture::EnsureLoaded()
{
    auto* source = NiDynamicCast(NiSourceTexture, static_cast<NiTexture*>(m_texture));
    if (source == nullptr || source->GetRendererData() != nullptr)
        return;
    if (source->GetSourcePixelData() == nullptr && source->GetPersistentSourceRendererData() == nullptr)
    {
        ScopedLooseFilesFirst looseFirst;
        source->LoadPixelDataFromFile();
    }
    if (source->GetSourcePixelData() == nullptr && source->GetPersistentSourceRendererData() == nullptr)
        return;
    if (ServiceSlot<NiTextureRendererServices>::GetInstalled() != nullptr)
        source->CreateRendererData();
}

NiPixelData* Texture::GetPixels()
{
    auto* source = NiDynamicCast(NiSourceTexture, static_cast<NiTexture*>(m_texture));
    if (source == nullptr)
        return nullptr;
    if (source->GetSourcePixelData() == nullptr)
    {
        ScopedLooseFilesFirst looseFirst;
        source->LoadPixelDataFromFile();
    }
    return source->GetSourcePixelData();
}

uint32_t Texture::GetWidth()
{
    EnsureLoaded();
    return m_texture != nullptr ? m_texture->GetWidth() : 0;
}

uint32_t Texture::GetHeight()
{
    EnsureLoaded();
    return m_texture != nullptr ? m_texture->GetHeight() : 0;
}
} // namespace CorvUi
