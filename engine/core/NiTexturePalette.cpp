// Texture look-up by file name for one stream.
#include "engine/core/NiTexturePalette.h"

NiTexture* NiTexturePalette::GetTexture(const char* name, NiTexture* excluded) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    auto it = m_textures.find(name);
    if (it == m_textures.end() || it->second == excluded)
    {
        return nullptr;
    }
    return it->second;
}

void NiTexturePalette::SetTexture(const char* name, NiTexture* texture)
{
    if (name != nullptr)
    {
        m_textures[name] = texture;
    }
}
