// The paperdoll pictures the character system draws into. The pictures themselves belong to
// the gumps and scenes above the handlers, which install their texture cache at start-up; until
// then there is no character-creation picture and nothing is redrawn.
#pragma once

#include "core/static/ServiceSlot.h"
#include "net/login/CharacterCreationData.h"

#include <cstdint>
#include <memory>

namespace PaperdollTextures
{

class PaperdollTexture
{
public:
    virtual ~PaperdollTexture() = default;
    // Draws the picture again from its inputs.
    virtual void Rebuild() = 0;
};

// A picture of one body with a skin hue and a map of equip slots.
class LWPaperdollTexture : public PaperdollTexture
{
public:
    void SetBodyId(int32_t body) { m_bodyId = body; }
    int32_t GetBodyId() const { return m_bodyId; }
    void SetSkinHue(uint16_t hue) { m_skinHue = hue; }
    uint16_t GetSkinHue() const { return m_skinHue; }
    // Not owned; the map must outlive the picture's next Rebuild.
    void SetEquipment(const CharacterCreationData::EquipSlots* slots) { m_equipment = slots; }
    const CharacterCreationData::EquipSlots* GetEquipment() const { return m_equipment; }

private:
    int32_t m_bodyId = 0;
    uint16_t m_skinHue = 0;
    const CharacterCreationData::EquipSlots* m_equipment = nullptr;
};

class ITextureCache
{
public:
    virtual ~ITextureCache() = default;
    // The one character-creation picture, made on first use; none without a cache.
    virtual std::shared_ptr<PaperdollTexture> GetCharacterCreationTexture() { return nullptr; }
    // Drops the cache's own reference when nobody else holds the picture.
    virtual void ReleaseCharacterCreationTextureIfUnused() {}
};

} // namespace PaperdollTextures
