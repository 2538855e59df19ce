// Screen-element data: polygon insertion and removal with stable handles, array growth by the
// grow-by steps, per-polygon vertex access, streaming with table checks, comparison and viewer
// lines.
#include "engine/core/NiScreenElementsData.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <algorithm>
#include <cstring>
#include <vector>

NiImplementRTTI(NiScreenElementsData, NiTriShapeData);

static_assert(sizeof(NiScreenElementsData::NiPolygon) == 8, "polygon records are read as four u16");

namespace
{
constexpr uint32_t kMaxCount = 0xFFFF;
const NiPoint3 kNewNormal(0.0f, 0.0f, -1.0f);
const NiColorA kNewColor(0.0f, 0.0f, 0.0f, 0.0f);

template <class T> T* AllocateElementArray(size_t count)
{
    return count == 0 ? nullptr : static_cast<T*>(NiMalloc(sizeof(T) * count));
}

template <class T> void Fill(T* array, size_t first, size_t end, const T& value)
{
    for (size_t i = first; i < end; ++i)
    {
        array[i] = value;
    }
}

// The new capacity when `needed` exceeds `capacity`: whole grow-by steps, the quotient rounded
// to nearest in single precision plus one step, capped at the 16-bit limit.
uint16_t GrowCapacity(uint32_t capacity, uint32_t needed, uint32_t growBy)
{
    const float steps = static_cast<float>(needed - capacity) / static_cast<float>(growBy) + 0.5f;
    const uint64_t grown = capacity + static_cast<uint64_t>(growBy) * (static_cast<uint64_t>(steps) + 1u);
    return static_cast<uint16_t>(std::min<uint64_t>(grown, kMaxCount));
}

// Moves `blocks` blocks of `oldStride` elements to a longer stride, last block first, and fills
// each block's new tail.
template <class T>
void WidenBlocks(T* array, uint32_t blocks, uint32_t oldStride, uint32_t newStride, const T& fill)
{
    if (array == nullptr)
    {
        return;
    }
    for (uint32_t b = blocks; b-- > 0;)
    {
        if (b != 0 && oldStride != 0)
        {
            std::memmove(static_cast<void*>(array + b * newStride), array + b * oldStride,
                         sizeof(T) * oldStride);
        }
        Fill(array, b * newStride + oldStride, (b + 1) * newStride, fill);
    }
}

// Takes `count` elements at `first` out of each of `blocks` blocks, closing the gaps; the
// blocks end up at the shorter stride.
template <class T>
void EraseFromBlocks(T* array, uint32_t blocks, uint32_t stride, uint32_t first, uint32_t count)
{
    if (array == nullptr)
    {
        return;
    }
    const uint32_t newStride = stride - count;
    const uint32_t tail = stride - first - count;
    for (uint32_t b = 0; b < blocks; ++b)
    {
        T* source = array + b * stride;
        T* target = array + b * newStride;
        if (target != source && first != 0)
        {
            std::memmove(static_cast<void*>(target), source, sizeof(T) * first);
        }
        if (tail != 0)
        {
            std::memmove(static_cast<void*>(target + first), source + first + count, sizeof(T) * tail);
        }
    }
}

// A copy of `used` elements into a new block of `capacity` elements, the rest filled.
template <class T> T* GrownCopy(const T* array, size_t used, size_t capacity, const T& fill, bool& failed)
{
    T* grown = AllocateElementArray<T>(capacity);
    if (grown == nullptr && capacity != 0)
    {
        failed = true;
        return nullptr;
    }
    if (array != nullptr && used != 0)
    {
        std::memcpy(static_cast<void*>(grown), array, sizeof(T) * used);
    }
    Fill(grown, array != nullptr ? used : 0, capacity, fill);
    return grown;
}
} // namespace

NiScreenElementsData::NiScreenElementsData() = default;

NiScreenElementsData::NiScreenElementsData(bool wantColors, uint16_t textureSets, int32_t vertexGrowBy,
                                           int32_t triangleGrowBy)
{
    m_usMaxPQuantity = 1;
    m_usPGrowBy = 1;
    m_akPolygon = AllocateElementArray<NiPolygon>(1);
    m_akPolygon[0] = NiPolygon();
    m_ausPIndexer = AllocateElementArray<uint16_t>(1);
    m_ausPIndexer[0] = kFreeHandle;

    m_usMaxVQuantity = 4;
    m_pkVertex = AllocateElementArray<NiPoint3>(4);
    Fill(m_pkVertex, 0, 4, NiPoint3(0.0f, 0.0f, 0.0f));
    if (wantColors)
    {
        m_pkColor = AllocateElementArray<NiColorA>(4);
        Fill(m_pkColor, 0, 4, kNewColor);
    }
    textureSets = static_cast<uint16_t>(textureSets & TEXTURE_SET_MASK);
    if (textureSets != 0)
    {
        m_pkTexture = AllocateElementArray<NiPoint2>(4u * textureSets);
        Fill(m_pkTexture, 0, 4u * textureSets, NiPoint2(0.0f, 0.0f));
    }
    m_usDataFlags = textureSets;
    m_usTextureSets = textureSets;
    SetVertexGrowBy(vertexGrowBy);

    m_usMaxIQuantity = 6;
    m_pusTriList = AllocateElementArray<uint16_t>(6);
    std::fill(m_pusTriList, m_pusTriList + 6, uint16_t{0});
    m_uiTriListLength = 0;
    SetTriangleGrowBy(triangleGrowBy);
}

