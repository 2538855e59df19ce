// Collision data: its scene-file block, cloning, comparison, viewer lines and world caches.
#include "engine/collision/NiCollisionData.h"

#include "engine/collision/NiBoundingVolume.h"
#include "engine/collision/NiOBBTree.h"
#include "engine/core/NiAVObject.h"
#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiGeometry.h"
#include "engine/core/NiGeometryData.h"
#include "engine/core/NiNode.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiTriBasedGeom.h"
#include "engine/core/NiTriBasedGeomData.h"
#include "engine/core/NiTriShape.h"
#include "engine/core/NiTriShapeData.h"
#include "engine/core/NiTriStrips.h"

#include "engine/core/NiViewerStrings.h"
#include <vector>

NiImplementRTTI(NiCollisionData, NiCollisionObject);

namespace
{
const char* kClassName = "NiCollisionData";

const char* PropagationName(int32_t mode)
{
    switch (mode)
    {
    case NiCollisionData::PROPAGATE_ON_SUCCESS:
        return "PROPAGATE_ON_SUCCESS";
    case NiCollisionData::PROPAGATE_ON_FAILURE:
        return "PROPAGATE_ON_FAILURE";
    case NiCollisionData::PROPAGATE_ALWAYS:
        return "PROPAGATE_ALWAYS";
    case NiCollisionData::PROPAGATE_NEVER:
        return "PROPAGATE_NEVER";
    default:
        return "UNKNOWN!!!";
    }
}

const char* CollisionModeName(int32_t mode)
{
    switch (mode)
    {
    case NiCollisionData::NOTEST:
        return "NOTEST";
    case NiCollisionData::USE_OBB:
        return "USE_OBB";
    case NiCollisionData::USE_TRI:
        return "USE_TRI";
    case NiCollisionData::USE_ABV:
        return "USE_ABV";
    case NiCollisionData::USE_NIBOUND:
        return "USE_NIBOUND";
    default:
        return "UNKNOWN!!!";
    }
}

NiGeometryData* ModelDataOf(NiAVObject* object)
{
    NiGeometry* geometry = NiDynamicCast(NiGeometry, object);
    return geometry != nullptr ? geometry->GetModelData() : nullptr;
}
} // namespace

NiCollisionData::NiCollisionData() = default;

NiCollisionData::NiCollisionData(NiAVObject* sceneObject)
{
    if (sceneObject != nullptr)
    {
        SetSceneObject(sceneObject);
    }
}

NiCollisionData::~NiCollisionData()
{
    delete m_pkModelABV;
    delete m_pkWorldABV;
    delete m_pkOBBTree;
    delete[] m_pkWorldVertex;
    delete[] m_pkWorldNormal;
}

NiObject* NiCollisionData::CreateObject()
{
    return new NiCollisionData;
}

void NiCollisionData::RegisterLoader()
{
    NiStream::RegisterLoader(kClassName, &NiCollisionData::CreateObject);
}

void NiCollisionData::UnregisterLoader()
{
    NiStream::UnregisterLoader(kClassName);
}

NiObject* NiCollisionData::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiCollisionData;
    CopyMembers(clone, cloning);
    clone->m_ePropagationMode = m_ePropagationMode;
    clone->m_eCollisionMode = m_eCollisionMode;
    if (m_pkModelABV != nullptr)
    {
        clone->SetModelSpaceABV(m_pkModelABV->Clone());
    }
    if (m_pkOBBTree != nullptr)
    {
        clone->CreateWorldVertices();
        clone->UpdateWorldVertices();
        clone->CreateOBBTree(1);
    }
    return clone;
}

