// Object-pair collision tests through the objects' collision data.
#include "engine/collision/NiCollisionPairTests.h"

#include "engine/collision/NiBoundingVolume.h"
#include "engine/collision/NiBoundingVolumeTests.h"
#include "engine/collision/NiCollisionData.h"
#include "engine/collision/NiMovingPrimitives.h"
#include "engine/collision/NiOBBTree.h"
#include "engine/collision/NiSphereBV.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/math/NiBound.h"

#include <utility>

namespace NiCollisionPairTestsDetail
{
NiCollisionData* DataOf(NiAVObject* object)
{
    return object != nullptr ? NiDynamicCast(NiCollisionData, object->GetCollisionObject()) : nullptr;
}

bool IsTriangleMode(int32_t mode)
{
    return mode == NiCollisionData::USE_TRI || mode == NiCollisionData::USE_OBB;
}

bool Passive(int32_t mode)
{
    return mode == NiCollisionData::PROPAGATE_ALWAYS || mode == NiCollisionData::PROPAGATE_NEVER;
}

void PrepareTriangles(NiCollisionData& data)
{
    data.CreateWorldVertices();
    data.UpdateWorldVertices();
}

NiCollisionData* CallbackOwner(NiContactRecord& record)
{
    NiCollisionData* data = DataOf(record.m_pkObjectA);
    if (data != nullptr && data->GetCollideCallback() != nullptr)
    {
        return data;
    }
    data = DataOf(record.m_pkTopObjectA);
    return data != nullptr && data->GetCollideCallback() != nullptr ? data : nullptr;
}

// Whether either object has a world volume. If so, va and vb are the volumes to test, a sphere of its
// world bound standing in for the object without one (null where that cannot be made).
bool WorldVolumes(NiAVObject* a, NiCollisionData& da, NiAVObject* b, NiCollisionData& db,
                  const NiBoundingVolume*& va, const NiBoundingVolume*& vb)
{
    va = da.GetModelSpaceABV() != nullptr ? da.GetWorldSpaceABV() : nullptr;
    vb = db.GetModelSpaceABV() != nullptr ? db.GetWorldSpaceABV() : nullptr;
    if (va == nullptr && vb == nullptr)
    {
        return false;
    }
    if (va == nullptr)
    {
        va = NiBoundingVolume::ConvertToSharedSphere(a->GetWorldBound());
    }
    else if (vb == nullptr)
    {
        vb = NiBoundingVolume::ConvertToSharedSphere(b->GetWorldBound());
    }
    return true;
}

void Exchange(NiContactRecord& record)
{
    std::swap(record.m_pkTopObjectA, record.m_pkTopObjectB);
    std::swap(record.m_pkObjectA, record.m_pkObjectB);
    std::swap(record.m_kNormalA, record.m_kNormalB);
    std::swap(record.m_ppkTriangleA, record.m_ppkTriangleB);
}
} // namespace NiCollisionPairTestsDetail

int32_t NiCollisionPairTests::ContactCallbackRule(const NiCollisionData& a, int32_t modeA, int32_t modeB,
                                                  NiContactRecord& record)
{
    using namespace NiCollisionPairTestsDetail;
    const bool propagating =
        modeA == NiCollisionData::PROPAGATE_ON_SUCCESS || modeA == NiCollisionData::PROPAGATE_ON_FAILURE ||
        modeB == NiCollisionData::PROPAGATE_ON_SUCCESS || modeB == NiCollisionData::PROPAGATE_ON_FAILURE;
    if (!a.GetAlwaysCallBack() && propagating)
    {
        return 0;
    }
    int32_t first = 0;
    if (NiCollisionData* owner = CallbackOwner(record))
    {
        first = owner->GetCollideCallback()(record);
    }
    Exchange(record);
    int32_t second = 0;
    if (NiCollisionData* owner = CallbackOwner(record))
    {
        second = owner->GetCollideCallback()(record);
    }
    Exchange(record);
    if (first == 1 || second == 1)
    {
        return 1;
    }
    return first == 0 && second == 0 ? 0 : 2;
}

