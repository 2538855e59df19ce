// Separating axes for moving boxes and moving triangles.
#include "engine/collision/NiMovingPrimitives.h"

#include <cmath>

namespace NiMovingPrimitivesDetail
{
constexpr float kParallel = 1e-5f;
constexpr float kThird = 0.33333334f;

float Sign(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

bool InsideFace(const NiPoint3& p, const NiPoint3& f0, const NiPoint3& f1, const NiPoint3& f2)
{
    const NiPoint3 e0 = f1 - f0;
    const NiPoint3 e1 = f2 - f0;
    const NiPoint3 n = e0.Cross(e1);
    const NiPoint3 q = p - f0;
    const float s = q.Cross(e1) * n;
    const float t = e0.Cross(q) * n;
    return s >= 0.0f && t >= 0.0f && s + t <= n.SqrLength();
}

// Where the segment from f0 to f1 crosses the plane through p with normal n, when it does.
bool CrossPlane(const NiPoint3& f0, const NiPoint3& f1, const NiPoint3& p, const NiPoint3& n, NiPoint3& out)
{
    const float denominator = n * (f1 - f0);
    if (std::fabs(denominator) <= kParallel)
    {
        return false;
    }
    const float u = n * (p - f0) / denominator;
    if (u < 0.0f || u > 1.0f)
    {
        return false;
    }
    out = f0 + (f1 - f0) * u;
    return true;
}

// Where two edges of facing coplanar triangles meet (n: the plane's normal). Parallel edges meet
// where the other's end lies on this edge's line within its length.
bool EdgesMeet(const NiPoint3& a1, const NiPoint3& a2, const NiPoint3& b1, const NiPoint3& b2,
               const NiPoint3& n, NiPoint3& out)
{
    const NiPoint3 ea = a2 - a1;
    const NiPoint3 eb = b2 - b1;
    const NiPoint3 offset = b1 - a1;
    const float denominator = ea.Cross(eb) * n;
    const float scale = ea.Length() * eb.Length() * n.Length();
    if (std::fabs(denominator) > kParallel * scale)
    {
        const float s = offset.Cross(eb) * n / denominator;
        const float u = offset.Cross(ea) * n / denominator;
        if (s < 0.0f || s > 1.0f || u < 0.0f || u > 1.0f)
        {
            return false;
        }
        out = a1 + ea * s;
        return true;
    }
    const float lengthSquared = ea.SqrLength();
    if (lengthSquared <= 0.0f || offset.Cross(ea).SqrLength() > kParallel * lengthSquared)
    {
        return false;
    }
    for (const NiPoint3* end : {&b1, &b2})
    {
        const float along = (*end - a1) * ea / lengthSquared;
        if (along >= 0.0f && along <= 1.0f)
        {
            out = *end;
            return true;
        }
    }
    // B's edge covers A's whole edge.
    const float first = offset * ea;
    const float second = (b2 - a1) * ea;
    if ((first < 0.0f) != (second < 0.0f))
    {
        out = a1;
        return true;
    }
    return false;
}

NiPoint3 EdgeFacePoint(const NiPoint3& e0, const NiPoint3& e1, const NiPoint3& edgeNormal,
                       const NiPoint3 face[3])
{
    if (InsideFace(e0, face[0], face[1], face[2]))
    {
        return e0;
    }
    if (InsideFace(e1, face[0], face[1], face[2]))
    {
        return e1;
    }
    NiPoint3 out;
    if (CrossPlane(face[0], face[1], e0, edgeNormal, out) ||
        CrossPlane(face[0], face[2], e0, edgeNormal, out))
    {
        return out;
    }
    return face[0];
}
} // namespace NiMovingPrimitivesDetail

NiPoint3 NiMovingPrimitives::BoxPairAxis(const NiBox& a, const NiBox& b, int index)
{
    if (index < 3)
    {
        return a.m_akAxis[index];
    }
    if (index < 6)
    {
        return b.m_akAxis[index - 3];
    }
    return a.m_akAxis[(index - 6) / 3].Cross(b.m_akAxis[(index - 6) % 3]);
}

float NiMovingPrimitives::ProjectedRadius(const NiBox& a, const NiBox& b, const NiPoint3& axis)
{
    using namespace NiMovingPrimitivesDetail;
    float r = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        r += a.m_afExtent[i] * std::fabs(a.m_akAxis[i] * axis) +
             b.m_afExtent[i] * std::fabs(b.m_akAxis[i] * axis);
    }
    return r;
}

