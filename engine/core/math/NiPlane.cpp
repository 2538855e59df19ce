// Plane through three points.
#include "engine/core/math/NiPlane.h"

NiPlane::NiPlane(const NiPoint3& p0, const NiPoint3& p1, const NiPoint3& p2)
    : m_kNormal(NiPoint3::UnitCross(p0 - p1, p2 - p0)), m_fConstant(m_kNormal * p1)
{
}
