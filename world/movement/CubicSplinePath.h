// A smooth path through a list of points: one natural cubic per segment and axis, evaluated over
// t in [0, 1] with every segment taking an equal share. Projectiles fly along it.
#pragma once

#include "engine/core/math/NiPoint3.h"

#include <vector>

class CubicSplinePath
{
public:
    // Fewer than 3 points give an empty path.
    explicit CubicSplinePath(const std::vector<NiPoint3>& points);

    bool IsEmpty() const { return m_segments.empty(); }
    size_t GetSegmentCount() const { return m_segments.size(); }
    // The point at t (clamped to [0, 1]); the origin for an empty path.
    NiPoint3 Evaluate(float t) const;

private:
    struct Cubic
    {
        float a = 0.0f;
        float b = 0.0f;
        float c = 0.0f;
        float d = 0.0f;
        float At(float u) const { return a + u * (b + u * (c + u * d)); }
    };
    struct Segment
    {
        Cubic x;
        Cubic y;
        Cubic z;
    };
    std::vector<Segment> m_segments;
};
