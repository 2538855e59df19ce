// The distance kernels. Where the closest point lies inside a face or a segment pair the answer is
// the unconstrained minimum; otherwise it lies on the boundary of the parameter domain, and the
// few boundary pieces (edges, end points) are compared, keeping the first of equal distances.
#include "engine/collision/NiSqrDistance.h"

#include <cmath>
#include <cstddef>

namespace
{
constexpr float kParallelSegments = 1e-6f;
constexpr float kParallelFace = 1e-5f;
constexpr float kDegenerateParallelogram = 1e-5f;
// A triangle whose squared edge cross product is below this share of the product of its squared
// edge lengths has no usable area (sine of the corner angle below 1e-3).
constexpr float kDegenerateTriangle = 1e-6f;

float Clamp01(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

// Face parameters of a point of the plane of origin + s * e0 + t * e1 (det = |e0 x e1|^2 > 0).
void PlaneParameters(const NiPoint3& offset, const NiPoint3& e0, const NiPoint3& e1, float& s, float& t)
{
    const float a = e0 * e0;
    const float b = e0 * e1;
    const float c = e1 * e1;
    const float p = e0 * offset;
    const float q = e1 * offset;
    const float inverse = 1.0f / (a * c - b * b);
    s = (c * p - b * q) * inverse;
    t = (a * q - b * p) * inverse;
}

struct EdgeCandidate
{
    NiSegment m_kEdge;
    // Face parameters of the edge point at u: (s0 + ds * u, t0 + dt * u).
    float m_fS0;
    float m_fDs;
    float m_fT0;
    float m_fDt;
};

// The three edges of a triangle, with the face parameters along each.
void TriangleEdges(const NiTrigon& triangle, EdgeCandidate (&edges)[3])
{
    edges[0] = {{triangle.m_kOrigin, triangle.m_kEdge0}, 0.0f, 1.0f, 0.0f, 0.0f};
    edges[1] = {{triangle.m_kOrigin, triangle.m_kEdge1}, 0.0f, 0.0f, 0.0f, 1.0f};
    edges[2] = {{triangle.m_kOrigin + triangle.m_kEdge0, triangle.m_kEdge1 - triangle.m_kEdge0},
                1.0f,
                -1.0f,
                0.0f,
                1.0f};
}

void ParallelogramEdges(const NiParallelogram& face, EdgeCandidate (&edges)[4])
{
    edges[0] = {{face.m_kOrigin, face.m_kEdge0}, 0.0f, 1.0f, 0.0f, 0.0f};
    edges[1] = {{face.m_kOrigin, face.m_kEdge1}, 0.0f, 0.0f, 0.0f, 1.0f};
    edges[2] = {{face.m_kOrigin + face.m_kEdge1, face.m_kEdge0}, 0.0f, 1.0f, 1.0f, 0.0f};
    edges[3] = {{face.m_kOrigin + face.m_kEdge0, face.m_kEdge1}, 1.0f, 0.0f, 0.0f, 1.0f};
}

// The squared distance from point to the nearest of the edges (the first of equal ones), with the
// face parameters of the closest point on it.
template <size_t EdgeCount>
float PointToNearestEdge(const NiPoint3& point, const EdgeCandidate (&edges)[EdgeCount], float& s, float& t)
{
    float best = 0.0f;
    for (size_t k = 0; k < EdgeCount; ++k)
    {
        float u = 0.0f;
        const float distance = NiSqrDistance::Compute(point, edges[k].m_kEdge, u);
        if (k == 0 || distance < best)
        {
            best = distance;
            s = edges[k].m_fS0 + edges[k].m_fDs * u;
            t = edges[k].m_fT0 + edges[k].m_fDt * u;
        }
    }
    return best;
}

// Shared body of segment/triangle and segment/parallelogram.
template <class Face, size_t EdgeCount>
float SegmentToFace(const NiSegment& segment, const Face& face, const EdgeCandidate (&edges)[EdgeCount],
                    bool triangle, float& r, float& s, float& t)
{
    const NiPoint3 normal = face.m_kEdge0.Cross(face.m_kEdge1);
    const float crossing = segment.m_kDirection * normal;
    if (std::fabs(crossing) > kParallelFace * segment.m_kDirection.Length() * normal.Length())
    {
        const float rr = (normal * (face.m_kOrigin - segment.m_kOrigin)) / crossing;
        if (rr >= 0.0f && rr <= 1.0f)
        {
            float ss = 0.0f;
            float tt = 0.0f;
            PlaneParameters(segment.PointAt(rr) - face.m_kOrigin, face.m_kEdge0, face.m_kEdge1, ss, tt);
            const bool inside = triangle ? (ss >= 0.0f && tt >= 0.0f && ss + tt <= 1.0f)
                                         : (ss >= 0.0f && tt >= 0.0f && ss <= 1.0f && tt <= 1.0f);
            if (inside)
            {
                r = rr;
                s = ss;
                t = tt;
                return 0.0f;
            }
        }
    }
    float best = 0.0f;
    bool found = false;
    for (const EdgeCandidate& edge : edges)
    {
        float r0 = 0.0f;
        float u = 0.0f;
        const float distance = NiSqrDistance::Compute(segment, edge.m_kEdge, r0, u);
        if (!found || distance < best)
        {
            found = true;
            best = distance;
            r = r0;
            s = edge.m_fS0 + edge.m_fDs * u;
            t = edge.m_fT0 + edge.m_fDt * u;
        }
    }
    for (float end = 0.0f; end <= 1.0f; end += 1.0f)
    {
        float ss = 0.0f;
        float tt = 0.0f;
        const float distance = NiSqrDistance::Compute(segment.PointAt(end), face, ss, tt);
        if (distance < best)
        {
            best = distance;
            r = end;
            s = ss;
            t = tt;
        }
    }
    return best;
}
} // namespace

float NiSqrDistance::Compute(const NiPoint3& point, const NiSegment& segment, float& s)
{
    const NiPoint3 offset = point - segment.m_kOrigin;
    const float u = segment.m_kDirection * offset;
    if (u <= 0.0f)
    {
        s = 0.0f;
        return offset.SqrLength();
    }
    const float length = segment.m_kDirection.SqrLength();
    if (u >= length)
    {
        s = 1.0f;
        return (offset - segment.m_kDirection).SqrLength();
    }
    s = u / length;
    return (offset - segment.m_kDirection * s).SqrLength();
}

float NiSqrDistance::Compute(const NiSegment& segment0, const NiSegment& segment1, float& s0, float& s1)
{
    const NiPoint3 offset = segment0.m_kOrigin - segment1.m_kOrigin;
    const float a = segment0.m_kDirection * segment0.m_kDirection;
    const float b = -(segment0.m_kDirection * segment1.m_kDirection);
    const float c = segment1.m_kDirection * segment1.m_kDirection;
    const float d = segment0.m_kDirection * offset;
    const float e = -(segment1.m_kDirection * offset);
    const float f = offset * offset;
    auto quadratic = [&](float s, float t)
    { return std::fabs(a * s * s + 2.0f * b * s * t + c * t * t + 2.0f * d * s + 2.0f * e * t + f); };

    float s = 0.0f;
    float t = 0.0f;
    if (segment0.m_kDirection.Cross(segment1.m_kDirection).SqrLength() > kParallelSegments)
    {
        const float det = std::fabs(a * c - b * b);
        s = (b * e - c * d) / det;
        t = (b * d - a * e) / det;
        if (!(s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f))
        {
            // The minimum lies on an edge of the unit square: the best of the four clamped
            // one-variable minima.
            const float candidates[4][2] = {{0.0f, Clamp01(-e / c)},
                                            {1.0f, Clamp01(-(b + e) / c)},
                                            {Clamp01(-d / a), 0.0f},
                                            {Clamp01(-(b + d) / a), 1.0f}};
            float best = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                const float value = quadratic(candidates[k][0], candidates[k][1]);
                if (k == 0 || value < best)
                {
                    best = value;
                    s = candidates[k][0];
                    t = candidates[k][1];
                }
            }
        }
    }
    else
    {
        // Parallel (or a segment of no length): the closest pair includes an end point of one of
        // the two segments.
        float u = 0.0f;
        float best = Compute(segment0.m_kOrigin, segment1, u);
        s = 0.0f;
        t = u;
        float distance = Compute(segment0.PointAt(1.0f), segment1, u);
        if (distance < best)
        {
            best = distance;
            s = 1.0f;
            t = u;
        }
        distance = Compute(segment1.m_kOrigin, segment0, u);
        if (distance < best)
        {
            best = distance;
            s = u;
            t = 0.0f;
        }
        distance = Compute(segment1.PointAt(1.0f), segment0, u);
        if (distance < best)
        {
            s = u;
            t = 1.0f;
        }
    }
    s0 = s;
    s1 = t;
    return quadratic(s, t);
}