bool NiCollisionPairTests::TestCollisionABV(float time, NiAVObject* a, NiAVObject* b)
{
    using namespace NiCollisionPairTestsDetail;
    NiCollisionData* da = DataOf(a);
    NiCollisionData* db = DataOf(b);
    if (da == nullptr || db == nullptr)
    {
        return false;
    }
    const NiBoundingVolume* va = nullptr;
    const NiBoundingVolume* vb = nullptr;
    if (!WorldVolumes(a, *da, b, *db, va, vb))
    {
        return NiBound::TestIntersect(time, a->GetWorldBound(), da->GetWorldVelocity(), b->GetWorldBound(),
                                      db->GetWorldVelocity());
    }
    if (va == nullptr || vb == nullptr)
    {
        return false;
    }
    return NiBoundingVolumeTests::TestBoundingVolumes(time, *va, da->GetWorldVelocity(), *vb,
                                                      db->GetWorldVelocity());
}

bool NiCollisionPairTests::FindCollisionABV(NiPoint3& normalA, NiPoint3& normalB, float time, NiAVObject* a,
                                            NiAVObject* b, float& contactTime, NiPoint3& point)
{
    using namespace NiCollisionPairTestsDetail;
    NiCollisionData* da = DataOf(a);
    NiCollisionData* db = DataOf(b);
    if (da == nullptr || db == nullptr)
    {
        return false;
    }
    const NiBoundingVolume* va = nullptr;
    const NiBoundingVolume* vb = nullptr;
    if (!WorldVolumes(a, *da, b, *db, va, vb))
    {
        if (!NiBound::FindIntersect(time, a->GetWorldBound(), da->GetWorldVelocity(), b->GetWorldBound(),
                                    db->GetWorldVelocity(), contactTime, point, normalA))
        {
            return false;
        }
        normalB = -normalA;
        return true;
    }
    if (va == nullptr || vb == nullptr)
    {
        return false;
    }
    return NiBoundingVolumeTests::FindBoundingVolumes(time, *va, da->GetWorldVelocity(), *vb,
                                                      db->GetWorldVelocity(), contactTime, point, true,
                                                      normalA, normalB);
}

bool NiCollisionPairTests::TestCollisionTriangles(float time, NiAVObject* a, NiAVObject* b, bool& found)
{
    using namespace NiCollisionPairTestsDetail;
    NiCollisionData* da = DataOf(a);
    NiCollisionData* db = DataOf(b);
    if (da == nullptr || db == nullptr)
    {
        return false;
    }
    for (uint16_t i = 0; i < da->GetTriangleCount(); ++i)
    {
        NiPoint3* ta[3];
        if (!da->GetWorldTriangle(i, ta[0], ta[1], ta[2]))
        {
            continue;
        }
        for (uint16_t j = 0; j < db->GetTriangleCount(); ++j)
        {
            NiPoint3* tb[3];
            if (db->GetWorldTriangle(j, tb[0], tb[1], tb[2]))
            {
                NiMovingTrianglePair pair(ta[0], ta[1], ta[2], db->GetWorldVelocity(), da->GetWorldVelocity(),
                                          tb[0], tb[1], tb[2]);
                if (pair.Test(time))
                {
                    found = true;
                    return true;
                }
            }
        }
    }
    return false;
}

namespace NiCollisionPairTestsDetail
{
// Hands a contact of the record's triangles to the callback rule, the record holding them only for
// the call. A result other than 0 ends the search: 1 as a hit, 2 as a stop.
int32_t ReportTriangleContact(NiCollisionData& data, int32_t otherMode, NiContactRecord& record, bool& found)
{
    found = true;
    const int32_t result =
        NiCollisionPairTests::ContactCallbackRule(data, data.GetPropagationMode(), otherMode, record);
    record.m_ppkTriangleA = nullptr;
    record.m_ppkTriangleB = nullptr;
    return result;
}
} // namespace NiCollisionPairTestsDetail

