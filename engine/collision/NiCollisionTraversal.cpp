// The two-subtree walk of the collision queries and the subtree preparation operations.
#include "engine/collision/NiCollisionTraversal.h"

#include "engine/collision/NiBoundingVolume.h"
#include "engine/collision/NiBoxBV.h"
#include "engine/collision/NiCollisionData.h"
#include "engine/collision/NiCollisionPairTests.h"
#include "engine/collision/NiOBBTree.h"
#include "engine/collision/NiSphereBV.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiTriBasedGeom.h"
#include "engine/core/math/NiBound.h"
#include "engine/core/math/NiTransform.h"
#include "engine/scene/NiSwitchNode.h"

namespace NiCollisionTraversalDetail
{
using Data = NiCollisionData;

struct Query
{
    float time;
    bool found;
};

Data* DataOf(NiAVObject* object)
{
    return object != nullptr ? NiDynamicCast(NiCollisionData, object->GetCollisionObject()) : nullptr;
}

NiNode* AsNode(NiAVObject* object)
{
    return NiDynamicCast(NiNode, object);
}

bool AllowsDescent(const Data* data, bool found)
{
    if (data == nullptr)
    {
        return true;
    }
    if (data->GetCollisionMode() != Data::NOTEST)
    {
        return NiCollisionTraversal::PropagationAllows(data->GetPropagationMode(), found);
    }
    return data->GetPropagationMode() == Data::PROPAGATE_ALWAYS;
}

// Runs the step over the node's children: a switch node only over its active child when asked.
template <class Step> int32_t OverChildren(NiAVObject* object, bool activeOnly, Step&& step)
{
    NiNode* node = AsNode(object);
    if (node == nullptr)
    {
        return 0;
    }
    if (activeOnly)
    {
        if (auto* switchNode = NiDynamicCast(NiSwitchNode, node))
        {
            NiAVObject* active = switchNode->GetIndex() >= 0 ? switchNode->GetActiveChild() : nullptr;
            return active != nullptr ? step(active) : 0;
        }
    }
    for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
    {
        NiAVObject* child = node->GetAt(i);
        if (child != nullptr && step(child) == 1)
        {
            return 1;
        }
    }
    return 0;
}

template <class Visit> void ForEachBelow(NiAVObject* object, Visit&& visit)
{
    if (object == nullptr)
    {
        return;
    }
    visit(object);
    if (NiNode* node = AsNode(object))
    {
        for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
        {
            ForEachBelow(node->GetAt(i), visit);
        }
    }
}

// Calls act with the collision data of each object at or below object that has some.
template <class Act> void ForEachDataBelow(NiAVObject* object, Act&& act)
{
    ForEachBelow(object,
                 [&](NiAVObject* o)
                 {
                     if (Data* data = DataOf(o))
                     {
                         act(*data);
                     }
                 });
}

void PrepareTriangles(Data& data)
{
    data.CreateWorldVertices();
    data.UpdateWorldVertices();
}

bool PreparePair(float time, NiAVObject* a, NiAVObject* b, int32_t mode)
{
    Data* da = DataOf(a);
    Data* db = DataOf(b);
    if (mode == (Data::USE_TRI | Data::USE_NIBOUND))
    {
        NiAVObject* object = da->GetCollisionMode() == Data::USE_NIBOUND ? a : b;
        Data* data = DataOf(object);
        const NiTransform inverse = object->GetWorldTransform().Invert();
        const NiBound& world = object->GetWorldBound();
        NiBound model;
        model.SetCenterAndRadius(inverse * world.GetCenter(), world.GetRadius() * inverse.m_fScale);
        NiBoundingVolume* volume = data->GetModelSpaceABV();
        if (volume == nullptr)
        {
            data->SetModelSpaceABV(NiBoundingVolume::ConvertToNewSphere(model));
        }
        else if (volume->Type() == NiBoundingVolume::SPHERE_BV)
        {
            auto* sphere = static_cast<NiSphereBV*>(volume);
            sphere->SetCenter(model.GetCenter());
            sphere->SetRadius(model.GetRadius());
            data->SetModelSpaceABV(sphere->Clone());
        }
        // A volume of another kind is kept as it is.
    }
    if (mode >= 13)
    {
        return true;
    }
    if (mode == 0)
    {
        return false;
    }
    if (mode == 4 || mode == 7 || mode == 11)
    {
        return true;
    }
    auto counts = [](NiAVObject* object, Data* data, bool& reject)
    {
        const int32_t m = data->GetCollisionMode();
        if (m == Data::USE_TRI || m == Data::USE_OBB)
        {
            if (data->GetModelSpaceABV() != nullptr)
            {
                return true;
            }
            auto* geometry = NiDynamicCast(NiTriBasedGeom, object);
            if (geometry == nullptr)
            {
                reject = true;
                return false;
            }
            NiGeometryData* model = geometry->GetModelData();
            if (model != nullptr && model->GetVertices() != nullptr && model->GetVertexCount() > 25)
            {
                data->SetModelSpaceABV(
                    NiBoundingVolume::ConvertPointsToNewBox(model->GetVertexCount(), model->GetVertices()));
                return data->GetModelSpaceABV() != nullptr;
            }
            return false;
        }
        return m == Data::USE_ABV && data->GetModelSpaceABV() != nullptr;
    };
    bool reject = false;
    const bool countsA = counts(a, da, reject);
    if (reject)
    {
        return false;
    }
    const bool countsB = counts(b, db, reject);
    if (reject)
    {
        return false;
    }
    if (countsA && countsB)
    {
        return NiCollisionPairTests::TestCollisionABV(time, a, b);
    }
    return true;
}

bool BothCached(Data& a, Data& b)
{
    return a.GetWorldVertices() != nullptr && b.GetWorldVertices() != nullptr;
}

void PrepareTrees(const NiCollisionSide& a, Data& da, const NiCollisionSide& b, Data& db)
{
    PrepareTriangles(da);
    PrepareTriangles(db);
    da.CreateOBBTree(a.m_iOBBBinSize);
    db.CreateOBBTree(b.m_iOBBBinSize);
}

bool NoCallbackPropagation(int32_t mode)
{
    return mode != Data::PROPAGATE_ON_SUCCESS && mode != Data::PROPAGATE_ON_FAILURE;
}

int32_t TestPair(NiCollisionSide& a, NiCollisionSide& b, int32_t mode, Query& q)
{
    NiAVObject* oa = a.m_pkCurrentObject;
    NiAVObject* ob = b.m_pkCurrentObject;
    if (!PreparePair(q.time, oa, ob, mode))
    {
        return 0;
    }
    Data& da = *DataOf(oa);
    Data& db = *DataOf(ob);
    switch (mode)
    {
    case 5:
        // With world vertices cached on both sides the trees serve, as for a triangle pair.
        if (!BothCached(da, db))
        {
            return NiCollisionPairTests::TestCollisionABVTriangles(q.time, ob, oa, q.found) ? 1 : 0;
        }
        [[fallthrough]];
    case 1:
    case 3:
        PrepareTrees(a, da, b, db);
        q.found =
            NiCollisionPairTests::TestCollisionOBB(q.time, da, db, a.m_iOBBDepthLimit, b.m_iOBBDepthLimit);
        return 1;
    case 2:
        PrepareTriangles(da);
        PrepareTriangles(db);
        return NiCollisionPairTests::TestCollisionTriangles(q.time, oa, ob, q.found) ? 1 : 0;
    case 4:
    case 8:
    case 9:
    case 12:
        if (!NiCollisionPairTests::TestCollisionABV(q.time, oa, ob))
        {
            return 0;
        }
        q.found = true;
        return db.GetAlwaysCallBack() || (NoCallbackPropagation(da.GetPropagationMode()) &&
                                          NoCallbackPropagation(db.GetPropagationMode()))
                   ? 1
                   : 0;
    case 6:
    case 10:
        return NiCollisionPairTests::TestCollisionABVTriangles(q.time, ob, oa, q.found) ? 1 : 0;
    default:
        return 0;
    }
}

int32_t FindPair(NiCollisionSide& a, NiCollisionSide& b, int32_t mode, Query& q, NiContactRecord& record)
{
    NiAVObject* oa = a.m_pkCurrentObject;
    NiAVObject* ob = b.m_pkCurrentObject;
    if (!PreparePair(q.time, oa, ob, mode))
    {
        return 0;
    }
    Data& da = *DataOf(oa);
    Data& db = *DataOf(ob);
    switch (mode)
    {
    case 5:
        // With world vertices cached on both sides the trees serve, as for a triangle pair.
        if (!BothCached(da, db))
        {
            return NiCollisionPairTests::FindCollisionABVTriangles(q.time, ob, oa, record, q.found);
        }
        [[fallthrough]];
    case 1:
    case 3:
        PrepareTrees(a, da, b, db);
        return NiCollisionPairTests::FindCollisionOBB(q.time, da, db, a.m_pkTopObject, b.m_pkTopObject,
                                                      a.m_iOBBDepthLimit, b.m_iOBBDepthLimit, q.found);
    case 2:
        PrepareTriangles(da);
        PrepareTriangles(db);
        return NiCollisionPairTests::FindCollisionTriangles(q.time, oa, ob, record, q.found);
    case 4:
    case 8:
    case 9:
    case 12:
        if (!NiCollisionPairTests::FindCollisionABV(record.m_kNormalA, record.m_kNormalB, q.time, oa, ob,
                                                    record.m_fTime, record.m_kPoint))
        {
            return 0;
        }
        q.found = true;
        return NiCollisionPairTests::ContactCallbackRule(da, da.GetPropagationMode(), db.GetPropagationMode(),
                                                         record);
    case 6:
    case 10:
        return NiCollisionPairTests::FindCollisionABVTriangles(q.time, ob, oa, record, q.found);
    default:
        return 0;
    }
}

int32_t Step(NiCollisionSide& a, NiCollisionSide& b, Query& q, bool find);

// Steps each child of a's current object against b.
int32_t StepBelowA(NiCollisionSide& a, NiCollisionSide& b, Query& q, bool find, bool activeOnly)
{
    return OverChildren(a.m_pkCurrentObject, activeOnly,
                        [&](NiAVObject* child)
                        {
                            NiCollisionSide side = a.Child(child);
                            return Step(side, b, q, find);
                        });
}

// Steps a against each child of b's current object.
int32_t StepBelowB(NiCollisionSide& a, NiCollisionSide& b, Query& q, bool find, bool activeOnly)
{
    return OverChildren(b.m_pkCurrentObject, activeOnly,
                        [&](NiAVObject* child)
                        {
                            NiCollisionSide side = b.Child(child);
                            return Step(a, side, q, find);
                        });
}

int32_t DescendMissingData(NiCollisionSide& a, NiCollisionSide& b, Query& q, bool find)
{
    if (DataOf(a.m_pkCurrentObject) == nullptr && AsNode(a.m_pkCurrentObject) != nullptr)
    {
        return StepBelowA(a, b, q, find, true);
    }
    if (DataOf(b.m_pkCurrentObject) == nullptr && AsNode(b.m_pkCurrentObject) != nullptr)
    {
        return StepBelowB(a, b, q, find, true);
    }
    return 0;
}

int32_t Descend(NiCollisionSide& a, NiCollisionSide& b, Query& q, bool find)
{
    Data* da = DataOf(a.m_pkCurrentObject);
    Data* db = DataOf(b.m_pkCurrentObject);
    if (a.m_bVisited)
    {
        if (AllowsDescent(db, q.found) && AsNode(b.m_pkCurrentObject) != nullptr)
        {
            return StepBelowB(a, b, q, find, false);
        }
        return 0;
    }
    const int32_t propagation = da->GetPropagationMode();
    if ((propagation == Data::PROPAGATE_ON_SUCCESS && q.found) ||
        (propagation == Data::PROPAGATE_ON_FAILURE && !q.found))
    {
        return StepBelowA(a, b, q, find, false);
    }
    a.m_bVisited = true;
    const int32_t result = Descend(a, b, q, find);
    a.m_bVisited = false;
    if (result == 1)
    {
        return 1;
    }
    if (AllowsDescent(da, q.found))
    {
        return StepBelowA(a, b, q, find, false);
    }
    return 0;
}

int32_t FindStep(NiCollisionSide& a, NiCollisionSide& b, Query& q)
{
    Data* da = DataOf(a.m_pkCurrentObject);
    Data* db = DataOf(b.m_pkCurrentObject);
    auto passThrough = [](Data* d)
    { return d->GetCollisionMode() == Data::NOTEST && d->GetPropagationMode() == Data::PROPAGATE_ALWAYS; };
    const bool throughA = passThrough(da);
    const bool throughB = passThrough(db);
    if (throughA || throughB)
    {
        if (throughA && AsNode(a.m_pkCurrentObject) != nullptr)
        {
            return StepBelowA(a, b, q, true, true);
        }
        if (throughB && AsNode(b.m_pkCurrentObject) != nullptr)
        {
            return StepBelowB(a, b, q, true, true);
        }
        return 0;
    }
    if (da->GetPropagationMode() != Data::PROPAGATE_ON_FAILURE &&
        db->GetPropagationMode() == Data::PROPAGATE_ON_FAILURE)
    {
        return Step(b, a, q, true);
    }
    q.found = false;
    const int32_t mode =
        NiCollisionTraversal::CombinedCollisionMode(da->GetCollisionMode(), db->GetCollisionMode());
    if (mode != 0)
    {
        NiContactRecord record;
        record.m_pkTopObjectA = a.m_pkTopObject;
        record.m_pkTopObjectB = b.m_pkTopObject;
        record.m_pkObjectA = a.m_pkCurrentObject;
        record.m_pkObjectB = b.m_pkCurrentObject;
        if (FindPair(a, b, mode, q, record) == 1)
        {
            return 1;
        }
    }
    else
    {
        q.found = true;
    }
    return Descend(a, b, q, true);
}

int32_t Step(NiCollisionSide& a, NiCollisionSide& b, Query& q, bool find)
{
    Data* da = DataOf(a.m_pkCurrentObject);
    Data* db = DataOf(b.m_pkCurrentObject);
    if (da == nullptr || db == nullptr)
    {
        return DescendMissingData(a, b, q, find);
    }
    if (find)
    {
        return FindStep(a, b, q);
    }
    q.found = false;
    const int32_t mode =
        NiCollisionTraversal::CombinedCollisionMode(da->GetCollisionMode(), db->GetCollisionMode());
    if (mode != 0 && TestPair(a, b, mode, q) == 1)
    {
        return 1;
    }
    return Descend(a, b, q, false);
}
} // namespace NiCollisionTraversalDetail