void NiCollisionData::LoadBinary(NiStream& stream)
{
    NiCollisionObject::LoadBinary(stream);
    int32_t propagation = PROPAGATE_ALWAYS;
    int32_t collision = NOTEST;
    uint8_t hasVolume = 0;
    stream.Read(propagation);
    stream.Read(collision);
    stream.Read(hasVolume);
    m_ePropagationMode = static_cast<PropagationMode>(propagation);
    m_eCollisionMode = stream.GetFileVersion() < kCurrentModeVersion ? ConvertCollisionMode(collision)
                                                                     : static_cast<CollisionMode>(collision);
    if (hasVolume != 0 && !stream.IsCorrupt())
    {
        // An unknown volume kind marks the stream corrupt: its length is unknown.
        NiBoundingVolume* volume = NiBoundingVolume::CreateFromStream(stream);
        if (volume != nullptr)
        {
            delete m_pkModelABV;
            delete m_pkWorldABV;
            m_pkModelABV = volume;
            m_pkWorldABV = volume->Create();
        }
        else
        {
            stream.MarkCorrupt();
        }
    }
}

void NiCollisionData::LinkObject(NiStream& stream)
{
    NiCollisionObject::LinkObject(stream);
}

bool NiCollisionData::RegisterStreamables(NiStream& stream)
{
    return NiCollisionObject::RegisterStreamables(stream);
}

void NiCollisionData::SaveBinary(NiStream& stream)
{
    NiCollisionObject::SaveBinary(stream);
    stream.Write(static_cast<int32_t>(m_ePropagationMode));
    stream.Write(static_cast<int32_t>(m_eCollisionMode));
    const uint8_t hasVolume = m_pkModelABV != nullptr ? 1 : 0;
    stream.Write(hasVolume);
    if (m_pkModelABV != nullptr)
    {
        m_pkModelABV->SaveBinary(stream);
    }
}

bool NiCollisionData::IsEqual(NiObject* object)
{
    if (!NiCollisionObject::IsEqual(object) || !NiIsKindOfClass(NiCollisionData, object))
    {
        return false;
    }
    auto* other = static_cast<NiCollisionData*>(object);
    if (m_eCollisionMode != other->m_eCollisionMode || m_ePropagationMode != other->m_ePropagationMode)
    {
        return false;
    }
    if ((m_pkModelABV == nullptr) != (other->m_pkModelABV == nullptr))
    {
        return false;
    }
    return m_pkModelABV == nullptr || m_pkModelABV->Type() == other->m_pkModelABV->Type();
}

void NiCollisionData::GetViewerStrings(NiViewerStringsArray* strings)
{
    // The base adds its header and then this class's lines.
    NiCollisionObject::GetViewerStrings(strings);
}

void NiCollisionData::AddViewerStrings(NiViewerStringsArray* strings)
{
    NiCollisionObject::AddViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString(kClassName));
    NiAddViewerString(strings, NiGetViewerString("m_ePropagationMode", PropagationName(m_ePropagationMode)));
    NiAddViewerString(strings, NiGetViewerString("m_eCollisionMode", CollisionModeName(m_eCollisionMode)));
    if (m_pkModelABV != nullptr)
    {
        m_pkModelABV->AddViewerStrings("m_pkModelABV->Type", strings);
    }
    NiAddViewerString(strings, NiGetViewerString("m_kLocalVelocity", m_kLocalVelocity));
    NiAddViewerString(strings, NiGetViewerString("m_kWorldVelocity", m_kWorldVelocity));
}

void NiCollisionData::SetSceneObject(NiAVObject* sceneObject)
{
    NiCollisionObject::SetSceneObject(sceneObject);
    MarkGeometryData(sceneObject, m_eCollisionMode);
}

void NiCollisionData::UpdateWorldData()
{
    NiAVObject* scene = GetSceneObject();
    if (m_pkModelABV != nullptr && m_pkWorldABV != nullptr && scene != nullptr)
    {
        m_pkWorldABV->UpdateWorldData(*m_pkModelABV, scene->GetWorldTransform());
    }
    m_bWorldVerticesNeedUpdate = true;
    m_bWorldNormalsNeedUpdate = true;
}

void NiCollisionData::Initialize(void* data)
{
    if (data == nullptr)
    {
        return;
    }
    const InitData& init = *static_cast<const InitData*>(data);
    SetSceneObject(init.m_pkSceneObject);
    m_ePropagationMode = init.m_ePropagationMode;
    if (init.m_bHasVolume && init.m_pkStream != nullptr)
    {
        SetModelSpaceABV(NiBoundingVolume::CreateFromStream(*init.m_pkStream));
    }
}

