// The stand-ins of the mini-models' neighbours, which their slots answer with until an owner installs one.
#include "game_ui/minimodels/StandInMiniModelServices.h"

namespace qm_minimodels
{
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
} // namespace qm_minimodels

template <> qm_minimodels::IMiniModelPaperdolls& DefaultService<qm_minimodels::IMiniModelPaperdolls>()
{
    return qm_minimodels::GetStandInMiniModelServices();
}

template <> qm_minimodels::IMiniModelIcons& DefaultService<qm_minimodels::IMiniModelIcons>()
{
    return qm_minimodels::GetStandInMiniModelServices();
}

template <> qm_minimodels::IMiniModelTargeting& DefaultService<qm_minimodels::IMiniModelTargeting>()
{
    return qm_minimodels::GetStandInMiniModelServices();
}

template <> qm_minimodels::IMiniModelItemProperties& DefaultService<qm_minimodels::IMiniModelItemProperties>()
{
    return qm_minimodels::GetStandInMiniModelServices();
}

template <>
qm_minimodels::IMiniModelCharacterSystem& DefaultService<qm_minimodels::IMiniModelCharacterSystem>()
{
    return qm_minimodels::GetStandInMiniModelServices();
}

template <> qm_minimodels::IMiniModelFreeformViews& DefaultService<qm_minimodels::IMiniModelFreeformViews>()
{
    return qm_minimodels::GetStandInMiniModelServices();
}