int32_t NiCollisionTraversal::CombinedCollisionMode(int32_t modeA, int32_t modeB)
{
    if (modeA == NiCollisionData::NOTEST || modeB == NiCollisionData::NOTEST)
    {
        return 0;
    }
    return modeA | modeB;
}

bool NiCollisionTraversal::PropagationAllows(int32_t mode, bool found)
{
    switch (mode)
    {
    case NiCollisionData::PROPAGATE_ON_SUCCESS:
        return found;
    case NiCollisionData::PROPAGATE_ON_FAILURE:
        return !found;
    case NiCollisionData::PROPAGATE_ALWAYS:
        return true;
    default:
        return false;
    }
}

bool NiCollisionTraversal::TestCollisionsBetween(NiCollisionSide& a, NiCollisionSide& b, float time)
{
    using namespace NiCollisionTraversalDetail;
    Query q{time, false};
    Step(a, b, q, false);
    return q.found;
}

int32_t NiCollisionTraversal::FindCollisionsBetween(NiCollisionSide& a, NiCollisionSide& b, float time)
{
    using namespace NiCollisionTraversalDetail;
    Query q{time, false};
    return Step(a, b, q, true);
}

bool NiCollisionTraversal::HasCollisionDataBelow(NiAVObject* object, bool recurse)
{
    using namespace NiCollisionTraversalDetail;
    if (object == nullptr)
    {
        return false;
    }
    if (object->GetCollisionObject() != nullptr)
    {
        return true;
    }
    NiNode* node = AsNode(object);
    if (!recurse || node == nullptr)
    {
        return false;
    }
    for (uint32_t i = 0; i < node->GetArrayCount(); ++i)
    {
        if (HasCollisionDataBelow(node->GetAt(i), true))
        {
            return true;
        }
    }
    return false;
}

