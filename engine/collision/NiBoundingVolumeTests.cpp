// The pair and triangle tests of the bounding volumes and their dispatch tables.
#include "engine/collision/NiBoundingVolumeTests.h"

#include "engine/collision/NiBoxBV.h"
#include "engine/collision/NiCapsuleBV.h"
#include "engine/collision/NiContactTimeSearch.h"
#include "engine/collision/NiHalfSpaceBV.h"
#include "engine/collision/NiMovingPrimitives.h"
#include "engine/collision/NiSphereBV.h"
#include "engine/collision/NiSqrDistance.h"
#include "engine/collision/NiUnionBV.h"

#include <cmath>

namespace NiBoundingVolumeTestsDetail
{
constexpr float kFloatEpsilon = 1.1920929e-7f;
constexpr float kParallel = 0.999999f;
constexpr float kPlaneMargin = 0.001f;
constexpr float kThird = 0.33333334f;

using Tests = NiBoundingVolumeTests;

Tests::PairTest s_pairTests[Tests::kPairEntries] = {};
Tests::PairFind s_pairFinds[Tests::kPairEntries] = {};
Tests::TriangleTest s_triangleTests[Tests::kTriangleEntries] = {};
Tests::TriangleFind s_triangleFinds[Tests::kTriangleEntries] = {};
bool s_tablesExist = false;

NiPoint3 Unit(NiPoint3 v)
{
    v.Unitize();
    return v;
}

float Sign(float value)
{
    return value > 0.0f ? 1.0f : (value < 0.0f ? -1.0f : 0.0f);
}

const NiSphereBV& AsSphere(const NiBoundingVolume& v)
{
    return static_cast<const NiSphereBV&>(v);
}
const NiBoxBV& AsBox(const NiBoundingVolume& v)
{
    return static_cast<const NiBoxBV&>(v);
}
const NiCapsuleBV& AsCapsule(const NiBoundingVolume& v)
{
    return static_cast<const NiCapsuleBV&>(v);
}
const NiHalfSpaceBV& AsHalfSpace(const NiBoundingVolume& v)
{
    return static_cast<const NiHalfSpaceBV&>(v);
}
const NiUnionBV& AsUnion(const NiBoundingVolume& v)
{
    return static_cast<const NiUnionBV&>(v);
}

// Whether hit holds for a member of the union; the first member it holds for becomes the union's
// contact member.
template <class Hit> bool AnyMemberHits(const NiUnionBV& u, Hit&& hit)
{
    for (uint32_t i = 0; i < u.GetSize(); ++i)
    {
        const NiBoundingVolume* member = u.GetBoundingVolume(i);
        if (member != nullptr && hit(*member))
        {
            u.SetContactMemberIndex(i);
            return true;
        }
    }
    return false;
}

// The same over every pair of members of two unions, each union marking its member of the first
// pair that hits.
template <class Hit> bool AnyMemberPairHits(const NiUnionBV& ua, const NiUnionBV& ub, Hit&& hit)
{
    for (uint32_t i = 0; i < ua.GetSize(); ++i)
    {
        const NiBoundingVolume* ma = ua.GetBoundingVolume(i);
        for (uint32_t j = 0; ma != nullptr && j < ub.GetSize(); ++j)
        {
            const NiBoundingVolume* mb = ub.GetBoundingVolume(j);
            if (mb != nullptr && hit(*ma, *mb))
            {
                ua.SetContactMemberIndex(i);
                ub.SetContactMemberIndex(j);
                return true;
            }
        }
    }
    return false;
}

void WriteNormals(bool computeNormals, const NiPoint3& normalA, NiPoint3& outA, NiPoint3& outB)
{
    if (computeNormals)
    {
        outA = normalA;
        outB = -normalA;
    }
}

// ---- Sphere against sphere --------------------------------------------------------------------

bool SweptSpheresTouch(float time, const NiPoint3& ca, float ra, const NiPoint3& va, const NiPoint3& cb,
                       float rb, const NiPoint3& vb)
{
    const NiPoint3 d = cb - ca;
    const NiPoint3 w = vb - va;
    const float r = ra + rb;
    const float a = w * w;
    const float b = d * w;
    const float c = d * d;
    if (a > 0.0f && b <= 0.0f)
    {
        if (b >= -a * time)
        {
            return c * a - b * b <= r * r * a;
        }
        return r * r >= (2.0f * b + a * time) * time + c;
    }
    return c <= r * r;
}

bool TestSphereSphere(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                      const NiPoint3& vb)
{
    return SweptSpheresTouch(time, AsSphere(a).GetCenter(), AsSphere(a).GetRadius(), va,
                             AsSphere(b).GetCenter(), AsSphere(b).GetRadius(), vb);
}

bool FindSphereSphere(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                      const NiPoint3& vb, float& contactTime, NiPoint3& point, bool computeNormals,
                      NiPoint3& normalA, NiPoint3& normalB)
{
    const NiPoint3& ca = AsSphere(a).GetCenter();
    const NiPoint3& cb = AsSphere(b).GetCenter();
    const float ra = AsSphere(a).GetRadius();
    const float rb = AsSphere(b).GetRadius();
    const NiPoint3 d = cb - ca;
    const NiPoint3 w = vb - va;
    const float r = ra + rb;
    const float qa = w * w;
    const float qb = d * w;
    const float qc = d * d;
    if (qa > 0.0f && qb <= 0.0f)
    {
        if (qb < -qa * time && r * r + 1e-5f < (2.0f * qb + qa * time) * time + qc)
        {
            return false;
        }
        const float q = qb * qb - (qc - r * r) * qa;
        if (q < 0.0f)
        {
            return false;
        }
        if (qc - r * r <= 0.0f)
        {
            contactTime = 0.0f;
            point = (ca + cb) * 0.5f;
            WriteNormals(computeNormals, qc > kFloatEpsilon ? Unit(d) : NiPoint3::UNIT_X, normalA, normalB);
            return true;
        }
        float t = -(std::sqrt(q) + qb) / qa;
        t = t < 0.0f ? 0.0f : (t > time ? time : t);
        contactTime = t;
        const NiPoint3 offset = w * t + d;
        point = ca + va * t + offset * (ra / r);
        WriteNormals(computeNormals, Unit(offset), normalA, normalB);
        return true;
    }
    if (qc > r * r)
    {
        return false;
    }
    contactTime = 0.0f;
    if (vb.SqrLength() > va.SqrLength())
    {
        normalA = Unit(d);
        point = ca + normalA * ra;
    }
    else
    {
        normalA = Unit(-(ca - cb));
        point = cb - normalA * rb;
    }
    normalB = -normalA;
    return true;
}

// ---- Half-space against volumes ---------------------------------------------------------------

// Whether a point with the given reach, moving at relative normal speed s, touches the solid.
bool ReachesSolid(float distance, float reach, float s, float time)
{
    if (distance + reach >= 0.0f)
    {
        return true;
    }
    return s > 0.0f && distance + reach + s * time >= 0.0f;
}

float BoxReach(const NiBox& box, const NiPoint3& n)
{
    return std::fabs(box.m_akAxis[0] * n) * box.m_afExtent[0] +
           std::fabs(box.m_akAxis[1] * n) * box.m_afExtent[1] +
           std::fabs(box.m_akAxis[2] * n) * box.m_afExtent[2];
}

bool TestHalfSpaceSphere(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                         const NiPoint3& vb)
{
    const NiHalfSpaceBV& h = AsHalfSpace(a);
    const NiSphereBV& s = AsSphere(b);
    return ReachesSolid(h.GetNormal() * s.GetCenter() - h.GetConstant(), s.GetRadius(),
                        h.GetNormal() * (vb - va), time);
}

bool TestHalfSpaceBox(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                      const NiPoint3& vb)
{
    const NiHalfSpaceBV& h = AsHalfSpace(a);
    const NiBox& box = AsBox(b).GetBox();
    return ReachesSolid(h.GetNormal() * box.m_kCenter - h.GetConstant(), BoxReach(box, h.GetNormal()),
                        h.GetNormal() * (vb - va), time);
}

bool TestHalfSpaceCapsule(float time, const NiBoundingVolume& a, const NiPoint3& va,
                          const NiBoundingVolume& b, const NiPoint3& vb)
{
    const NiHalfSpaceBV& h = AsHalfSpace(a);
    const NiCapsuleBV& c = AsCapsule(b);
    const NiSegment& seg = c.GetSegment();
    const float s = h.GetNormal() * (vb - va);
    const NiPoint3& n = h.GetNormal();
    return ReachesSolid(n * seg.m_kOrigin - h.GetConstant(), c.GetRadius(), s, time) ||
           ReachesSolid(n * (seg.m_kOrigin + seg.m_kDirection) - h.GetConstant(), c.GetRadius(), s, time);
}

bool TestHalfSpaceHalfSpace(float time, const NiBoundingVolume& a, const NiPoint3& va,
                            const NiBoundingVolume& b, const NiPoint3& vb)
{
    const NiHalfSpaceBV& ha = AsHalfSpace(a);
    const NiHalfSpaceBV& hb = AsHalfSpace(b);
    if (ha.GetNormal() * hb.GetNormal() > -kParallel)
    {
        return true;
    }
    if (ha.GetConstant() <= -hb.GetConstant())
    {
        return true;
    }
    const float s = ha.GetNormal() * (vb - va);
    return s > 0.0f && ha.GetConstant() <= s * time - hb.GetConstant();
}

bool FindHalfSpaceSphere(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                         const NiPoint3& vb, float& contactTime, NiPoint3& point, bool computeNormals,
                         NiPoint3& normalA, NiPoint3& normalB)
{
    const NiHalfSpaceBV& h = AsHalfSpace(a);
    const NiSphereBV& sphere = AsSphere(b);
    const NiPoint3& n = h.GetNormal();
    const float r = sphere.GetRadius();
    const float f = n * sphere.GetCenter() - h.GetConstant();
    if (f >= -r)
    {
        contactTime = 0.0f;
        point = sphere.GetCenter() - n * f;
    }
    else
    {
        const float s = n * (vb - va);
        if (!(s > 0.0f && -r <= s * time + f))
        {
            return false;
        }
        contactTime = -(r + f) / s;
        point = sphere.GetCenter() + vb * contactTime + n * r;
    }
    WriteNormals(computeNormals, -n, normalA, normalB);
    return true;
}

bool FindHalfSpaceBox(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                      const NiPoint3& vb, float& contactTime, NiPoint3& point, bool computeNormals,
                      NiPoint3& normalA, NiPoint3& normalB)
{
    const NiHalfSpaceBV& h = AsHalfSpace(a);
    const NiBox& box = AsBox(b).GetBox();
    const NiPoint3& n = h.GetNormal();
    const float f = n * box.m_kCenter - h.GetConstant();
    const float r = BoxReach(box, n);
    const float s = n * (vb - va);
    if (!ReachesSolid(f, r, s, time))
    {
        return false;
    }
    if (f + r >= 0.0f)
    {
        contactTime = 0.0f;
        point = box.m_kCenter - n * f;
    }
    else
    {
        contactTime = -(f + r) / s;
        point = box.m_kCenter + vb * contactTime;
        for (int i = 0; i < 3; ++i)
        {
            const float weighted = (box.m_akAxis[i] * n) * box.m_afExtent[i];
            if (std::fabs(weighted) > 0.001f)
            {
                // Toward the solid, which lies along +n.
                point += box.m_akAxis[i] * (Sign(weighted) * box.m_afExtent[i]);
            }
        }
    }
    WriteNormals(computeNormals, -n, normalA, normalB);
    return true;
}

bool FindHalfSpaceCapsule(float time, const NiBoundingVolume& a, const NiPoint3& va,
                          const NiBoundingVolume& b, const NiPoint3& vb, float& contactTime, NiPoint3& point,
                          bool computeNormals, NiPoint3& normalA, NiPoint3& normalB)
{
    const NiHalfSpaceBV& hs = AsHalfSpace(a);
    const NiCapsuleBV& capsule = AsCapsule(b);
    const NiPoint3& n = hs.GetNormal();
    const float k = hs.GetConstant();
    const float r = capsule.GetRadius();
    const NiPoint3& start = capsule.GetSegment().m_kOrigin;
    const NiPoint3& dir = capsule.GetSegment().m_kDirection;
    const float h = n * start - k;
    const float d = n * (start + dir) - k;
    if ((h > 0.0f && d < 0.0f) || (h < 0.0f && d > 0.0f))
    {
        contactTime = 0.0f;
        point = start + dir * (h / (h - d));
    }
    else if (h >= -r)
    {
        const NiPoint3 p = d >= -r ? capsule.GetCenter() : start;
        contactTime = 0.0f;
        point = p - n * (n * p - k);
    }
    else if (d >= -r)
    {
        const NiPoint3 p = start + dir;
        contactTime = 0.0f;
        point = p - n * (n * p - k);
    }
    else
    {
        const float s = n * (vb - va);
        if (s <= 0.0f || (h < -(s * time + r) && d < -(s * time + r)))
        {
            return false;
        }
        if (h > d + 1e-6f)
        {
            contactTime = -(r + h) / s;
            point = start + vb * contactTime + n * r;
        }
        else if (d > h + 1e-6f)
        {
            contactTime = -(r + d) / s;
            point = (start + dir) + vb * contactTime + n * r;
        }
        else
        {
            contactTime = -(r + d) / s;
            point = (start + dir * 0.5f) + vb * contactTime + n * r;
        }
    }
    WriteNormals(computeNormals, -n, normalA, normalB);
    return true;
}

bool FindHalfSpaceHalfSpace(float time, const NiBoundingVolume& a, const NiPoint3& va,
                            const NiBoundingVolume& b, const NiPoint3& vb, float& contactTime,
                            NiPoint3& point, bool computeNormals, NiPoint3& normalA, NiPoint3& normalB)
{
    const NiHalfSpaceBV& ha = AsHalfSpace(a);
    const NiHalfSpaceBV& hb = AsHalfSpace(b);
    const NiPoint3& na = ha.GetNormal();
    const NiPoint3& nb = hb.GetNormal();
    const float ka = ha.GetConstant();
    const float kb = hb.GetConstant();
    const float e = na * nb;
    if (e > -kParallel)
    {
        const float denominator = 1.0f - e * e;
        contactTime = 0.0f;
        point = na * ((ka - kb * e) / denominator) + nb * ((kb - ka * e) / denominator);
        if (computeNormals)
        {
            normalA = -na;
            normalB = -nb;
        }
        return true;
    }
    if (ka <= -kb)
    {
        contactTime = 0.0f;
        point = na * (ka - kb);
    }
    else
    {
        const float s = na * (vb - va);
        if (!(s > 0.0f && ka <= s * time - kb))
        {
            return false;
        }
        contactTime = (ka + kb) / s;
        point = na * ka + va * contactTime;
    }
    if (computeNormals)
    {
        normalA = nb;
        normalB = na;
    }
    return true;
}

// ---- Boxes ------------------------------------------------------------------------------------

bool CenterInBox(const NiPoint3& point, const NiBox& box)
{
    const NiPoint3 d = point - box.m_kCenter;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(d * box.m_akAxis[i]) > box.m_afExtent[i])
        {
            return false;
        }
    }
    return true;
}