bool NiMovingPrimitives::TestMovingBoxes(const NiBox& a, const NiPoint3& va, const NiBox& b,
                                         const NiPoint3& vb, float time)
{
    // Box axes are orthonormal, so each of the 15 axes is tested in the frame of A with the
    // rotation from B to A and its absolute values, computed once per pair: a row of them with
    // each of A's axes, the rest before B's. The handedness of a frame flips only signs, which
    // the two-sided tests below do not see.
    const NiPoint3 d = b.m_kCenter - a.m_kCenter;
    const NiPoint3 w = vb - va;
    const NiPoint3 dEnd = d + w * time;
    // Apart over the whole interval on an axis: the offset's projection stays beyond the radius.
    const auto apart = [](float s0, float s1, float r) { return (s0 > r && s1 > r) || (s0 < -r && s1 < -r); };
    float rotation[3][3];
    float absolute[3][3];
    float offset[3];
    float offsetEnd[3];
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            rotation[i][j] = a.m_akAxis[i] * b.m_akAxis[j];
            absolute[i][j] = std::fabs(rotation[i][j]);
        }
        offset[i] = a.m_akAxis[i] * d;
        offsetEnd[i] = a.m_akAxis[i] * dEnd;
        const float r = a.m_afExtent[i] + b.m_afExtent[0] * absolute[i][0] +
                        b.m_afExtent[1] * absolute[i][1] + b.m_afExtent[2] * absolute[i][2];
        if (apart(offset[i], offsetEnd[i], r))
        {
            return false;
        }
    }
    float offsetB[3];
    for (int j = 0; j < 3; ++j)
    {
        const float r = b.m_afExtent[j] + a.m_afExtent[0] * absolute[0][j] +
                        a.m_afExtent[1] * absolute[1][j] + a.m_afExtent[2] * absolute[2][j];
        offsetB[j] = b.m_akAxis[j] * d;
        if (apart(offsetB[j], b.m_akAxis[j] * dEnd, r))
        {
            return false;
        }
    }
    // Ai x Bj, with Ai x Ak = +-Am: its projection of the offset and both radii from the rotation.
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            const float r = a.m_afExtent[i1] * absolute[i2][j] + a.m_afExtent[i2] * absolute[i1][j] +
                            b.m_afExtent[j1] * absolute[i][j2] + b.m_afExtent[j2] * absolute[i][j1];
            const float s0 = offset[i2] * rotation[i1][j] - offset[i1] * rotation[i2][j];
            const float s1 = offsetEnd[i2] * rotation[i1][j] - offsetEnd[i1] * rotation[i2][j];
            if (apart(s0, s1, r))
            {
                return false;
            }
        }
    }
    // Axes across the motion, Ak x w and Bk x w, each in its own box's frame (the rotation's rows
    // for A, its columns for B): the projection of the offset does not change in time.
    const auto apartAcrossMotion =
        [&rotation, &w](const NiBox& own, const NiBox& other, bool ownIsA, const float ownOffset[3])
    {
        const auto turn = [&rotation, ownIsA](int i, int m)
        { return ownIsA ? rotation[i][m] : rotation[m][i]; };
        float motion[3];
        for (int m = 0; m < 3; ++m)
        {
            motion[m] = own.m_akAxis[m] * w;
        }
        for (int k = 0; k < 3; ++k)
        {
            const int k1 = (k + 1) % 3;
            const int k2 = (k + 2) % 3;
            float r = own.m_afExtent[k1] * std::fabs(motion[k2]) + own.m_afExtent[k2] * std::fabs(motion[k1]);
            for (int m = 0; m < 3; ++m)
            {
                r += other.m_afExtent[m] * std::fabs(motion[k1] * turn(k2, m) - motion[k2] * turn(k1, m));
            }
            if (std::fabs(motion[k1] * ownOffset[k2] - motion[k2] * ownOffset[k1]) > r)
            {
                return true;
            }
        }
        return false;
    };
    return !apartAcrossMotion(a, b, true, offset) && !apartAcrossMotion(b, a, false, offsetB);
}