void NiCollisionData::MarkGeometryData(NiAVObject* sceneObject, CollisionMode mode)
{
    NiGeometryData* data = ModelDataOf(sceneObject);
    if (data != nullptr && (mode == USE_OBB || mode == USE_TRI))
    {
        data->SetKeepFlags(static_cast<uint8_t>(data->GetKeepFlags() | kTriangleKeepFlags));
    }
}

NiCollisionData::CollisionMode NiCollisionData::ConvertCollisionMode(int32_t oldMode)
{
    switch (oldMode)
    {
    case 0:
        return USE_OBB;
    case 1:
        return USE_TRI;
    case 2:
        return USE_ABV;
    case 4:
        return USE_NIBOUND;
    default:
        return NOTEST;
    }
}

NiAVObject* NiCollisionData::FindCollidingAncestor(NiAVObject* sceneObject)
{
    if (sceneObject == nullptr)
    {
        return nullptr;
    }
    for (NiAVObject* up = sceneObject->GetParent(); up != nullptr; up = up->GetParent())
    {
        if (up->GetCollisionObject() != nullptr)
        {
            return up;
        }
    }
    return nullptr;
}

void NiCollisionData::SetModelSpaceABV(NiBoundingVolume* volume)
{
    delete m_pkModelABV;
    delete m_pkWorldABV;
    m_pkModelABV = volume;
    m_pkWorldABV = nullptr;
    if (volume != nullptr)
    {
        m_pkWorldABV = volume->Create();
        if (GetSceneObject() != nullptr)
        {
            m_pkWorldABV->UpdateWorldData(*volume, GetSceneObject()->GetWorldTransform());
        }
    }
}

void NiCollisionData::SetCollisionMode(CollisionMode mode)
{
    m_eCollisionMode = mode;
    MarkGeometryData(GetSceneObject(), mode);
}

void NiCollisionData::CreateWorldVertices()
{
    if (m_pkWorldVertex != nullptr || !NiIsKindOfClass(NiTriBasedGeom, GetSceneObject()))
    {
        return;
    }
    auto* data = NiDynamicCast(NiTriBasedGeomData, ModelDataOf(GetSceneObject()));
    if (data == nullptr || data->GetVertexCount() == 0)
    {
        return;
    }
    m_usWorldVertexCount = data->GetVertexCount();
    m_pkWorldVertex = new NiPoint3[m_usWorldVertexCount];
    m_bWorldVerticesNeedUpdate = true;
    m_usTriangleCount = data->GetTriangleCount();
}

void NiCollisionData::UpdateWorldVertices()
{
    NiGeometryData* data = ModelDataOf(GetSceneObject());
    if (data == nullptr || m_pkWorldVertex == nullptr || !m_bWorldVerticesNeedUpdate)
    {
        return;
    }
    const NiTransform& world = GetSceneObject()->GetWorldTransform();
    const NiPoint3* model = data->GetVertices();
    // The cache was sized when it was made; the data may have shrunk or grown since.
    uint16_t count = data->GetActiveVertexCount();
    count = count < m_usWorldVertexCount ? count : m_usWorldVertexCount;
    for (uint16_t i = 0; model != nullptr && i < count; ++i)
    {
        m_pkWorldVertex[i] = world * model[i];
    }
    m_bWorldVerticesNeedUpdate = false;
}

void NiCollisionData::DestroyWorldVertices()
{
    // The tree's leaves point into the cache.
    DestroyOBBTree();
    delete[] m_pkWorldVertex;
    m_pkWorldVertex = nullptr;
    m_bWorldVerticesNeedUpdate = false;
}

void NiCollisionData::CreateWorldNormals()
{
    NiGeometryData* data = ModelDataOf(GetSceneObject());
    if (m_pkWorldNormal != nullptr || data == nullptr || data->GetNormals() == nullptr ||
        data->GetVertexCount() == 0)
    {
        return;
    }
    m_usNormalCount = data->GetVertexCount();
    m_pkWorldNormal = new NiPoint3[m_usNormalCount];
    m_bWorldNormalsNeedUpdate = true;
}

