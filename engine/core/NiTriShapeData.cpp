// Triangle-list data: triangle access, normals from faces with shared-normal groups, the shared
// normal pool, streaming with index checks, and comparison.
#include "engine/core/NiTriShapeData.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiMath.h"

#include <cstring>
#include <vector>

NiImplementRTTI(NiTriShapeData, NiTriBasedGeomData);

namespace
{
// Face normal (p1 - p0) x (p2 - p1) at unit length; a degenerate face gives zero.
NiPoint3 FaceNormal(const NiPoint3& p0, const NiPoint3& p1, const NiPoint3& p2)
{
    NiPoint3 normal = (p1 - p0).Cross(p2 - p1);
    const float length = NiFastSqrt(normal.SqrLength());
    if (length > 0.0f)
    {
        normal = normal * (1.0f / length);
    }
    else
    {
        normal = NiPoint3(0.0f, 0.0f, 0.0f);
    }
    return normal;
}
} // namespace

NiTriShapeData::NiTriShapeData(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color,
                               NiPoint2* texture, uint16_t textureSets, uint16_t nbtMethod,
                               uint16_t triangles, uint16_t* triList)
    : NiTriBasedGeomData(vertices, vertex, normal, color, texture, textureSets, nbtMethod, triangles),
      m_uiTriListLength(3u * triangles), m_pusTriList(triList)
{
}

NiTriShapeData::~NiTriShapeData()
{
    NiFree(m_pusTriList);
    DiscardSharedNormals();
}

void NiTriShapeData::GetTriangleIndices(uint16_t triangle, uint16_t& i0, uint16_t& i1, uint16_t& i2) const
{
    // A dropped list, or a triangle beyond it, has no indices to give.
    if (m_pusTriList == nullptr || 3u * triangle + 2u >= m_uiTriListLength)
    {
        i0 = i1 = i2 = 0;
        return;
    }
    const uint16_t* corners = m_pusTriList + 3u * triangle;
    i0 = corners[0];
    i1 = corners[1];
    i2 = corners[2];
}

uint32_t NiTriShapeData::GetIndexData(uint16_t& primitives, const uint16_t*& stripLengths,
                                      const uint16_t*& indices, uint32_t& indexCount) const
{
    primitives = m_usTriangles;
    stripLengths = nullptr;
    indices = m_pusTriList;
    indexCount = 3u * m_usTriangles;
    return m_usTriangles;
}

void NiTriShapeData::SetTriangles(uint16_t triangles, uint16_t* triList)
{
    SetTriangleCount(triangles);
    m_uiTriListLength = 3u * m_usTriangles;
    m_pusTriList = triList;
}

void NiTriShapeData::DropTriangles(uint16_t triangles)
{
    NiFree(m_pusTriList);
    m_pusTriList = nullptr;
    SetTriangleCount(triangles);
    m_uiTriListLength = 3u * m_usTriangles;
}

void NiTriShapeData::AccumulateFaceNormal(uint16_t i0, uint16_t i1, uint16_t i2, bool useShared)
{
    if (i0 >= m_usVertices || i1 >= m_usVertices || i2 >= m_usVertices)
    {
        return;
    }
    const NiPoint3 normal = FaceNormal(m_pkVertex[i0], m_pkVertex[i1], m_pkVertex[i2]);
    const uint16_t corners[3] = {i0, i1, i2};
    for (uint16_t corner : corners)
    {
        m_pkNormal[corner] += normal;
        if (!useShared)
        {
            continue;
        }
        const SharedNormalArray& shared = m_pkSharedNormals[corner];
        for (uint32_t k = 0; k < shared.m_usCount; ++k)
        {
            if (shared.m_pusIndices[k] < m_usVertices)
            {
                m_pkNormal[shared.m_pusIndices[k]] += normal;
            }
        }
    }
}

void NiTriShapeData::CalculateNormals()
{
    CreateNormals(true);
    if (m_pkNormal == nullptr)
    {
        return;
    }
    if (m_pkVertex != nullptr && m_pusTriList != nullptr)
    {
        const bool useShared = m_pkSharedNormals != nullptr && m_usSharedNormalsArraySize == m_usVertices;
        const uint32_t triangles =
            m_usActiveTriangles < m_uiTriListLength / 3u ? m_usActiveTriangles : m_uiTriListLength / 3u;
        for (uint32_t t = 0; t < triangles; ++t)
        {
            const uint16_t* corners = m_pusTriList + 3u * t;
            AccumulateFaceNormal(corners[0], corners[1], corners[2], useShared);
        }
    }
    const uint32_t active = m_usActiveVertices < m_usVertices ? m_usActiveVertices : m_usVertices;
    for (uint32_t i = 0; i < active; ++i)
    {
        m_pkNormal[i].Unitize();
    }
    MarkAsChanged(NORMAL_MASK);
}

