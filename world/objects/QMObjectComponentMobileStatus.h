// The status of a mobile (health, mana, stamina, name, war mode, flying, notoriety, race, pet,
// death and health-bar flags) and, deriving from it, the player's status with the character
// sheet. The message handlers write the values; the war-mode and flying setters also steer the
// mobile's animation stance.
#pragma once

#include "world/objects/QMObjectComponentObjectStatus.h"

#include <string_view>

class IQMMobileAnimation;

// Copied whole by the mini-models.
struct QMMobileStatusBlock
{
    static constexpr size_t kNameLength = 30;

    uint32_t CurrentHealth = 0;
    uint32_t CurrentMana = 0;
    uint32_t CurrentStamina = 0;
    uint32_t MaxHealth = 0;
    uint32_t MaxMana = 0;
    uint32_t MaxStamina = 0;
    // NUL-terminated.
    char16_t MobName[kNameLength] = {};
    int32_t warMode = 0;
    int32_t flying = 0;
    uint32_t Notoriety = 0;
    // 3 is the gargoyle race, the one that may fly.
    int32_t Race = 1;
    uint8_t MyPet = 0;
    uint8_t Dead = 0;
    uint8_t StatLock = 0;
    uint8_t healthBarFlags[3] = {0, 0, 0};

    // Stores a name, cut so that the terminating NUL always fits.
    void SetMobName(std::u16string_view name);
};

class QMObjectComponentMobileStatus : public QMObjectComponentObjectStatus
{
public:
    QMObjectComponentMobileStatus() = default;
    ~QMObjectComponentMobileStatus() override;
    QMObjectComponentMobileStatus(const QMObjectComponentMobileStatus&) = delete;
    QMObjectComponentMobileStatus& operator=(const QMObjectComponentMobileStatus&) = delete;

    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    // Frees the engine buffer.
    bool Detach() override;
    int32_t GetStatusKind() const override { return kStatusMobile; }
    // Race from the owner's body; publishes the mobile status mini-model.
    virtual void UpdateRaceFromBody();

    void SetWarMode(int32_t value);
    void SetFlying(int32_t value);

    QMMobileStatusBlock& GetStatusBlock() { return m_status; }
    const QMMobileStatusBlock& GetStatusBlock() const { return m_status; }
    // Takes a block from the engine allocator; the previous one is freed.
    void SetEngineBuffer(void* buffer);
    void* GetEngineBuffer() const { return m_engineBuffer; }

    // Race for a body (type - 10,000,000 for mobile types); 0 when the body has no race.
    static int32_t RaceForBody(uint32_t type);

protected:
    void FreeEngineBuffer();

private:
    // The owner's graphics component when it is a mobile animation.
    std::shared_ptr<IQMMobileAnimation> FindAnimation(const std::shared_ptr<IQMObject>& owner) const;
    // Whether the owner is the object manager's player.
    bool IsOwnerPlayer(const std::shared_ptr<IQMObject>& owner) const;

    QMMobileStatusBlock m_status;
    void* m_engineBuffer = nullptr;
};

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
