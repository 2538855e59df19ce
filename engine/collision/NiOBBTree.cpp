// Oriented-box trees: the build, the lazy world boxes, the test, find and pick descents, and the
// swept-edge contact of two leaves.
#include "engine/collision/NiOBBTree.h"

#include "engine/collision/NiCollisionData.h"
#include "engine/collision/NiMovingPrimitives.h"
#include "engine/collision/NiPick.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/math/NiMatrix3.h"

#include <cmath>
#include <limits>
#include <vector>

namespace NiOBBTreeDetail
{
constexpr float kThird = 0.33333334f;
constexpr float kNoContact = 3.4028235e38f;
// Relative slack of the world-axis reject, far above float rounding of the separations compared.
constexpr float kRejectSlack = 1e-4f;
constexpr float kInfinite = std::numeric_limits<float>::infinity();

NiBox Transformed(const NiBox& model, const NiTransform& transform)
{
    NiBox world;
    world.m_kCenter = transform.m_Translate + (transform.m_Rotate * model.m_kCenter) * transform.m_fScale;
    for (int j = 0; j < 3; ++j)
    {
        world.m_akAxis[j] = transform.m_Rotate * model.m_akAxis[j];
        world.m_afExtent[j] = transform.m_fScale * model.m_afExtent[j];
    }
    return world;
}

NiPoint3 Velocity(const NiOBBTreeNode& node)
{
    return node.GetOwner() != nullptr ? node.GetOwner()->GetVelocity() : NiPoint3::ZERO;
}

float Interval(const NiOBBTreeNode& node)
{
    return node.GetOwner() != nullptr ? node.GetOwner()->GetTime() : 0.0f;
}

struct Event
{
    NiPoint3 point;
    float time;
};

// Where a segment moving by w over [0, time] meets the plane n . x = d; up to two events.
int MovingSegmentPlaneEvents(const NiPoint3& p, const NiPoint3& q, const NiPoint3& w, float time,
                             const NiPoint3& n, float d, Event events[2])
{
    const NiPoint3 pEnd = p + w * time;
    const NiPoint3 qEnd = q + w * time;
    const float gp0 = n * p - d;
    const float gq0 = n * q - d;
    const float gpT = n * pEnd - d;
    const float gqT = n * qEnd - d;
    int count = 0;
    auto add = [&](const NiPoint3& point, float at)
    {
        if (count < 2)
        {
            events[count++] = Event{point, at};
        }
    };
    // (a) The edge meets the plane at the start.
    if (gp0 * gq0 <= 0.0f)
    {
        if (gp0 == 0.0f && gq0 == 0.0f)
        {
            events[0] = Event{p, 0.0f};
            events[1] = Event{q, 0.0f};
            return 2;
        }
        add(p + (q - p) * (gp0 / (gp0 - gq0)), 0.0f);
    }
    // (b), (c) An end changes side during the interval.
    const NiPoint3* ends[2] = {&p, &q};
    const float starts[2] = {gp0, gq0};
    const float finals[2] = {gpT, gqT};
    for (int k = 0; k < 2 && count < 2; ++k)
    {
        if (starts[k] == 0.0f && finals[k] == 0.0f)
        {
            events[0] = Event{*ends[k], 0.0f};
            events[1] = Event{*ends[k] + w * time, time};
            return 2;
        }
        if (starts[k] * finals[k] <= 0.0f)
        {
            const float at = time * starts[k] / (starts[k] - finals[k]);
            add(*ends[k] + w * at, at);
        }
    }
    // (d) The edge meets the plane at the end.
    if (count < 2 && gpT * gqT <= 0.0f)
    {
        if (gpT == 0.0f && gqT == 0.0f)
        {
            events[0] = Event{pEnd, time};
            events[1] = Event{qEnd, time};
            return 2;
        }
        add(pEnd + (qEnd - pEnd) * (gpT / (gpT - gqT)), time);
    }
    if (count == 1)
    {
        events[1] = events[0];
        return 1;
    }
    if (count == 2 && events[1].time < events[0].time)
    {
        const Event first = events[1];
        events[1] = events[0];
        events[0] = first;
    }
    return count;
}

bool TriangleBarycentric(const NiPoint3& k0, const NiPoint3& k1, const NiPoint3& k2, const NiPoint3& p,
                         float out[3])
{
    const NiPoint3 u = k1 - k0;
    const NiPoint3 v = k2 - k0;
    const NiPoint3 w = p - k0;
    const float uu = u * u;
    const float uv = u * v;
    const float vv = v * v;
    const float wu = w * u;
    const float wv = w * v;
    const float det = uu * vv - uv * uv;
    if (det == 0.0f)
    {
        return false;
    }
    out[1] = (vv * wu - uv * wv) / det;
    out[2] = (uu * wv - uv * wu) / det;
    out[0] = 1.0f - out[1] - out[2];
    return true;
}

bool SweptEdgeAgainstTriangle(const NiPoint3& k0, const NiPoint3& k1, const NiPoint3& k2, const Event& first,
                              const Event& second, Event& contact)
{
    float a[3];
    float b[3];
    if (!TriangleBarycentric(k0, k1, k2, first.point, a) || !TriangleBarycentric(k0, k1, k2, second.point, b))
    {
        return false;
    }
    int negative = -1;
    for (int k = 0; k < 3; ++k)
    {
        if (a[k] < 0.0f)
        {
            negative = k;
            break;
        }
    }
    if (negative < 0)
    {
        contact = first;
        return true;
    }
    if (b[negative] < 0.0f)
    {
        return false;
    }
    const float cut = a[negative] / (a[negative] - b[negative]);
    for (int k = 0; k < 3; ++k)
    {
        if (k != negative && a[k] + cut * (b[k] - a[k]) < 0.0f)
        {
            return false;
        }
    }
    contact.time = first.time + cut * (second.time - first.time);
    contact.point = first.point + (second.point - first.point) * cut;
    return true;
}

// The earliest contact of the moving triangle's edges with the fixed one.
bool SweepPass(NiPoint3* const* fixed, NiPoint3* const* moving, const NiPoint3& w, float time, Event& best)
{
    const NiPoint3 n = (*fixed[1] - *fixed[0]).Cross(*fixed[2] - *fixed[0]);
    const float d = n * *fixed[0];
    best.time = kNoContact;
    bool found = false;
    const int edges[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (const auto& edge : edges)
    {
        Event events[2];
        const int count = MovingSegmentPlaneEvents(*moving[edge[0]], *moving[edge[1]], w, time, n, d, events);
        Event contact;
        if (count > 0 &&
            SweptEdgeAgainstTriangle(*fixed[0], *fixed[1], *fixed[2], events[0], events[1], contact) &&
            contact.time < best.time)
        {
            best = contact;
            found = true;
        }
    }
    return found;
}

// The box's half-widths along the world axes. A frame with a zero axis (a degenerate triangle's
// leaf) gets infinite ones: the moving box test is incomplete for such a box, so a world-axis
// reject could turn away a pair that it accepts.
NiPoint3 WorldReach(const NiBox& box)
{
    float reach[3] = {0.0f, 0.0f, 0.0f};
    for (int j = 0; j < 3; ++j)
    {
        const NiPoint3& axis = box.m_akAxis[j];
        if (axis * axis < 0.5f)
        {
            return NiPoint3(kInfinite, kInfinite, kInfinite);
        }
        const float e = std::fabs(box.m_afExtent[j]);
        reach[0] += std::fabs(axis.x) * e;
        reach[1] += std::fabs(axis.y) * e;
        reach[2] += std::fabs(axis.z) * e;
    }
    return NiPoint3(reach[0], reach[1], reach[2]);
}

// Two moving boxes, by their centres and world reaches, stay apart along a world axis over
// [0, time]. The slack keeps the reject well clear of rounding, so that it only turns away pairs
// that the full moving box test turns away too.
[[gnu::always_inline]] inline bool ApartOnWorldAxes(const NiPoint3& centerA, const NiPoint3& reachA,
                                                    const NiPoint3& va, const NiPoint3& centerB,
                                                    const NiPoint3& reachB, const NiPoint3& vb, float time)
{
    const NiPoint3 d = centerB - centerA;
    const NiPoint3 w = vb - va;
    const float start[3] = {d.x, d.y, d.z};
    const float motion[3] = {w.x * time, w.y * time, w.z * time};
    const float radius[3] = {reachA.x + reachB.x, reachA.y + reachB.y, reachA.z + reachB.z};
    for (int k = 0; k < 3; ++k)
    {
        const float s0 = start[k];
        const float s1 = s0 + motion[k];
        const float r = radius[k] + kRejectSlack * (radius[k] + std::fabs(s0) + std::fabs(s1));
        if ((s0 > r && s1 > r) || (s0 < -r && s1 < -r))
        {
            return true;
        }
    }
    return false;
}

// The centre of `inner` moving by `motion` over the interval passes through `outer` grown on each
// axis by inner's smallest half-extent over the square root of 3 (so the grown box stays within
// the reach of the ball that inner holds): then the two boxes overlap at that moment, and the full
// test cannot find a separating axis. The slack keeps the answer clear of rounding.
[[gnu::always_inline]] inline bool CentrePathInside(const NiBox& outer, const NiBox& inner,
                                                    const NiPoint3& motion)
{
    const float smallest =
        std::fmin(std::fabs(inner.m_afExtent[0]),
                  std::fmin(std::fabs(inner.m_afExtent[1]), std::fabs(inner.m_afExtent[2])));
    const float grow = smallest * 0.57f;
    const NiPoint3 start = inner.m_kCenter - outer.m_kCenter;
    float low = 0.0f;
    float high = 1.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float p = outer.m_akAxis[i] * start;
        const float q = outer.m_akAxis[i] * motion;
        const float e = std::fabs(outer.m_afExtent[i]);
        const float limit = e + grow - kRejectSlack * (e + grow + std::fabs(p) + std::fabs(q)) * 4.0f;
        if (!(limit > 0.0f))
        {
            return false;
        }
        if (std::fabs(q) <= 1e-6f * limit)
        {
            if (std::fabs(p) > limit)
            {
                return false;
            }
            continue;
        }
        float t1 = (-limit - p) / q;
        float t2 = (limit - p) / q;
        if (t1 > t2)
        {
            const float swap = t1;
            t1 = t2;
            t2 = swap;
        }
        low = t1 > low ? t1 : low;
        high = t2 < high ? t2 : high;
        if (low > high)
        {
            return false;
        }
    }
    return true;
}

// How far points reach along a box's axes from an origin (an origin inside their hull, so the
// spans start at zero), and the box the spans make.
struct AxisSpans
{
    float low[3] = {0, 0, 0};
    float high[3] = {0, 0, 0};

