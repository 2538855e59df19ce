// The six planes of a view frustum in world space, in the order near, far, left, right, top,
// bottom; every point inside lies on the positive side of all six.
#pragma once

#include "engine/core/math/NiPlane.h"

class NiFrustum;
class NiTransform;

class NiFrustumPlanes
{
public:
    enum
    {
        NEAR_PLANE,
        FAR_PLANE,
        LEFT_PLANE,
        RIGHT_PLANE,
        TOP_PLANE,
        BOTTOM_PLANE,
        MAX_PLANES
    };

    NiFrustumPlanes() = default;
    NiFrustumPlanes(const NiFrustum& frustum, const NiTransform& worldTransform) { Set(frustum, worldTransform); }

    // The rotation's columns are the view direction, up and right; the scale is not used.
    void Set(const NiFrustum& frustum, const NiTransform& worldTransform);
    const NiPlane& GetPlane(unsigned int index) const { return m_akCullingPlanes[index]; }

private:
    NiPlane m_akCullingPlanes[MAX_PLANES];
};