// ---------------------------------------------------------------------------------------------
// Shared normals

void NiTriShapeData::DiscardSharedNormals()
{
    NiFree(m_pkSharedNormals);
    m_pkSharedNormals = nullptr;
    m_usSharedNormalsArraySize = 0;
    while (m_pkSharedNormalsPool != nullptr)
    {
        PoolChunk* next = m_pkSharedNormalsPool->m_pkNext;
        NiFree(m_pkSharedNormalsPool->m_pusBlock);
        delete m_pkSharedNormalsPool;
        m_pkSharedNormalsPool = next;
    }
}

uint16_t* NiTriShapeData::TakeSharedNormalSlots(uint32_t count)
{
    if (count == 0)
    {
        return nullptr;
    }
    for (PoolChunk* chunk = m_pkSharedNormalsPool; chunk != nullptr; chunk = chunk->m_pkNext)
    {
        if (chunk->m_uiFreeSlots >= count)
        {
            uint16_t* slots = chunk->m_pusFree;
            chunk->m_pusFree += count;
            chunk->m_uiFreeSlots -= count;
            return slots;
        }
    }
    // A new chunk doubles the head's capacity, and is never smaller than the list it must hold.
    uint32_t capacity = m_pkSharedNormalsPool != nullptr ? 2u * m_pkSharedNormalsPool->m_uiCapacity : count;
    if (capacity < count)
    {
        capacity = count;
    }
    uint16_t* block = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * capacity));
    if (block == nullptr)
    {
        return nullptr;
    }
    PoolChunk* chunk = new PoolChunk;
    chunk->m_pusBlock = block;
    chunk->m_pusFree = block + count;
    chunk->m_uiCapacity = capacity;
    chunk->m_uiFreeSlots = capacity - count;
    chunk->m_pkNext = m_pkSharedNormalsPool;
    m_pkSharedNormalsPool = chunk;
    return block;
}

void NiTriShapeData::CreateSharedNormals()
{
    if (m_usVertices == 0)
    {
        return;
    }
    m_pkSharedNormals = static_cast<SharedNormalArray*>(NiMalloc(sizeof(SharedNormalArray) * m_usVertices));
    if (m_pkSharedNormals == nullptr)
    {
        return;
    }
    for (uint32_t i = 0; i < m_usVertices; ++i)
    {
        m_pkSharedNormals[i] = SharedNormalArray();
    }
    m_usSharedNormalsArraySize = m_usVertices;
    uint16_t* first = TakeSharedNormalSlots(m_usVertices);
    // The first chunk starts empty; its slots are handed out list by list.
    if (first != nullptr)
    {
        m_pkSharedNormalsPool->m_pusFree = first;
        m_pkSharedNormalsPool->m_uiFreeSlots = m_pkSharedNormalsPool->m_uiCapacity;
    }
}

void NiTriShapeData::AddSharedNormal(uint16_t a, uint16_t b)
{
    if (a == b)
    {
        return;
    }
    if (m_pkSharedNormals != nullptr && m_usSharedNormalsArraySize != m_usVertices)
    {
        DiscardSharedNormals();
    }
    if (m_pkSharedNormals == nullptr)
    {
        CreateSharedNormals();
    }
    if (m_pkSharedNormals == nullptr || a >= m_usSharedNormalsArraySize || b >= m_usSharedNormalsArraySize)
    {
        return;
    }
    std::vector<uint16_t> group;
    const SharedNormalArray& listA = m_pkSharedNormals[a];
    for (uint32_t i = 0; i < listA.m_usCount; ++i)
    {
        if (listA.m_pusIndices[i] == b)
        {
            return;
        }
        group.push_back(listA.m_pusIndices[i]);
    }
    const SharedNormalArray& listB = m_pkSharedNormals[b];
    for (uint32_t i = 0; i < listB.m_usCount; ++i)
    {
        if (listB.m_pusIndices[i] == a)
        {
            return;
        }
        group.push_back(listB.m_pusIndices[i]);
    }
    group.push_back(a);
    group.push_back(b);
    for (uint16_t member : group)
    {
        if (member >= m_usSharedNormalsArraySize)
        {
            continue;
        }
        const uint32_t count = static_cast<uint32_t>(group.size()) - 1u;
        uint16_t* slots = TakeSharedNormalSlots(count);
        SharedNormalArray& entry = m_pkSharedNormals[member];
        if (slots == nullptr)
        {
            entry = SharedNormalArray();
            continue;
        }
        uint32_t n = 0;
        for (uint16_t other : group)
        {
            if (other != member)
            {
                slots[n++] = other;
            }
        }
        entry.m_usCount = static_cast<uint16_t>(n);
        entry.m_pusIndices = n != 0 ? slots : nullptr;
    }
}