float NiSqrDistance::Compute(const NiPoint3& point, const NiBox& box, float& b0, float& b1, float& b2)
{
    const NiPoint3 offset = point - box.m_kCenter;
    float coordinate[3];
    float distance = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float value = box.m_akAxis[i] * offset;
        if (value < -box.m_afExtent[i])
        {
            const float excess = value + box.m_afExtent[i];
            distance += excess * excess;
            value = -box.m_afExtent[i];
        }
        else if (value > box.m_afExtent[i])
        {
            const float excess = value - box.m_afExtent[i];
            distance += excess * excess;
            value = box.m_afExtent[i];
        }
        coordinate[i] = value;
    }
    b0 = coordinate[0];
    b1 = coordinate[1];
    b2 = coordinate[2];
    return distance;
}

float NiSqrDistance::Compute(const NiSegment& segment, const NiBox& box, float& s, float& b0, float& b1,
                             float& b2)
{
    // In box coordinates the squared distance is a convex function of the segment parameter,
    // quadratic between the parameters where a coordinate crosses a face of its slab. The minimum
    // of each piece is closed form; at most seven pieces.
    const NiPoint3 offset = segment.m_kOrigin - box.m_kCenter;
    float p[3];
    float q[3];
    float breaks[8];
    int count = 0;
    breaks[count++] = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        p[i] = box.m_akAxis[i] * offset;
        q[i] = box.m_akAxis[i] * segment.m_kDirection;
        if (q[i] != 0.0f)
        {
            const float at[2] = {(-box.m_afExtent[i] - p[i]) / q[i], (box.m_afExtent[i] - p[i]) / q[i]};
            for (float r : at)
            {
                if (r > 0.0f && r < 1.0f)
                {
                    breaks[count++] = r;
                }
            }
        }
    }
    breaks[count++] = 1.0f;
    for (int i = 1; i < count; ++i)
    {
        const float value = breaks[i];
        int j = i;
        for (; j > 0 && breaks[j - 1] > value; --j)
        {
            breaks[j] = breaks[j - 1];
        }
        breaks[j] = value;
    }

    auto distanceAt = [&](float r)
    {
        float distance = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            const float value = p[i] + r * q[i];
            const float excess = value < -box.m_afExtent[i]  ? value + box.m_afExtent[i]
                                 : value > box.m_afExtent[i] ? value - box.m_afExtent[i]
                                                             : 0.0f;
            distance += excess * excess;
        }
        return distance;
    };

    float bestR = 0.0f;
    float best = distanceAt(0.0f);
    for (int k = 0; k + 1 < count; ++k)
    {
        const float lo = breaks[k];
        const float hi = breaks[k + 1];
        const float middle = 0.5f * (lo + hi);
        float quadA = 0.0f;
        float quadB = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            const float value = p[i] + middle * q[i];
            if (value < -box.m_afExtent[i] || value > box.m_afExtent[i])
            {
                const float shift =
                    value < -box.m_afExtent[i] ? p[i] + box.m_afExtent[i] : p[i] - box.m_afExtent[i];
                quadA += q[i] * q[i];
                quadB += 2.0f * q[i] * shift;
            }
        }
        float r = hi;
        if (quadA > 0.0f)
        {
            r = -quadB / (2.0f * quadA);
            r = r < lo ? lo : (r > hi ? hi : r);
        }
        else if (quadB > 0.0f)
        {
            r = lo;
        }
        const float distance = distanceAt(r);
        if (distance < best)
        {
            best = distance;
            bestR = r;
        }
    }
    s = bestR;
    float coordinate[3];
    for (int i = 0; i < 3; ++i)
    {
        const float value = p[i] + bestR * q[i];
        coordinate[i] = value < -box.m_afExtent[i] ? -box.m_afExtent[i]
                                                   : (value > box.m_afExtent[i] ? box.m_afExtent[i] : value);
    }
    b0 = coordinate[0];
    b1 = coordinate[1];
    b2 = coordinate[2];
    return best;
}