    void Include(const NiBox& box, const NiPoint3& offset)
    {
        for (int k = 0; k < 3; ++k)
        {
            const float p = box.m_akAxis[k] * offset;
            low[k] = p < low[k] ? p : low[k];
            high[k] = p > high[k] ? p : high[k];
        }
    }

    // Centres the box on the spans and sets its half-extents; the axes stay.
    void Fit(NiBox& box, const NiPoint3& origin) const
    {
        box.m_kCenter = origin;
        for (int k = 0; k < 3; ++k)
        {
            box.m_afExtent[k] = (high[k] - low[k]) * 0.5f;
            box.m_kCenter += box.m_akAxis[k] * ((high[k] + low[k]) * 0.5f);
        }
    }
};

// Clips the ray start + t * direction to the box's three slabs: the entry and exit parameters and
// the axes of the slabs that set them (-1 where none did). False when the ray misses the box or
// leaves it before t = 0.
bool ClipRayToBox(const NiPoint3& start, const NiBox& box, const NiPoint3& direction, float& tMin,
                  float& tMax, int& minAxis, int& maxAxis)
{
    tMin = -3.4028235e38f;
    tMax = 3.4028235e38f;
    minAxis = -1;
    maxAxis = -1;
    for (int j = 0; j < 3; ++j)
    {
        const float e = std::fabs(box.m_afExtent[j]);
        const float p = box.m_akAxis[j] * (box.m_kCenter - start);
        const float q = box.m_akAxis[j] * direction;
        if (std::fabs(q) > 1e-7f)
        {
            float t1 = (p + e) / q;
            float t2 = (p - e) / q;
            if (t1 > t2)
            {
                const float swap = t1;
                t1 = t2;
                t2 = swap;
            }
            if (t1 > tMin)
            {
                tMin = t1;
                minAxis = j;
            }
            if (t2 < tMax)
            {
                tMax = t2;
                maxAxis = j;
            }
            if (tMin > tMax || tMax < 0.0f)
            {
                return false;
            }
        }
        else if (std::fabs(p) > e)
        {
            return false;
        }
    }
    return true;
}
} // namespace NiOBBTreeDetail