NiBox MovedBox(const NiBox& box, const NiPoint3& offset)
{
    NiBox moved = box;
    moved.m_kCenter += offset;
    return moved;
}

// Keeps a point already within 0.01 of the box; else snaps the coordinates beyond 99% of a
// half-extent onto that face.
NiPoint3 DrawIntoBox(const NiPoint3& point, const NiBox& box)
{
    float b0 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    if (NiSqrDistance::Compute(point, box, b0, b1, b2) <= 0.0001f)
    {
        return point;
    }
    const NiPoint3 d = point - box.m_kCenter;
    NiPoint3 result = box.m_kCenter;
    for (int i = 0; i < 3; ++i)
    {
        float u = d * box.m_akAxis[i];
        if (std::fabs(u) > 0.99f * box.m_afExtent[i])
        {
            u = Sign(u) * box.m_afExtent[i];
        }
        result += box.m_akAxis[i] * u;
    }
    return result;
}

bool TestBoxBox(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                const NiPoint3& vb)
{
    return NiMovingPrimitives::TestMovingBoxes(AsBox(a).GetBox(), va, AsBox(b).GetBox(), vb, time);
}

bool FindBoxBox(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                const NiPoint3& vb, float& contactTime, NiPoint3& point, bool computeNormals,
                NiPoint3& normalA, NiPoint3& normalB)
{
    const NiBox& ba = AsBox(a).GetBox();
    const NiBox& bb = AsBox(b).GetBox();
    const NiPoint3 d = bb.m_kCenter - ba.m_kCenter;
    const NiPoint3 w = vb - va;
    const NiPoint3 dEnd = d + w * time;
    int candidate = -1;
    float candidateTime = 0.0f;
    float side = 0.0f;
    for (int k = 0; k < 15; ++k)
    {
        const NiPoint3 axis = NiMovingPrimitives::BoxPairAxis(ba, bb, k);
        const float r = NiMovingPrimitives::ProjectedRadius(ba, bb, axis);
        const float p0 = d * axis;
        const float p1 = dEnd * axis;
        float t = 0.0f;
        float s = 0.0f;
        if (r < p0)
        {
            if (r < p1)
            {
                return false;
            }
            t = (r - p0) * time / (p1 - p0);
            s = 1.0f;
        }
        else if (p0 < -r)
        {
            if (-r > p1)
            {
                return false;
            }
            t = -(p0 + r) * time / (p1 - p0);
            s = -1.0f;
        }
        else
        {
            continue;
        }
        if ((candidate < 0 && t > kFloatEpsilon) || (candidate >= 0 && t > candidateTime + kFloatEpsilon))
        {
            candidate = k;
            candidateTime = t;
            side = s;
        }
    }
    if (candidate < 0)
    {
        contactTime = 0.0f;
        point = (ba.m_kCenter + bb.m_kCenter) * 0.5f;
        if (computeNormals)
        {
            const NiPoint3 n = point - ba.m_kCenter;
            WriteNormals(true, n.SqrLength() > kFloatEpsilon ? Unit(n) : NiPoint3::UNIT_X, normalA, normalB);
        }
        return true;
    }
    const float t = candidateTime;
    const NiBox movedA = MovedBox(ba, va * t);
    const NiBox movedB = MovedBox(bb, vb * t);
    const NiPoint3 axis = NiMovingPrimitives::BoxPairAxis(ba, bb, candidate);
    NiPoint3 normal;
    if (candidate < 6)
    {
        normal = axis * side;
        if (candidate >= 3)
        {
            // A's vertex furthest toward B.
            point = movedA.m_kCenter;
            for (int i = 0; i < 3; ++i)
            {
                point += ba.m_akAxis[i] * (Sign(side * (ba.m_akAxis[i] * axis)) * ba.m_afExtent[i]);
            }
        }
        else
        {
            // B's vertex furthest toward A.
            point = movedB.m_kCenter;
            for (int j = 0; j < 3; ++j)
            {
                point -= bb.m_akAxis[j] * (Sign(side * (bb.m_akAxis[j] * axis)) * bb.m_afExtent[j]);
            }
        }
    }
    else
    {
        const int i = (candidate - 6) / 3;
        const int j = (candidate - 6) % 3;
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        const int j1 = (j + 1) % 3;
        const int j2 = (j + 2) % 3;
        float c[3][3];
        for (int k = 0; k < 3; ++k)
        {
            for (int l = 0; l < 3; ++l)
            {
                c[k][l] = ba.m_akAxis[k] * bb.m_akAxis[l];
            }
        }
        const float h = side;
        float x[3];
        float y[3];
        x[i1] = -Sign(c[i2][j]) * h * ba.m_afExtent[i1];
        x[i2] = Sign(c[i1][j]) * h * ba.m_afExtent[i2];
        y[j1] = -Sign(c[i][j2]) * h * bb.m_afExtent[j1];
        y[j2] = Sign(c[i][j1]) * h * bb.m_afExtent[j2];
        const NiPoint3 dt = d + w * t;
        const float denominator = 1.0f - c[i][j] * c[i][j];
        x[i] = 0.0f;
        if (std::fabs(denominator) > 1e-6f)
        {
            x[i] =
                (ba.m_akAxis[i] * dt + c[i][j] * (x[i1] * c[i1][j] + x[i2] * c[i2][j] - bb.m_akAxis[j] * dt) +
                 y[j1] * c[i][j1] + y[j2] * c[i][j2]) /
                denominator;
        }
        point = movedA.m_kCenter + ba.m_akAxis[i] * x[i] + ba.m_akAxis[i1] * x[i1] + ba.m_akAxis[i2] * x[i2];
        normal = axis * h;
        const float length = normal.SqrLength();
        if (length <= kFloatEpsilon)
        {
            normal = NiPoint3::UNIT_X;
        }
        else if (std::fabs(length - 1.0f) > kFloatEpsilon)
        {
            normal.Unitize();
        }
    }
    point = DrawIntoBox(DrawIntoBox(point, movedA), movedB);
    contactTime = t;
    WriteNormals(computeNormals, normal, normalA, normalB);
    return true;
}

