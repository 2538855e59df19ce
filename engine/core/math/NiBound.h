// Bounding spheres: construction from points, merging, containment, transformation and the
// tests of two spheres moving at constant velocities.
#pragma once

class NiStream;

#include "engine/core/math/NiPoint3.h"

class NiTransform;

class NiBound
{
public:
    // Scene-file form: each float one 4-byte element.
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;
    NiBound() = default;
    NiBound(const NiPoint3& center, float radius) : m_kCenter(center), m_fRadius(radius) {}

    const NiPoint3& GetCenter() const { return m_kCenter; }
    float GetRadius() const { return m_fRadius; }
    void SetCenter(const NiPoint3& center) { m_kCenter = center; }
    void SetRadius(float radius) { m_fRadius = radius; }
    void SetCenterAndRadius(const NiPoint3& center, float radius)
    {
        m_kCenter = center;
        m_fRadius = radius;
    }

    bool operator==(const NiBound& b) const { return m_kCenter == b.m_kCenter && m_fRadius == b.m_fRadius; }
    bool operator!=(const NiBound& b) const { return !(*this == b); }

    // Whether this bound lies within `outer`, with a tolerance of 0.0001.
    bool IsWithin(const NiBound& outer) const;
    bool Contains(const NiBound& inner) const { return inner.IsWithin(*this); }

    // The centre of the points' axis-aligned box and the largest distance from it.
    void ComputeFromData(unsigned int count, const NiPoint3* points);
    void Merge(const NiBound& other);
    // Sets the bound to the first one and merges every further one.
    void SetToUnion(const NiBound* bounds, unsigned int count);
    // The bound carried by a transform: centre rotated, scaled and moved, radius scaled.
    void Update(const NiBound& bound, const NiTransform& transform);

    // Whether spheres 0 and 1, moving at w0 and w1, meet during [0, span].
    static bool TestIntersect(float span, const NiBound& sphere0, const NiPoint3& w0, const NiBound& sphere1,
                              const NiPoint3& w1);
    // As TestIntersect, with the first time of contact, the contact point and the normal.
    static bool FindIntersect(float span, const NiBound& sphere0, const NiPoint3& w0, const NiBound& sphere1,
                              const NiPoint3& w1, float& time, NiPoint3& point, NiPoint3& normal);

private:
    NiPoint3 m_kCenter;
    float m_fRadius = 0.0f;
};