NiScreenElementsData::~NiScreenElementsData()
{
    NiFree(m_akPolygon);
    NiFree(m_ausPIndexer);
}

void NiScreenElementsData::SetVertexGrowBy(int32_t growBy)
{
    m_usVGrowBy = static_cast<uint16_t>(growBy > 0 ? std::min<int32_t>(growBy, kMaxCount) : 1);
}

void NiScreenElementsData::SetTriangleGrowBy(int32_t growBy)
{
    m_usIGrowBy = static_cast<uint16_t>(growBy > 0 ? 3 * std::min<int32_t>(growBy, kMaxCount / 3) : 3);
}

uint32_t NiScreenElementsData::NormalBlocks() const
{
    return GetNormalBinormalTangentMethod() != 0 ? 3u : 1u;
}

// ---------------------------------------------------------------------------------------------
// Capacity

bool NiScreenElementsData::ReservePolygons(uint16_t capacity)
{
    if (capacity <= m_usMaxPQuantity)
    {
        return true;
    }
    bool failed = false;
    NiPolygon* polygons = GrownCopy(m_akPolygon, m_usMaxPQuantity, capacity, NiPolygon(), failed);
    uint16_t* indexer = GrownCopy(m_ausPIndexer, m_usMaxPQuantity, capacity, kFreeHandle, failed);
    if (failed)
    {
        NiFree(polygons);
        NiFree(indexer);
        return false;
    }
    NiFree(m_akPolygon);
    NiFree(m_ausPIndexer);
    m_akPolygon = polygons;
    m_ausPIndexer = indexer;
    m_usMaxPQuantity = capacity;
    return true;
}

bool NiScreenElementsData::ReserveVertices(uint16_t capacity)
{
    if (capacity <= m_usMaxVQuantity && (m_pkVertex != nullptr || capacity == 0))
    {
        return true;
    }
    capacity = std::max(capacity, m_usMaxVQuantity);
    const size_t used = m_usVertices;
    const uint32_t normalBlocks = NormalBlocks();
    const uint16_t sets = GetTextureSets();
    bool failed = false;
    // Positions are always kept, even when a file had none to give.
    NiPoint3* vertex = GrownCopy(m_pkVertex, used, capacity, NiPoint3(0.0f, 0.0f, 0.0f), failed);
    NiPoint3* normal = m_pkNormal != nullptr ? GrownCopy(m_pkNormal, used * normalBlocks,
                                                         size_t{capacity} * normalBlocks, kNewNormal, failed)
                                             : nullptr;
    NiColorA* color =
        m_pkColor != nullptr ? GrownCopy(m_pkColor, used, capacity, kNewColor, failed) : nullptr;
    NiPoint2* texture =
        m_pkTexture != nullptr || sets != 0
            ? GrownCopy(m_pkTexture, used * sets, size_t{capacity} * sets, NiPoint2(0.0f, 0.0f), failed)
            : nullptr;
    if (failed)
    {
        NiFree(vertex);
        NiFree(normal);
        NiFree(color);
        NiFree(texture);
        return false;
    }
    FreeArray(m_pkVertex, GROUP_VERTEX);
    FreeArray(m_pkNormal, GROUP_NORMAL);
    FreeArray(m_pkColor, GROUP_COLOR);
    FreeArray(m_pkTexture, GROUP_TEXTURE);
    m_pkVertex = vertex;
    m_pkNormal = normal;
    m_pkColor = color;
    m_pkTexture = texture;
    m_usMaxVQuantity = capacity;
    return true;
}

bool NiScreenElementsData::ReserveIndices(uint16_t capacity)
{
    if (capacity <= m_usMaxIQuantity && (m_pusTriList != nullptr || capacity == 0))
    {
        return true;
    }
    capacity = std::max(capacity, m_usMaxIQuantity);
    bool failed = false;
    const size_t used = m_pusTriList != nullptr ? m_uiTriListLength : 0;
    uint16_t* list = GrownCopy(m_pusTriList, used, capacity, uint16_t{0}, failed);
    if (failed)
    {
        return false;
    }
    NiFree(m_pusTriList);
    m_pusTriList = list;
    m_usMaxIQuantity = capacity;
    return true;
}

