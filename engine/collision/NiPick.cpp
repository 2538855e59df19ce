// The pick traversal: bound rejection first, then the triangles of each geometry in its own model
// space, so that no vertex is ever transformed; records are reused across picks.
#include "engine/collision/NiPick.h"

#include "engine/collision/NiCollisionUtils.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTriBasedGeom.h"
#include "engine/core/NiTriBasedGeomData.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiTriStrips.h"
#include "engine/core/NiTriStripsData.h"
#include "engine/scene/NiSwitchNode.h"

#include <new>

namespace
{
constexpr float kParallelTolerance = 1e-5f;

// R^T v: a world vector in the frame of the rotation.
NiPoint3 TransposeTimes(const NiMatrix3& rotation, const NiPoint3& v)
{
    return NiPoint3(
        rotation.GetEntry(0, 0) * v.x + rotation.GetEntry(1, 0) * v.y + rotation.GetEntry(2, 0) * v.z,
        rotation.GetEntry(0, 1) * v.x + rotation.GetEntry(1, 1) * v.y + rotation.GetEntry(2, 1) * v.z,
        rotation.GetEntry(0, 2) * v.x + rotation.GetEntry(1, 2) * v.y + rotation.GetEntry(2, 2) * v.z);
}
} // namespace

void NiPick::Hit::ClearFields()
{
    m_kHitPoint = NiPoint3(0.0f, 0.0f, 0.0f);
    m_fRayDistance = 0.0f;
    m_usTriangle = 0;
    m_ausVertex[0] = m_ausVertex[1] = m_ausVertex[2] = 0;
    m_kTexCoord = NiPoint2(0.0f, 0.0f);
    m_kHitNormal = NiPoint3(0.0f, 0.0f, 0.0f);
    m_kHitColor = NiColorA(0.0f, 0.0f, 0.0f, 0.0f);
}

NiPick::Results::~Results()
{
    for (uint32_t i = 0; i < GetSize(); ++i)
    {
        delete GetAt(i);
    }
    RemoveAll();
}