void NiCollisionTraversal::AttachCollisionDataBelow(NiAVObject* object, int32_t collisionMode)
{
    using namespace NiCollisionTraversalDetail;
    ForEachBelow(object,
                 [&](NiAVObject* o)
                 {
                     if (NiIsKindOfClass(NiTriBasedGeom, o) && o->GetCollisionObject() == nullptr)
                     {
                         auto* data = new NiCollisionData(o);
                         data->SetPropagationMode(NiCollisionData::PROPAGATE_NEVER);
                         data->SetCollisionMode(static_cast<NiCollisionData::CollisionMode>(collisionMode));
                     }
                 });
}

void NiCollisionTraversal::SetVelocityBelow(NiAVObject* object, const NiPoint3& velocity)
{
    using namespace NiCollisionTraversalDetail;
    ForEachDataBelow(object,
                     [&](Data& data)
                     {
                         data.SetLocalVelocity(velocity);
                         data.SetWorldVelocity(velocity);
                     });
}

namespace NiCollisionTraversalDetail
{
// The object's collision data, made first for geometry without one.
Data* DataOrNewForGeometry(NiAVObject* o)
{
    Data* data = DataOf(o);
    if (data == nullptr && o->GetCollisionObject() == nullptr && NiIsKindOfClass(NiGeometry, o))
    {
        data = new NiCollisionData(o);
    }
    return data;
}

// Calls act with the collision data of each object at or below object, made first for geometry
// without any.
template <class Act> void ForEachDataOrNewBelow(NiAVObject* object, Act&& act)
{
    ForEachBelow(object,
                 [&](NiAVObject* o)
                 {
                     if (Data* data = DataOrNewForGeometry(o))
                     {
                         act(*data);
                     }
                 });
}
} // namespace NiCollisionTraversalDetail