bool TestBoxSphere(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                   const NiPoint3& vb)
{
    const NiBox& box = AsBox(a).GetBox();
    const NiSphereBV& sphere = AsSphere(b);
    if (CenterInBox(sphere.GetCenter(), box))
    {
        return true;
    }
    const NiPoint3 w = vb - va;
    float b0 = 0.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float distance = 0.0f;
    if (w == NiPoint3::ZERO)
    {
        distance = NiSqrDistance::Compute(sphere.GetCenter(), box, b0, b1, b2);
    }
    else
    {
        float s = 0.0f;
        distance = NiSqrDistance::Compute(NiSegment{sphere.GetCenter(), w * time}, box, s, b0, b1, b2);
    }
    return distance <= sphere.GetRadius() * sphere.GetRadius();
}

bool Touches(const NiContactTimeSearch& search)
{
    const NiContactTimeSearch::State state = search.GetState();
    return state == NiContactTimeSearch::CONTACT || state == NiContactTimeSearch::PENETRATING;
}

// Runs the search with v1 moving its first volume and v2 its second, and reports the contact it found.
bool RunSearch(NiContactTimeSearch& search, const NiPoint3& v1, const NiPoint3& v2, float& contactTime,
               NiPoint3& point, bool computeNormals, NiPoint3& normalA, NiPoint3& normalB)
{
    search.FindContact(v1, v2);
    if (!Touches(search))
    {
        return false;
    }
    contactTime = search.GetContactTime();
    point = search.GetContactPoint();
    WriteNormals(computeNormals, search.GetContactNormal(), normalA, normalB);
    return true;
}

