// The mini-models' icons served by the UI art textures: tile art, legacy tile art and managed
// textures fitted into the model's box, each success holding one reference on the shared cache
// until the model gives it back. The shell installs it as the mini-models' icon service.
#pragma once

#include "game_ui/minimodels/MiniModelServices.h"

namespace qm_scenes
{
class UITextureIcons final : public qm_minimodels::IMiniModelIcons
{
public:
    bool GetTileArtIcon(uint32_t type, uint32_t boxWidth, uint32_t boxHeight,
                        qm_minimodels::TileArtIcon& icon) override;
    bool GetLegacyTileArtIcon(uint32_t type, uint32_t boxWidth, uint32_t boxHeight,
                              qm_minimodels::TileArtIcon& icon) override;
    bool GetTextureIcon(uint32_t type, uint32_t boxWidth, uint32_t boxHeight,
                        qm_minimodels::TileArtIcon& icon) override;
    void ReleaseTileArtIcon(uint32_t type) override;
};

UITextureIcons& GetUITextureIcons();
} // namespace qm_scenes