float NiSqrDistance::Compute(const NiPoint3& point, const NiTrigon& triangle, float& s, float& t)
{
    const NiPoint3 offset = triangle.m_kOrigin - point;
    const float a = triangle.m_kEdge0 * triangle.m_kEdge0;
    const float b = triangle.m_kEdge0 * triangle.m_kEdge1;
    const float c = triangle.m_kEdge1 * triangle.m_kEdge1;
    const float d = triangle.m_kEdge0 * offset;
    const float e = triangle.m_kEdge1 * offset;
    const float det = std::fabs(a * c - b * b);
    if (det > kDegenerateTriangle * a * c && det > 0.0f)
    {
        const float sNumerator = b * e - c * d;
        const float tNumerator = b * d - a * e;
        if (sNumerator >= 0.0f && tNumerator >= 0.0f && sNumerator + tNumerator <= det)
        {
            s = sNumerator / det;
            t = tNumerator / det;
            return (point - triangle.PointAt(s, t)).SqrLength();
        }
    }
    // Outside the triangle, or a triangle without area (whose interior formula would divide by
    // zero): the nearest of its three edges.
    EdgeCandidate edges[3];
    TriangleEdges(triangle, edges);
    return PointToNearestEdge(point, edges, s, t);
}

float NiSqrDistance::Compute(const NiPoint3& point, const NiParallelogram& parallelogram, float& s, float& t)
{
    const NiPoint3 offset = parallelogram.m_kOrigin - point;
    const float a = parallelogram.m_kEdge0 * parallelogram.m_kEdge0;
    const float b = parallelogram.m_kEdge0 * parallelogram.m_kEdge1;
    const float c = parallelogram.m_kEdge1 * parallelogram.m_kEdge1;
    const float d = parallelogram.m_kEdge0 * offset;
    const float e = parallelogram.m_kEdge1 * offset;
    const float det = std::fabs(a * c - b * b);
    if (det < kDegenerateParallelogram)
    {
        float u = 0.0f;
        if (a >= c)
        {
            const float distance =
                Compute(point, NiSegment{parallelogram.m_kOrigin, parallelogram.m_kEdge0}, u);
            s = u;
            t = 0.0f;
            return distance;
        }
        const float distance = Compute(point, NiSegment{parallelogram.m_kOrigin, parallelogram.m_kEdge1}, u);
        s = 0.0f;
        t = u;
        return distance;
    }
    const float sNumerator = b * e - c * d;
    const float tNumerator = b * d - a * e;
    if (sNumerator >= 0.0f && sNumerator <= det && tNumerator >= 0.0f && tNumerator <= det)
    {
        s = sNumerator / det;
        t = tNumerator / det;
        return (point - parallelogram.PointAt(s, t)).SqrLength();
    }
    EdgeCandidate edges[4];
    ParallelogramEdges(parallelogram, edges);
    return PointToNearestEdge(point, edges, s, t);
}