// ---- Build ------------------------------------------------------------------------------------

struct NiOBBTreeNode::BuildData
{
    NiOBBTreeRoot* root;
    const uint16_t* triangles;
    const NiPoint3* model;
    NiPoint3* world;
    int32_t binSize;
    std::vector<float> area;
    std::vector<NiPoint3> centroid;
};

NiOBBTreeNode::~NiOBBTreeNode()
{
    if (m_pkLeft != nullptr)
    {
        delete m_pkLeft;
        delete m_pkRight;
    }
}

void NiOBBTreeNode::BuildTree(uint32_t count, NiOBBTreeRoot* root, const uint16_t* triangles,
                              const NiPoint3* modelVertices, NiPoint3* worldVertices, int32_t binSize)
{
    using namespace NiOBBTreeDetail;
    BuildData data{root, triangles, modelVertices, worldVertices, binSize, {}, {}};
    data.area.resize(count);
    data.centroid.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const NiPoint3& p0 = modelVertices[triangles[3 * i]];
        const NiPoint3& p1 = modelVertices[triangles[3 * i + 1]];
        const NiPoint3& p2 = modelVertices[triangles[3 * i + 2]];
        data.area[i] = 0.5f * (p1 - p0).Cross(p2 - p0).Length();
        data.centroid[i] = (p0 + p1 + p2) * kThird;
    }
    std::vector<uint32_t> indices(count);
    std::vector<uint32_t> scratch(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        indices[i] = i;
    }
    BuildRange(this, 0, count - 1, indices.data(), scratch.data(), data);
    m_uiStamp = 0;
}

