// The status of a mobile: health, mana, stamina, name, war mode, flying, notoriety, race, pet,
// death and health-bar flags. The message handlers write the values; the war-mode and flying
// setters also steer the mobile's animation stance.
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
    // One lock state (0-2) per stat: strength, dexterity, intelligence.
    uint8_t StatLock[3] = {0, 0, 0};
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

    // The extended status: a pose the server freezes the mobile in, and a byte nothing reads.
    bool IsPoseFrozen() const { return m_poseFrozen; }
    uint16_t GetPoseAnimation() const { return m_poseAnimation; }
    uint16_t GetPoseWord() const { return m_poseWord; }
    void SetPose(bool frozen, uint16_t animation, uint16_t word)
    {
        m_poseFrozen = frozen;
        m_poseAnimation = animation;
        m_poseWord = word;
    }
    uint8_t GetStatusByte() const { return m_statusByte; }
    void SetStatusByte(uint8_t value) { m_statusByte = value; }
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
    bool m_poseFrozen = false;
    uint16_t m_poseAnimation = 0;
    uint16_t m_poseWord = 0;
    uint8_t m_statusByte = 0;
};