bool FindBoxSphere(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                   const NiPoint3& vb, float& contactTime, NiPoint3& point, bool computeNormals,
                   NiPoint3& normalA, NiPoint3& normalB)
{
    NiBoxSphereContactSearch search(AsBox(a).GetBox(), AsSphere(b).GetSphere(), time);
    return RunSearch(search, va, vb, contactTime, point, computeNormals, normalA, normalB);
}

bool TestBoxCapsule(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                    const NiPoint3& vb)
{
    if (CenterInBox(AsCapsule(b).GetCenter(), AsBox(a).GetBox()))
    {
        return true;
    }
    NiBoxCapsuleContactSearch search(AsBox(a).GetBox(), AsCapsule(b).GetCapsule(), time);
    search.FindContact(va, vb);
    return Touches(search);
}

bool FindBoxCapsule(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                    const NiPoint3& vb, float& contactTime, NiPoint3& point, bool computeNormals,
                    NiPoint3& normalA, NiPoint3& normalB)
{
    NiBoxCapsuleContactSearch search(AsBox(a).GetBox(), AsCapsule(b).GetCapsule(), time);
    return RunSearch(search, va, vb, contactTime, point, computeNormals, normalA, normalB);
}

// ---- Capsules ---------------------------------------------------------------------------------

bool TestCapsuleSphere(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                       const NiPoint3& vb)
{
    const NiCapsuleBV& capsule = AsCapsule(a);
    const NiSphereBV& sphere = AsSphere(b);
    const NiPoint3 w = vb - va;
    float s0 = 0.0f;
    float s1 = 0.0f;
    const float distance =
        w == NiPoint3::ZERO
            ? NiSqrDistance::Compute(sphere.GetCenter(), capsule.GetSegment(), s0)
            : NiSqrDistance::Compute(capsule.GetSegment(), NiSegment{sphere.GetCenter(), w * time}, s0, s1);
    const float r = capsule.GetRadius() + sphere.GetRadius();
    return distance <= r * r;
}

bool FindCapsuleSphere(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                       const NiPoint3& vb, float& contactTime, NiPoint3& point, bool computeNormals,
                       NiPoint3& normalA, NiPoint3& normalB)
{
    NiCapsuleSphereContactSearch search(AsCapsule(a).GetCapsule(), AsSphere(b).GetSphere(), time);
    return RunSearch(search, va, vb, contactTime, point, computeNormals, normalA, normalB);
}