void NiScreenElementsData::Restride(uint16_t oldStride, uint16_t newStride)
{
    WidenBlocks(m_pkVertex, 1, oldStride, newStride, NiPoint3(0.0f, 0.0f, 0.0f));
    WidenBlocks(m_pkNormal, NormalBlocks(), oldStride, newStride, kNewNormal);
    WidenBlocks(m_pkColor, 1, oldStride, newStride, kNewColor);
    WidenBlocks(m_pkTexture, GetTextureSets(), oldStride, newStride, NiPoint2(0.0f, 0.0f));
}

void NiScreenElementsData::EraseVertices(uint16_t first, uint16_t count)
{
    const uint16_t stride = m_usVertices;
    EraseFromBlocks(m_pkVertex, 1, stride, first, count);
    EraseFromBlocks(m_pkNormal, NormalBlocks(), stride, first, count);
    EraseFromBlocks(m_pkColor, 1, stride, first, count);
    EraseFromBlocks(m_pkTexture, GetTextureSets(), stride, first, count);
    SetVertexCount(static_cast<uint16_t>(stride - count));
}

// ---------------------------------------------------------------------------------------------
// Polygons

int32_t NiScreenElementsData::Insert()
{
    // Handles run 0 .. 0xFFFE (0xFFFF marks a free one); vertex and index counts are 16-bit.
    const uint32_t firstVertex = m_usVertices;
    const uint32_t triangles = m_usTriangles;
    if (m_usPQuantity >= kMaxCount || firstVertex + 4u > kMaxCount || 3u * (triangles + 2u) > kMaxCount)
    {
        return kInvalidHandle;
    }
    if (m_usPQuantity + 1u > m_usMaxPQuantity && !ReservePolygons(static_cast<uint16_t>(std::min<uint32_t>(
                                                     m_usMaxPQuantity + uint32_t{m_usPGrowBy}, kMaxCount))))
    {
        return kInvalidHandle;
    }
    if (firstVertex + 4u > m_usMaxVQuantity &&
        !ReserveVertices(GrowCapacity(m_usMaxVQuantity, firstVertex + 4u, m_usVGrowBy)))
    {
        return kInvalidHandle;
    }
    if (3u * (triangles + 2u) > m_usMaxIQuantity &&
        !ReserveIndices(GrowCapacity(m_usMaxIQuantity, 3u * (triangles + 2u), m_usIGrowBy)))
    {
        return kInvalidHandle;
    }
    // A data object without positions (from a file) gets them here.
    if (!ReserveVertices(m_usMaxVQuantity) || !ReserveIndices(m_usMaxIQuantity))
    {
        return kInvalidHandle;
    }

    // With one handle per polygon, one of the first count + 1 handles is free.
    int32_t handle = 0;
    while (handle <= m_usPQuantity && m_ausPIndexer[handle] != kFreeHandle)
    {
        ++handle;
    }
    if (handle > m_usPQuantity)
    {
        return kInvalidHandle;
    }
    const uint16_t index = m_usPQuantity++;
    m_ausPIndexer[handle] = index;
    NiPolygon& polygon = m_akPolygon[index];
    polygon.m_usNumVertices = 4;
    polygon.m_usVOffset = static_cast<uint16_t>(firstVertex);
    polygon.m_usNumTriangles = 2;
    polygon.m_usIOffset = static_cast<uint16_t>(3u * triangles);

    Restride(static_cast<uint16_t>(firstVertex), static_cast<uint16_t>(firstVertex + 4u));
    SetVertexCount(static_cast<uint16_t>(firstVertex + 4u));

    uint16_t* corners = m_pusTriList + 3u * triangles;
    const uint16_t v = static_cast<uint16_t>(firstVertex);
    const uint16_t newCorners[6] = {v, static_cast<uint16_t>(v + 1), static_cast<uint16_t>(v + 2),
                                    v, static_cast<uint16_t>(v + 2), static_cast<uint16_t>(v + 3)};
    std::copy(newCorners, newCorners + 6, corners);
    SetTriangleCount(static_cast<uint16_t>(triangles + 2u));
    m_uiTriListLength = 3u * m_usTriangles;

    MarkAsChanged(VERTEX_MASK);
    m_bBoundNeedsUpdate = true;
    return handle;
}

