// The Newton search for the first contact time and the contact construction of each pair.
#include "engine/collision/NiContactTimeSearch.h"

#include "engine/collision/NiSqrDistance.h"

#include <cmath>

namespace
{
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr float kSpeedTolerance = 1e-5f;

float InverseSquare(float radius)
{
    return 1.0f / (radius * radius);
}

NiPoint3 Unit(NiPoint3 v)
{
    v.Unitize();
    return v;
}

NiTrigon MakeTriangle(const NiPoint3& a, const NiPoint3& b, const NiPoint3& c)
{
    return NiTrigon{a, c - a, b - a};
}
} // namespace

NiContactTimeSearch::NiContactTimeSearch(float interval) : m_fInterval(interval) {}

float NiContactTimeSearch::Evaluate(const NiPoint3& v1, const NiPoint3& v2, float time)
{
    ++m_uiEvaluations;
    return Distance(v1, v2, time);
}

void NiContactTimeSearch::Finish(State state, float time, const NiPoint3& v1, const NiPoint3& v2)
{
    m_eState = state;
    m_fContactTime = time;
    if (state == CONTACT || state == PENETRATING)
    {
        ComputeContact(v1, v2);
    }
}

void NiContactTimeSearch::SetContactBetween(const NiPoint3& q1, float radius1, const NiPoint3& q2,
                                            const NiPoint3& v1, const NiPoint3& v2)
{
    if (m_eState == CONTACT)
    {
        const NiPoint3 moved1 = q1 + v1 * m_fContactTime;
        m_kContactNormal = Unit((q2 + v2 * m_fContactTime) - moved1);
        m_kContactPoint = moved1 + m_kContactNormal * radius1;
        return;
    }
    m_kContactPoint = (q1 + q2) * 0.5f;
    m_kContactNormal = q1 != q2 ? Unit(q2 - q1) : NiPoint3(0.0f, 0.0f, 1.0f);
}

void NiContactTimeSearch::SetContactOnTriangle(const NiTrigon& triangle, float s, float t,
                                               const NiPoint3& triangleVelocity)
{
    m_kContactPoint = triangle.PointAt(s, t);
    m_kContactNormal = -triangle.GetNormal();
    if (m_eState == CONTACT)
    {
        m_kContactPoint += triangleVelocity * m_fContactTime;
    }
}

void NiContactTimeSearch::Search(const NiPoint3& v1, const NiPoint3& v2)
{
    m_uiEvaluations = 0;
    const float f0 = Evaluate(v1, v2, 0.0f);
    if (f0 <= -m_fTolerance)
    {
        Finish(PENETRATING, 0.0f, v1, v2);
        return;
    }
    if (f0 <= kFloatEpsilon)
    {
        Finish(CONTACT, 0.0f, v1, v2);
        return;
    }
    if (v1 == v2)
    {
        Finish(NO_CONTACT, kNoContact, v1, v2);
        return;
    }
    const float d0 = (f0 - Evaluate(v1, v2, -m_fStep)) * m_fInverseStep;
    if (d0 >= 0.0f)
    {
        Finish(NO_CONTACT, kNoContact, v1, v2);
        return;
    }
    const float fT = Evaluate(v1, v2, m_fInterval);
    if (fT > 0.0f && (fT - Evaluate(v1, v2, m_fInterval - m_fStep)) * m_fInverseStep < 0.0f)
    {
        // Still approaching at the end without having touched.
        Finish(NO_CONTACT, kNoContact, v1, v2);
        return;
    }
    float t = 0.0f;
    float f = f0;
    float slope = d0;
    for (int32_t i = 0; i < m_iIterationLimit; ++i)
    {
        t -= f / slope;
        if (t > m_fInterval)
        {
            Finish(NO_CONTACT, kNoContact, v1, v2);
            return;
        }
        f = Evaluate(v1, v2, t);
        if (f <= m_fTolerance)
        {
            Finish(CONTACT, t, v1, v2);
            return;
        }
        slope = (f - Evaluate(v1, v2, t - m_fStep)) * m_fInverseStep;
        if (slope >= 0.0f)
        {
            Finish(NO_CONTACT, kNoContact, v1, v2);
            return;
        }
    }
    // No convergence: an estimate that is not a contact is not reported as one.
    Finish(NO_CONTACT, kNoContact, v1, v2);
}

