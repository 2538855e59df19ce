#include "net/handlers/PaperdollTextureSource.h"

namespace PaperdollTextures
{

namespace
{
ITextureCache* g_cache = nullptr;
} // namespace

void SetTextureCache(ITextureCache* cache)
{
    g_cache = cache;
}

std::shared_ptr<PaperdollTexture> GetCharacterCreationTexture()
{
    return g_cache != nullptr ? g_cache->GetCharacterCreationTexture() : nullptr;
}

void ReleaseCharacterCreationTextureIfUnused()
{
    if (g_cache != nullptr)
        g_cache->ReleaseCharacterCreationTextureIfUnused();
}

} // namespace PaperdollTextures
