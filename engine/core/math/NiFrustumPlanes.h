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
    NiFrustumPlanes(const NiFrustum& frustum, const NiTransform& worldTransform)
    {
        Set(frustum, worldTransform);
    }

    // The rotation's columns are the view direction, up and right; the scale is not used.
    void Set(const NiFrustum& frustum, const NiTransform& worldTransform);
    const NiPlane& GetPlane(unsigned int index) const { return m_akCullingPlanes[index]; }
    void SetPlane(unsigned int index, const NiPlane& plane) { m_akCullingPlanes[index] = plane; }

    // Bit i of the mask marks plane i as still worth testing.
    static constexpr unsigned int ALL_PLANES_SET = 0x3F;
    void EnableAllPlanes() { m_uiActivePlanes = ALL_PLANES_SET; }
    void SetActivePlanes(unsigned int mask) { m_uiActivePlanes = mask; }
    unsigned int GetActivePlanes() const { return m_uiActivePlanes; }
    void EnablePlane(unsigned int index) { m_uiActivePlanes |= 1u << index; }
    void DisablePlane(unsigned int index) { m_uiActivePlanes &= ~(1u << index); }
    bool IsPlaneActive(unsigned int index) const { return (m_uiActivePlanes & (1u << index)) != 0; }
    bool AreAnyPlanesActive() const { return m_uiActivePlanes != 0; }

private:
    NiPlane m_akCullingPlanes[MAX_PLANES];
    unsigned int m_uiActivePlanes = ALL_PLANES_SET;
};
