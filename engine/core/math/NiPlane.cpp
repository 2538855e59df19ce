// Plane through three points.
#include "engine/core/math/NiPlane.h"

#include "engine/core/math/NiBound.h"

NiPlane::NiPlane(const NiPoint3& p0, const NiPoint3& p1, const NiPoint3& p2)
    : m_kNormal(NiPoint3::UnitCross(p0 - p1, p2 - p0)), m_fConstant(m_kNormal * p1)
{
}

int NiPlane::WhichSide(const NiBound& bound) const
{
    const float distance = Distance(bound.GetCenter());
    const float radius = bound.GetRadius();
    if (distance <= -radius)
    {
        return NEGATIVE_SIDE;
    }
    if (distance >= radius)
    {
        return POSITIVE_SIDE;
    }
    return NO_SIDE;
}
