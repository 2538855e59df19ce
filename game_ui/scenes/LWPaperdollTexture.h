// The character-creation picture: the body the player is making with the items of the
// creation system's layer map, composed from the paperdoll frame sets on every Rebuild.
#pragma once

#include "game/handlers/PaperdollTextureSource.h"
#include "game_ui/scenes/HVPaperdollTexture.h"

namespace PaperdollTextures
{
class LWPaperdollTexture final : public HVPaperdollTexture, public ICreationPicture
{
public:
    LWPaperdollTexture();
    ~LWPaperdollTexture() override;

    bool Rebuild() override;
    void SetBodyId(int32_t body) override { SetBodyFields(static_cast<uint32_t>(body), GetBodyHue()); }
    void SetSkinHue(uint16_t hue) override { SetBodyFields(GetBodyId(), hue); }
    void SetEquipment(const CharacterCreationData::EquipSlots* slots) override { m_layerMap = slots; }
    const CharacterCreationData::EquipSlots* GetEquipmentMap() const { return m_layerMap; }

    std::vector<uint8_t> CollectLayers() override;
    bool ResolveLayer(PaperdollLayer& record, uint8_t layer) override;

protected:
    std::shared_ptr<const IQMObjectDefinition> CurrentBodyDefinition() const override
    {
        return m_creationBody.lock();
    }
    const char* GetNamePrefix() const override { return "paperdoll_special_texture"; }

private:
    const CharacterCreationData::EquipSlots* m_layerMap = nullptr;
    std::weak_ptr<const IQMObjectDefinition> m_creationBody;
    uint32_t m_creationBodyId = 0;
};
} // namespace PaperdollTextures