bool NiScreenElementsData::Remove(int32_t handle)
{
    const NiPolygon* found = Find(handle);
    if (found == nullptr)
    {
        return false;
    }
    const NiPolygon removed = *found;
    const uint16_t index = m_ausPIndexer[handle];
    m_ausPIndexer[handle] = kFreeHandle;
    for (uint32_t h = 0; h < m_usMaxPQuantity; ++h)
    {
        if (m_ausPIndexer[h] != kFreeHandle && m_ausPIndexer[h] > index)
        {
            --m_ausPIndexer[h];
        }
    }

    const uint32_t removedIndices = 3u * removed.m_usNumTriangles;
    if (m_usPQuantity == 1)
    {
        SetVertexCount(0);
        SetTriangleCount(0);
        m_uiTriListLength = 0;
    }
    else
    {
        const bool last = index + 1u == m_usPQuantity;
        if (!last)
        {
            // Later triangles move down over the removed ones and follow their vertices down.
            for (uint32_t i = removed.m_usIOffset + removedIndices; i < m_uiTriListLength; ++i)
            {
                m_pusTriList[i - removedIndices] =
                    static_cast<uint16_t>(m_pusTriList[i] - removed.m_usNumVertices);
            }
            for (uint32_t p = index + 1u; p < m_usPQuantity; ++p)
            {
                NiPolygon moved = m_akPolygon[p];
                moved.m_usVOffset = static_cast<uint16_t>(moved.m_usVOffset - removed.m_usNumVertices);
                moved.m_usIOffset = static_cast<uint16_t>(moved.m_usIOffset - removedIndices);
                m_akPolygon[p - 1] = moved;
            }
        }
        // Multi-block arrays change stride even when the removed vertices were the last ones.
        EraseVertices(removed.m_usVOffset, removed.m_usNumVertices);
        SetTriangleCount(static_cast<uint16_t>(m_usTriangles - removed.m_usNumTriangles));
        m_uiTriListLength -= removedIndices;
    }
    m_akPolygon[m_usPQuantity - 1u] = NiPolygon();
    --m_usPQuantity;
    MarkAsChanged(DIRTY_MASK);
    m_bBoundNeedsUpdate = true;
    return true;
}

void NiScreenElementsData::RemoveAll()
{
    if (m_usPQuantity == 0)
    {
        return;
    }
    std::fill(m_akPolygon, m_akPolygon + m_usMaxPQuantity, NiPolygon());
    std::fill(m_ausPIndexer, m_ausPIndexer + m_usMaxPQuantity, kFreeHandle);
    m_usPQuantity = 0;
    SetVertexCount(0);
    SetTriangleCount(0);
    m_uiTriListLength = 0;
    MarkAsChanged(DIRTY_MASK);
    m_bBoundNeedsUpdate = true;
}

NiScreenElementsData::NiPolygon* NiScreenElementsData::Find(int32_t handle) const
{
    if (handle < 0 || handle >= m_usMaxPQuantity)
    {
        return nullptr;
    }
    const uint16_t index = m_ausPIndexer[handle];
    return index < m_usPQuantity ? &m_akPolygon[index] : nullptr;
}

bool NiScreenElementsData::IsValid(int32_t handle) const
{
    return Find(handle) != nullptr;
}

uint16_t NiScreenElementsData::GetNumVertices(int32_t handle) const
{
    const NiPolygon* polygon = Find(handle);
    return polygon != nullptr ? polygon->m_usNumVertices : 0;
}

uint16_t NiScreenElementsData::GetNumTriangles(int32_t handle) const
{
    const NiPolygon* polygon = Find(handle);
    return polygon != nullptr ? polygon->m_usNumTriangles : 0;
}

const NiScreenElementsData::NiPolygon* NiScreenElementsData::GetPolygon(int32_t handle) const
{
    return Find(handle);
}

const uint16_t* NiScreenElementsData::GetIndices(int32_t handle) const
{
    const NiPolygon* polygon = Find(handle);
    if (polygon == nullptr || polygon->m_usNumVertices == 0 || m_pusTriList == nullptr)
    {
        return nullptr;
    }
    return m_pusTriList + polygon->m_usIOffset;
}

void NiScreenElementsData::UpdateBound()
{
    m_bBoundNeedsUpdate = false;
    if (m_usVertices != 0 && m_pkVertex != nullptr)
    {
        m_kBound.ComputeFromData(m_usVertices, m_pkVertex);
    }
}

