// The primitive shapes that collision queries reduce volumes to: segments, triangles,
// parallelograms, oriented boxes, capsules and spheres, each a plain record with exact comparison
// and its field-by-field stream form.
#pragma once

#include "engine/core/math/NiPoint3.h"

#include <cstdint>

class NiStream;

// Points origin + s * direction, s in [0, 1].
class NiSegment
{
public:
    NiPoint3 PointAt(float s) const { return m_kOrigin + m_kDirection * s; }
    bool operator==(const NiSegment& other) const;
    bool operator!=(const NiSegment& other) const { return !(*this == other); }
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    NiPoint3 m_kOrigin;
    NiPoint3 m_kDirection;
};

// Points origin + s * edge0 + t * edge1 with s, t >= 0 and s + t <= 1.
class NiTrigon
{
public:
    NiPoint3 PointAt(float s, float t) const { return m_kOrigin + m_kEdge0 * s + m_kEdge1 * t; }
    // unit(edge0 x edge1); the zero vector for a triangle without area.
    NiPoint3 GetNormal() const;
    bool operator==(const NiTrigon& other) const;
    bool operator!=(const NiTrigon& other) const { return !(*this == other); }
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    NiPoint3 m_kOrigin;
    NiPoint3 m_kEdge0;
    NiPoint3 m_kEdge1;
};

// Points origin + s * edge0 + t * edge1 with s, t in [0, 1].
class NiParallelogram
{
public:
    NiPoint3 PointAt(float s, float t) const { return m_kOrigin + m_kEdge0 * s + m_kEdge1 * t; }
    bool operator==(const NiParallelogram& other) const;
    bool operator!=(const NiParallelogram& other) const { return !(*this == other); }
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    NiPoint3 m_kOrigin;
    NiPoint3 m_kEdge0;
    NiPoint3 m_kEdge1;
};

// An oriented box: centre, three unit axes and the half-extent along each.
class NiBox
{
public:
    NiBox();

    // The world point of box coordinates (u0, u1, u2).
    NiPoint3 BoxPointAt(float u0, float u1, float u2) const
    {
        return m_kCenter + m_akAxis[0] * u0 + m_akAxis[1] * u1 + m_akAxis[2] * u2;
    }
    // The box fitted to the points: world axes when the points are flat along x, y or z, else
    // the principal axes of their spread. count must be at least 1.
    static NiBox ComputeFromPoints(uint16_t count, const NiPoint3* points);

    bool operator==(const NiBox& other) const;
    bool operator!=(const NiBox& other) const { return !(*this == other); }
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    NiPoint3 m_kCenter;
    NiPoint3 m_akAxis[3];
    float m_afExtent[3];
};

// A segment swept by a sphere.
class NiCapsule
{
public:
    bool operator==(const NiCapsule& other) const;
    bool operator!=(const NiCapsule& other) const { return !(*this == other); }
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    NiSegment m_kSegment;
    float m_fRadius = 0.0f;
};

class NiSphere
{
public:
    bool operator==(const NiSphere& other) const;
    bool operator!=(const NiSphere& other) const { return !(*this == other); }
    void LoadBinary(NiStream& stream);
    void SaveBinary(NiStream& stream) const;

    NiPoint3 m_kCenter;
    float m_fRadius = 0.0f;
};