void NiOBBTreeNode::BuildRange(NiOBBTreeNode* node, uint32_t s, uint32_t e, uint32_t* source,
                               uint32_t* destination, const BuildData& data)
{
    // The right side of every split continues here rather than recursing.
    for (;;)
    {
        node->FitBox(s, e, source, data);
        node->m_pkOwner = data.root;
        if (static_cast<int64_t>(e) - static_cast<int64_t>(s) < data.binSize)
        {
            return;
        }
        uint32_t left = 0;
        uint32_t right = 0;
        node->SplitRange(s, e, source, destination, data, left, right);
        if (s < left)
        {
            node->m_pkLeft = new NiOBBTreeNode;
            BuildRange(node->m_pkLeft, s, left, destination, source, data);
        }
        else
        {
            node->m_pkLeft =
                new NiOBBTreeLeaf(destination[s], data.root, data.triangles, data.model, data.world);
        }
        if (right == e)
        {
            node->m_pkRight =
                new NiOBBTreeLeaf(destination[e], data.root, data.triangles, data.model, data.world);
            return;
        }
        node->m_pkRight = new NiOBBTreeNode;
        node = node->m_pkRight;
        s = right;
        uint32_t* swap = source;
        source = destination;
        destination = swap;
    }
}

void NiOBBTreeNode::FitBox(uint32_t s, uint32_t e, const uint32_t* source, const BuildData& data)
{
    float total = 0.0f;
    NiPoint3 mean = NiPoint3::ZERO;
    float sum[6] = {0, 0, 0, 0, 0, 0};
    for (uint32_t j = s; j <= e; ++j)
    {
        const uint32_t t = source[j];
        const float a = data.area[t];
        total += a;
        mean += data.centroid[t] * a;
        const NiPoint3 points[4] = {data.model[data.triangles[3 * t]], data.model[data.triangles[3 * t + 1]],
                                    data.model[data.triangles[3 * t + 2]], data.centroid[t]};
        for (const NiPoint3& p : points)
        {
            sum[0] += a * p.x * p.x;
            sum[1] += a * p.x * p.y;
            sum[2] += a * p.x * p.z;
            sum[3] += a * p.y * p.y;
            sum[4] += a * p.y * p.z;
            sum[5] += a * p.z * p.z;
        }
    }
    NiMatrix3 covariance;
    if (total > 0.0f)
    {
        mean = mean / total;
        const float scale = 1.0f / (4.0f * total);
        const float c00 = sum[0] * scale - mean.x * mean.x;
        const float c01 = sum[1] * scale - mean.x * mean.y;
        const float c02 = sum[2] * scale - mean.x * mean.z;
        const float c11 = sum[3] * scale - mean.y * mean.y;
        const float c12 = sum[4] * scale - mean.y * mean.z;
        const float c22 = sum[5] * scale - mean.z * mean.z;
        covariance.SetCol(0, c00, c01, c02);
        covariance.SetCol(1, c01, c11, c12);
        covariance.SetCol(2, c02, c12, c22);
    }
    else
    {
        // Triangles without area: their centroids' average, with the world axes.
        mean = NiPoint3::ZERO;
        for (uint32_t j = s; j <= e; ++j)
        {
            mean += data.centroid[source[j]];
        }
        mean = mean / static_cast<float>(e - s + 1);
        covariance.MakeIdentity();
    }
    float values[3];
    NiMatrix3 vectors;
    covariance.EigenSolveSymmetric(values, vectors);
    for (int k = 0; k < 3; ++k)
    {
        m_kModelBox.m_akAxis[k] = vectors.GetRow(k);
    }
    NiOBBTreeDetail::AxisSpans spans;
    for (uint32_t j = s; j <= e; ++j)
    {
        const uint32_t t = source[j];
        for (int v = 0; v < 3; ++v)
        {
            spans.Include(m_kModelBox, data.model[data.triangles[3 * t + v]] - mean);
        }
    }
    spans.Fit(m_kModelBox, mean);
    UpdateWorldBox(NiTransform());
}

void NiOBBTreeNode::SplitRange(uint32_t s, uint32_t e, const uint32_t* source, uint32_t* destination,
                               const BuildData& data, uint32_t& left, uint32_t& right) const
{
    const uint32_t middle = (s + e) / 2;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Signed counters: the left side starts below s, which may be 0.
        int64_t l = static_cast<int64_t>(s) - 1;
        int64_t r = static_cast<int64_t>(e) + 1;
        for (uint32_t j = s; j <= e; ++j)
        {
            const uint32_t t = source[j];
            const float p = m_kModelBox.m_akAxis[axis] * (data.centroid[t] - m_kModelBox.m_kCenter);
            if (p > 0.0f || (p == 0.0f && j <= middle))
            {
                destination[++l] = t;
            }
            else
            {
                destination[--r] = t;
            }
        }
        if (l >= static_cast<int64_t>(s) && r <= static_cast<int64_t>(e))
        {
            left = static_cast<uint32_t>(l);
            right = static_cast<uint32_t>(r);
            return;
        }
    }
    for (uint32_t j = s; j <= e; ++j)
    {
        destination[j] = source[j];
    }
    left = middle;
    right = middle + 1;
}

