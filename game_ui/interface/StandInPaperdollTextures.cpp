// The paperdoll texture cache that draws nothing, installed until the paperdoll pictures exist.
#include "game_ui/interface/StandInPaperdollTextures.h"

namespace qm_interface
{

namespace
{
std::unique_ptr<StandInPaperdollTextureCache> g_cache;
} // namespace

std::shared_ptr<PaperdollTextures::PaperdollTexture>
StandInPaperdollTextureCache::GetCharacterCreationTexture()
{
    if (m_creation == nullptr)
        m_creation = std::make_shared<CountingPaperdollTexture>();
    return m_creation;
}

void StandInPaperdollTextureCache::ReleaseCharacterCreationTextureIfUnused()
{
    if (m_creation != nullptr && m_creation.use_count() == 1)
        m_creation.reset();
}

void InstallStandInPaperdollTextures()
{
    if (g_cache == nullptr)
        g_cache = std::make_unique<StandInPaperdollTextureCache>();
    ServiceSlot<PaperdollTextures::ITextureCache>::Install(g_cache.get());
}

void RemoveStandInPaperdollTextures()
{
    ServiceSlot<PaperdollTextures::ITextureCache>::Install(nullptr);
    g_cache.reset();
}

} // namespace qm_interface