bool TestCapsuleCapsule(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                        const NiPoint3& vb)
{
    const NiCapsuleBV& ca = AsCapsule(a);
    const NiCapsuleBV& cb = AsCapsule(b);
    const NiPoint3 w = vb - va;
    float r0 = 0.0f;
    float s0 = 0.0f;
    float t0 = 0.0f;
    const NiSegment& segB = cb.GetSegment();
    const float distance =
        w == NiPoint3::ZERO
            ? NiSqrDistance::Compute(ca.GetSegment(), segB, r0, s0)
            : NiSqrDistance::Compute(
                  ca.GetSegment(), NiParallelogram{segB.m_kOrigin, segB.m_kDirection, w * time}, r0, s0, t0);
    const float r = ca.GetRadius() + cb.GetRadius();
    return distance <= r * r;
}

bool FindCapsuleCapsule(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                        const NiPoint3& vb, float& contactTime, NiPoint3& point, bool computeNormals,
                        NiPoint3& normalA, NiPoint3& normalB)
{
    NiCapsuleCapsuleContactSearch search(AsCapsule(a).GetCapsule(), AsCapsule(b).GetCapsule(), time);
    return RunSearch(search, va, vb, contactTime, point, computeNormals, normalA, normalB);
}

// ---- Unions -----------------------------------------------------------------------------------

bool TestUnionVolume(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                     const NiPoint3& vb)
{
    return AnyMemberHits(AsUnion(a), [&](const NiBoundingVolume& member)
                         { return Tests::TestBoundingVolumes(time, member, va, b, vb); });
}

bool FindUnionVolume(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                     const NiPoint3& vb, float& contactTime, NiPoint3& point, bool computeNormals,
                     NiPoint3& normalA, NiPoint3& normalB)
{
    return AnyMemberHits(AsUnion(a),
                         [&](const NiBoundingVolume& member)
                         {
                             return Tests::FindBoundingVolumes(time, member, va, b, vb, contactTime, point,
                                                               computeNormals, normalA, normalB);
                         });
}

bool TestUnionUnion(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                    const NiPoint3& vb)
{
    return AnyMemberPairHits(AsUnion(a), AsUnion(b),
                             [&](const NiBoundingVolume& ma, const NiBoundingVolume& mb)
                             { return Tests::TestBoundingVolumes(time, ma, va, mb, vb); });
}

bool FindUnionUnion(float time, const NiBoundingVolume& a, const NiPoint3& va, const NiBoundingVolume& b,
                    const NiPoint3& vb, float& contactTime, NiPoint3& point, bool computeNormals,
                    NiPoint3& normalA, NiPoint3& normalB)
{
    return AnyMemberPairHits(AsUnion(a), AsUnion(b),
                             [&](const NiBoundingVolume& ma, const NiBoundingVolume& mb)
                             {
                                 return Tests::FindBoundingVolumes(time, ma, va, mb, vb, contactTime, point,
                                                                   computeNormals, normalA, normalB);
                             });
}

// ---- Volumes against triangles ----------------------------------------------------------------

NiTrigon MakeTrigon(const NiPoint3* p0, const NiPoint3* p1, const NiPoint3* p2)
{
    return NiTrigon{*p0, *p1 - *p0, *p2 - *p0};
}

// Whether a sphere of the given radius at centre stays on one side of the triangle's plane.
bool StaysOffPlane(const NiTrigon& tri, const NiPoint3& center, float radius, const NiPoint3& w, float time)
{
    const NiPoint3 n = Unit(tri.m_kEdge0.Cross(tri.m_kEdge1));
    const float d0 = n * (center - tri.m_kOrigin);
    const float d1 = d0 + (n * w) * time;
    const float reach = radius + kPlaneMargin;
    return (d0 > reach && d1 > reach) || (d0 < -reach && d1 < -reach);
}

bool TestSphereTriangle(float time, const NiBoundingVolume& volume, const NiPoint3& velocity,
                        const NiPoint3* p0, const NiPoint3* p1, const NiPoint3* p2,
                        const NiPoint3& triangleVelocity)
{
    const NiSphereBV& sphere = AsSphere(volume);
    const NiTrigon tri = MakeTrigon(p0, p1, p2);
    const NiPoint3 w = velocity - triangleVelocity;
    float r = 0.0f;
    float s = 0.0f;
    float t = 0.0f;
    const float distance =
        w == NiPoint3::ZERO ? NiSqrDistance::Compute(sphere.GetCenter(), tri, s, t)
                            : NiSqrDistance::Compute(NiSegment{sphere.GetCenter(), w * time}, tri, r, s, t);
    return distance <= sphere.GetRadius() * sphere.GetRadius();
}

bool FindSphereTriangle(float time, const NiBoundingVolume& volume, const NiPoint3& velocity,
                        const NiPoint3* p0, const NiPoint3* p1, const NiPoint3* p2,
                        const NiPoint3& triangleVelocity, float& contactTime, NiPoint3& point,
                        bool computeNormals, NiPoint3& volumeNormal, NiPoint3& triangleNormal)
{
    const NiSphereBV& sphere = AsSphere(volume);
    const NiTrigon tri = MakeTrigon(p0, p1, p2);
    const float radius = sphere.GetRadius();
    float s = 0.0f;
    float t = 0.0f;
    if (NiSqrDistance::Compute(sphere.GetCenter(), tri, s, t) <= radius * radius)
    {
        contactTime = 0.0f;
        point = tri.PointAt(s, t);
        if (computeNormals)
        {
            triangleNormal = Unit(tri.m_kEdge0.Cross(tri.m_kEdge1));
            volumeNormal = -triangleNormal;
        }
        return true;
    }
    const NiPoint3 w = velocity - triangleVelocity;
    if (w.SqrLength() * time <= 1e-5f || StaysOffPlane(tri, sphere.GetCenter(), radius, w, time))
    {
        return false;
    }
    NiSphereTriangleContactSearch search(*p0, *p1, sphere.GetSphere(), time, *p2);
    return RunSearch(search, velocity, triangleVelocity, contactTime, point, computeNormals, volumeNormal,
                     triangleNormal);
}

bool TestCapsuleTriangle(float time, const NiBoundingVolume& volume, const NiPoint3& velocity,
                         const NiPoint3* p0, const NiPoint3* p1, const NiPoint3* p2,
                         const NiPoint3& triangleVelocity)
{
    const NiCapsuleBV& capsule = AsCapsule(volume);
    const NiTrigon tri = MakeTrigon(p0, p1, p2);
    const NiPoint3 w = velocity - triangleVelocity;
    const float outer = capsule.GetRadius() > capsule.GetExtent() ? capsule.GetRadius() : capsule.GetExtent();
    if (StaysOffPlane(tri, capsule.GetCenter(), outer, w, time))
    {
        return false;
    }
    const NiSegment& seg = capsule.GetSegment();
    float r = 0.0f;
    float s0 = 0.0f;
    float t0 = 0.0f;
    float s1 = 0.0f;
    float t1 = 0.0f;
    const float distance =
        w == NiPoint3::ZERO
            ? NiSqrDistance::Compute(seg, tri, r, s0, t0)
            : NiSqrDistance::Compute(tri, NiParallelogram{seg.m_kOrigin, seg.m_kDirection, w * time}, s0, t0,
                                     s1, t1);
    return distance <= capsule.GetRadius() * capsule.GetRadius();
}

