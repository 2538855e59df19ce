// What the mini-models' neighbours answer before their owners install themselves (the paperdoll
// textures, the icons and the item-properties cache install at the first log-in, the others with
// the shell): no texture, no icon, no target, no cached name, the character creation's initial
// values, and no freeform view.
#include "game_ui/minimodels/MiniModelServices.h"

namespace qm_minimodels
{
namespace
{
class MiniModelDefaults final : public IMiniModelPaperdolls,
                                public IMiniModelIcons,
                                public IMiniModelTargeting,
                                public IMiniModelItemProperties,
                                public IMiniModelCharacterSystem,
                                public IMiniModelFreeformViews
{
public:
    std::shared_ptr<IPaperdollTexture> GetTexture(uint64_t) override { return nullptr; }
    void ReleaseTexture(uint64_t) override {}
    std::shared_ptr<IPaperdollTexture> GetCharacterCreationTexture() override { return nullptr; }
    void ReleaseUnusedCharacterCreationTexture() override {}

    bool GetTileArtIcon(uint32_t, uint32_t, uint32_t, TileArtIcon&) override { return false; }
    void ReleaseTileArtIcon(uint32_t) override {}

    void GetCurrentTarget(uint64_t& id, uint8_t& kind) override
    {
        id = 0;
        kind = 0;
    }
    void UpdateHealthBarOverlays(uint64_t, uint32_t, uint32_t, int32_t) override {}

    bool FindName(uint64_t, std::u16string&) override { return false; }

    const CharacterCreationState& GetCreationState() override { return m_creation; }
    void RefreshCreationPaperdoll(uint32_t) override {}

    void CreateView(uint64_t) override {}
    void ReleaseView(uint64_t) override {}

private:
    CharacterCreationState m_creation;
};

MiniModelDefaults& GetMiniModelDefaults()
{
    static MiniModelDefaults defaults;
    return defaults;
}
} // namespace
} // namespace qm_minimodels

template <> qm_minimodels::IMiniModelPaperdolls& DefaultService<qm_minimodels::IMiniModelPaperdolls>()
{
    return qm_minimodels::GetMiniModelDefaults();
}

template <> qm_minimodels::IMiniModelIcons& DefaultService<qm_minimodels::IMiniModelIcons>()
{
    return qm_minimodels::GetMiniModelDefaults();
}

template <> qm_minimodels::IMiniModelTargeting& DefaultService<qm_minimodels::IMiniModelTargeting>()
{
    return qm_minimodels::GetMiniModelDefaults();
}

template <> qm_minimodels::IMiniModelItemProperties& DefaultService<qm_minimodels::IMiniModelItemProperties>()
{
    return qm_minimodels::GetMiniModelDefaults();
}

template <>
qm_minimodels::IMiniModelCharacterSystem& DefaultService<qm_minimodels::IMiniModelCharacterSystem>()
{
    return qm_minimodels::GetMiniModelDefaults();
}

template <> qm_minimodels::IMiniModelFreeformViews& DefaultService<qm_minimodels::IMiniModelFreeformViews>()
{
    return qm_minimodels::GetMiniModelDefaults();
}
