// The installed neighbours of the mini-models and their stand-ins.
#include "game_ui/minimodels/StandInMiniModelServices.h"

namespace qm_minimodels
{
namespace
{
MiniModelServices g_services;
} // namespace

std::shared_ptr<IPaperdollTexture> StandInMiniModelServices::GetTexture(uint64_t characterId)
{
    ++m_textureRequests[characterId];
    return nullptr;
}

void StandInMiniModelServices::ReleaseTexture(uint64_t characterId)
{
    ++m_textureReleases[characterId];
}

std::shared_ptr<IPaperdollTexture> StandInMiniModelServices::GetCharacterCreationTexture()
{
    ++m_textureRequests[0];
    return nullptr;
}

void StandInMiniModelServices::ReleaseUnusedCharacterCreationTexture()
{
    ++m_textureReleases[0];
}

bool StandInMiniModelServices::GetTileArtIcon(uint32_t, uint32_t, uint32_t, TileArtIcon&)
{
    return false;
}

void StandInMiniModelServices::ReleaseTileArtIcon(uint32_t) {}

void StandInMiniModelServices::GetCurrentTarget(uint64_t& id, uint8_t& kind)
{
    id = 0;
    kind = 0;
}

int StandInMiniModelServices::GetTextureRequests(uint64_t characterId) const
{
    const auto found = m_textureRequests.find(characterId);
    return found == m_textureRequests.end() ? 0 : found->second;
}

int StandInMiniModelServices::GetTextureReleases(uint64_t characterId) const
{
    const auto found = m_textureReleases.find(characterId);
    return found == m_textureReleases.end() ? 0 : found->second;
}

StandInMiniModelServices& GetStandInMiniModelServices()
{
    static StandInMiniModelServices standIn;
    return standIn;
}

void SetMiniModelServices(const MiniModelServices& services)
{
    g_services = services;
}

const MiniModelServices& GetMiniModelServices()
{
    return g_services;
}

IMiniModelPaperdolls& GetMiniModelPaperdolls()
{
    return g_services.paperdolls ? *g_services.paperdolls : GetStandInMiniModelServices();
}

IMiniModelIcons& GetMiniModelIcons()
{
    return g_services.icons ? *g_services.icons : GetStandInMiniModelServices();
}

IMiniModelTargeting& GetMiniModelTargeting()
{
    return g_services.targeting ? *g_services.targeting : GetStandInMiniModelServices();
}

IMiniModelItemProperties& GetMiniModelItemProperties()
{
    return g_services.itemProperties ? *g_services.itemProperties : GetStandInMiniModelServices();
}

IMiniModelCharacterSystem& GetMiniModelCharacterSystem()
{
    return g_services.characterSystem ? *g_services.characterSystem : GetStandInMiniModelServices();
}

IMiniModelFreeformViews& GetMiniModelFreeformViews()
{
    return g_services.freeformViews ? *g_services.freeformViews : GetStandInMiniModelServices();
}
} // namespace qm_minimodels