NiPick::Hit* NiPick::Results::Add(NiAVObject* object)
{
    if (m_uiUsed < GetSize())
    {
        Hit* hit = GetAt(m_uiUsed);
        if (hit != nullptr)
        {
            if (hit->m_spHitObject != object)
            {
                hit->m_spHitObject = object;
            }
            ++m_uiUsed;
            return hit;
        }
    }
    // A full array cannot take a new record; the caller stops adding hits.
    if (m_uiUsed != GetSize() || GetSize() >= kMaxCapacity)
    {
        return nullptr;
    }
    Hit* hit = nullptr;
    try
    {
        hit = new Hit;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
    hit->m_spHitObject = object;
    if (NiTPrimitiveArray<Hit*>::Add(hit) == kInvalidIndex)
    {
        delete hit;
        return nullptr;
    }
    ++m_uiUsed;
    return hit;
}

void NiPick::Results::SortByDistance()
{
    Hit** records = GetBase();
    for (uint32_t i = 0; i + 1 < m_uiUsed; ++i)
    {
        for (uint32_t j = i + 1; j < m_uiUsed; ++j)
        {
            if (records[i]->m_fRayDistance > records[j]->m_fRayDistance)
            {
                Hit* swap = records[i];
                records[i] = records[j];
                records[j] = swap;
            }
        }
    }
}

void NiPick::Results::KeepNearest()
{
    if (m_uiUsed == 0)
    {
        return;
    }
    Hit** records = GetBase();
    uint32_t nearest = 0;
    for (uint32_t i = 1; i < m_uiUsed; ++i)
    {
        if (records[i]->m_fRayDistance < records[nearest]->m_fRayDistance)
        {
            nearest = i;
        }
    }
    Hit* swap = records[0];
    records[0] = records[nearest];
    records[nearest] = swap;
    m_uiUsed = 1;
}

NiPick::~NiPick() = default;

void NiPick::SetPickRoot(NiAVObject* root)
{
    if (m_spPickRoot != root)
    {
        m_spPickRoot = root;
    }
}

bool NiPick::PickObjects(const NiPoint3& start, const NiPoint3& direction)
{
    m_kResults.SetUsed(0);
    m_bRecordsExhausted = false;
    const Ray ray{start, direction};
    if (!PickObject(m_spPickRoot, ray))
    {
        return false;
    }
    const uint32_t used = m_kResults.GetUsed();
    if (used == 0)
    {
        return false;
    }
    if (m_eOrder == ORDER_AS_FOUND || m_eTest == TEST_BOUNDS || used == 1)
    {
        return true;
    }
    if (m_eGather == GATHER_FIRST)
    {
        m_kResults.KeepNearest();
    }
    else
    {
        m_kResults.SortByDistance();
    }
    return true;
}

bool NiPick::StopConditionHolds() const
{
    if (m_bRecordsExhausted)
    {
        return true;
    }
    return m_eGather == GATHER_FIRST && m_eOrder == ORDER_AS_FOUND && m_kResults.GetUsed() != 0;
}

bool NiPick::PickObject(NiAVObject* object, const Ray& ray)
{
    if (object == nullptr)
    {
        return false;
    }
    if (m_bSkipAppCulled && object->GetAppCulled())
    {
        return false;
    }
    if (!RayHitsWorldBound(ray.m_kStart, ray.m_kDirection, *object))
    {
        return false;
    }
    // The node mark comes from the file's flag word, so it is trusted only on a real node.
    if (object->IsNode())
    {
        if (NiNode* node = NiDynamicCast(NiNode, object))
        {
            return PickNode(node, ray);
        }
    }
    if (NiTriBasedGeom* geometry = NiDynamicCast(NiTriBasedGeom, object))
    {
        return PickGeometry(geometry, ray);
    }
    return false;
}

bool NiPick::PickNode(NiNode* node, const Ray& ray)
{
    if (m_eTest == TEST_BOUNDS && m_eGather == GATHER_FIRST)
    {
        AddBoundHit(node);
        return true;
    }
    if (const NiSwitchNode* switchNode = NiDynamicCast(NiSwitchNode, node))
    {
        const int32_t index = switchNode->GetIndex();
        if (index < 0)
        {
            return false;
        }
        if (StopConditionHolds())
        {
            return true;
        }
        if (static_cast<uint32_t>(index) >= node->GetArrayCount())
        {
            return false;
        }
        NiAVObject* child = node->GetAt(static_cast<uint32_t>(index));
        return child != nullptr && PickObject(child, ray);
    }
    bool hit = false;
    const uint32_t count = node->GetArrayCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (StopConditionHolds())
        {
            return true;
        }
        NiAVObject* child = node->GetAt(i);
        if (child != nullptr && PickObject(child, ray))
        {
            hit = true;
        }
    }
    return hit;
}

