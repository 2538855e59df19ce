// Bound arithmetic and the moving-sphere tests.
#include "engine/core/math/NiBound.h"

#include "engine/core/math/NiMath.h"
#include "engine/core/math/NiTransform.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>

namespace
{
// Four consecutive points as rows of x, y and z.
inline void LoadFourPoints(const NiPoint3* points, __m128& x, __m128& y, __m128& z)
{
    const float* const p = &points[0].x;
    const __m128 a = _mm_loadu_ps(p);     // x0 y0 z0 x1
    const __m128 b = _mm_loadu_ps(p + 4); // y1 z1 x2 y2
    const __m128 c = _mm_loadu_ps(p + 8); // z2 x3 y3 z3
    const __m128 x2y2x3y3 = _mm_shuffle_ps(b, c, _MM_SHUFFLE(2, 1, 3, 2));
    const __m128 y0z0y1z1 = _mm_shuffle_ps(a, b, _MM_SHUFFLE(1, 0, 2, 1));
    x = _mm_shuffle_ps(a, x2y2x3y3, _MM_SHUFFLE(2, 0, 3, 0));
    y = _mm_shuffle_ps(y0z0y1z1, x2y2x3y3, _MM_SHUFFLE(3, 1, 2, 0));
    z = _mm_shuffle_ps(y0z0y1z1, c, _MM_SHUFFLE(3, 0, 3, 1));
}
} // namespace
#endif

bool NiBound::IsWithin(const NiBound& outer) const
{
    const float distance = (m_kCenter - outer.m_kCenter).Length();
    return distance + m_fRadius <= outer.m_fRadius + NI_CONTAINMENT_TOLERANCE;
}

void NiBound::ComputeFromData(unsigned int count, const NiPoint3* points)
{
    if (count == 0 || points == nullptr)
    {
        SetCenterAndRadius(NiPoint3::ZERO, 0.0f);
        return;
    }
    // The box's centre and the farthest point from it. Neither depends on the order the points
    // are visited in, so blocks of four run side by side; each point's arithmetic is the scalar
    // one, and a NaN coordinate is passed over as std::min and std::max pass it over.
    NiPoint3 low = points[0];
    NiPoint3 high = points[0];
    unsigned int i = 1;
#if defined(__SSE2__)
    static_assert(sizeof(NiPoint3) == 3 * sizeof(float));
    __m128 lowX = _mm_set1_ps(low.x);
    __m128 lowY = _mm_set1_ps(low.y);
    __m128 lowZ = _mm_set1_ps(low.z);
    __m128 highX = lowX;
    __m128 highY = lowY;
    __m128 highZ = lowZ;
    for (; i + 4 <= count; i += 4)
    {
        __m128 x;
        __m128 y;
        __m128 z;
        LoadFourPoints(points + i, x, y, z);
        // minps and maxps give their second operand when the first is NaN.
        lowX = _mm_min_ps(x, lowX);
        lowY = _mm_min_ps(y, lowY);
        lowZ = _mm_min_ps(z, lowZ);
        highX = _mm_max_ps(x, highX);
        highY = _mm_max_ps(y, highY);
        highZ = _mm_max_ps(z, highZ);
    }
    alignas(16) float lanes[6][4];
    _mm_store_ps(lanes[0], lowX);
    _mm_store_ps(lanes[1], lowY);
    _mm_store_ps(lanes[2], lowZ);
    _mm_store_ps(lanes[3], highX);
    _mm_store_ps(lanes[4], highY);
    _mm_store_ps(lanes[5], highZ);
    for (int lane = 0; lane < 4; ++lane)
    {
        low = NiPoint3(std::min(low.x, lanes[0][lane]), std::min(low.y, lanes[1][lane]),
                       std::min(low.z, lanes[2][lane]));
        high = NiPoint3(std::max(high.x, lanes[3][lane]), std::max(high.y, lanes[4][lane]),
                        std::max(high.z, lanes[5][lane]));
    }
#endif
    for (; i < count; ++i)
    {
        low = NiPoint3(std::min(low.x, points[i].x), std::min(low.y, points[i].y),
                       std::min(low.z, points[i].z));
        high = NiPoint3(std::max(high.x, points[i].x), std::max(high.y, points[i].y),
                        std::max(high.z, points[i].z));
    }
    m_kCenter = (low + high) * 0.5f;
    float largest = 0.0f;
    i = 0;
#if defined(__SSE2__)
    const __m128 centreX = _mm_set1_ps(m_kCenter.x);
    const __m128 centreY = _mm_set1_ps(m_kCenter.y);
    const __m128 centreZ = _mm_set1_ps(m_kCenter.z);
    __m128 largestSquares = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4)
    {
        __m128 x;
        __m128 y;
        __m128 z;
        LoadFourPoints(points + i, x, y, z);
        x = _mm_sub_ps(x, centreX);
        y = _mm_sub_ps(y, centreY);
        z = _mm_sub_ps(z, centreZ);
        // x * x + y * y + z * z, added in that order as SqrLength adds.
        const __m128 square = _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
        largestSquares = _mm_max_ps(square, largestSquares);
    }
    alignas(16) float squares[4];
    _mm_store_ps(squares, largestSquares);
    for (const float square : squares)
        largest = std::max(largest, square);
