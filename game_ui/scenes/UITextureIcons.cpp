// The mini-models' icon look-ups over the shared art cache.
#include "game_ui/scenes/UITextureIcons.h"

#include "game_ui/scenes/UITextureRequests.h"

namespace qm_scenes
{
namespace
{
bool ToIcon(bool (*load)(uint32_t, int32_t, int32_t, UITextureArt&), uint32_t type, uint32_t boxWidth,
            uint32_t boxHeight, qm_minimodels::TileArtIcon& icon)
{
    UITextureArt art;
    if (!load(type, static_cast<int32_t>(boxWidth), static_cast<int32_t>(boxHeight), art))
        return false;
    icon.name = art.name;
    icon.scale = art.scale;
    icon.width = static_cast<uint32_t>(art.width);
    icon.height = static_cast<uint32_t>(art.height);
    return true;
}
} // namespace

bool UITextureIcons::GetTileArtIcon(uint32_t type, uint32_t boxWidth, uint32_t boxHeight,
                                    qm_minimodels::TileArtIcon& icon)
{
    return ToIcon(&LoadTileArtTexture, type, boxWidth, boxHeight, icon);
}

bool UITextureIcons::GetLegacyTileArtIcon(uint32_t type, uint32_t boxWidth, uint32_t boxHeight,
                                          qm_minimodels::TileArtIcon& icon)
{
    return ToIcon(&LoadLegacyTileArtTexture, type, boxWidth, boxHeight, icon);
}

bool UITextureIcons::GetTextureIcon(uint32_t type, uint32_t boxWidth, uint32_t boxHeight,
                                    qm_minimodels::TileArtIcon& icon)
{
    return ToIcon(&LoadManagedTexture, type, boxWidth, boxHeight, icon);
}

void UITextureIcons::ReleaseTileArtIcon(uint32_t type)
{
    ReleaseTileArtTexture(type);
}

UITextureIcons& GetUITextureIcons()
{
    static UITextureIcons icons;
    return icons;
}
} // namespace qm_scenes
