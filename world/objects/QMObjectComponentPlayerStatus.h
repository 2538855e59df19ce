// The player's status: the mobile status plus the character sheet that the status message
// writes and the player-status mini-model publishes.
#pragma once

#include "world/objects/QMObjectComponentMobileStatus.h"

// The player's character sheet, cleared at construction; the status message writes it.
struct QMPlayerCharacterSheet
{
    uint16_t Strength = 0;
    uint16_t Dexterity = 0;
    uint16_t Intelligence = 0;
    uint32_t Gold = 0;
    uint16_t Weight = 0;
    uint16_t MaxWeight = 0;
    uint16_t StatCap = 0;
    uint8_t Followers = 0;
    uint8_t MaxFollowers = 0;
    uint16_t PhysicalResist = 0;
    uint16_t FireResist = 0;
    uint16_t ColdResist = 0;
    uint16_t PoisonResist = 0;
    uint16_t EnergyResist = 0;
    uint16_t Luck = 0;
    uint16_t Damage = 0;
    uint16_t MaxDamage = 0;
    uint32_t TithingPoints = 0;
    uint16_t MaxPhysicalResist = 0;
    uint16_t MaxFireResist = 0;
    uint16_t MaxColdResist = 0;
    uint16_t MaxPoisonResist = 0;
    uint16_t MaxEnergyResist = 0;
    uint16_t HitChanceIncrease = 0;
    uint16_t SwingSpeedIncrease = 0;
    uint16_t DamageChanceIncrease = 0;
    uint16_t LowerReagentCost = 0;
    uint16_t HitPointRegen = 0;
    uint16_t StamRegen = 0;
    uint16_t ManaRegen = 0;
    uint16_t ReflectPhysicalDamage = 0;
    uint16_t EnhancePotions = 0;
    uint16_t DefenseChanceIncrease = 0;
    uint16_t MaxDefenseChanceIncrease = 0;
    uint16_t SpellDamageIncrease = 0;
    uint16_t FasterCastRecovery = 0;
    uint16_t FasterCasting = 0;
    uint16_t LowerManaCost = 0;
    uint16_t IncreaseStr = 0;
    uint16_t IncreaseDex = 0;
    uint16_t IncreaseInt = 0;
    uint16_t IncreaseHitPoints = 0;
    uint16_t IncreaseStam = 0;
    uint16_t IncreaseMana = 0;
    uint16_t IncreaseHitPointsMax = 0;
    uint16_t IncreaseStamMax = 0;
    uint16_t IncreaseManaMax = 0;
};

class QMObjectComponentPlayerStatus final : public QMObjectComponentMobileStatus
{
public:
    // The player's buffer is released with the component, not at Detach.
    bool Detach() override { return true; }
    int32_t GetStatusKind() const override { return kStatusPlayer; }

    QMPlayerCharacterSheet& GetCharacterSheet() { return m_sheet; }
    const QMPlayerCharacterSheet& GetCharacterSheet() const { return m_sheet; }

private:
    QMPlayerCharacterSheet m_sheet;
};