bool NiMovingPrimitives::FindMovingBoxContact(const NiBox& a, const NiPoint3& va, const NiBox& b,
                                              const NiPoint3& vb, float time, float& contactTime,
                                              NiPoint3& point)
{
    using namespace NiMovingPrimitivesDetail;
    const NiPoint3 d = b.m_kCenter - a.m_kCenter;
    const NiPoint3 w = vb - va;
    const NiPoint3 dEnd = d + w * time;
    float first = 0.0f;
    int deciding = 0;
    float side = 0.0f;
    for (int k = 0; k < 15; ++k)
    {
        const NiPoint3 axis = BoxPairAxis(a, b, k);
        const float r = ProjectedRadius(a, b, axis);
        const float s0 = axis * d;
        const float s1 = axis * dEnd;
        float t = 0.0f;
        float sigma = 0.0f;
        if (s0 > r)
        {
            if (s1 > r)
            {
                return false;
            }
            t = (r - s0) * time / (s1 - s0);
            sigma = 1.0f;
        }
        else if (s0 < -r)
        {
            if (s1 < -r)
            {
                return false;
            }
            t = (-r - s0) * time / (s1 - s0);
            sigma = -1.0f;
        }
        else
        {
            continue;
        }
        if (t > first)
        {
            first = t;
            deciding = k + 1;
            side = sigma;
        }
    }
    contactTime = first;
    if (deciding == 0)
    {
        return true;
    }
    const float t = first;
    const NiPoint3 ca = a.m_kCenter + va * t;
    const NiPoint3 cb = b.m_kCenter + vb * t;
    const NiPoint3 axis = BoxPairAxis(a, b, deciding - 1);
    if (deciding <= 3)
    {
        point = cb;
        for (int j = 0; j < 3; ++j)
        {
            point += b.m_akAxis[j] * (-side * Sign(axis * b.m_akAxis[j]) * b.m_afExtent[j]);
        }
        return true;
    }
    if (deciding <= 6)
    {
        point = ca;
        for (int i = 0; i < 3; ++i)
        {
            point += a.m_akAxis[i] * (side * Sign(a.m_akAxis[i] * axis) * a.m_afExtent[i]);
        }
        return true;
    }
    const int i = (deciding - 7) / 3;
    const int j = (deciding - 7) % 3;
    NiPoint3 x = NiPoint3::ZERO;
    NiPoint3 y = NiPoint3::ZERO;
    for (int k = 0; k < 3; ++k)
    {
        if (k != i)
        {
            x += a.m_akAxis[k] * (side * Sign(axis * a.m_akAxis[k]) * a.m_afExtent[k]);
        }
        if (k != j)
        {
            y += b.m_akAxis[k] * (-side * Sign(axis * b.m_akAxis[k]) * b.m_afExtent[k]);
        }
    }
    const float c = a.m_akAxis[i] * b.m_akAxis[j];
    const NiPoint3 dPrime = (cb + y) - (ca + x);
    const float denominator = 1.0f - c * c;
    float s = 0.0f;
    if (std::fabs(denominator) > 1e-6f)
    {
        s = (a.m_akAxis[i] * dPrime - c * (b.m_akAxis[j] * dPrime)) / denominator;
    }
    point = ca + x + a.m_akAxis[i] * s;
    return true;
}

