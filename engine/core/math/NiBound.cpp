// Bound arithmetic and the moving-sphere tests.
#include "engine/core/math/NiBound.h"

#include "engine/core/math/NiMath.h"
#include "engine/core/math/NiTransform.h"

#include <algorithm>
#include <cmath>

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
    NiPoint3 low = points[0];
    NiPoint3 high = points[0];
    for (unsigned int i = 1; i < count; ++i)
    {
        low = NiPoint3(std::min(low.x, points[i].x), std::min(low.y, points[i].y),
                       std::min(low.z, points[i].z));
        high = NiPoint3(std::max(high.x, points[i].x), std::max(high.y, points[i].y),
                        std::max(high.z, points[i].z));
    }
    m_kCenter = (low + high) * 0.5f;
    float largest = 0.0f;
    for (unsigned int i = 0; i < count; ++i)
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
