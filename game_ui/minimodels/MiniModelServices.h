// What the mini-models read and call in the subsystems around them that sit above or beside
// this folder: the paperdoll textures and tile-art icons of the gumps, the targeting system's
// current target and health-bar overlays, the item-properties cache's names and the character
// system's creation state. Each owner installs its side in the interface's slot; until then the
// quiet defaults of MiniModelDefaults.cpp answer. Main thread only.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qm_minimodels
{
// One paperdoll texture of the cache; Rebuild redraws it from the character's current state
// when it changed (true when a new image was published).
class IPaperdollTexture
{
public:
    virtual ~IPaperdollTexture() = default;
    virtual bool Rebuild() = 0;
};

// The paperdoll texture cache.
class IMiniModelPaperdolls
{
public:
    virtual ~IMiniModelPaperdolls() = default;
    // The character's texture from the cache, created when missing; may be null.
    virtual std::shared_ptr<IPaperdollTexture> GetTexture(uint64_t characterId) = 0;
    // Drops the cache's entry when the cache holds the only reference.
    virtual void ReleaseTexture(uint64_t characterId) = 0;
    // The single character-creation texture, created on first use (the cache keeps one reference).
    virtual std::shared_ptr<IPaperdollTexture> GetCharacterCreationTexture() = 0;
    // Destroys the creation texture when the cache's own reference is the last one.
    virtual void ReleaseUnusedCharacterCreationTexture() = 0;
};

// A tile-art icon fitted into a box.
struct TileArtIcon
{
    std::string name;
    float scale = 1.0f;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The UI's icon cache for tile art.
class IMiniModelIcons
{
public:
    virtual ~IMiniModelIcons() = default;
    // True when found; every success counts one reference on the icon of the type.
    virtual bool GetTileArtIcon(uint32_t type, uint32_t boxWidth, uint32_t boxHeight, TileArtIcon& icon) = 0;
    // The same lookups for the legacy tile art ("%08d_LegacyTileArt") and the textures
    // ("%08d_Texture"); their references go back through ReleaseTileArtIcon too.
    virtual bool GetLegacyTileArtIcon(uint32_t /*type*/, uint32_t /*boxWidth*/, uint32_t /*boxHeight*/,
                                      TileArtIcon& /*icon*/)
    {
        return false;
    }
    virtual bool GetTextureIcon(uint32_t /*type*/, uint32_t /*boxWidth*/, uint32_t /*boxHeight*/,
                                TileArtIcon& /*icon*/)
    {
        return false;
    }
    // Gives one reference of the icon of that type (its low 16 bits) back.
    virtual void ReleaseTileArtIcon(uint32_t type) = 0;
};

// The targeting system.
class IMiniModelTargeting
{
public:
    virtual ~IMiniModelTargeting() = default;
    // The current target's 64-bit id and kind (0 when there is no target).
    virtual void GetCurrentTarget(uint64_t& id, uint8_t& kind) = 0;
    // The health-bar overlays that track this mobile take current / maximum and the visual state.
    virtual void UpdateHealthBarOverlays(uint64_t mobileId, uint32_t current, uint32_t maximum,
                                         int32_t visualState) = 0;
};

// One line of an object's property list: the string id, the argument text as the server sent it
// (UTF-16 units still in network byte order, tab-separated tokens) and the formatted text.
struct ItemPropertyLine
{
    uint32_t id = 0;
    std::u16string args;
    std::u16string text;
};

// The item-properties cache.
class IMiniModelItemProperties
{
public:
    virtual ~IMiniModelItemProperties() = default;
    // The cached properties name of the object; false when the cache holds no entry for it.
    virtual bool FindName(uint64_t objectId, std::u16string& name) = 0;
    // The cached lines of a serial, in order (the entry becomes the most recently used); null
    // when the cache holds no entry. Valid until the cache next changes.
    virtual const std::vector<ItemPropertyLine>* FindLines(uint32_t /*serial*/) { return nullptr; }
    // The low 32 bits of what the mouse hovers now (0 for nothing).
    virtual uint32_t GetHoverSerial() { return 0; }
};

// The character system's creation state.
struct CharacterCreationState
{
    struct SkillChoice
    {
        uint8_t id = 0;
        uint8_t value = 0;
    };
    struct EquippedItem
    {
        uint32_t type = 0;
        uint32_t hue = 0;
    };

    std::string name;
    uint8_t gender = 0;
    uint8_t strength = 35;
    uint8_t dexterity = 35;
    uint8_t intelligence = 10;
    uint8_t race = 1;
    uint16_t skinColor = 0;
    uint16_t hairStyle = 8253;
    uint16_t hairColor = 0;
    uint16_t facialHairStyle = 0;
    uint16_t facialHairColor = 0;
    uint16_t shirtColor = 0;
    uint16_t pantsColor = 0;
    SkillChoice skills[4] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    bool useCharacterTemplate = true;
    uint8_t characterTemplate = 1;
    uint8_t locationId = 65;
    // Equipment layer (1-24) to the item shown on it.
    std::map<uint8_t, EquippedItem> equipment;
};

class IMiniModelCharacterSystem
{
public:
    virtual ~IMiniModelCharacterSystem() = default;
    virtual const CharacterCreationState& GetCreationState() = 0;
    // Sets the creation paperdoll's body, skin hue and equipment, rebuilds it and queues the UI
    // event (1 << 16) | eventNumber for the UI host's next update.
    virtual void RefreshCreationPaperdoll(uint32_t eventNumber) = 0;
};

// The game interface's freeform container views, made and released with a container window's
// registration.
class IMiniModelFreeformViews
{
public:
    virtual ~IMiniModelFreeformViews() = default;
    virtual void CreateView(uint64_t containerId) = 0;
    // Destroys the container's view when one exists.
    virtual void ReleaseView(uint64_t containerId) = 0;
};

} // namespace qm_minimodels

// Until its owner installs one, each slot answers with a quiet default.
template <> qm_minimodels::IMiniModelPaperdolls& DefaultService<qm_minimodels::IMiniModelPaperdolls>();
template <> qm_minimodels::IMiniModelIcons& DefaultService<qm_minimodels::IMiniModelIcons>();
template <> qm_minimodels::IMiniModelTargeting& DefaultService<qm_minimodels::IMiniModelTargeting>();
template <>
qm_minimodels::IMiniModelItemProperties& DefaultService<qm_minimodels::IMiniModelItemProperties>();
template <>
qm_minimodels::IMiniModelCharacterSystem& DefaultService<qm_minimodels::IMiniModelCharacterSystem>();
template <> qm_minimodels::IMiniModelFreeformViews& DefaultService<qm_minimodels::IMiniModelFreeformViews>();

namespace qm_minimodels
{
// Each neighbour as its slot answers it: the installed one, else its default.
inline IMiniModelPaperdolls& GetMiniModelPaperdolls()
{
    return GetService<IMiniModelPaperdolls>();
}
inline IMiniModelIcons& GetMiniModelIcons()
{
    return GetService<IMiniModelIcons>();
}
inline IMiniModelTargeting& GetMiniModelTargeting()
{
    return GetService<IMiniModelTargeting>();
}
inline IMiniModelItemProperties& GetMiniModelItemProperties()
{
    return GetService<IMiniModelItemProperties>();
}
inline IMiniModelCharacterSystem& GetMiniModelCharacterSystem()
{
    return GetService<IMiniModelCharacterSystem>();
}
inline IMiniModelFreeformViews& GetMiniModelFreeformViews()
{
    return GetService<IMiniModelFreeformViews>();
}
} // namespace qm_minimodels
