// CMM_PlayerStatus: the player character's own status (WindowData.PlayerStatus). It always
// describes the object manager's current player, holds that character's paperdoll texture, and
// skips a write when neither status record changed since the last one.
#pragma once

#include "game_ui/minimodels/CMiniModelType.h"
#include "world/objects/QMObjectComponentPlayerStatus.h"

#include <memory>

namespace qm_minimodels
{
class IPaperdollTexture;

// Every field equal; the name without regard to letter case.
bool MobileStatusEquals(const QMMobileStatusBlock& a, const QMMobileStatusBlock& b);
bool CharacterSheetEquals(const QMPlayerCharacterSheet& a, const QMPlayerCharacterSheet& b);
// The name up to its terminating zero.
std::u16string MobileStatusName(const QMMobileStatusBlock& status);

class CMM_PlayerStatus final : public CMiniModelType
{
public:
    CMM_PlayerStatus();
    ~CMM_PlayerStatus() override;

    bool WriteData(uint32_t id) override;
    uint32_t GetEventId() const override { return 0x50001; }
    const char* GetName() const override { return "PlayerStatus"; }
    uint32_t GetTypeId() const override { return kModelPlayerStatus; }
    void OnUnregister(uint32_t id) override;

    uint64_t GetCachedPlayerId() const { return m_playerId; }

private:
    void ReleasePlayerTexture();
    void WriteDefaults();
    void WriteStatus(const QMMobileStatusBlock& mobile, const QMPlayerCharacterSheet& sheet);

    uint64_t m_playerId = 0;
    std::shared_ptr<IPaperdollTexture> m_texture;
    QMMobileStatusBlock m_lastMobile;
    QMPlayerCharacterSheet m_lastSheet;
};
} // namespace qm_minimodels