bool NiScreenElementsData::Resize(float xFactor, float yFactor)
{
    if (!(xFactor > 0.0f) || !(yFactor > 0.0f))
    {
        return false;
    }
    if (m_pkVertex != nullptr)
    {
        for (uint32_t i = 0; i < m_usVertices; ++i)
        {
            m_pkVertex[i].x *= xFactor;
            m_pkVertex[i].y *= yFactor;
        }
    }
    MarkAsChanged(VERTEX_MASK);
    m_bBoundNeedsUpdate = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Per-polygon vertex access

NiPoint3* NiScreenElementsData::GetVertexArray(int32_t handle) const
{
    const NiPolygon* polygon = Find(handle);
    return polygon != nullptr && m_pkVertex != nullptr ? m_pkVertex + polygon->m_usVOffset : nullptr;
}

NiPoint3* NiScreenElementsData::GetNormalArray(int32_t handle) const
{
    const NiPolygon* polygon = Find(handle);
    return polygon != nullptr && m_pkNormal != nullptr ? m_pkNormal + polygon->m_usVOffset : nullptr;
}

NiColorA* NiScreenElementsData::GetColorArray(int32_t handle) const
{
    const NiPolygon* polygon = Find(handle);
    return polygon != nullptr && m_pkColor != nullptr ? m_pkColor + polygon->m_usVOffset : nullptr;
}

NiPoint2* NiScreenElementsData::GetTextureArray(int32_t handle, uint16_t set) const
{
    const NiPolygon* polygon = Find(handle);
    NiPoint2* base = GetTextureSet(set);
    return polygon != nullptr && base != nullptr ? base + polygon->m_usVOffset : nullptr;
}

bool NiScreenElementsData::SetVertex(int32_t handle, uint16_t vertex, const NiPoint2& position)
{
    NiPoint3* positions = GetVertexArray(handle);
    if (positions == nullptr || vertex >= GetNumVertices(handle))
    {
        return false;
    }
    positions[vertex] = NiPoint3(position.x, position.y, 0.0f);
    MarkAsChanged(VERTEX_MASK);
    m_bBoundNeedsUpdate = true;
    return true;
}

bool NiScreenElementsData::GetVertex(int32_t handle, uint16_t vertex, NiPoint2& position) const
{
    const NiPoint3* positions = GetVertexArray(handle);
    if (positions == nullptr || vertex >= GetNumVertices(handle))
    {
        return false;
    }
    position = NiPoint2(positions[vertex].x, positions[vertex].y);
    return true;
}

bool NiScreenElementsData::SetVertices(int32_t handle, const NiPoint2* positions)
{
    NiPoint3* target = GetVertexArray(handle);
    if (target == nullptr || positions == nullptr)
    {
        return false;
    }
    const uint16_t count = GetNumVertices(handle);
    for (uint32_t i = 0; i < count; ++i)
    {
        target[i] = NiPoint3(positions[i].x, positions[i].y, 0.0f);
    }
    MarkAsChanged(VERTEX_MASK);
    m_bBoundNeedsUpdate = true;
    return true;
}

bool NiScreenElementsData::GetVertices(int32_t handle, NiPoint2* positions) const
{
    const NiPoint3* source = GetVertexArray(handle);
    if (source == nullptr || positions == nullptr)
    {
        return false;
    }
    const uint16_t count = GetNumVertices(handle);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = NiPoint2(source[i].x, source[i].y);
    }
    return true;
}

bool NiScreenElementsData::SetRectangle(int32_t handle, float left, float top, float width, float height)
{
    NiPoint3* corners = GetVertexArray(handle);
    if (corners == nullptr || GetNumVertices(handle) != 4)
    {
        return false;
    }
    corners[0] = NiPoint3(left, top, 0.0f);
    corners[1] = NiPoint3(left, top + height, 0.0f);
    corners[2] = NiPoint3(left + width, top + height, 0.0f);
    corners[3] = NiPoint3(left + width, top, 0.0f);
    MarkAsChanged(VERTEX_MASK);
    m_bBoundNeedsUpdate = true;
    return true;
}

bool NiScreenElementsData::GetRectangle(int32_t handle, float& left, float& top, float& width,
                                        float& height) const
{
    const NiPoint3* corners = GetVertexArray(handle);
    if (corners == nullptr || GetNumVertices(handle) != 4)
    {
        return false;
    }
    left = corners[0].x;
    top = corners[0].y;
    width = corners[2].x - corners[0].x;
    height = corners[2].y - corners[0].y;
    return true;
}

