// Frustum planes from a camera's frustum and world transform.
#include "engine/core/math/NiFrustumPlanes.h"

#include "engine/core/math/NiFrustum.h"
#include "engine/core/math/NiTransform.h"

#include <cmath>

void NiFrustumPlanes::Set(const NiFrustum& frustum, const NiTransform& worldTransform)
{
    const NiPoint3 direction = worldTransform.m_Rotate.GetCol(0);
    const NiPoint3 up = worldTransform.m_Rotate.GetCol(1);
    const NiPoint3 right = worldTransform.m_Rotate.GetCol(2);
    const NiPoint3& eye = worldTransform.m_Translate;
    const float directionDotEye = direction * eye;

    m_akCullingPlanes[NEAR_PLANE] = NiPlane(direction, directionDotEye + frustum.m_fNear);
    m_akCullingPlanes[FAR_PLANE] = NiPlane(-direction, -directionDotEye - frustum.m_fFar);

    if (frustum.m_bOrtho)
    {
        const float rightDotEye = right * eye;
        const float upDotEye = up * eye;
        m_akCullingPlanes[LEFT_PLANE] = NiPlane(right, rightDotEye + frustum.m_fLeft);
        m_akCullingPlanes[RIGHT_PLANE] = NiPlane(-right, -rightDotEye - frustum.m_fRight);
        m_akCullingPlanes[TOP_PLANE] = NiPlane(-up, -upDotEye - frustum.m_fTop);
        m_akCullingPlanes[BOTTOM_PLANE] = NiPlane(up, upDotEye + frustum.m_fBottom);
        return;
    }

    auto throughEye = [&eye](const NiPoint3& unnormalised, float extent)
    {
        const NiPoint3 normal = unnormalised * (1.0f / std::sqrt(1.0f + extent * extent));
        return NiPlane(normal, normal * eye);
    };
    m_akCullingPlanes[LEFT_PLANE] = throughEye(right - direction * frustum.m_fLeft, frustum.m_fLeft);
    m_akCullingPlanes[RIGHT_PLANE] = throughEye(direction * frustum.m_fRight - right, frustum.m_fRight);
    m_akCullingPlanes[TOP_PLANE] = throughEye(direction * frustum.m_fTop - up, frustum.m_fTop);
    m_akCullingPlanes[BOTTOM_PLANE] = throughEye(up - direction * frustum.m_fBottom, frustum.m_fBottom);
}