NiOBBTreeLeaf::NiOBBTreeLeaf(uint32_t triangle, NiOBBTreeRoot* root, const uint16_t* triangles,
                             const NiPoint3* modelVertices, NiPoint3* worldVertices)
{
    using namespace NiOBBTreeDetail;
    const uint16_t* index = &triangles[3 * triangle];
    for (int k = 0; k < 3; ++k)
    {
        m_apkVertex[k] = &worldVertices[index[k]];
    }
    const NiPoint3& p0 = modelVertices[index[0]];
    const NiPoint3& p1 = modelVertices[index[1]];
    const NiPoint3& p2 = modelVertices[index[2]];
    const NiPoint3 centroid = (p0 + p1 + p2) * kThird;
    NiPoint3 axis0 = p1 - p0;
    axis0.Unitize();
    NiPoint3 axis1 = (p2 - p0) - axis0 * ((p2 - p0) * axis0);
    axis1.Unitize();
    m_kModelBox.m_akAxis[0] = axis0;
    m_kModelBox.m_akAxis[1] = axis1;
    m_kModelBox.m_akAxis[2] = axis0.Cross(axis1);
    AxisSpans spans;
    for (const NiPoint3* p : {&p0, &p1, &p2})
    {
        spans.Include(m_kModelBox, *p - centroid);
    }
    spans.Fit(m_kModelBox, centroid);
    UpdateWorldBox(NiTransform());
    m_pkOwner = root;
}

// ---- World boxes and shared helpers -----------------------------------------------------------

void NiOBBTreeNode::UpdateWorldBox(const NiTransform& transform)
{
    m_kWorldBox = NiOBBTreeDetail::Transformed(m_kModelBox, transform);
    m_kWorldReach = NiOBBTreeDetail::WorldReach(m_kWorldBox);
}

bool NiOBBTreeNode::WorldBoxesMeet(const NiOBBTreeNode& other) const
{
    using namespace NiOBBTreeDetail;
    const NiPoint3 va = Velocity(*this);
    const NiPoint3 vb = Velocity(other);
    const float time = Interval(*this);
    if (ApartOnWorldAxes(m_kWorldBox.m_kCenter, m_kWorldReach, va, other.m_kWorldBox.m_kCenter,
                         other.m_kWorldReach, vb, time))
    {
        return false;
    }
    // Deep overlaps are sure without the full test; degenerate frames (infinite reach) are left
    // to it.
    const NiPoint3 w = (vb - va) * time;
    if (m_kWorldReach.x < kInfinite && other.m_kWorldReach.x < kInfinite &&
        (CentrePathInside(m_kWorldBox, other.m_kWorldBox, w) ||
         CentrePathInside(other.m_kWorldBox, m_kWorldBox, -w)))
    {
        return true;
    }
    return NiMovingPrimitives::TestMovingBoxes(m_kWorldBox, va, other.m_kWorldBox, vb, time);
}

void NiOBBTreeNode::Refresh(NiAVObject* object, uint32_t stamp)
{
    if (m_uiStamp != stamp && object != nullptr)
    {
        UpdateWorldBox(object->GetWorldTransform());
        m_uiStamp = stamp;
    }
}

NiPoint3 NiOBBTreeNode::BoxNormalAtPoint(const NiBox& box, const NiPoint3& point)
{
    NiPoint3 u(box.m_afExtent[0], box.m_afExtent[1], box.m_afExtent[2]);
    u.Unitize();
    if (u.x <= 1e-4f)
    {
        return box.m_akAxis[0];
    }
    if (u.y <= 1e-4f)
    {
        return box.m_akAxis[1];
    }
    if (u.z <= 1e-4f)
    {
        return box.m_akAxis[2];
    }
    const NiPoint3 d = point - box.m_kCenter;
    NiPoint3 n = NiPoint3::ZERO;
    for (int j = 0; j < 3; ++j)
    {
        n += box.m_akAxis[j] * ((box.m_akAxis[j] * d) / (box.m_afExtent[j] * box.m_afExtent[j]));
    }
    n.Unitize();
    return n;
}

bool NiOBBTreeNode::TestRayBox(const NiPoint3& start, const NiBox& box, const NiPoint3& direction)
{
    float tMin = 0.0f;
    float tMax = 0.0f;
    int minAxis = -1;
    int maxAxis = -1;
    return NiOBBTreeDetail::ClipRayToBox(start, box, direction, tMin, tMax, minAxis, maxAxis);
}