namespace
{
// The per-polygon families of normals, colours and coordinates share their checks: an array
// the data lacks, a vertex beyond the polygon or a corner form on a polygon that is no quad
// all answer false.
template <class T> bool SetOne(T* array, uint16_t count, uint16_t vertex, const T& value)
{
    if (array == nullptr || vertex >= count)
    {
        return false;
    }
    array[vertex] = value;
    return true;
}

template <class T> bool GetOne(const T* array, uint16_t count, uint16_t vertex, T& value)
{
    if (array == nullptr || vertex >= count)
    {
        return false;
    }
    value = array[vertex];
    return true;
}

template <class T> bool SetAll(T* array, uint16_t count, const T* values)
{
    if (array == nullptr || values == nullptr)
    {
        return false;
    }
    std::copy(values, values + count, array);
    return true;
}

template <class T> bool GetAll(const T* array, uint16_t count, T* values)
{
    if (array == nullptr || values == nullptr)
    {
        return false;
    }
    std::copy(array, array + count, values);
    return true;
}

template <class T> bool SetCorners(T* array, uint16_t count, const T& a, const T& b, const T& c, const T& d)
{
    if (array == nullptr || count != 4)
    {
        return false;
    }
    array[0] = a;
    array[1] = b;
    array[2] = c;
    array[3] = d;
    return true;
}

template <class T> bool GetCorners(const T* array, uint16_t count, T& a, T& b, T& c, T& d)
{
    if (array == nullptr || count != 4)
    {
        return false;
    }
    a = array[0];
    b = array[1];
    c = array[2];
    d = array[3];
    return true;
}
} // namespace

bool NiScreenElementsData::SetNormal(int32_t handle, uint16_t vertex, const NiPoint3& normal)
{
    if (!SetOne(GetNormalArray(handle), GetNumVertices(handle), vertex, normal))
    {
        return false;
    }
    MarkAsChanged(NORMAL_MASK);
    return true;
}

bool NiScreenElementsData::GetNormal(int32_t handle, uint16_t vertex, NiPoint3& normal) const
{
    return GetOne<NiPoint3>(GetNormalArray(handle), GetNumVertices(handle), vertex, normal);
}

bool NiScreenElementsData::SetNormals(int32_t handle, const NiPoint3* normals)
{
    if (!SetAll(GetNormalArray(handle), GetNumVertices(handle), normals))
    {
        return false;
    }
    MarkAsChanged(NORMAL_MASK);
    return true;
}

bool NiScreenElementsData::GetNormals(int32_t handle, NiPoint3* normals) const
{
    return GetAll<NiPoint3>(GetNormalArray(handle), GetNumVertices(handle), normals);
}

bool NiScreenElementsData::SetNormals(int32_t handle, const NiPoint3& normal)
{
    NiPoint3* normals = GetNormalArray(handle);
    if (normals == nullptr)
    {
        return false;
    }
    Fill(normals, 0, GetNumVertices(handle), normal);
    MarkAsChanged(NORMAL_MASK);
    return true;
}

bool NiScreenElementsData::SetNormals(int32_t handle, const NiPoint3& n0, const NiPoint3& n1,
                                      const NiPoint3& n2, const NiPoint3& n3)
{
    if (!SetCorners(GetNormalArray(handle), GetNumVertices(handle), n0, n1, n2, n3))
    {
        return false;
    }
    MarkAsChanged(NORMAL_MASK);
    return true;
}

bool NiScreenElementsData::GetNormals(int32_t handle, NiPoint3& n0, NiPoint3& n1, NiPoint3& n2,
                                      NiPoint3& n3) const
{
    return GetCorners<NiPoint3>(GetNormalArray(handle), GetNumVertices(handle), n0, n1, n2, n3);
}

bool NiScreenElementsData::SetColor(int32_t handle, uint16_t vertex, const NiColorA& color)
{
    if (!SetOne(GetColorArray(handle), GetNumVertices(handle), vertex, color))
    {
        return false;
    }
    MarkAsChanged(COLOR_MASK);
    return true;
}

bool NiScreenElementsData::GetColor(int32_t handle, uint16_t vertex, NiColorA& color) const
{
    return GetOne<NiColorA>(GetColorArray(handle), GetNumVertices(handle), vertex, color);
}

bool NiScreenElementsData::SetColors(int32_t handle, const NiColorA* colors)
{
    if (!SetAll(GetColorArray(handle), GetNumVertices(handle), colors))
    {
        return false;
    }
    MarkAsChanged(COLOR_MASK);
    return true;
}

bool NiScreenElementsData::GetColors(int32_t handle, NiColorA* colors) const
{
    return GetAll<NiColorA>(GetColorArray(handle), GetNumVertices(handle), colors);
}

bool NiScreenElementsData::SetColors(int32_t handle, const NiColorA& color)
{
    NiColorA* colors = GetColorArray(handle);
    if (colors == nullptr)
    {
        return false;
    }
    Fill(colors, 0, GetNumVertices(handle), color);
    MarkAsChanged(COLOR_MASK);
    return true;
}

bool NiScreenElementsData::SetColors(int32_t handle, const NiColorA& c0, const NiColorA& c1,
                                     const NiColorA& c2, const NiColorA& c3)
{
    if (!SetCorners(GetColorArray(handle), GetNumVertices(handle), c0, c1, c2, c3))
    {
        return false;
    }
    MarkAsChanged(COLOR_MASK);
    return true;
}