bool FindCapsuleTriangle(float time, const NiBoundingVolume& volume, const NiPoint3& velocity,
                         const NiPoint3* p0, const NiPoint3* p1, const NiPoint3* p2,
                         const NiPoint3& triangleVelocity, float& contactTime, NiPoint3& point,
                         bool computeNormals, NiPoint3& volumeNormal, NiPoint3& triangleNormal)
{
    NiCapsuleTriangleContactSearch search(*p0, *p1, AsCapsule(volume).GetCapsule(), time, *p2);
    return RunSearch(search, velocity, triangleVelocity, contactTime, point, computeNormals, volumeNormal,
                     triangleNormal);
}

// Axis k of the box-triangle separating axes: the triangle normal, the box axes, then box axis i
// crossed with triangle edge j.
NiPoint3 BoxTriangleAxis(const NiBox& box, const NiPoint3 edges[3], const NiPoint3& normal, int k)
{
    if (k == 0)
    {
        return normal;
    }
    if (k < 4)
    {
        return box.m_akAxis[k - 1];
    }
    return box.m_akAxis[(k - 4) / 3].Cross(edges[(k - 4) % 3]);
}

struct BoxTriangleProjection
{
    float radius;
    float low0;
    float high0;
    float low1;
    float high1;
};

BoxTriangleProjection ProjectBoxTriangle(const NiBox& box, const NiPoint3* const vertices[3],
                                         const NiPoint3& axis, const NiPoint3& shift)
{
    BoxTriangleProjection p{};
    p.radius = std::fabs(box.m_akAxis[0] * axis) * box.m_afExtent[0] +
               std::fabs(box.m_akAxis[1] * axis) * box.m_afExtent[1] +
               std::fabs(box.m_akAxis[2] * axis) * box.m_afExtent[2];
    p.low0 = p.high0 = (*vertices[0] - box.m_kCenter) * axis;
    for (int i = 1; i < 3; ++i)
    {
        const float q = (*vertices[i] - box.m_kCenter) * axis;
        p.low0 = q < p.low0 ? q : p.low0;
        p.high0 = q > p.high0 ? q : p.high0;
    }
    const float speed = shift * axis;
    p.low1 = p.low0 + speed;
    p.high1 = p.high0 + speed;
    return p;
}

bool TestBoxTriangle(float time, const NiBoundingVolume& volume, const NiPoint3& velocity, const NiPoint3* p0,
                     const NiPoint3* p1, const NiPoint3* p2, const NiPoint3& triangleVelocity)
{
    const NiBox& box = AsBox(volume).GetBox();
    const NiPoint3* const vertices[3] = {p0, p1, p2};
    const NiPoint3 edges[3] = {*p1 - *p0, *p2 - *p0, *p2 - *p1};
    const NiPoint3 normal = edges[0].Cross(edges[1]);
    const NiPoint3 shift = (triangleVelocity - velocity) * time;
    for (int k = 0; k < 13; ++k)
    {
        const BoxTriangleProjection p =
            ProjectBoxTriangle(box, vertices, BoxTriangleAxis(box, edges, normal, k), shift);
        if ((p.low0 > p.radius && p.low1 > p.radius) || (p.high0 < -p.radius && p.high1 < -p.radius))
        {
            return false;
        }
    }
    return true;
}

bool FindBoxTriangle(float time, const NiBoundingVolume& volume, const NiPoint3& velocity, const NiPoint3* p0,
                     const NiPoint3* p1, const NiPoint3* p2, const NiPoint3& triangleVelocity,
                     float& contactTime, NiPoint3& point, bool computeNormals, NiPoint3& volumeNormal,
                     NiPoint3& triangleNormal)
{
    const NiBox& box = AsBox(volume).GetBox();
    const NiPoint3* const vertices[3] = {p0, p1, p2};
    const NiPoint3 edges[3] = {*p1 - *p0, *p2 - *p0, *p2 - *p1};
    const NiPoint3 normal = edges[0].Cross(edges[1]);
    const NiPoint3 shift = (triangleVelocity - velocity) * time;
    int candidate = -1;
    float candidateTime = 0.0f;
    float side = 0.0f;
    for (int k = 0; k < 13; ++k)
    {
        const BoxTriangleProjection p =
            ProjectBoxTriangle(box, vertices, BoxTriangleAxis(box, edges, normal, k), shift);
        float t = 0.0f;
        float s = 0.0f;
        if (p.low0 > p.radius)
        {
            if (p.low1 > p.radius)
            {
                return false;
            }
            t = (p.radius - p.low0) * time / (p.low1 - p.low0);
            s = 1.0f;
        }
        else if (p.high0 < -p.radius)
        {
            if (p.high1 < -p.radius)
            {
                return false;
            }
            t = (-p.radius - p.high0) * time / (p.high1 - p.high0);
            s = -1.0f;
        }
        else
        {
            continue;
        }
        if ((candidate < 0 && t > kFloatEpsilon) || (candidate >= 0 && t > candidateTime + kFloatEpsilon))
        {
            candidate = k;
            candidateTime = t;
            side = s;
        }
    }
    if (candidate < 0)
    {
        contactTime = 0.0f;
        point = (box.m_kCenter + (*p0 + *p1 + *p2) * kThird) * 0.5f;
        if (computeNormals)
        {
            const NiPoint3 n = point - box.m_kCenter;
            WriteNormals(true, n.SqrLength() > kFloatEpsilon ? Unit(n) : NiPoint3::UNIT_X, volumeNormal,
                         triangleNormal);
        }
        return true;
    }
    const float t = candidateTime;
    const NiPoint3 axis = BoxTriangleAxis(box, edges, normal, candidate);
    if (candidate == 0)
    {
        // The box's vertex furthest toward the triangle's face.
        point = box.m_kCenter + velocity * t;
        for (int i = 0; i < 3; ++i)
        {
            point += box.m_akAxis[i] * (Sign(side * (box.m_akAxis[i] * axis)) * box.m_afExtent[i]);
        }
    }
    else
    {
        // The triangle's vertex furthest toward the box.
        int best = 0;
        float bestValue = side * (*vertices[0] * axis);
        for (int i = 1; i < 3; ++i)
        {
            const float value = side * (*vertices[i] * axis);
            if (value < bestValue)
            {
                best = i;
                bestValue = value;
            }
        }
        point = *vertices[best] + triangleVelocity * t;
    }
    contactTime = t;
    WriteNormals(computeNormals, Unit(axis * side), volumeNormal, triangleNormal);
    return true;
}