bool NiPick::PickGeometry(NiTriBasedGeom* geometry, const Ray& ray)
{
    if (m_eTest == TEST_BOUNDS)
    {
        AddBoundHit(geometry);
    }
    const NiTransform& world = geometry->GetWorldTransform();
    // A geometry shrunk to nothing has no triangles to meet, and bringing the ray into its
    // model space would divide by zero.
    if (!(world.m_fScale != 0.0f))
    {
        return false;
    }
    const Ray model{TransposeTimes(world.m_Rotate, ray.m_kStart - world.m_Translate) / world.m_fScale,
                    TransposeTimes(world.m_Rotate, ray.m_kDirection)};

    NiTriBasedGeomData* data = NiDynamicCast(NiTriBasedGeomData, geometry->GetModelData());
    if (data == nullptr || data->GetVertices() == nullptr)
    {
        return false;
    }
    const NiPoint3* positions = data->GetVertices();
    const uint32_t vertexCount = data->GetVertexCount();
    const uint32_t triangleCount = data->GetTriangleCount();
    bool hit = false;

    // Tests one triangle; false when the traversal must end here (first hit wanted, or no
    // record can be made).
    auto visit = [&](uint32_t triangle, uint16_t i0, uint16_t i1, uint16_t i2) -> bool
    {
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
        {
            return true;
        }
        NiPoint3 point;
        float t = 0.0f;
        float u = 0.0f;
        float v = 0.0f;
        if (!IntersectTriangle(positions[i0], positions[i1], positions[i2], model.m_kStart,
                               model.m_kDirection, m_bFrontFacesOnly, point, t, u, v))
        {
            return true;
        }
        if (!AddTriangleHit(geometry, point, t, u, v, static_cast<uint16_t>(triangle), i0, i1, i2))
        {
            return false;
        }
        hit = true;
        return !(m_eGather == GATHER_FIRST && m_eOrder == ORDER_AS_FOUND);
    };

    const NiTriStripsData* strips =
        NiIsKindOfClass(NiTriStrips, geometry) ? NiDynamicCast(NiTriStripsData, data) : nullptr;
    const NiTriShapeData* list = strips == nullptr && NiIsKindOfClass(NiTriShape, geometry)
                                     ? NiDynamicCast(NiTriShapeData, data)
                                     : nullptr;
    if (strips != nullptr)
    {
        // Walks the strips once instead of looking every triangle up from the first strip.
        const uint16_t* lengths = strips->GetStripLengths();
        const uint16_t* indices = strips->GetStripLists();
        if (lengths == nullptr || indices == nullptr)
        {
            return false;
        }
        const uint32_t listLength = strips->GetStripListLength();
        uint32_t triangle = 0;
        uint32_t start = 0;
        for (uint32_t s = 0; s < strips->GetStripCount() && triangle < triangleCount; ++s)
        {
            const uint32_t length = lengths[s];
            for (uint32_t j = 0; j + 2 < length && triangle < triangleCount; ++j, ++triangle)
            {
                if (start + j + 2 >= listLength)
                {
                    return hit;
                }
                const uint16_t* corner = indices + start + j;
                uint16_t i0 = corner[0];
                uint16_t i1 = corner[1];
                const uint16_t i2 = corner[2];
                if ((j & 1) != 0)
                {
                    const uint16_t swap = i0;
                    i0 = i1;
                    i1 = swap;
                }
                if (i0 == i1 || i1 == i2)
                {
                    continue;
                }
                if (!visit(triangle, i0, i1, i2))
                {
                    return true;
                }
            }
            start += length;
        }
    }
    else if (list != nullptr)
    {
        const uint16_t* corners = list->GetTriList();
        if (corners == nullptr)
        {
            return false;
        }
        const uint32_t listLength = list->GetTriListLength();
        for (uint32_t triangle = 0; triangle < triangleCount && 3 * triangle + 2 < listLength; ++triangle)
        {
            const uint16_t* corner = corners + 3 * triangle;
            if (!visit(triangle, corner[0], corner[1], corner[2]))
            {
                return true;
            }
        }
    }
    else
    {
        for (uint32_t triangle = 0; triangle < triangleCount; ++triangle)
        {
            uint16_t i0 = 0;
            uint16_t i1 = 0;
            uint16_t i2 = 0;
            data->GetTriangleIndices(static_cast<uint16_t>(triangle), i0, i1, i2);
            if (!visit(triangle, i0, i1, i2))
            {
                return true;
            }
        }
    }
    return hit;
}

bool NiPick::IntersectTriangle(const NiPoint3& v0, const NiPoint3& v1, const NiPoint3& v2,
                               const NiPoint3& start, const NiPoint3& direction, bool frontFacesOnly,
                               NiPoint3& point, float& t, float& u, float& v)
{
    const NiPoint3 e1 = v1 - v0;
    const NiPoint3 e2 = v2 - v0;
    const NiPoint3 p = direction.Cross(e2);
    const float det = e1 * p;
    const NiPoint3 s = start - v0;
    float uu = 0.0f;
    float vv = 0.0f;
    float tt = 0.0f;
    if (det >= kParallelTolerance)
    {
        uu = s * p;
        if (uu < 0.0f || uu > det)
        {
            return false;
        }
        const NiPoint3 q = s.Cross(e1);
        vv = direction * q;
        if (vv < 0.0f || uu + vv > det)
        {
            return false;
        }
        tt = e2 * q;
        if (tt < 0.0f)
        {
            return false;
        }
    }
    else if (det <= -kParallelTolerance && !frontFacesOnly)
    {
        uu = s * p;
        if (uu > 0.0f || uu < det)
        {
            return false;
        }
        const NiPoint3 q = s.Cross(e1);
        vv = direction * q;
        if (vv > 0.0f || uu + vv < det)
        {
            return false;
        }
        tt = e2 * q;
        if (tt > 0.0f)
        {
            return false;
        }
    }
    else
    {
        return false;
    }
    const float inverse = 1.0f / det;
    t = tt * inverse;
    u = uu * inverse;
    v = vv * inverse;
    point = start + direction * t;
    return true;
}

