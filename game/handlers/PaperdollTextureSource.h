// The paperdoll pictures the character system draws into, as views: the pictures themselves
// belong to the gumps and scenes above the handlers, which install their texture cache at
// start-up; until then there is no character-creation picture and nothing is redrawn.
#pragma once

#include "core/static/ServiceSlot.h"
#include "net/login/CharacterCreationData.h"

#include <cstdint>
#include <memory>

namespace PaperdollTextures
{

class IPaperdollPicture
{
public:
    virtual ~IPaperdollPicture() = default;
    // Draws the picture again from its inputs; true when a new image was published.
    virtual bool Rebuild() = 0;
};

// A picture of one body with a skin hue and a map of equip slots.
class ICreationPicture : public IPaperdollPicture
{
public:
    virtual void SetBodyId(int32_t body) = 0;
    virtual void SetSkinHue(uint16_t hue) = 0;
    // Not owned; the map must outlive the picture's next Rebuild.
    virtual void SetEquipment(const CharacterCreationData::EquipSlots* slots) = 0;
};

class ITextureCache
{
public:
    virtual ~ITextureCache() = default;
    // The one character-creation picture, made on first use; none without a cache.
    virtual std::shared_ptr<IPaperdollPicture> GetCharacterCreationTexture() { return nullptr; }
    // Drops the cache's own reference when nobody else holds the picture.
    virtual void ReleaseCharacterCreationTextureIfUnused() {}
};

} // namespace PaperdollTextures
