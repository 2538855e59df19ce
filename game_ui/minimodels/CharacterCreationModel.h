// CMM_CharacterCreation: the character being created (WindowData.CharacterCreation.Current), for
// the creation windows, which edit the same table. It is written when a window first registers
// it, which also refreshes the creation paperdoll; it holds the creation paperdoll texture while
// a window is registered.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"

#include <memory>

namespace qm_minimodels
{
class IPaperdollTexture;

class CMM_CharacterCreation final : public CMiniModelType
{
public:
    // The event number of CHARACTER_CREATION_PAPERDOLL_UPDATED (0x10031).
    static constexpr uint32_t kPaperdollUpdatedNumber = 0x31;
    static constexpr int32_t kEquipmentLayers = 24;

    CMM_CharacterCreation();
    ~CMM_CharacterCreation() override;

    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x50006; }
    const char* GetName() const override { return "CharacterCreation"; }
    uint32_t GetTypeId() const override { return kModelCharacterCreation; }
    void OnRegister(uint32_t id) override;
    void OnUnregister(uint32_t id) override;

    bool HoldsTexture() const { return m_texture != nullptr; }

private:
    std::shared_ptr<IPaperdollTexture> m_texture;
};
} // namespace qm_minimodels