bool NiPick::AddBoundHit(NiAVObject* object)
{
    Hit* hit = m_kResults.Add(object);
    if (hit == nullptr)
    {
        m_bRecordsExhausted = true;
        return false;
    }
    // A reused record would otherwise keep what an earlier triangle hit wrote.
    hit->ClearFields();
    return true;
}

bool NiPick::AddTriangleHit(NiTriBasedGeom* geometry, const NiPoint3& point, float t, float u, float v,
                            uint16_t triangle, uint16_t i0, uint16_t i1, uint16_t i2)
{
    Hit* hit = m_kResults.Add(geometry);
    if (hit == nullptr)
    {
        m_bRecordsExhausted = true;
        return false;
    }
    const NiTransform& world = geometry->GetWorldTransform();
    const NiGeometryData* data = geometry->GetModelData();
    hit->m_kHitPoint =
        m_eSpace == SPACE_WORLD ? world.m_Translate + (world.m_Rotate * point) * world.m_fScale : point;
    hit->m_fRayDistance = world.m_fScale * t;
    hit->m_usTriangle = triangle;
    hit->m_ausVertex[0] = i0;
    hit->m_ausVertex[1] = i1;
    hit->m_ausVertex[2] = i2;

    const float w0 = 1.0f - (u + v);
    const float w1 = u;
    const float w2 = v;

    const NiPoint2* uv = data->GetTextureSets() > 0 ? data->GetTextures() : nullptr;
    if (m_bWantTexCoord && uv != nullptr)
    {
        hit->m_kTexCoord = NiPoint2(w0 * uv[i0].x + w1 * uv[i1].x + w2 * uv[i2].x,
                                    w0 * uv[i0].y + w1 * uv[i1].y + w2 * uv[i2].y);
    }
    else
    {
        hit->m_kTexCoord = NiPoint2(0.0f, 0.0f);
    }

    if (m_bWantNormal)
    {
        const NiPoint3* normals = data->GetNormals();
        NiPoint3 normal;
        if (m_bWantVertexNormal && normals != nullptr)
        {
            normal = normals[i0] * w0 + normals[i1] * w1 + normals[i2] * w2;
        }
        else
        {
            const NiPoint3* positions = data->GetVertices();
            normal = (positions[i1] - positions[i0]).Cross(positions[i2] - positions[i0]);
        }
        normal.Unitize();
        hit->m_kHitNormal = m_eSpace == SPACE_WORLD ? world.m_Rotate * normal : normal;
    }
    else
    {
        hit->m_kHitNormal = NiPoint3(0.0f, 0.0f, 0.0f);
    }

    const NiColorA* colors = data->GetColors();
    if (m_bWantColor && colors != nullptr)
    {
        const NiColorA& c0 = colors[i0];
        const NiColorA& c1 = colors[i1];
        const NiColorA& c2 = colors[i2];
        hit->m_kHitColor = NiColorA(w0 * c0.r + w1 * c1.r + w2 * c2.r, w0 * c0.g + w1 * c1.g + w2 * c2.g,
                                    w0 * c0.b + w1 * c1.b + w2 * c2.b, w0 * c0.a + w1 * c1.a + w2 * c2.a);
    }
    else
    {
        hit->m_kHitColor = NiColorA(1.0f, 1.0f, 1.0f, 1.0f);
    }
    return true;
}
