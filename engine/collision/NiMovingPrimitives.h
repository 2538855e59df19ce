// Separating-axis computations on primitives that move at constant velocities over [0, T]
// without rotating: the overlap test and first contact of two oriented boxes, and the test and
// find of two moving triangles. Nothing here allocates.
#pragma once

#include "engine/collision/NiCollisionShapes.h"

class NiMovingPrimitives
{
public:
    // False when an axis separates the boxes over the whole interval.
    static bool TestMovingBoxes(const NiBox& a, const NiPoint3& va, const NiBox& b, const NiPoint3& vb,
                                float time);
    // False when an axis separates them; else the time of first contact and, when the boxes were
    // apart at the start, the contact point (left unchanged for boxes that overlap at time 0).
    static bool FindMovingBoxContact(const NiBox& a, const NiPoint3& va, const NiBox& b, const NiPoint3& vb,
                                     float time, float& contactTime, NiPoint3& point);

    // Axes 0-14 of a box pair: A's three, B's three, then Ai x Bj (not normalised).
    static NiPoint3 BoxPairAxis(const NiBox& a, const NiBox& b, int index);
    // Both boxes' half-extents weighted by the absolute projections of their axes on the axis.
    static float ProjectedRadius(const NiBox& a, const NiBox& b, const NiPoint3& axis);
};

// One query of two moving triangles; the vertices are read through the pointers.
class NiMovingTrianglePair
{
public:
    NiMovingTrianglePair(const NiPoint3* a0, const NiPoint3* a1, const NiPoint3* a2, const NiPoint3& vb,
                         const NiPoint3& va, const NiPoint3* b0, const NiPoint3* b1, const NiPoint3* b2);

    bool Test(float time);
    // The time of first contact (0 when they touch at the start), a contact point and the unit
    // normals of the two triangles.
    bool Find(float time, float& contactTime, NiPoint3& point, NiPoint3& normalA, NiPoint3& normalB);

private:
    struct Sorted
    {
        float value[3];
        int vertex[3];
    };

    // 0: not separating, 1: separating; records the entry time when recording.
    bool Separates(const NiPoint3& axis, bool record);
    // Whether some axis separates the triangles over the interval: the two normals, then the edge
    // crosses, or for parallel planes the in-plane edge normals (moving the second triangle into the
    // first one's plane and stopping it).
    bool FindsSeparatingAxis(bool record);
    NiPoint3 ComputeContactPoint() const;

    const NiPoint3* m_apkA[3];
    const NiPoint3* m_apkB[3];
    NiPoint3 m_kVA;
    NiPoint3 m_kVB;
    NiPoint3 m_kW;
    NiPoint3 m_kD;
    NiPoint3 m_kE0, m_kE1, m_kF0, m_kF1;
    NiPoint3 m_kN, m_kM;
    float m_fTime = 0.0f;

    float m_fFirstContact = 0.0f;
    bool m_bRecorded = false;
    bool m_bBBelow = false;
    Sorted m_kSortedA{};
    Sorted m_kSortedB{};
};