bool NiScreenElementsData::GetColors(int32_t handle, NiColorA& c0, NiColorA& c1, NiColorA& c2,
                                     NiColorA& c3) const
{
    return GetCorners<NiColorA>(GetColorArray(handle), GetNumVertices(handle), c0, c1, c2, c3);
}

bool NiScreenElementsData::SetTexture(int32_t handle, uint16_t vertex, uint16_t set,
                                      const NiPoint2& coordinate)
{
    if (!SetOne(GetTextureArray(handle, set), GetNumVertices(handle), vertex, coordinate))
    {
        return false;
    }
    MarkAsChanged(TEXTURE_MASK);
    return true;
}

bool NiScreenElementsData::GetTexture(int32_t handle, uint16_t vertex, uint16_t set,
                                      NiPoint2& coordinate) const
{
    return GetOne<NiPoint2>(GetTextureArray(handle, set), GetNumVertices(handle), vertex, coordinate);
}

bool NiScreenElementsData::SetTextures(int32_t handle, uint16_t set, const NiPoint2* coordinates)
{
    if (!SetAll(GetTextureArray(handle, set), GetNumVertices(handle), coordinates))
    {
        return false;
    }
    MarkAsChanged(TEXTURE_MASK);
    return true;
}

bool NiScreenElementsData::GetTextures(int32_t handle, uint16_t set, NiPoint2* coordinates) const
{
    return GetAll<NiPoint2>(GetTextureArray(handle, set), GetNumVertices(handle), coordinates);
}

bool NiScreenElementsData::SetTextures(int32_t handle, uint16_t set, const NiPoint2& t0, const NiPoint2& t1,
                                       const NiPoint2& t2, const NiPoint2& t3)
{
    if (!SetCorners(GetTextureArray(handle, set), GetNumVertices(handle), t0, t1, t2, t3))
    {
        return false;
    }
    MarkAsChanged(TEXTURE_MASK);
    return true;
}

bool NiScreenElementsData::GetTextures(int32_t handle, uint16_t set, NiPoint2& t0, NiPoint2& t1, NiPoint2& t2,
                                       NiPoint2& t3) const
{
    return GetCorners<NiPoint2>(GetTextureArray(handle, set), GetNumVertices(handle), t0, t1, t2, t3);
}

bool NiScreenElementsData::SetTextures(int32_t handle, float left, float top, float right, float bottom)
{
    return SetTextures(handle, 0, NiPoint2(left, top), NiPoint2(left, bottom), NiPoint2(right, bottom),
                       NiPoint2(right, top));
}

void NiScreenElementsData::CalculateNormals() {}

// ---------------------------------------------------------------------------------------------
// Streaming

void NiScreenElementsData::LoadBinary(NiStream& stream)
{
    NiTriShapeData::LoadBinary(stream);
    if (stream.IsCorrupt())
    {
        return;
    }
    stream.Read(m_usMaxPQuantity);
    // Records and handles (10 bytes a polygon), then six u16 fields.
    if (10u * m_usMaxPQuantity + 12u > stream.GetRemainingInput())
    {
        m_usMaxPQuantity = 0;
        stream.MarkCorrupt();
        return;
    }
    m_akPolygon = AllocateElementArray<NiPolygon>(m_usMaxPQuantity);
    m_ausPIndexer = AllocateElementArray<uint16_t>(m_usMaxPQuantity);
    if (m_usMaxPQuantity != 0 && (m_akPolygon == nullptr || m_ausPIndexer == nullptr))
    {
        m_usMaxPQuantity = 0;
        stream.MarkCorrupt();
        return;
    }
    if (m_usMaxPQuantity != 0)
    {
        stream.ReadArray(&m_akPolygon[0].m_usNumVertices, 4u * m_usMaxPQuantity);
        stream.ReadArray(m_ausPIndexer, m_usMaxPQuantity);
    }
    stream.Read(m_usPGrowBy);
    stream.Read(m_usPQuantity);
    stream.Read(m_usMaxVQuantity);
    stream.Read(m_usVGrowBy);
    stream.Read(m_usMaxIQuantity);
    stream.Read(m_usIGrowBy);
    if (stream.IsCorrupt())
    {
        return;
    }
    if (!ValidateLoaded())
    {
        stream.MarkCorrupt();
    }
}

