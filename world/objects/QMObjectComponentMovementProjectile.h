// The movement component of a flying effect object: it follows a spline path for a fixed flight
// time and tells its graphics when it moved and when it arrived.
#pragma once

#include "world/objects/QMObjectComponentMovement.h"

#include <memory>
#include <vector>

class CubicSplinePath;

class QMObjectComponentMovementProjectile final : public QMObjectComponentMovement
{
public:
    // A drawn projectile never advances more than this per frame.
    static constexpr float kMaxDrawnFrameSeconds = 0.1f;

    QMObjectComponentMovementProjectile();
    ~QMObjectComponentMovementProjectile() override;

    bool Attach(const std::shared_ptr<IQMObject>& owner,
                const std::shared_ptr<const IQMObjectDefinition>& definition) override;
    int32_t GetMovementKind() const override { return 2; }
    bool Update(float dt) override;

    void SetFlightTime(float seconds) { m_flightTime = seconds; }
    bool HasArrived() const { return m_elapsed >= m_flightTime; }
    // Replaces the path by a cubic spline through the points.
    void SetFlightPath(const std::vector<NiPoint3>& points);
    float GetElapsed() const { return m_elapsed; }
    float GetFlightTime() const { return m_flightTime; }
    // The flight's facing on the ground, one of the eight unit steps (or none).
    void SetFacing(float x, float y)
    {
        m_facingX = x;
        m_facingY = y;
    }
    float GetFacingX() const { return m_facingX; }
    float GetFacingY() const { return m_facingY; }
    // The height its cell positions are raised by: the owner's at the attach.
    int32_t GetHeightOffset() const { return m_ownerZ; }

private:
    float m_elapsed = 0.0f;
    float m_flightTime = 1.0f;
    std::unique_ptr<CubicSplinePath> m_path;
    int32_t m_ownerZ = 0;
    float m_facingX = 0.0f;
    float m_facingY = 0.0f;
};