int32_t NiCollisionPairTests::FindCollisionTriangles(float time, NiAVObject* a, NiAVObject* b,
                                                     NiContactRecord& record, bool& found)
{
    using namespace NiCollisionPairTestsDetail;
    NiCollisionData* da = DataOf(a);
    NiCollisionData* db = DataOf(b);
    if (da == nullptr || db == nullptr)
    {
        return 0;
    }
    for (uint16_t i = 0; i < da->GetTriangleCount(); ++i)
    {
        NiPoint3* ta[3];
        if (!da->GetWorldTriangle(i, ta[0], ta[1], ta[2]))
        {
            continue;
        }
        for (uint16_t j = 0; j < db->GetTriangleCount(); ++j)
        {
            NiPoint3* tb[3];
            if (!db->GetWorldTriangle(j, tb[0], tb[1], tb[2]))
            {
                continue;
            }
            NiMovingTrianglePair pair(ta[0], ta[1], ta[2], db->GetWorldVelocity(), da->GetWorldVelocity(),
                                      tb[0], tb[1], tb[2]);
            if (!pair.Find(time, record.m_fTime, record.m_kPoint, record.m_kNormalA, record.m_kNormalB))
            {
                continue;
            }
            record.m_ppkTriangleA = ta;
            record.m_ppkTriangleB = tb;
            if (const int32_t result = ReportTriangleContact(*da, db->GetPropagationMode(), record, found))
            {
                return result == 1 ? 1 : 0;
            }
        }
    }
    return 0;
}

namespace NiCollisionPairTestsDetail
{
// The triangle side, the volume side and whether the volume side can take part.
bool ChooseSides(NiAVObject* a, NiAVObject* b, NiAVObject*& triangles, NiAVObject*& volume)
{
    NiCollisionData* db = DataOf(b);
    const bool bIsTriangles = db != nullptr && IsTriangleMode(db->GetCollisionMode());
    triangles = bIsTriangles ? b : a;
    volume = bIsTriangles ? a : b;
    NiCollisionData* dv = DataOf(volume);
    NiCollisionData* dt = DataOf(triangles);
    if (dv == nullptr || dt == nullptr || dv->GetModelSpaceABV() == nullptr ||
        dv->GetWorldSpaceABV() == nullptr)
    {
        return false;
    }
    dv->GetWorldSpaceABV()->UpdateWorldData(*dv->GetModelSpaceABV(), volume->GetWorldTransform());
    PrepareTriangles(*dt);
    return true;
}
} // namespace NiCollisionPairTestsDetail

bool NiCollisionPairTests::TestCollisionABVTriangles(float time, NiAVObject* a, NiAVObject* b, bool& found)
{
    using namespace NiCollisionPairTestsDetail;
    NiAVObject* triangles = nullptr;
    NiAVObject* volume = nullptr;
    if (!ChooseSides(a, b, triangles, volume))
    {
        return false;
    }
    NiCollisionData* dt = DataOf(triangles);
    NiCollisionData* dv = DataOf(volume);
    const bool stopAtFirst =
        dt->GetAlwaysCallBack() || (Passive(dt->GetPropagationMode()) && Passive(dv->GetPropagationMode()));
    for (uint16_t i = 0; i < dt->GetTriangleCount(); ++i)
    {
        NiPoint3* p[3];
        if (dt->GetWorldTriangle(i, p[0], p[1], p[2]) &&
            NiBoundingVolumeTests::TestVolumeTriangle(time, *dv->GetWorldSpaceABV(), dv->GetWorldVelocity(),
                                                      p[0], p[1], p[2], dt->GetWorldVelocity()))
        {
            found = true;
            if (stopAtFirst)
            {
                return true;
            }
        }
    }
    return false;
}