NiMovingTrianglePair::NiMovingTrianglePair(const NiPoint3* a0, const NiPoint3* a1, const NiPoint3* a2,
                                           const NiPoint3& vb, const NiPoint3& va, const NiPoint3* b0,
                                           const NiPoint3* b1, const NiPoint3* b2)
    : m_apkA{a0, a1, a2}, m_apkB{b0, b1, b2}, m_kVA(va), m_kVB(vb), m_kW(vb - va), m_kD(*b0 - *a0),
      m_kE0(*a1 - *a0), m_kE1(*a2 - *a0), m_kF0(*b1 - *b0), m_kF1(*b2 - *b0)
{
    m_kN = m_kE0.Cross(m_kE1);
    m_kM = m_kF0.Cross(m_kF1);
}

bool NiMovingTrianglePair::Separates(const NiPoint3& axis, bool record)
{
    using namespace NiMovingPrimitivesDetail;
    Sorted a{{0.0f, axis * m_kE0, axis * m_kE1}, {0, 1, 2}};
    const float base = axis * m_kD;
    Sorted b{{base, base + axis * m_kF0, base + axis * m_kF1}, {0, 1, 2}};
    for (Sorted* sorted : {&a, &b})
    {
        for (int i = 1; i < 3; ++i)
        {
            for (int k = i; k > 0 && sorted->value[k] < sorted->value[k - 1]; --k)
            {
                std::swap(sorted->value[k], sorted->value[k - 1]);
                std::swap(sorted->vertex[k], sorted->vertex[k - 1]);
            }
        }
    }
    const float shift = (axis * m_kW) * m_fTime;
    float t = 0.0f;
    bool below = false;
    if (b.value[0] > a.value[2])
    {
        if (b.value[0] + shift > a.value[2])
        {
            return true;
        }
        t = (a.value[2] - b.value[0]) / (axis * m_kW);
    }
    else if (b.value[2] < a.value[0])
    {
        if (b.value[2] + shift < a.value[0])
        {
            return true;
        }
        t = (a.value[0] - b.value[2]) / (axis * m_kW);
        below = true;
    }
    else
    {
        return false;
    }
    if (record && t > m_fFirstContact)
    {
        m_fFirstContact = t;
        m_bRecorded = true;
        m_bBBelow = below;
        m_kSortedA = a;
        m_kSortedB = b;
    }
    return false;
}

bool NiMovingTrianglePair::FindsSeparatingAxis(bool record)
{
    using namespace NiMovingPrimitivesDetail;
    if (Separates(m_kN, record) || Separates(m_kM, record))
    {
        return true;
    }
    if (m_kN.Cross(m_kM).SqrLength() > kParallel)
    {
        const NiPoint3 edgesA[3] = {m_kE0, m_kE1, m_kE1 - m_kE0};
        const NiPoint3 edgesB[3] = {m_kF0, m_kF1, m_kF1 - m_kF0};
        for (const NiPoint3& ea : edgesA)
        {
            for (const NiPoint3& eb : edgesB)
            {
                if (Separates(ea.Cross(eb), record))
                {
                    return true;
                }
            }
        }
        return false;
    }
    const float speed = m_kN * m_kW;
    if (std::fabs(speed) > kParallel)
    {
        m_kD += m_kW * (-(m_kN * m_kD) / speed);
        m_kW = NiPoint3::ZERO;
    }
    const NiPoint3 inPlane[6] = {m_kM.Cross(m_kF0), m_kM.Cross(m_kF1), m_kM.Cross(m_kF1 - m_kF0),
                                 m_kN.Cross(m_kE0), m_kN.Cross(m_kE1), m_kN.Cross(m_kE1 - m_kE0)};
    for (const NiPoint3& axis : inPlane)
    {
        if (Separates(axis, record))
        {
            return true;
        }
    }
    return false;
}