// ---------------------------------------------------------------------------------------------
// Streaming

void NiTriShapeData::LoadBinary(NiStream& stream)
{
    NiTriBasedGeomData::LoadBinary(stream);
    if (stream.IsCorrupt())
    {
        return;
    }
    stream.Read(m_uiTriListLength);
    uint8_t hasList = 0;
    stream.Read(hasList);
    if (hasList != 0 && m_uiTriListLength > 0)
    {
        // A list must hold exactly the triangles counted, each corner a vertex of this data.
        if (m_uiTriListLength != 3u * m_usTriangles || m_uiTriListLength > stream.GetRemainingInput() / 2u)
        {
            stream.MarkCorrupt();
            return;
        }
        m_pusTriList = static_cast<uint16_t*>(NiMalloc(sizeof(uint16_t) * m_uiTriListLength));
        if (m_pusTriList == nullptr)
        {
            stream.MarkCorrupt();
            return;
        }
        stream.ReadArray(m_pusTriList, m_uiTriListLength);
        for (uint32_t i = 0; i < m_uiTriListLength; ++i)
        {
            if (m_pusTriList[i] >= m_usVertices)
            {
                stream.MarkCorrupt();
                return;
            }
        }
    }

    uint16_t sharedSize = 0;
    stream.Read(sharedSize);
    if (sharedSize == 0 || stream.IsCorrupt())
    {
        return;
    }
    if (sharedSize > stream.GetRemainingInput() / 2u)
    {
        stream.MarkCorrupt();
        return;
    }
    m_pkSharedNormals = static_cast<SharedNormalArray*>(NiMalloc(sizeof(SharedNormalArray) * sharedSize));
    if (m_pkSharedNormals == nullptr)
    {
        stream.MarkCorrupt();
        return;
    }
    for (uint32_t i = 0; i < sharedSize; ++i)
    {
        m_pkSharedNormals[i] = SharedNormalArray();
    }
    m_usSharedNormalsArraySize = sharedSize;
    for (uint32_t i = 0; i < sharedSize; ++i)
    {
        uint16_t count = 0;
        stream.Read(count);
        if (count == 0)
        {
            continue;
        }
        if (count > m_usVertices || count > stream.GetRemainingInput() / 2u)
        {
            stream.MarkCorrupt();
            return;
        }
        uint16_t* slots = TakeSharedNormalSlots(count);
        if (slots == nullptr)
        {
            stream.MarkCorrupt();
            return;
        }
        stream.ReadArray(slots, count);
        for (uint32_t k = 0; k < count; ++k)
        {
            if (slots[k] >= m_usVertices)
            {
                stream.MarkCorrupt();
                return;
            }
        }
        m_pkSharedNormals[i].m_usCount = count;
        m_pkSharedNormals[i].m_pusIndices = slots;
    }
}

void NiTriShapeData::SaveBinary(NiStream& stream)
{
    NiTriBasedGeomData::SaveBinary(stream);
    stream.Write(m_uiTriListLength);
    const uint8_t hasList = m_pusTriList != nullptr ? 1 : 0;
    stream.Write(hasList);
    if (hasList != 0)
    {
        stream.WriteArray(m_pusTriList, m_uiTriListLength);
    }
    stream.Write(m_usSharedNormalsArraySize);
    for (uint32_t i = 0; i < m_usSharedNormalsArraySize; ++i)
    {
        const SharedNormalArray& entry = m_pkSharedNormals[i];
        stream.Write(entry.m_usCount);
        stream.WriteArray(entry.m_pusIndices, entry.m_usCount);
    }
}

bool NiTriShapeData::IsEqual(NiObject* object)
{
    if (!NiTriBasedGeomData::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiTriShapeData*>(object);
    if (m_uiTriListLength != other->m_uiTriListLength)
    {
        return false;
    }
    if ((m_pusTriList == nullptr) != (other->m_pusTriList == nullptr))
    {
        return false;
    }
    return m_pusTriList == nullptr ||
           std::memcmp(m_pusTriList, other->m_pusTriList, sizeof(uint16_t) * m_uiTriListLength) == 0;
}

void NiTriShapeData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTriBasedGeomData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTriShapeData"));
    NiAddViewerString(strings, NiGetViewerString("m_uiTriListLength", m_uiTriListLength));
    NiAddViewerString(strings, NiGetViewerString("m_pusTriList", static_cast<const void*>(m_pusTriList)));
}