bool NiOBBTreeNode::FindRayBox(const NiPoint3& start, const NiBox& box, const NiPoint3& direction,
                               float& distance, NiPoint3& normal)
{
    float tMin = 0.0f;
    float tMax = 0.0f;
    int minAxis = -1;
    int maxAxis = -1;
    if (!NiOBBTreeDetail::ClipRayToBox(start, box, direction, tMin, tMax, minAxis, maxAxis))
    {
        return false;
    }
    int axis = minAxis;
    distance = tMin;
    if (tMin <= 0.0f)
    {
        axis = maxAxis;
        distance = tMax;
    }
    if (axis < 0)
    {
        return false;
    }
    normal = box.m_akAxis[axis];
    if (normal * direction > 0.0f)
    {
        normal = -normal;
    }
    return true;
}

int32_t NiOBBTreeNode::InvokeCollisionCallbacks(NiContactRecord& record)
{
    auto lookup = [](NiAVObject* top, NiAVObject* object) -> NiCollisionData*
    {
        NiCollisionObject* found = top->GetCollisionObject();
        if (found == nullptr && object != nullptr)
        {
            found = object->GetCollisionObject();
        }
        return NiDynamicCast(NiCollisionData, found);
    };
    int32_t resultA = 0;
    int32_t resultB = 0;
    if (record.m_pkTopObjectA != nullptr)
    {
        NiCollisionData* data = lookup(record.m_pkTopObjectA, record.m_pkObjectA);
        if (data != nullptr && data->GetCollideCallback() != nullptr)
        {
            resultA = data->GetCollideCallback()(record);
        }
    }
    if (record.m_pkTopObjectB != nullptr)
    {
        NiCollisionData* data = lookup(record.m_pkTopObjectB, record.m_pkObjectB);
        if (data != nullptr && data->GetCollideCallback() != nullptr)
        {
            NiAVObject* top = record.m_pkTopObjectA;
            record.m_pkTopObjectA = record.m_pkTopObjectB;
            record.m_pkTopObjectB = top;
            const NiPoint3 normal = record.m_kNormalA;
            record.m_kNormalA = record.m_kNormalB;
            record.m_kNormalB = normal;
            resultB = data->GetCollideCallback()(record);
        }
    }
    if (resultA == 2 || resultB == 2)
    {
        return 2;
    }
    return resultA != 0 || resultB != 0 ? 1 : 0;
}

int32_t NiOBBTreeNode::BoxContact(NiOBBTreeNode* other, NiAVObject* topA, NiAVObject* topB,
                                  NiAVObject* objectA, NiAVObject* objectB, bool& found)
{
    using namespace NiOBBTreeDetail;
    NiContactRecord record;
    const NiPoint3 va = Velocity(*this);
    const NiPoint3 vb = Velocity(*other);
    const NiPoint3 midpoint = (m_kWorldBox.m_kCenter + other->m_kWorldBox.m_kCenter) * 0.5f;
    if (va == NiPoint3::ZERO && vb == NiPoint3::ZERO)
    {
        record.m_fTime = 0.0f;
        record.m_kPoint = midpoint;
    }
    else
    {
        // Boxes that already overlap get no point from the search: the midpoint stands in.
        record.m_kPoint = midpoint;
        if (!NiMovingPrimitives::FindMovingBoxContact(m_kWorldBox, va, other->m_kWorldBox, vb,
                                                      Interval(*this), record.m_fTime, record.m_kPoint))
        {
            return 0;
        }
    }
    found = true;
    record.m_kNormalA = BoxNormalAtPoint(m_kWorldBox, record.m_kPoint);
    record.m_kNormalB = BoxNormalAtPoint(other->m_kWorldBox, record.m_kPoint);
    record.m_pkTopObjectA = topA;
    record.m_pkTopObjectB = topB;
    record.m_pkObjectA = objectA;
    record.m_pkObjectB = objectB;
    return InvokeCollisionCallbacks(record);
}

// ---- Descents ---------------------------------------------------------------------------------

bool NiOBBTreeNode::TestCollision(NiOBBTreeNode* other, NiAVObject* objectA, NiAVObject* objectB,
                                  int32_t depthA, int32_t depthB, uint32_t stampA, uint32_t stampB)
{
    using namespace NiOBBTreeDetail;
    if (other == nullptr)
    {
        return false;
    }
    Refresh(objectA, stampA);
    other->Refresh(objectB, stampB);
    if (!WorldBoxesMeet(*other))
    {
        return false;
    }
    if (depthA == 0 || depthB == 0 || m_pkLeft == nullptr)
    {
        return true;
    }
    if (!other->IsLeaf() && other->m_pkLeft != nullptr)
    {
        NiOBBTreeNode* mine[2] = {m_pkLeft, m_pkRight};
        NiOBBTreeNode* theirs[2] = {other->m_pkLeft, other->m_pkRight};
        for (NiOBBTreeNode* a : mine)
        {
            for (NiOBBTreeNode* b : theirs)
            {
                if (a != nullptr &&
                    a->TestCollision(b, objectA, objectB, depthA - 1, depthB - 1, stampA, stampB))
                {
                    return true;
                }
            }
        }
        return false;
    }
    return m_pkLeft->TestCollision(other, objectA, objectB, depthA - 1, depthB, stampA, stampB) ||
           (m_pkRight != nullptr &&
            m_pkRight->TestCollision(other, objectA, objectB, depthA - 1, depthB, stampA, stampB));
}

