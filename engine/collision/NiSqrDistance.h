// Squared distances between the primitive shapes, each with the parameters of the closest
// points so that the caller can rebuild them. Closed form: no allocation, no iteration.
#pragma once

#include "engine/collision/NiCollisionShapes.h"

class NiSqrDistance
{
public:
    // s: the segment parameter of the closest point.
    static float Compute(const NiPoint3& point, const NiSegment& segment, float& s);
    static float Compute(const NiSegment& segment0, const NiSegment& segment1, float& s0, float& s1);
    // b0, b1, b2: the box coordinates of the closest box point.
    static float Compute(const NiPoint3& point, const NiBox& box, float& b0, float& b1, float& b2);
    static float Compute(const NiSegment& segment, const NiBox& box, float& s, float& b0, float& b1,
                         float& b2);
    static float Compute(const NiPoint3& point, const NiTrigon& triangle, float& s, float& t);
    static float Compute(const NiPoint3& point, const NiParallelogram& parallelogram, float& s, float& t);
    // r: the segment parameter; s, t: the face parameters.
    static float Compute(const NiSegment& segment, const NiTrigon& triangle, float& r, float& s, float& t);
    static float Compute(const NiSegment& segment, const NiParallelogram& parallelogram, float& r, float& s,
                         float& t);
    static float Compute(const NiTrigon& triangle, const NiParallelogram& parallelogram, float& s0, float& t0,
                         float& s1, float& t1);
};