float NiSqrDistance::Compute(const NiSegment& segment, const NiTrigon& triangle, float& r, float& s, float& t)
{
    EdgeCandidate edges[3];
    TriangleEdges(triangle, edges);
    return SegmentToFace(segment, triangle, edges, true, r, s, t);
}

float NiSqrDistance::Compute(const NiSegment& segment, const NiParallelogram& parallelogram, float& r,
                             float& s, float& t)
{
    EdgeCandidate edges[4];
    ParallelogramEdges(parallelogram, edges);
    return SegmentToFace(segment, parallelogram, edges, false, r, s, t);
}

float NiSqrDistance::Compute(const NiTrigon& triangle, const NiParallelogram& parallelogram, float& s0,
                             float& t0, float& s1, float& t1)
{
    float best = 0.0f;
    bool found = false;
    EdgeCandidate triangleEdges[3];
    TriangleEdges(triangle, triangleEdges);
    for (const EdgeCandidate& edge : triangleEdges)
    {
        float u = 0.0f;
        float s = 0.0f;
        float t = 0.0f;
        const float distance = Compute(edge.m_kEdge, parallelogram, u, s, t);
        if (!found || distance < best)
        {
            found = true;
            best = distance;
            s0 = edge.m_fS0 + edge.m_fDs * u;
            t0 = edge.m_fT0 + edge.m_fDt * u;
            s1 = s;
            t1 = t;
        }
    }
    EdgeCandidate faceEdges[4];
    ParallelogramEdges(parallelogram, faceEdges);
    for (const EdgeCandidate& edge : faceEdges)
    {
        float u = 0.0f;
        float s = 0.0f;
        float t = 0.0f;
        const float distance = Compute(edge.m_kEdge, triangle, u, s, t);
        if (distance < best)
        {
            best = distance;
            s0 = s;
            t0 = t;
            s1 = edge.m_fS0 + edge.m_fDs * u;
            t1 = edge.m_fT0 + edge.m_fDt * u;
        }
    }
    return best;
}