bool NiMovingTrianglePair::Test(float time)
{
    m_fTime = time;
    const NiPoint3 d = m_kD;
    const NiPoint3 w = m_kW;
    const bool separated = FindsSeparatingAxis(false);
    m_kD = d;
    m_kW = w;
    return !separated;
}

bool NiMovingTrianglePair::Find(float time, float& contactTime, NiPoint3& point, NiPoint3& normalA,
                                NiPoint3& normalB)
{
    m_fTime = time;
    m_fFirstContact = 0.0f;
    m_bRecorded = false;
    if (FindsSeparatingAxis(true))
    {
        return false;
    }
    contactTime = m_fFirstContact;
    normalA = m_kN;
    normalA.Unitize();
    normalB = m_kM;
    normalB.Unitize();
    point = ComputeContactPoint();
    return true;
}

NiPoint3 NiMovingTrianglePair::ComputeContactPoint() const
{
    using namespace NiMovingPrimitivesDetail;
    if (!m_bRecorded)
    {
        const NiPoint3* const* smaller = m_kM.SqrLength() < m_kN.SqrLength() ? m_apkB : m_apkA;
        return (*smaller[0] + *smaller[1] + *smaller[2]) * kThird;
    }
    const float t = m_fFirstContact;
    NiPoint3 a[3];
    NiPoint3 b[3];
    for (int i = 0; i < 3; ++i)
    {
        a[i] = *m_apkA[i] + m_kVA * t;
        b[i] = *m_apkB[i] + m_kVB * t;
    }
    // The feature facing the other triangle: 1 vertex, 2 edge, 3 face; A faces B at its high end
    // when B lies above it.
    const Sorted& sa = m_kSortedA;
    const Sorted& sb = m_kSortedB;
    auto feature = [](const Sorted& s, bool high, int vertices[3])
    {
        const int e = high ? 2 : 0;
        const int m = 1;
        const int o = high ? 0 : 2;
        vertices[0] = s.vertex[e];
        vertices[1] = s.vertex[m];
        vertices[2] = s.vertex[o];
        if (s.value[e] != s.value[m])
        {
            return 1;
        }
        return s.value[m] != s.value[o] ? 2 : 3;
    };
    int va[3];
    int vb[3];
    const int fa = feature(sa, !m_bBBelow, va);
    const int fb = feature(sb, m_bBBelow, vb);
    if (fa == 1)
    {
        return a[va[0]];
    }
    if (fb == 1)
    {
        return b[vb[0]];
    }
    if (fa == 2 && fb == 2)
    {
        const NiPoint3& a1 = a[va[0]];
        const NiPoint3& a2 = a[va[1]];
        const NiPoint3 edge = a2 - a1;
        const float across = m_kM * edge;
        if (std::fabs(across) > kParallel)
        {
            return a1 + edge * ((m_kM * (b[0] - a1)) / across);
        }
        const NiPoint3& b1 = b[vb[0]];
        const NiPoint3& b2 = b[vb[1]];
        const float c = (b1 - a1) * edge;
        const float r = (b2 - a2) * edge;
        if (r >= c)
        {
            return c >= 0.0f ? b1 : a1;
        }
        return r >= 0.0f ? b2 : a1;
    }
    if (fa == 2)
    {
        return EdgeFacePoint(a[va[0]], a[va[1]], m_kN, b);
    }
    if (fb == 2)
    {
        return EdgeFacePoint(b[vb[0]], b[vb[1]], m_kM, a);
    }
    for (const NiPoint3& p : b)
    {
        if (InsideFace(p, a[0], a[1], a[2]))
        {
            return p;
        }
    }
    static constexpr int kEdges[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (const auto& ea : kEdges)
    {
        for (const auto& eb : kEdges)
        {
            NiPoint3 out;
            if (EdgesMeet(a[ea[0]], a[ea[1]], b[eb[0]], b[eb[1]], m_kN, out))
            {
                return out;
            }
        }
    }
    return a[0];
}