bool TestHalfSpaceTriangle(float time, const NiBoundingVolume& volume, const NiPoint3& velocity,
                           const NiPoint3* p0, const NiPoint3* p1, const NiPoint3* p2,
                           const NiPoint3& triangleVelocity)
{
    const NiHalfSpaceBV& h = AsHalfSpace(volume);
    const float s = h.GetNormal() * (triangleVelocity - velocity);
    for (const NiPoint3* p : {p0, p1, p2})
    {
        if (ReachesSolid(h.GetNormal() * *p - h.GetConstant(), 0.0f, s, time))
        {
            return true;
        }
    }
    return false;
}

bool FindHalfSpaceTriangle(float time, const NiBoundingVolume& volume, const NiPoint3& velocity,
                           const NiPoint3* p0, const NiPoint3* p1, const NiPoint3* p2,
                           const NiPoint3& triangleVelocity, float& contactTime, NiPoint3& point,
                           bool computeNormals, NiPoint3& volumeNormal, NiPoint3& triangleNormal)
{
    const NiHalfSpaceBV& h = AsHalfSpace(volume);
    const NiPoint3& n = h.GetNormal();
    // The vertex deepest toward the solid reaches it first.
    const NiPoint3* deepest = p0;
    float f = n * *p0 - h.GetConstant();
    for (const NiPoint3* p : {p1, p2})
    {
        const float g = n * *p - h.GetConstant();
        if (g > f)
        {
            f = g;
            deepest = p;
        }
    }
    if (f >= 0.0f)
    {
        contactTime = 0.0f;
        point = *deepest;
    }
    else
    {
        const float s = n * (triangleVelocity - velocity);
        if (!(s > 0.0f && f + s * time >= 0.0f))
        {
            return false;
        }
        contactTime = -f / s;
        point = *deepest + triangleVelocity * contactTime;
    }
    WriteNormals(computeNormals, -n, volumeNormal, triangleNormal);
    return true;
}

bool TestUnionTriangle(float time, const NiBoundingVolume& volume, const NiPoint3& velocity,
                       const NiPoint3* p0, const NiPoint3* p1, const NiPoint3* p2,
                       const NiPoint3& triangleVelocity)
{
    return AnyMemberHits(
        AsUnion(volume), [&](const NiBoundingVolume& member)
        { return Tests::TestVolumeTriangle(time, member, velocity, p0, p1, p2, triangleVelocity); });
}

bool FindUnionTriangle(float time, const NiBoundingVolume& volume, const NiPoint3& velocity,
                       const NiPoint3* p0, const NiPoint3* p1, const NiPoint3* p2,
                       const NiPoint3& triangleVelocity, float& contactTime, NiPoint3& point,
                       bool computeNormals, NiPoint3& volumeNormal, NiPoint3& triangleNormal)
{
    return AnyMemberHits(AsUnion(volume),
                         [&](const NiBoundingVolume& member)
                         {
                             return Tests::FindVolumeTriangle(time, member, velocity, p0, p1, p2,
                                                              triangleVelocity, contactTime, point,
                                                              computeNormals, volumeNormal, triangleNormal);
                         });
}

uint32_t Index(int32_t a, int32_t b)
{
    return static_cast<uint32_t>(a * NiBoundingVolume::BV_MAX + b);
}

bool ValidCode(int32_t code)
{
    return code >= 0 && code < NiBoundingVolume::BV_MAX;
}
} // namespace NiBoundingVolumeTestsDetail

void NiBoundingVolumeTests::CreateTables()
{
    using namespace NiBoundingVolumeTestsDetail;
    using BV = NiBoundingVolume;
    DestroyTables();
    s_pairTests[Index(BV::SPHERE_BV, BV::SPHERE_BV)] = TestSphereSphere;
    s_pairFinds[Index(BV::SPHERE_BV, BV::SPHERE_BV)] = FindSphereSphere;
    s_pairTests[Index(BV::BOX_BV, BV::SPHERE_BV)] = TestBoxSphere;
    s_pairFinds[Index(BV::BOX_BV, BV::SPHERE_BV)] = FindBoxSphere;
    s_pairTests[Index(BV::BOX_BV, BV::BOX_BV)] = TestBoxBox;
    s_pairFinds[Index(BV::BOX_BV, BV::BOX_BV)] = FindBoxBox;
    s_pairTests[Index(BV::BOX_BV, BV::CAPSULE_BV)] = TestBoxCapsule;
    s_pairFinds[Index(BV::BOX_BV, BV::CAPSULE_BV)] = FindBoxCapsule;
    s_pairTests[Index(BV::CAPSULE_BV, BV::SPHERE_BV)] = TestCapsuleSphere;
    s_pairFinds[Index(BV::CAPSULE_BV, BV::SPHERE_BV)] = FindCapsuleSphere;
    s_pairTests[Index(BV::CAPSULE_BV, BV::CAPSULE_BV)] = TestCapsuleCapsule;
    s_pairFinds[Index(BV::CAPSULE_BV, BV::CAPSULE_BV)] = FindCapsuleCapsule;
    for (int32_t other : {BV::SPHERE_BV, BV::BOX_BV, BV::CAPSULE_BV, BV::HALFSPACE_BV})
    {
        s_pairTests[Index(BV::UNION_BV, other)] = TestUnionVolume;
        s_pairFinds[Index(BV::UNION_BV, other)] = FindUnionVolume;
    }
    s_pairFinds[Index(BV::UNION_BV, BV::LOZENGE_BV)] = FindUnionVolume;
    s_pairTests[Index(BV::UNION_BV, BV::UNION_BV)] = TestUnionUnion;
    s_pairFinds[Index(BV::UNION_BV, BV::UNION_BV)] = FindUnionUnion;
    s_pairTests[Index(BV::HALFSPACE_BV, BV::SPHERE_BV)] = TestHalfSpaceSphere;
    s_pairFinds[Index(BV::HALFSPACE_BV, BV::SPHERE_BV)] = FindHalfSpaceSphere;
    s_pairTests[Index(BV::HALFSPACE_BV, BV::BOX_BV)] = TestHalfSpaceBox;
    s_pairFinds[Index(BV::HALFSPACE_BV, BV::BOX_BV)] = FindHalfSpaceBox;
    s_pairTests[Index(BV::HALFSPACE_BV, BV::CAPSULE_BV)] = TestHalfSpaceCapsule;
    s_pairFinds[Index(BV::HALFSPACE_BV, BV::CAPSULE_BV)] = FindHalfSpaceCapsule;
    s_pairTests[Index(BV::HALFSPACE_BV, BV::HALFSPACE_BV)] = TestHalfSpaceHalfSpace;
    s_pairFinds[Index(BV::HALFSPACE_BV, BV::HALFSPACE_BV)] = FindHalfSpaceHalfSpace;

    s_triangleTests[BV::SPHERE_BV] = TestSphereTriangle;
    s_triangleFinds[BV::SPHERE_BV] = FindSphereTriangle;
    s_triangleTests[BV::BOX_BV] = TestBoxTriangle;
    s_triangleFinds[BV::BOX_BV] = FindBoxTriangle;
    s_triangleTests[BV::CAPSULE_BV] = TestCapsuleTriangle;
    s_triangleFinds[BV::CAPSULE_BV] = FindCapsuleTriangle;
    s_triangleTests[BV::UNION_BV] = TestUnionTriangle;
    s_triangleFinds[BV::UNION_BV] = FindUnionTriangle;
    s_triangleTests[BV::HALFSPACE_BV] = TestHalfSpaceTriangle;
    s_triangleFinds[BV::HALFSPACE_BV] = FindHalfSpaceTriangle;
    s_tablesExist = true;
}