NiBoxSphereContactSearch::NiBoxSphereContactSearch(const NiBox& box, const NiSphere& sphere, float interval)
    : NiContactTimeSearch(interval), m_kBox(box), m_kSphere(sphere), m_fScale(InverseSquare(sphere.m_fRadius))
{
}

float NiBoxSphereContactSearch::Distance(const NiPoint3& v1, const NiPoint3& v2, float time)
{
    NiBox moved = m_kBox;
    moved.m_kCenter += v1 * time;
    const float d = NiSqrDistance::Compute(m_kSphere.m_kCenter + v2 * time, moved, m_afBoxCoordinate[0],
                                           m_afBoxCoordinate[1], m_afBoxCoordinate[2]);
    return d * m_fScale - 1.0f;
}

void NiBoxSphereContactSearch::ComputeContact(const NiPoint3& v1, const NiPoint3& v2)
{
    const float t = m_fContactTime;
    const NiPoint3 boxPoint =
        m_kBox.BoxPointAt(m_afBoxCoordinate[0], m_afBoxCoordinate[1], m_afBoxCoordinate[2]);
    if (m_eState == CONTACT)
    {
        m_kContactPoint = boxPoint + v1 * t;
        m_kContactNormal = (m_kSphere.m_kCenter + v2 * t) - m_kContactPoint;
        m_kContactNormal.Unitize();
        return;
    }
    const float q = v2.SqrLength() - v1.SqrLength();
    if (q > kSpeedTolerance)
    {
        m_kContactPoint = boxPoint;
        m_kContactNormal = Unit(m_kSphere.m_kCenter - m_kContactPoint);
    }
    else if (q >= -kSpeedTolerance)
    {
        m_kContactPoint = (m_kBox.m_kCenter + m_kSphere.m_kCenter) * 0.5f;
        m_kContactNormal = Unit(m_kSphere.m_kCenter - m_kContactPoint);
    }
    else
    {
        const NiPoint3 u = Unit(v1);
        const NiPoint3 w = Unit(m_kBox.m_kCenter - u * (2.0f * m_kSphere.m_fRadius) - m_kSphere.m_kCenter);
        m_kContactPoint = m_kSphere.m_kCenter + w * m_kSphere.m_fRadius;
        m_kContactNormal = -w;
    }
}

NiBoxCapsuleContactSearch::NiBoxCapsuleContactSearch(const NiBox& box, const NiCapsule& capsule,
                                                     float interval)
    : NiContactTimeSearch(interval), m_kBox(box), m_kCapsule(capsule),
      m_fScale(InverseSquare(capsule.m_fRadius))
{
}

float NiBoxCapsuleContactSearch::Distance(const NiPoint3& v1, const NiPoint3& v2, float time)
{
    NiBox moved = m_kBox;
    moved.m_kCenter += v1 * time;
    NiSegment segment = m_kCapsule.m_kSegment;
    segment.m_kOrigin += v2 * time;
    float s = 0.0f;
    const float d = NiSqrDistance::Compute(segment, moved, s, m_afBoxCoordinate[0], m_afBoxCoordinate[1],
                                           m_afBoxCoordinate[2]);
    return d * m_fScale - 1.0f;
}

void NiBoxCapsuleContactSearch::ComputeContact(const NiPoint3& v1, const NiPoint3& v2)
{
    m_kContactPoint = m_kBox.BoxPointAt(m_afBoxCoordinate[0], m_afBoxCoordinate[1], m_afBoxCoordinate[2]) +
                      v1 * m_fContactTime;
    const NiPoint3 relative = v2 - v1;
    const bool still = relative == NiPoint3(0.0f, 0.0f, 0.0f);
    NiPoint3 normal(0.0f, 0.0f, 0.0f);
    int contributing = 0;
    for (int j = 0; j < 3; ++j)
    {
        const float side = m_afBoxCoordinate[j] == m_kBox.m_afExtent[j]    ? 1.0f
                           : m_afBoxCoordinate[j] == -m_kBox.m_afExtent[j] ? -1.0f
                                                                           : 0.0f;
        if (side != 0.0f && (still || std::fabs(m_kBox.m_akAxis[j] * relative) > kFloatEpsilon))
        {
            normal += m_kBox.m_akAxis[j] * side;
            ++contributing;
        }
    }
    if (contributing > 1)
    {
        normal.Unitize();
    }
    m_kContactNormal = normal;
}