int32_t NiCollisionPairTests::FindCollisionABVTriangles(float time, NiAVObject* a, NiAVObject* b,
                                                        NiContactRecord& record, bool& found)
{
    using namespace NiCollisionPairTestsDetail;
    NiAVObject* triangles = nullptr;
    NiAVObject* volume = nullptr;
    if (!ChooseSides(a, b, triangles, volume))
    {
        return 0;
    }
    NiCollisionData* dt = DataOf(triangles);
    NiCollisionData* dv = DataOf(volume);
    for (uint16_t i = 0; i < dt->GetTriangleCount(); ++i)
    {
        NiPoint3* p[3];
        if (!dt->GetWorldTriangle(i, p[0], p[1], p[2]) ||
            !NiBoundingVolumeTests::FindVolumeTriangle(time, *dv->GetWorldSpaceABV(), dv->GetWorldVelocity(),
                                                       p[0], p[1], p[2], dt->GetWorldVelocity(),
                                                       record.m_fTime, record.m_kPoint, true,
                                                       record.m_kNormalA, record.m_kNormalB))
        {
            continue;
        }
        if (triangles == b)
        {
            record.m_ppkTriangleA = p;
        }
        else
        {
            record.m_ppkTriangleB = p;
        }
        if (const int32_t result = ReportTriangleContact(*dt, dv->GetPropagationMode(), record, found))
        {
            return result == 1 ? 1 : 0;
        }
    }
    return 0;
}

namespace NiCollisionPairTestsDetail
{
NiOBBTreeRoot* PrepareTree(float time, NiCollisionData& data)
{
    NiOBBTreeRoot* root = data.GetOBBTree();
    if (root != nullptr && data.GetSceneObject() != nullptr)
    {
        root->SetTime(time);
        root->SetVelocity(data.GetWorldVelocity());
        root->SetWorldTransform(data.GetSceneObject()->GetWorldTransform());
    }
    return root;
}
} // namespace NiCollisionPairTestsDetail

bool NiCollisionPairTests::TestCollisionOBB(float time, NiCollisionData& a, NiCollisionData& b,
                                            int32_t depthA, int32_t depthB)
{
    using namespace NiCollisionPairTestsDetail;
    NiOBBTreeRoot* ra = PrepareTree(time, a);
    NiOBBTreeRoot* rb = PrepareTree(time, b);
    if (ra == nullptr || rb == nullptr)
    {
        return false;
    }
    return ra->TestCollision(rb, a.GetSceneObject(), b.GetSceneObject(), depthA, depthB);
}

int32_t NiCollisionPairTests::FindCollisionOBB(float time, NiCollisionData& a, NiCollisionData& b,
                                               NiAVObject* topA, NiAVObject* topB, int32_t depthA,
                                               int32_t depthB, bool& found)
{
    using namespace NiCollisionPairTestsDetail;
    NiOBBTreeRoot* ra = PrepareTree(time, a);
    NiOBBTreeRoot* rb = PrepareTree(time, b);
    if (ra == nullptr || rb == nullptr)
    {
        return 0;
    }
    return ra->FindCollisions(rb, topA, topB, a.GetSceneObject(), b.GetSceneObject(), depthA, depthB, found);
}

bool NiCollisionPairTests::RayHitsWorldBound(const NiPoint3& start, const NiPoint3& direction,
                                             const NiAVObject& object)
{
    const NiBound& bound = object.GetWorldBound();
    const NiPoint3 offset = start - bound.GetCenter();
    const float b = offset * offset - bound.GetRadius() * bound.GetRadius();
    if (b <= 0.0f)
    {
        return true;
    }
    const float e = direction * offset;
    if (e >= 0.0f)
    {
        return false;
    }
    return e * e >= (direction * direction) * b;
}
