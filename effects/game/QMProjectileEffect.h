// A graphic that flies from a source to a target along a raised curve, may explode there with an
// effect and a sound, and may fly back once. It draws through a private world object carried by
// a projectile movement component; the effect is finished when the flight is.
#pragma once

#include "effects/game/QMObjectBackedEffect.h"
#include "world/objects/ObjectTypes.h"

#include <cstdint>
#include <memory>

class QMProjectileEffectDefinition;

class QMProjectileEffect final : public QMObjectBackedEffect
{
public:
    // The object definition a graphic without one is built from (the effect then fails).
    static constexpr uint32_t kFallbackGraphic = 14036;
    // The default explosion: this graphic for this many frames.
    static constexpr uint32_t kExplosionGraphic = 14027;
    static constexpr int32_t kExplosionFrames = 10;
    // A flying target is aimed this many height units above its cell.
    static constexpr int32_t kFlyingTargetRise = 15;

    // Builds the flying object. False for a graphic without an object definition (the object is
    // still built from the fallback's when that exists), a movement component that cannot be
    // attached, or a last listed effect that could not be played.
    bool Initialize(const QMProjectileEffectDefinition& definition);

    // No object, no movement component, or the flight is over.
    bool IsFinished() const override;
    // Once the flight is over: the explosion (its result is the update's) and the trip back.
    bool Update(float elapsedSeconds) override;

    const QMCellPosition& GetSourcePosition() const { return m_sourcePosition; }
    const QMCellPosition& GetTargetPosition() const { return m_targetPosition; }

    // The flight's three points from source to target (world points without heights): the middle
    // one raised when raised is set. The flight time in seconds at the speed between them.
    static void FlightPath(const QMCellPosition& source, const QMCellPosition& target, bool raised,
                           NiPoint3 (&points)[3]);
    static float FlightTime(const QMCellPosition& source, const QMCellPosition& target, float speed);
    // The unit step of the direction from source to target.
    static void FlightFacing(const QMCellPosition& source, const QMCellPosition& target, float& x, float& y);

private:
    bool Explode();
    void FlyBack();

    QMCellPosition m_targetPosition;
    QMCellPosition m_sourcePosition;
    uint32_t m_targetId = 0;
    uint32_t m_sourceId = 0;
    bool m_explode = false;
    bool m_returnTrip = false;
    uint16_t m_explosionEffect = 0;
    uint16_t m_explosionSound = 0;
    float m_speed = 0.0f;
};
