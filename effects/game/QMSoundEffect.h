// A sound effect instance: its sound played at the effect's place when it starts (while the
// user's effect sounds are on) and kept until it ends or the effect stops.
#pragma once

#include "engine/core/math/NiPoint3.h"
#include "world/definitions/IQMEffect.h"

#include <cstdint>
#include <memory>

class IPlayingSound;
class QMSoundEffectDefinition;

class QMSoundEffect final : public IQMEffect
{
public:
    QMSoundEffect() = default;
    ~QMSoundEffect() override;
    QMSoundEffect(const QMSoundEffect&) = delete;
    QMSoundEffect& operator=(const QMSoundEffect&) = delete;

    // Keeps the sound's number and value; true.
    bool Initialize(const QMSoundEffectDefinition& definition);

    // Plays the sound positionally at the cell of the effect's place; true also when nothing plays.
    bool Start() override;
    // Stops the sound and forgets it.
    bool Stop() override;
    void SetHidden(bool) override {}
    bool IsHidden() const override { return false; }
    // True without a sound or once it no longer plays.
    bool IsFinished() const override;
    bool Update(float) override { return true; }
    bool Shutdown() override;
    NiPoint3 GetPosition() const override { return m_position; }
    void SetPosition(const NiPoint3& point) override { m_position = point; }

    uint32_t GetSoundId() const { return m_soundId; }
    float GetSoundValue() const { return m_soundValue; }

private:
    uint32_t m_soundId = 0;
    float m_soundValue = 1.0f;
    NiPoint3 m_position{0.0f, 0.0f, 0.0f};
    std::shared_ptr<IPlayingSound> m_sound;
};