void NiCollisionData::UpdateWorldNormals()
{
    NiGeometryData* data = ModelDataOf(GetSceneObject());
    if (data == nullptr || m_pkWorldNormal == nullptr || !m_bWorldNormalsNeedUpdate)
    {
        return;
    }
    const NiMatrix3& rotate = GetSceneObject()->GetWorldTransform().m_Rotate;
    const NiPoint3* model = data->GetNormals();
    uint16_t count = data->GetActiveVertexCount();
    count = count < m_usNormalCount ? count : m_usNormalCount;
    for (uint16_t i = 0; model != nullptr && i < count; ++i)
    {
        m_pkWorldNormal[i] = rotate * model[i];
    }
    m_bWorldNormalsNeedUpdate = false;
}

void NiCollisionData::DestroyWorldNormals()
{
    delete[] m_pkWorldNormal;
    m_pkWorldNormal = nullptr;
    m_bWorldNormalsNeedUpdate = false;
}

bool NiCollisionData::GetWorldTriangle(uint16_t triangle, NiPoint3*& p0, NiPoint3*& p1, NiPoint3*& p2) const
{
    p0 = p1 = p2 = nullptr;
    auto* geometry = NiDynamicCast(NiTriBasedGeom, GetSceneObject());
    if (m_pkWorldVertex == nullptr || geometry == nullptr)
    {
        return false;
    }
    uint16_t i0 = 0;
    uint16_t i1 = 0;
    uint16_t i2 = 0;
    geometry->GetTriangleIndices(triangle, i0, i1, i2);
    // Indices from a file may name vertices the cache does not have.
    if (i0 == i1 || i1 == i2 || i0 == i2 || i0 >= m_usWorldVertexCount || i1 >= m_usWorldVertexCount ||
        i2 >= m_usWorldVertexCount)
    {
        return false;
    }
    p0 = &m_pkWorldVertex[i0];
    p1 = &m_pkWorldVertex[i1];
    p2 = &m_pkWorldVertex[i2];
    return true;
}

void NiCollisionData::CreateOBBTree(int32_t binSize)
{
    NiAVObject* scene = GetSceneObject();
    const bool shape = NiIsKindOfClass(NiTriShape, scene);
    if (m_pkOBBTree != nullptr || (!shape && !NiIsKindOfClass(NiTriStrips, scene)))
    {
        return;
    }
    if (m_pkWorldVertex == nullptr)
    {
        CreateWorldVertices();
        UpdateWorldVertices();
    }
    auto* geometry = static_cast<NiTriBasedGeom*>(scene);
    NiGeometryData* data = geometry->GetModelData();
    if (m_pkWorldVertex == nullptr || data == nullptr || data->GetVertices() == nullptr)
    {
        return;
    }
    // Only triangles whose three indices differ and name vertices the cache holds: a list from a
    // file may hold anything.
    std::vector<uint16_t> kept;
    const uint16_t count = geometry->GetTriangleCount();
    kept.reserve(3u * count);
    for (uint16_t t = 0; t < count; ++t)
    {
        uint16_t i0 = 0;
        uint16_t i1 = 0;
        uint16_t i2 = 0;
        geometry->GetTriangleIndices(t, i0, i1, i2);
        if (i0 != i1 && i1 != i2 && i0 != i2 && i0 < m_usWorldVertexCount && i1 < m_usWorldVertexCount &&
            i2 < m_usWorldVertexCount)
        {
            kept.push_back(i0);
            kept.push_back(i1);
            kept.push_back(i2);
        }
    }
    // No triangles: no tree rather than a leaf over an empty list.
    if (kept.empty())
    {
        return;
    }
    m_pkOBBTree = new NiOBBTreeRoot(static_cast<uint32_t>(kept.size() / 3), kept.data(), data->GetVertices(),
                                    m_pkWorldVertex, binSize);
}

void NiCollisionData::DestroyOBBTree()
{
    delete m_pkOBBTree;
    m_pkOBBTree = nullptr;
}