bool NiOBBTreeLeaf::TestCollision(NiOBBTreeNode* other, NiAVObject* objectA, NiAVObject* objectB,
                                  int32_t depthA, int32_t depthB, uint32_t stampA, uint32_t stampB)
{
    using namespace NiOBBTreeDetail;
    if (other == nullptr)
    {
        return false;
    }
    Refresh(objectA, stampA);
    other->Refresh(objectB, stampB);
    if (!WorldBoxesMeet(*other))
    {
        return false;
    }
    if (!other->IsLeaf() && depthB != 0 && other->GetLeft() != nullptr)
    {
        return TestCollision(other->GetLeft(), objectA, objectB, depthA, depthB - 1, stampA, stampB) ||
               TestCollision(other->GetRight(), objectA, objectB, depthA, depthB - 1, stampA, stampB);
    }
    return true;
}

int32_t NiOBBTreeNode::FindCollisions(NiOBBTreeNode* other, NiAVObject* topA, NiAVObject* topB,
                                      NiAVObject* objectA, NiAVObject* objectB, int32_t depthA,
                                      int32_t depthB, uint32_t stampA, uint32_t stampB, bool& found)
{
    using namespace NiOBBTreeDetail;
    if (other == nullptr)
    {
        return 0;
    }
    Refresh(objectA, stampA);
    other->Refresh(objectB, stampB);
    if (!WorldBoxesMeet(*other))
    {
        return 0;
    }
    if (depthA == 0 || depthB == 0 || m_pkLeft == nullptr)
    {
        return BoxContact(other, topA, topB, objectA, objectB, found);
    }
    const int32_t left = m_pkLeft->FindCollisions(other, topA, topB, objectA, objectB, depthA - 1, depthB,
                                                  stampA, stampB, found);
    if (left >= 1)
    {
        return left;
    }
    const int32_t right = m_pkRight != nullptr
                              ? m_pkRight->FindCollisions(other, topA, topB, objectA, objectB, depthA - 1,
                                                          depthB, stampA, stampB, found)
                              : 0;
    return right > 0 ? right : 0;
}

int32_t NiOBBTreeLeaf::FindCollisions(NiOBBTreeNode* other, NiAVObject* topA, NiAVObject* topB,
                                      NiAVObject* objectA, NiAVObject* objectB, int32_t depthA,
                                      int32_t depthB, uint32_t stampA, uint32_t stampB, bool& found)
{
    using namespace NiOBBTreeDetail;
    if (other == nullptr)
    {
        return 0;
    }
    Refresh(objectA, stampA);
    other->Refresh(objectB, stampB);
    if (!WorldBoxesMeet(*other))
    {
        return 0;
    }
    if (other->IsLeaf())
    {
        if (depthA >= 0 || depthB >= 0)
        {
            return BoxContact(other, topA, topB, objectA, objectB, found);
        }
        const NiOBBTreeLeaf& leafB = static_cast<const NiOBBTreeLeaf&>(*other);
        NiContactRecord record;
        if (!FindSweptEdgeContact(leafB, *this, record.m_fTime, record.m_kPoint))
        {
            return 0;
        }
        found = true;
        record.m_kNormalA = BoxNormalAtPoint(m_kWorldBox, record.m_kPoint);
        record.m_kNormalB = BoxNormalAtPoint(other->GetWorldBox(), record.m_kPoint);
        record.m_ppkTriangleA = m_apkVertex;
        record.m_ppkTriangleB = leafB.GetTriangle();
        record.m_pkTopObjectA = topA;
        record.m_pkTopObjectB = topB;
        record.m_pkObjectA = objectA;
        record.m_pkObjectB = objectB;
        return InvokeCollisionCallbacks(record);
    }
    if (depthB != 0 && other->GetLeft() != nullptr)
    {
        const int32_t left = FindCollisions(other->GetLeft(), topA, topB, objectA, objectB, depthA,
                                            depthB - 1, stampA, stampB, found);
        if (left >= 1)
        {
            return left;
        }
        const int32_t right = FindCollisions(other->GetRight(), topA, topB, objectA, objectB, depthA,
                                             depthB - 1, stampA, stampB, found);
        return right >= 1 ? right : 0;
    }
    return BoxContact(other, topA, topB, objectA, objectB, found);
}

