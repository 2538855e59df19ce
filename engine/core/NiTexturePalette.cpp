// Texture look-up by file name for one stream.
#include "engine/core/NiTexturePalette.h"

#include "engine/core/NiSourceTexture.h"

#include <strings.h>

NiTexture* NiTexturePalette::GetTexture(const char* name, NiTexture* excluded) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    auto it = m_textures.find(name);
    if (it != m_textures.end() && it->second != excluded)
    {
        return it->second;
    }
    if (!m_searchGlobalList)
    {
        return nullptr;
    }
    // Textures loaded through other streams are found by file name, ignoring letter case.
    NiTexture::LockTextureList();
    NiTexture* found = nullptr;
    for (NiTexture* texture = NiTexture::GetListHead(); texture != nullptr; texture = texture->GetListNext())
    {
        auto* source = NiDynamicCast(NiSourceTexture, texture);
        if (source == nullptr || source == excluded || !source->GetFilename().Exists())
        {
            continue;
        }
        if (strcasecmp(source->GetFilename(), name) == 0)
        {
            found = source;
            break;
        }
    }
    NiTexture::UnlockTextureList();
    return found;
}

void NiTexturePalette::SetTexture(const char* name, NiTexture* texture)
{
    if (name != nullptr)
    {
        m_textures[name] = texture;
    }
}
