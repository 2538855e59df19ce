// The stand-ins of the mini-models' neighbours whose owners are not built yet (STANDINS.md): the
// paperdoll textures and icons count their references and answer no texture and no icon, the
// targeting has no target and no overlay, and the character system keeps the creation state's
// initial values and only counts its refreshes. Before the item-properties manager exists (it
// installs itself at the first login), the item-properties cache answers as empty.
#pragma once

#include "game_ui/minimodels/MiniModelServices.h"

#include <map>

namespace qm_minimodels
{
class StandInMiniModelServices final : public IMiniModelPaperdolls,
                                       public IMiniModelIcons,
                                       public IMiniModelTargeting,
                                       public IMiniModelItemProperties,
                                       public IMiniModelCharacterSystem,
                                       public IMiniModelFreeformViews
{
public:
    std::shared_ptr<IPaperdollTexture> GetTexture(uint64_t characterId) override;
    void ReleaseTexture(uint64_t characterId) override;
    std::shared_ptr<IPaperdollTexture> GetCharacterCreationTexture() override;
    void ReleaseUnusedCharacterCreationTexture() override;

    bool GetTileArtIcon(uint32_t type, uint32_t boxWidth, uint32_t boxHeight, TileArtIcon& icon) override;
    void ReleaseTileArtIcon(uint32_t type) override;

    void GetCurrentTarget(uint64_t& id, uint8_t& kind) override;
    void UpdateHealthBarOverlays(uint64_t, uint32_t, uint32_t, int32_t) override {}

    bool FindName(uint64_t, std::u16string&) override { return false; }

    const CharacterCreationState& GetCreationState() override { return m_creation; }
    void RefreshCreationPaperdoll(uint32_t) override { ++m_creationRefreshes; }

    // No freeform view is ever made.
    void CreateView(uint64_t) override {}
    void ReleaseView(uint64_t) override {}

    // Requests per character id (the creation texture under id 0) minus releases.
    int GetTextureRequests(uint64_t characterId) const;
    int GetTextureReleases(uint64_t characterId) const;
    int GetCreationRefreshes() const { return m_creationRefreshes; }

private:
    std::map<uint64_t, int> m_textureRequests;
    std::map<uint64_t, int> m_textureReleases;
    CharacterCreationState m_creation;
    int m_creationRefreshes = 0;
};

StandInMiniModelServices& GetStandInMiniModelServices();
} // namespace qm_minimodels