int32_t NiOBBTreeNode::Pick(const NiPoint3& start, const NiPoint3& direction, NiPick& pick, bool& hit,
                            NiAVObject* object, uint32_t stamp)
{
    Refresh(object, stamp);
    if (!TestRayBox(start, m_kWorldBox, direction))
    {
        return 0;
    }
    for (NiOBBTreeNode* child : {m_pkLeft, m_pkRight})
    {
        if (child != nullptr)
        {
            const int32_t result = child->Pick(start, direction, pick, hit, object, stamp);
            if (result > 0)
            {
                return result;
            }
        }
    }
    return 0;
}

int32_t NiOBBTreeLeaf::Pick(const NiPoint3& start, const NiPoint3& direction, NiPick& pick, bool& hit,
                            NiAVObject* object, uint32_t stamp)
{
    Refresh(object, stamp);
    NiPoint3 point;
    float t = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    const NiPoint3& p0 = *m_apkVertex[0];
    const NiPoint3& p1 = *m_apkVertex[1];
    const NiPoint3& p2 = *m_apkVertex[2];
    hit = NiPick::IntersectTriangle(p0, p1, p2, start, direction, pick.GetFrontFacesOnly(), point, t, u, v);
    if (hit)
    {
        if (NiPick::Hit* record = pick.GetHitArray().Add(object))
        {
            record->m_kHitPoint = point;
            record->m_fRayDistance = t;
            if (pick.GetWantNormal())
            {
                NiPoint3 normal = (p1 - p0).Cross(p2 - p0);
                normal.Unitize();
                record->m_kHitNormal = normal;
            }
        }
    }
    return 0;
}

// ---- Holder -----------------------------------------------------------------------------------

NiOBBTreeRoot::NiOBBTreeRoot(uint32_t count, const uint16_t* triangles, const NiPoint3* modelVertices,
                             NiPoint3* worldVertices, int32_t binSize)
{
    if (count < 2)
    {
        m_pkRoot = new NiOBBTreeLeaf(0, this, triangles, modelVertices, worldVertices);
    }
    else
    {
        m_pkRoot = new NiOBBTreeNode;
        m_pkRoot->BuildTree(count, this, triangles, modelVertices, worldVertices, binSize);
    }
}

NiOBBTreeRoot::~NiOBBTreeRoot()
{
    delete m_pkRoot;
}

void NiOBBTreeRoot::SetWorldTransform(const NiTransform& transform)
{
    if (transform == m_kWorld)
    {
        return;
    }
    m_kWorld = transform;
    ++m_uiChangeCount;
    m_bDirty = true;
}

bool NiOBBTreeRoot::TestCollision(NiOBBTreeRoot* other, NiAVObject* objectA, NiAVObject* objectB,
                                  int32_t depthA, int32_t depthB)
{
    if (other == this || other == nullptr)
    {
        return false;
    }
    return m_pkRoot->TestCollision(other->m_pkRoot, objectA, objectB, depthA, depthB, m_uiChangeCount,
                                   other->m_uiChangeCount);
}

int32_t NiOBBTreeRoot::FindCollisions(NiOBBTreeRoot* other, NiAVObject* topA, NiAVObject* topB,
                                      NiAVObject* objectA, NiAVObject* objectB, int32_t depthA,
                                      int32_t depthB, bool& found)
{
    if (other == this || other == nullptr)
    {
        return 0;
    }
    return m_pkRoot->FindCollisions(other->m_pkRoot, topA, topB, objectA, objectB, depthA, depthB,
                                    m_uiChangeCount, other->m_uiChangeCount, found);
}

int32_t NiOBBTreeRoot::Pick(const NiPoint3& start, const NiPoint3& direction, NiPick& pick, bool& hit,
                            NiAVObject* object)
{
    return m_pkRoot->Pick(start, direction, pick, hit, object, m_uiChangeCount);
}

bool FindSweptEdgeContact(const NiOBBTreeLeaf& leafB, const NiOBBTreeLeaf& leafA, float& time,
                          NiPoint3& point)
{
    using namespace NiOBBTreeDetail;
    const NiPoint3 va = Velocity(leafA);
    const NiPoint3 vb = Velocity(leafB);
    const float interval = Interval(leafA);
    Event first;
    Event second;
    const bool pass1 = SweepPass(leafB.GetTriangle(), leafA.GetTriangle(), va - vb, interval, first);
    const bool pass2 = SweepPass(leafA.GetTriangle(), leafB.GetTriangle(), vb - va, interval, second);
    if (!pass1 && !pass2)
    {
        return false;
    }
    if (pass1 && (!pass2 || first.time <= second.time))
    {
        time = first.time;
        point = first.point + vb * first.time;
    }
    else
    {
        time = second.time;
        point = second.point + va * second.time;
    }
    return true;
}