void NiCollisionTraversal::CreateWorldVerticesBelow(NiAVObject* object)
{
    using namespace NiCollisionTraversalDetail;
    ForEachDataOrNewBelow(object, [](Data& data) { data.CreateWorldVertices(); });
}

void NiCollisionTraversal::UpdateWorldVerticesBelow(NiAVObject* object)
{
    using namespace NiCollisionTraversalDetail;
    ForEachDataBelow(object, [](Data& data) { data.UpdateWorldVertices(); });
}

void NiCollisionTraversal::DestroyWorldVerticesBelow(NiAVObject* object)
{
    using namespace NiCollisionTraversalDetail;
    ForEachDataBelow(object, [](Data& data) { data.DestroyWorldVertices(); });
}

void NiCollisionTraversal::CreateWorldNormalsBelow(NiAVObject* object)
{
    using namespace NiCollisionTraversalDetail;
    ForEachDataOrNewBelow(object, [](Data& data) { data.CreateWorldNormals(); });
}

void NiCollisionTraversal::UpdateWorldNormalsBelow(NiAVObject* object)
{
    using namespace NiCollisionTraversalDetail;
    ForEachDataBelow(object, [](Data& data) { data.UpdateWorldNormals(); });
}

void NiCollisionTraversal::DestroyWorldNormalsBelow(NiAVObject* object)
{
    using namespace NiCollisionTraversalDetail;
    ForEachDataBelow(object, [](Data& data) { data.DestroyWorldNormals(); });
}

void NiCollisionTraversal::CreateOBBTreesBelow(NiAVObject* object, int32_t binSize)
{
    using namespace NiCollisionTraversalDetail;
    ForEachBelow(object,
                 [&](NiAVObject* o)
                 {
                     if (NiIsKindOfClass(NiTriBasedGeom, o))
                     {
                         if (Data* data = DataOrNewForGeometry(o))
                         {
                             data->CreateOBBTree(binSize);
                         }
                     }
                 });
}

void NiCollisionTraversal::DestroyOBBTreesBelow(NiAVObject* object)
{
    using namespace NiCollisionTraversalDetail;
    ForEachBelow(object,
                 [](NiAVObject* o)
                 {
                     Data* data = DataOf(o);
                     if (data != nullptr && NiIsKindOfClass(NiTriBasedGeom, o))
                     {
                         data->DestroyOBBTree();
                     }
                 });
}

void NiCollisionTraversal::UpdateCollisionWorldDataBelow(NiAVObject* object)
{
    using namespace NiCollisionTraversalDetail;
    ForEachDataBelow(object, [](Data& data) { data.UpdateWorldData(); });
}