bool NiScreenElementsData::ValidateLoaded()
{
    if (m_usPQuantity > m_usMaxPQuantity || m_usVertices > m_usMaxVQuantity ||
        m_uiTriListLength != 3u * m_usTriangles || m_uiTriListLength > m_usMaxIQuantity ||
        (m_usTriangles != 0 && m_pusTriList == nullptr))
    {
        return false;
    }
    // Polygons lie end to end over the vertices and triangles in use.
    uint32_t vertices = 0;
    uint32_t triangles = 0;
    for (uint32_t p = 0; p < m_usPQuantity; ++p)
    {
        const NiPolygon& polygon = m_akPolygon[p];
        if (polygon.m_usVOffset != vertices || polygon.m_usIOffset != 3u * triangles)
        {
            return false;
        }
        vertices += polygon.m_usNumVertices;
        triangles += polygon.m_usNumTriangles;
    }
    if (vertices != m_usVertices || triangles != m_usTriangles)
    {
        return false;
    }
    // Each polygon has exactly one handle.
    std::vector<bool> bound(m_usPQuantity, false);
    uint32_t live = 0;
    for (uint32_t h = 0; h < m_usMaxPQuantity; ++h)
    {
        const uint16_t index = m_ausPIndexer[h];
        if (index == kFreeHandle)
        {
            continue;
        }
        if (index >= m_usPQuantity || bound[index])
        {
            return false;
        }
        bound[index] = true;
        ++live;
    }
    if (live != m_usPQuantity)
    {
        return false;
    }
    // Growth steps of 0 would never make room.
    m_usPGrowBy = m_usPGrowBy != 0 ? m_usPGrowBy : 1;
    m_usVGrowBy = m_usVGrowBy != 0 ? m_usVGrowBy : 1;
    m_usIGrowBy = m_usIGrowBy != 0 ? m_usIGrowBy : 3;
    // The file's arrays hold only the parts in use: give them the room the maxima promise.
    const uint16_t maxVertices = m_usMaxVQuantity;
    const uint16_t maxIndices = m_usMaxIQuantity;
    m_usMaxVQuantity = m_usVertices;
    m_usMaxIQuantity = static_cast<uint16_t>(m_pusTriList != nullptr ? m_uiTriListLength : 0u);
    // On failure the maxima stay at the room the arrays really have.
    return ReserveVertices(maxVertices) && ReserveIndices(maxIndices);
}

void NiScreenElementsData::SaveBinary(NiStream& stream)
{
    NiTriShapeData::SaveBinary(stream);
    stream.Write(m_usMaxPQuantity);
    if (m_usMaxPQuantity != 0)
    {
        stream.WriteArray(&m_akPolygon[0].m_usNumVertices, 4u * m_usMaxPQuantity);
        stream.WriteArray(m_ausPIndexer, m_usMaxPQuantity);
    }
    stream.Write(m_usPGrowBy);
    stream.Write(m_usPQuantity);
    stream.Write(m_usMaxVQuantity);
    stream.Write(m_usVGrowBy);
    stream.Write(m_usMaxIQuantity);
    stream.Write(m_usIGrowBy);
}

bool NiScreenElementsData::IsEqual(NiObject* object)
{
    if (!NiTriShapeData::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiScreenElementsData*>(object);
    if (m_usMaxPQuantity != other->m_usMaxPQuantity || m_usPGrowBy != other->m_usPGrowBy ||
        m_usPQuantity != other->m_usPQuantity || m_usMaxVQuantity != other->m_usMaxVQuantity ||
        m_usVGrowBy != other->m_usVGrowBy || m_usMaxIQuantity != other->m_usMaxIQuantity ||
        m_usIGrowBy != other->m_usIGrowBy)
    {
        return false;
    }
    return m_usMaxPQuantity == 0 ||
           (std::memcmp(m_akPolygon, other->m_akPolygon, sizeof(NiPolygon) * m_usMaxPQuantity) == 0 &&
            std::memcmp(m_ausPIndexer, other->m_ausPIndexer, sizeof(uint16_t) * m_usMaxPQuantity) == 0);
}

void NiScreenElementsData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTriShapeData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiScreenElementsData"));
    NiAddViewerString(strings, NiGetViewerString("m_akPolygon", static_cast<const void*>(m_akPolygon)));
    NiAddViewerString(strings, NiGetViewerString("m_ausPIndexer", static_cast<const void*>(m_ausPIndexer)));
    NiAddViewerString(strings, NiGetViewerString("m_usMaxPQuantity", m_usMaxPQuantity));
    NiAddViewerString(strings, NiGetViewerString("m_usPGrowBy", m_usPGrowBy));
    NiAddViewerString(strings, NiGetViewerString("m_usPQuantity", m_usPQuantity));
    NiAddViewerString(strings, NiGetViewerString("m_usMaxVQuantity", m_usMaxVQuantity));
    NiAddViewerString(strings, NiGetViewerString("m_usVGrowBy", m_usVGrowBy));
    NiAddViewerString(strings, NiGetViewerString("m_usMaxIQuantity", m_usMaxIQuantity));
    NiAddViewerString(strings, NiGetViewerString("m_usIGrowBy", m_usIGrowBy));
}