NiCapsuleSphereContactSearch::NiCapsuleSphereContactSearch(const NiCapsule& capsule, const NiSphere& sphere,
                                                           float interval)
    : NiContactTimeSearch(interval), m_kCapsule(capsule), m_kSphere(sphere),
      m_fScale(InverseSquare(capsule.m_fRadius + sphere.m_fRadius))
{
}

float NiCapsuleSphereContactSearch::Distance(const NiPoint3& v1, const NiPoint3& v2, float time)
{
    NiSegment segment = m_kCapsule.m_kSegment;
    segment.m_kOrigin += v1 * time;
    return NiSqrDistance::Compute(m_kSphere.m_kCenter + v2 * time, segment, m_fSegmentParameter) * m_fScale -
           1.0f;
}

void NiCapsuleSphereContactSearch::ComputeContact(const NiPoint3& v1, const NiPoint3& v2)
{
    SetContactBetween(m_kCapsule.m_kSegment.PointAt(m_fSegmentParameter), m_kCapsule.m_fRadius,
                      m_kSphere.m_kCenter, v1, v2);
}

NiCapsuleCapsuleContactSearch::NiCapsuleCapsuleContactSearch(const NiCapsule& capsule0,
                                                             const NiCapsule& capsule1, float interval)
    : NiContactTimeSearch(interval), m_kCapsule0(capsule0), m_kCapsule1(capsule1),
      m_fScale(InverseSquare(capsule0.m_fRadius + capsule1.m_fRadius))
{
}

float NiCapsuleCapsuleContactSearch::Distance(const NiPoint3& v1, const NiPoint3& v2, float time)
{
    NiSegment segment0 = m_kCapsule0.m_kSegment;
    segment0.m_kOrigin += v1 * time;
    NiSegment segment1 = m_kCapsule1.m_kSegment;
    segment1.m_kOrigin += v2 * time;
    return NiSqrDistance::Compute(segment0, segment1, m_fParameter0, m_fParameter1) * m_fScale - 1.0f;
}

void NiCapsuleCapsuleContactSearch::ComputeContact(const NiPoint3& v1, const NiPoint3& v2)
{
    SetContactBetween(m_kCapsule0.m_kSegment.PointAt(m_fParameter0), m_kCapsule0.m_fRadius,
                      m_kCapsule1.m_kSegment.PointAt(m_fParameter1), v1, v2);
}

NiCapsuleTriangleContactSearch::NiCapsuleTriangleContactSearch(const NiPoint3& a, const NiPoint3& b,
                                                               const NiCapsule& capsule, float interval,
                                                               const NiPoint3& c)
    : NiContactTimeSearch(interval), m_kTriangle(MakeTriangle(a, b, c)), m_kCapsule(capsule),
      m_fScale(InverseSquare(capsule.m_fRadius))
{
}

float NiCapsuleTriangleContactSearch::Distance(const NiPoint3& v1, const NiPoint3& v2, float time)
{
    NiSegment segment = m_kCapsule.m_kSegment;
    segment.m_kOrigin += v1 * time;
    NiTrigon triangle = m_kTriangle;
    triangle.m_kOrigin += v2 * time;
    float r = 0.0f;
    return NiSqrDistance::Compute(segment, triangle, r, m_fS, m_fT) * m_fScale - 1.0f;
}

void NiCapsuleTriangleContactSearch::ComputeContact(const NiPoint3&, const NiPoint3& v2)
{
    SetContactOnTriangle(m_kTriangle, m_fS, m_fT, v2);
}

NiSphereTriangleContactSearch::NiSphereTriangleContactSearch(const NiPoint3& a, const NiPoint3& b,
                                                             const NiSphere& sphere, float interval,
                                                             const NiPoint3& c)
    : NiContactTimeSearch(interval), m_kTriangle(MakeTriangle(a, b, c)), m_kSphere(sphere),
      m_fScale(InverseSquare(sphere.m_fRadius))
{
}

float NiSphereTriangleContactSearch::Distance(const NiPoint3& v1, const NiPoint3& v2, float time)
{
    NiTrigon triangle = m_kTriangle;
    triangle.m_kOrigin += v2 * time;
    return NiSqrDistance::Compute(m_kSphere.m_kCenter + v1 * time, triangle, m_fS, m_fT) * m_fScale - 1.0f;
}

void NiSphereTriangleContactSearch::ComputeContact(const NiPoint3&, const NiPoint3& v2)
{
    SetContactOnTriangle(m_kTriangle, m_fS, m_fT, v2);
}