#endif
    for (; i < count; ++i)
        largest = std::max(largest, (points[i] - m_kCenter).SqrLength());
    m_fRadius = std::sqrt(largest);
}

void NiBound::Merge(const NiBound& other)
{
    const NiPoint3 difference = m_kCenter - other.m_kCenter;
    const float distanceSquared = difference.SqrLength();
    const float e = other.m_fRadius - m_fRadius;
    if (distanceSquared <= e * e)
    {
        if (e >= 0.0f)
            *this = other; // the other contains this one
        return;            // else this one contains the other
    }

    const float distance = std::sqrt(distanceSquared);
    if (distance > NI_EPSILON)
        m_kCenter = other.m_kCenter + difference * ((distance - e) / (2.0f * distance));
    m_fRadius = (m_fRadius + distance + other.m_fRadius) * 0.5f;
}

void NiBound::SetToUnion(const NiBound* bounds, unsigned int count)
{
    if (count == 0)
        return;
    *this = bounds[0];
    for (unsigned int i = 1; i < count; ++i)
        Merge(bounds[i]);
}

void NiBound::Update(const NiBound& bound, const NiTransform& transform)
{
    m_kCenter = transform.m_Rotate * bound.m_kCenter * transform.m_fScale + transform.m_Translate;
    m_fRadius = bound.m_fRadius * transform.m_fScale;
}

bool NiBound::TestIntersect(float span, const NiBound& sphere0, const NiPoint3& w0, const NiBound& sphere1,
                            const NiPoint3& w1)
{
    const NiPoint3 dv = w0 - w1;
    const NiPoint3 dc = sphere0.m_kCenter - sphere1.m_kCenter;
    const float a = dv * dv;
    const float d = dc * dc;
    const float r = sphere0.m_fRadius + sphere1.m_fRadius;
    const float g = dc * dv;
    if (a > 0.0f && g <= 0.0f)
    {
        if (g >= -a * span)
            return d * a - g * g <= r * r * a;            // closest approach within the span
        return r * r >= (2.0f * g + a * span) * span + d; // the distance at the span's end
    }
    return d <= r * r;
}

namespace
{
NiPoint3 NegatedUnit(const NiPoint3& v)
{
    NiPoint3 unit = v;
    unit.Unitize();
    return -unit;
}
} // namespace

bool NiBound::FindIntersect(float span, const NiBound& sphere0, const NiPoint3& w0, const NiBound& sphere1,
                            const NiPoint3& w1, float& time, NiPoint3& point, NiPoint3& normal)
{
    const NiPoint3 dv = w0 - w1;
    const NiPoint3 dc = sphere0.m_kCenter - sphere1.m_kCenter;
    const float a = dv * dv;
    const float d = dc * dc;
    const float r = sphere0.m_fRadius + sphere1.m_fRadius;
    const float g = dc * dv;
    const float overlap = d - r * r;

    const bool approaching = a > 0.0f && g <= 0.0f;
    const bool meetsInSpan = approaching && (g >= -a * span || r * r >= (2.0f * g + a * span) * span + d);
    if (meetsInSpan)
    {
        const float h = g * g - overlap * a;
        if (h < 0.0f)
            return false;
        if (overlap <= 0.0f)
        {
            time = 0.0f;
            point = (sphere0.m_kCenter + sphere1.m_kCenter) * 0.5f;
            normal = NegatedUnit(dc);
            return true;
        }
        time = std::clamp(-(std::sqrt(h) + g) / a, 0.0f, span);
        const NiPoint3 relative = dc + dv * time;
        point = sphere1.m_kCenter + w1 * time + relative * (sphere1.m_fRadius / r);
        normal = NegatedUnit(relative);
        return true;
    }

    if (d <= r * r)
    {
        time = 0.0f;
        point = (sphere0.m_kCenter + sphere1.m_kCenter) * 0.5f;
        normal = NegatedUnit(dc);
        return true;
    }
    return false;
}
