// The paperdoll, spellbook and equipment-slot models: what a mobile wears slot by slot, which
// spells a spellbook holds, and the item the player wears on one layer.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace qm_minimodels
{
class IPaperdollTexture;

// The paperdoll window's layer for each of its 19 slots (slot n is entry n - 1).
inline constexpr int32_t kPaperdollSlotLayers[19] = {6, 10, 19, 1, 8,  4,  18, 13, 14, 2,
                                                     7, 9,  3,  5, 12, 17, 20, 22, 23};

class CMM_Paperdoll final : public CMiniModelType
{
public:
    CMM_Paperdoll();
    ~CMM_Paperdoll() override;

    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x5000A; }
    const char* GetName() const override { return "Paperdoll"; }
    uint32_t GetTypeId() const override { return kModelPaperdoll; }
    bool IsInstanced() const override { return true; }
    void OnRegister(uint32_t id) override;
    void OnUnregister(uint32_t id) override;

    bool HoldsTexture(uint32_t id) const { return m_textures.count(id) != 0; }

private:
    // Gives back the icons the id's last write referenced.
    void ReleaseIcons(uint32_t id);

    std::map<uint32_t, std::shared_ptr<IPaperdollTexture>> m_textures;
    std::map<uint32_t, std::vector<uint16_t>> m_icons;
};

class CMM_Spellbook final : public CMiniModelType
{
public:
    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x5000B; }
    const char* GetName() const override { return "Spellbook"; }
    uint32_t GetTypeId() const override { return kModelSpellbook; }
    bool IsInstanced() const override { return true; }
};

// The id is an equipment layer number.
class CMM_PlayerEquipmentSlot final : public CMiniModelType
{
public:
    bool WriteData(uint32_t layer) override;
    uint32_t GetEventId() const override { return 0x50011; }
    const char* GetName() const override { return "PlayerEquipmentSlot"; }
    uint32_t GetTypeId() const override { return kModelPlayerEquipmentSlot; }
    bool IsInstanced() const override { return true; }
};
} // namespace qm_minimodels