void NiBoundingVolumeTests::DestroyTables()
{
    using namespace NiBoundingVolumeTestsDetail;
    for (uint32_t i = 0; i < kPairEntries; ++i)
    {
        s_pairTests[i] = nullptr;
        s_pairFinds[i] = nullptr;
    }
    for (uint32_t i = 0; i < kTriangleEntries; ++i)
    {
        s_triangleTests[i] = nullptr;
        s_triangleFinds[i] = nullptr;
    }
    s_tablesExist = false;
}

bool NiBoundingVolumeTests::TablesExist()
{
    using namespace NiBoundingVolumeTestsDetail;
    return s_tablesExist;
}

bool NiBoundingVolumeTests::TestBoundingVolumes(float time, const NiBoundingVolume& a, const NiPoint3& va,
                                                const NiBoundingVolume& b, const NiPoint3& vb)
{
    using namespace NiBoundingVolumeTestsDetail;
    const int32_t ta = a.Type();
    const int32_t tb = b.Type();
    if (!ValidCode(ta) || !ValidCode(tb))
    {
        return false;
    }
    if (PairTest test = s_pairTests[Index(ta, tb)])
    {
        return test(time, a, va, b, vb);
    }
    if (PairTest test = s_pairTests[Index(tb, ta)])
    {
        return test(time, b, vb, a, va);
    }
    return false;
}

bool NiBoundingVolumeTests::FindBoundingVolumes(float time, const NiBoundingVolume& a, const NiPoint3& va,
                                                const NiBoundingVolume& b, const NiPoint3& vb,
                                                float& contactTime, NiPoint3& point, bool computeNormals,
                                                NiPoint3& normalA, NiPoint3& normalB)
{
    using namespace NiBoundingVolumeTestsDetail;
    const int32_t ta = a.Type();
    const int32_t tb = b.Type();
    if (!ValidCode(ta) || !ValidCode(tb))
    {
        return false;
    }
    if (PairFind find = s_pairFinds[Index(ta, tb)])
    {
        return find(time, a, va, b, vb, contactTime, point, computeNormals, normalA, normalB);
    }
    if (PairFind find = s_pairFinds[Index(tb, ta)])
    {
        return find(time, b, vb, a, va, contactTime, point, computeNormals, normalB, normalA);
    }
    return false;
}

bool NiBoundingVolumeTests::TestVolumeTriangle(float time, const NiBoundingVolume& volume,
                                               const NiPoint3& velocity, const NiPoint3* p0,
                                               const NiPoint3* p1, const NiPoint3* p2,
                                               const NiPoint3& triangleVelocity)
{
    using namespace NiBoundingVolumeTestsDetail;
    const int32_t type = volume.Type();
    if (!ValidCode(type) || s_triangleTests[type] == nullptr)
    {
        return false;
    }
    return s_triangleTests[type](time, volume, velocity, p0, p1, p2, triangleVelocity);
}

bool NiBoundingVolumeTests::FindVolumeTriangle(float time, const NiBoundingVolume& volume,
                                               const NiPoint3& velocity, const NiPoint3* p0,
                                               const NiPoint3* p1, const NiPoint3* p2,
                                               const NiPoint3& triangleVelocity, float& contactTime,
                                               NiPoint3& point, bool computeNormals, NiPoint3& volumeNormal,
                                               NiPoint3& triangleNormal)
{
    using namespace NiBoundingVolumeTestsDetail;
    const int32_t type = volume.Type();
    if (!ValidCode(type) || s_triangleFinds[type] == nullptr)
    {
        return false;
    }
    return s_triangleFinds[type](time, volume, velocity, p0, p1, p2, triangleVelocity, contactTime, point,
                                 computeNormals, volumeNormal, triangleNormal);
}

NiBoundingVolumeTests::PairTest NiBoundingVolumeTests::GetPairTest(uint32_t index)
{
    using namespace NiBoundingVolumeTestsDetail;
    return index < kPairEntries ? s_pairTests[index] : nullptr;
}

NiBoundingVolumeTests::PairFind NiBoundingVolumeTests::GetPairFind(uint32_t index)
{
    using namespace NiBoundingVolumeTestsDetail;
    return index < kPairEntries ? s_pairFinds[index] : nullptr;
}

NiBoundingVolumeTests::TriangleTest NiBoundingVolumeTests::GetTriangleTest(uint32_t index)
{
    using namespace NiBoundingVolumeTestsDetail;
    return index < kTriangleEntries ? s_triangleTests[index] : nullptr;
}

NiBoundingVolumeTests::TriangleFind NiBoundingVolumeTests::GetTriangleFind(uint32_t index)
{
    using namespace NiBoundingVolumeTestsDetail;
    return index < kTriangleEntries ? s_triangleFinds[index] : nullptr;
}
