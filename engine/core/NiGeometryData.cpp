// Vertex arrays of geometry: construction and unique ids, array creation and replacement,
// streaming with object-group storage, comparison, vertex ordering and viewer lines.
#include "engine/core/NiGeometryData.h"

#include "engine/core/NiAdditionalGeometryData.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiRenderer.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <atomic>
#include <cstring>

NiImplementRTTI(NiGeometryData, NiObject);

static_assert(sizeof(NiPoint3) == 12 && sizeof(NiColorA) == 16 && sizeof(NiPoint2) == 8,
              "vertex arrays are read and written as packed floats");

namespace
{
constexpr uint32_t kVersionOwnGroupIndex = 0x0A010072;  // 10.1.0.114
constexpr uint32_t kVersionAdditionalData = 0x0A030007; // 10.3.0.7

// The unique-id counter; ids start at 1 and wrap at 16 bits.
std::atomic<uint16_t> s_nextID{1};

template <class T> T* AllocateArray(size_t count)
{
    return count == 0 ? nullptr : static_cast<T*>(NiMalloc(sizeof(T) * count));
}

// Three-way comparison of two vertices in the chosen components, float by float.
struct VertexOrderCompare
{
    const NiGeometryData* m_data;
    uint32_t m_mask;

    static int Compare(const float* a, const float* b, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (a[i] < b[i])
            {
                return -1;
            }
            if (a[i] > b[i])
            {
                return 1;
            }
        }
        return 0;
    }

    int operator()(uint16_t a, uint16_t b) const
    {
        const uint32_t n = m_data->GetVertexCount();
        if ((m_mask & NiGeometryData::ORDER_POSITION) != 0 && m_data->GetVertices() != nullptr)
        {
            if (int c = Compare(&m_data->GetVertices()[a].x, &m_data->GetVertices()[b].x, 3))
            {
                return c;
            }
        }
        if ((m_mask & NiGeometryData::ORDER_NORMAL) != 0 && m_data->GetNormals() != nullptr)
        {
            if (int c = Compare(&m_data->GetNormals()[a].x, &m_data->GetNormals()[b].x, 3))
            {
                return c;
            }
        }
        if ((m_mask & NiGeometryData::ORDER_COLOR) != 0 && m_data->GetColors() != nullptr)
        {
            if (int c = Compare(&m_data->GetColors()[a].r, &m_data->GetColors()[b].r, 4))
            {
                return c;
            }
        }
        if ((m_mask & NiGeometryData::ORDER_TEXTURE) != 0 && m_data->GetTextures() != nullptr)
        {
            for (uint32_t set = 0; set < m_data->GetTextureSets(); ++set)
            {
                const NiPoint2* coordinates = m_data->GetTextures() + set * n;
                if (int c = Compare(&coordinates[a].x, &coordinates[b].x, 2))
                {
                    return c;
                }
            }
        }
        return 0;
    }
};

// Quicksort with a median-of-three pivot, recursing left and looping right.
void SortVertexOrder(uint16_t* order, int32_t first, int32_t last, const VertexOrderCompare& compare)
{
    while (first < last)
    {
        const int32_t middle = (first + last) / 2;
        if (compare(order[middle], order[first]) < 0)
        {
            std::swap(order[middle], order[first]);
        }
        if (compare(order[last], order[first]) < 0)
        {
            std::swap(order[last], order[first]);
        }
        if (compare(order[last], order[middle]) < 0)
        {
            std::swap(order[last], order[middle]);
        }
        const uint16_t pivot = order[middle];
        int32_t i = first;
        int32_t j = last;
        while (i <= j)
        {
            while (compare(order[i], pivot) < 0)
            {
                ++i;
            }
            while (compare(order[j], pivot) > 0)
            {
                --j;
            }
            if (i <= j)
            {
                std::swap(order[i], order[j]);
                ++i;
                --j;
            }
        }
        SortVertexOrder(order, first, j, compare);
        first = i;
    }
}
} // namespace

NiGeometryData::NiGeometryData()
{
    TakeID();
}

NiGeometryData::NiGeometryData(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color,
                               NiPoint2* texture, uint16_t textureSets, uint16_t nbtMethod)
    : m_usVertices(vertices), m_pkVertex(vertex), m_pkNormal(normal), m_pkColor(color), m_pkTexture(texture),
      m_usActiveVertices(vertices)
{
    TakeID();
    textureSets = static_cast<uint16_t>(textureSets & TEXTURE_SET_MASK);
    m_usDataFlags = static_cast<uint16_t>(textureSets | (nbtMethod & NBT_METHOD_MASK));
    m_usTextureSets = textureSets;
    ComputeBoundFromVertices();
}

NiGeometryData::~NiGeometryData()
{
    // A renderer that still holds buffer data for this object would keep a dangling key in its
    // geometry group; let it drop the data while the object is still whole.
    if (m_pvRendererData != nullptr)
    {
        NiRenderer::RemoveGeometryData(this);
    }
    m_spAdditionalGeomData = nullptr;
    FreeArray(m_pkVertex, GROUP_VERTEX);
    FreeArray(m_pkNormal, GROUP_NORMAL);
    FreeArray(m_pkColor, GROUP_COLOR);
    FreeArray(m_pkTexture, GROUP_TEXTURE);
}

void NiGeometryData::TakeID()
{
    m_usID = s_nextID.fetch_add(1);
}

void NiGeometryData::FreeArray(void* array, uint8_t groupBit)
{
    if (array == nullptr)
    {
        return;
    }
    if ((m_ucGroupArrays & groupBit) != 0 && m_pkGroup != nullptr)
    {
        m_ucGroupArrays = static_cast<uint8_t>(m_ucGroupArrays & ~groupBit);
        m_pkGroup->Release();
        return;
    }
    NiFree(array);
}

void* NiGeometryData::AllocateStreamArray(NiStream& stream, uint32_t bytes, uint8_t groupBit,
                                          uint32_t alignment)
{
    if (bytes == 0)
    {
        return nullptr;
    }
    if (bytes > stream.GetRemainingInput())
    {
        stream.MarkCorrupt();
        return nullptr;
    }
    if (m_pkGroup != nullptr)
    {
        if (void* memory = m_pkGroup->Allocate(bytes, alignment))
        {
            m_ucGroupArrays = static_cast<uint8_t>(m_ucGroupArrays | groupBit);
            return memory;
        }
    }
    void* memory = NiMalloc(bytes);
    if (memory == nullptr)
    {
        stream.MarkCorrupt();
    }
    return memory;
}

void NiGeometryData::SetActiveVertexCount(uint16_t) {}

void NiGeometryData::SetVertexCount(uint16_t vertices)
{
    m_usVertices = vertices;
    m_usActiveVertices = vertices;
}

uint32_t NiGeometryData::GetNormalVectorCount() const
{
    return static_cast<uint32_t>(m_usVertices) * (GetNormalBinormalTangentMethod() != 0 ? 3u : 1u);
}

NiPoint2* NiGeometryData::GetTextureSet(uint16_t set) const
{
    if (m_pkTexture == nullptr || set >= GetTextureSets())
    {
        return nullptr;
    }
    return m_pkTexture + static_cast<size_t>(set) * m_usVertices;
}

void NiGeometryData::SetConsistency(uint16_t consistency)
{
    m_usDirtyFlags = static_cast<uint16_t>((m_usDirtyFlags & DIRTY_MASK) | (consistency & CONSISTENCY_MASK));
}

NiAdditionalGeometryData* NiGeometryData::GetAdditionalGeometryData() const
{
    return m_spAdditionalGeomData;
}

void NiGeometryData::SetAdditionalGeometryData(NiAdditionalGeometryData* data)
{
    m_spAdditionalGeomData = data;
}

bool NiGeometryData::ContainsVertexData(uint32_t semantic) const
{
    switch (semantic)
    {
    case SEMANTIC_POSITION:
        return m_pkVertex != nullptr;
    case SEMANTIC_NORMAL:
        return m_pkNormal != nullptr;
    case SEMANTIC_COLOR:
        return m_pkColor != nullptr;
    case SEMANTIC_BINORMAL:
    case SEMANTIC_TANGENT:
        return m_pkNormal != nullptr && GetNormalBinormalTangentMethod() != 0;
    default:
        if (semantic >= SEMANTIC_TEXCOORD0 && semantic <= SEMANTIC_TEXCOORD7)
        {
            return m_pkTexture != nullptr && GetTextureSets() > semantic - SEMANTIC_TEXCOORD0;
        }
        return false;
    }
}

void NiGeometryData::ComputeBoundFromVertices()
{
    if (m_pkVertex != nullptr)
    {
        m_kBound.ComputeFromData(m_usActiveVertices, m_pkVertex);
    }
}

void NiGeometryData::CreateVertices(bool zero)
{
    if (m_pkVertex == nullptr)
    {
        m_pkVertex = AllocateArray<NiPoint3>(m_usVertices);
    }
    if (zero && m_pkVertex != nullptr)
    {
        std::memset(static_cast<void*>(m_pkVertex), 0, sizeof(NiPoint3) * m_usVertices);
    }
}

void NiGeometryData::CreateNormals(bool zero)
{
    if (m_pkNormal == nullptr)
    {
        m_pkNormal = AllocateArray<NiPoint3>(GetNormalVectorCount());
    }
    if (zero && m_pkNormal != nullptr)
    {
        std::memset(static_cast<void*>(m_pkNormal), 0, sizeof(NiPoint3) * GetNormalVectorCount());
    }
}

void NiGeometryData::CreateColors(bool initialize)
{
    if (m_pkColor == nullptr)
    {
        m_pkColor = AllocateArray<NiColorA>(m_usVertices);
    }
    if (initialize && m_pkColor != nullptr)
    {
        for (uint32_t i = 0; i < m_usVertices; ++i)
        {
            m_pkColor[i] = NiColorA(0.0f, 0.0f, 0.0f, 1.0f);
        }
    }
}

void NiGeometryData::CreateTextures(bool zero, uint16_t sets)
{
    sets = static_cast<uint16_t>(sets & TEXTURE_SET_MASK);
    if (sets != GetTextureSets() && m_pkTexture != nullptr)
    {
        FreeArray(m_pkTexture, GROUP_TEXTURE);
        m_pkTexture = nullptr;
    }
    m_usDataFlags = static_cast<uint16_t>((m_usDataFlags & ~TEXTURE_SET_MASK) | sets);
    m_usTextureSets = sets;
    if (m_pkTexture == nullptr)
    {
        m_pkTexture = AllocateArray<NiPoint2>(static_cast<size_t>(sets) * m_usVertices);
    }
    if (zero && m_pkTexture != nullptr)
    {
        std::memset(static_cast<void*>(m_pkTexture), 0, sizeof(NiPoint2) * sets * m_usVertices);
    }
}

void NiGeometryData::AppendTextureSet(const NiPoint2* coordinates)
{
    const uint16_t sets = GetTextureSets();
    if (coordinates == nullptr || sets >= TEXTURE_SET_MASK)
    {
        return;
    }
    const size_t setSize = m_usVertices;
    NiPoint2* grown = AllocateArray<NiPoint2>(setSize * (sets + 1u));
    if (grown == nullptr && setSize != 0)
    {
        return;
    }
    if (m_pkTexture != nullptr && sets != 0)
    {
        std::memcpy(static_cast<void*>(grown), m_pkTexture, sizeof(NiPoint2) * setSize * sets);
    }
    if (setSize != 0)
    {
        std::memcpy(static_cast<void*>(grown + setSize * sets), coordinates, sizeof(NiPoint2) * setSize);
    }
    FreeArray(m_pkTexture, GROUP_TEXTURE);
    m_pkTexture = grown;
    m_usDataFlags = static_cast<uint16_t>((m_usDataFlags & ~TEXTURE_SET_MASK) | (sets + 1u));
    m_usTextureSets = static_cast<uint16_t>(sets + 1u);
}

void NiGeometryData::SetNormalBinormalTangentMethod(uint16_t method)
{
    method = static_cast<uint16_t>(method & NBT_METHOD_MASK);
    if (method == GetNormalBinormalTangentMethod())
    {
        return;
    }
    const uint32_t oldCount = GetNormalVectorCount();
    m_usDataFlags = static_cast<uint16_t>((m_usDataFlags & ~NBT_METHOD_MASK) | method);
    if (m_pkNormal == nullptr)
    {
        return;
    }
    const uint32_t newCount = GetNormalVectorCount();
    NiPoint3* normals = AllocateArray<NiPoint3>(newCount);
    if (normals == nullptr && newCount != 0)
    {
        return;
    }
    const uint32_t kept = oldCount < newCount ? oldCount : newCount;
    if (kept != 0)
    {
        std::memcpy(static_cast<void*>(normals), m_pkNormal, sizeof(NiPoint3) * kept);
    }
    for (uint32_t i = kept; i < newCount; ++i)
    {
        normals[i] = NiPoint3(0.0f, 0.0f, 0.0f);
    }
    FreeArray(m_pkNormal, GROUP_NORMAL);
    m_pkNormal = normals;
}

void NiGeometryData::Replace(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color,
                             NiPoint2* texture, uint16_t textureSets, uint16_t nbtMethod)
{
    if (m_pkVertex != vertex)
    {
        FreeArray(m_pkVertex, GROUP_VERTEX);
    }
    if (m_pkNormal != normal)
    {
        FreeArray(m_pkNormal, GROUP_NORMAL);
    }
    if (m_pkColor != color)
    {
        FreeArray(m_pkColor, GROUP_COLOR);
    }
    if (m_pkTexture != texture)
    {
        FreeArray(m_pkTexture, GROUP_TEXTURE);
    }
    SetVertexCount(vertices);
    m_pkVertex = vertex;
    m_pkNormal = normal;
    m_pkColor = color;
    m_pkTexture = texture;
    if (m_pkVertex != nullptr && m_usActiveVertices != 0)
    {
        ComputeBoundFromVertices();
    }
    textureSets = static_cast<uint16_t>(textureSets & TEXTURE_SET_MASK);
    m_usDataFlags =
        static_cast<uint16_t>((m_usDataFlags & 0x0FC0) | textureSets | (nbtMethod & NBT_METHOD_MASK));
    m_usTextureSets = textureSets;
}

void NiGeometryData::BuildVertexOrder(uint32_t componentMask, uint16_t*& order, uint16_t*& inverse) const
{
    order = AllocateArray<uint16_t>(m_usVertices);
    inverse = AllocateArray<uint16_t>(m_usVertices);
    if (order == nullptr || inverse == nullptr)
    {
        NiFree(order);
        NiFree(inverse);
        order = nullptr;
        inverse = nullptr;
        return;
    }
    for (uint32_t i = 0; i < m_usVertices; ++i)
    {
        order[i] = static_cast<uint16_t>(i);
    }
    SortVertexOrder(order, 0, static_cast<int32_t>(m_usVertices) - 1,
                    VertexOrderCompare{this, componentMask});
    for (uint32_t i = 0; i < m_usVertices; ++i)
    {
        inverse[order[i]] = static_cast<uint16_t>(i);
    }
}

uint32_t NiGeometryData::GetBlockAllocationSize() const
{
    uint32_t size = 0;
    if (m_pkVertex != nullptr)
    {
        size += 12u * m_usVertices;
    }
    if (m_pkNormal != nullptr)
    {
        size += 12u * GetNormalVectorCount();
    }
    if (m_pkColor != nullptr)
    {
        size += 16u * m_usVertices;
    }
    if (m_pkTexture != nullptr)
    {
        size += 8u * m_usVertices * GetTextureSets();
    }
    return size;
}

NiObjectGroup* NiGeometryData::GetGroup() const
{
    return m_pkGroup;
}

void NiGeometryData::SetGroup(NiObjectGroup* group)
{
    m_pkGroup = group;
}

// ---------------------------------------------------------------------------------------------
// Streaming

void NiGeometryData::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    if (stream.GetFileVersion() >= kVersionOwnGroupIndex)
    {
        uint32_t groupIndex = 0;
        stream.Read(groupIndex);
        if (groupIndex >= stream.GetGroupCount())
        {
            stream.MarkCorrupt();
            return;
        }
        SetGroup(stream.GetGroupFromID(groupIndex));
    }
    uint16_t vertices = 0;
    stream.Read(vertices);
    m_usVertices = vertices;
    m_usActiveVertices = vertices;
    stream.Read(m_ucKeepFlags);
    stream.Read(m_ucCompressFlags);

    uint8_t hasVertices = 0;
    stream.Read(hasVertices);
    if (hasVertices != 0 && vertices != 0)
    {
        m_pkVertex = static_cast<NiPoint3*>(AllocateStreamArray(stream, 12u * vertices, GROUP_VERTEX));
        if (m_pkVertex == nullptr)
        {
            return;
        }
        stream.ReadArray(&m_pkVertex[0].x, 3u * vertices);
    }

    stream.Read(m_usDataFlags);
    m_usTextureSets = GetTextureSets();

    uint8_t hasNormals = 0;
    stream.Read(hasNormals);
    if (hasNormals != 0 && vertices != 0)
    {
        const uint32_t count = GetNormalVectorCount();
        m_pkNormal = static_cast<NiPoint3*>(AllocateStreamArray(stream, 12u * count, GROUP_NORMAL));
        if (m_pkNormal == nullptr)
        {
            return;
        }
        stream.ReadArray(&m_pkNormal[0].x, 3u * count);
    }

    m_kBound.LoadBinary(stream);

    uint8_t hasColors = 0;
    stream.Read(hasColors);
    if (hasColors != 0 && vertices != 0)
    {
        m_pkColor = static_cast<NiColorA*>(AllocateStreamArray(stream, 16u * vertices, GROUP_COLOR));
        if (m_pkColor == nullptr)
        {
            return;
        }
        stream.ReadArray(&m_pkColor[0].r, 4u * vertices);
    }

    const uint32_t sets = GetTextureSets();
    if (sets != 0 && vertices != 0)
    {
        const uint32_t count = sets * vertices;
        m_pkTexture = static_cast<NiPoint2*>(AllocateStreamArray(stream, 8u * count, GROUP_TEXTURE));
        if (m_pkTexture == nullptr)
        {
            return;
        }
        stream.ReadArray(&m_pkTexture[0].x, 2u * count);
    }

    stream.Read(m_usDirtyFlags);
    if (stream.GetFileVersion() >= kVersionAdditionalData)
    {
        stream.ReadLinkID();
    }
}

void NiGeometryData::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    if (stream.GetFileVersion() >= kVersionAdditionalData)
    {
        m_spAdditionalGeomData = stream.GetLinkedObject<NiAdditionalGeometryData>();
    }
}

bool NiGeometryData::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    if (m_spAdditionalGeomData != nullptr)
    {
        m_spAdditionalGeomData->RegisterStreamables(stream);
    }
    return true;
}

void NiGeometryData::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.Write(stream.GetSaveGroupIndex(m_pkGroup));
    stream.Write(m_usVertices);
    stream.Write(m_ucKeepFlags);
    stream.Write(m_ucCompressFlags);

    const uint8_t hasVertices = m_pkVertex != nullptr ? 1 : 0;
    stream.Write(hasVertices);
    if (hasVertices != 0)
    {
        stream.WriteArray(&m_pkVertex[0].x, 3u * m_usVertices);
    }

    if (m_pkTexture == nullptr)
    {
        m_usDataFlags = static_cast<uint16_t>(m_usDataFlags & ~TEXTURE_SET_MASK);
        m_usTextureSets = 0;
    }
    stream.Write(m_usDataFlags);

    const uint8_t hasNormals = m_pkNormal != nullptr ? 1 : 0;
    stream.Write(hasNormals);
    if (hasNormals != 0)
    {
        stream.WriteArray(&m_pkNormal[0].x, 3u * GetNormalVectorCount());
    }

    m_kBound.SaveBinary(stream);

    const uint8_t hasColors = m_pkColor != nullptr ? 1 : 0;
    stream.Write(hasColors);
    if (hasColors != 0)
    {
        stream.WriteArray(&m_pkColor[0].r, 4u * m_usVertices);
    }

    if (GetTextureSets() != 0)
    {
        stream.WriteArray(&m_pkTexture[0].x, 2u * m_usVertices * GetTextureSets());
    }

    stream.Write(static_cast<uint16_t>(m_usDirtyFlags & CONSISTENCY_MASK));
    stream.SaveLinkID(m_spAdditionalGeomData);
}

namespace
{
template <class T> bool ArraysEqual(const T* a, const T* b, uint32_t count)
{
    if ((a == nullptr) != (b == nullptr))
    {
        return false;
    }
    if (a == nullptr)
    {
        return true;
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        if (a[i] != b[i])
        {
            return false;
        }
    }
    return true;
}
} // namespace

bool NiGeometryData::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiGeometryData*>(object);
    if (m_usVertices != other->m_usVertices || m_usActiveVertices != other->m_usActiveVertices)
    {
        return false;
    }
    if (m_ucKeepFlags != other->m_ucKeepFlags || m_ucCompressFlags != other->m_ucCompressFlags ||
        !ArraysEqual(m_pkVertex, other->m_pkVertex, m_usVertices))
    {
        return false;
    }
    if (GetNormalBinormalTangentMethod() != other->GetNormalBinormalTangentMethod() ||
        !ArraysEqual(m_pkNormal, other->m_pkNormal, GetNormalVectorCount()))
    {
        return false;
    }
    if (m_kBound != other->m_kBound || !ArraysEqual(m_pkColor, other->m_pkColor, m_usVertices))
    {
        return false;
    }
    if ((m_pkTexture == nullptr) != (other->m_pkTexture == nullptr) ||
        (m_pkTexture != nullptr && GetTextureSets() != other->GetTextureSets()) ||
        !ArraysEqual(m_pkTexture, other->m_pkTexture, static_cast<uint32_t>(m_usVertices) * GetTextureSets()))
    {
        return false;
    }
    NiAdditionalGeometryData* mine = m_spAdditionalGeomData;
    NiAdditionalGeometryData* theirs = other->m_spAdditionalGeomData;
    if ((mine == nullptr) != (theirs == nullptr))
    {
        return false;
    }
    return mine == nullptr || mine->IsEqual(theirs);
}

void NiGeometryData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiGeometryData"));
    NiAddViewerString(strings, NiGetViewerString("m_usVertices", m_usVertices));
    NiAddViewerString(strings, NiGetViewerString("m_usActiveVertices", m_usActiveVertices));
    NiAddViewerString(strings, NiGetViewerString("m_pkVertex", static_cast<const void*>(m_pkVertex)));
    NiAddViewerString(strings, NiGetViewerString("m_pkNormal", static_cast<const void*>(m_pkNormal)));
    NiAddViewerString(strings, NiGetViewerString("NormalBinormalTangent", GetNormalBinormalTangentMethod()));
    NiAddViewerString(strings, NiGetViewerString("m_kBound", m_kBound));
    NiAddViewerString(strings, NiGetViewerString("m_pkColor", static_cast<const void*>(m_pkColor)));
    NiAddViewerString(strings, NiGetViewerString("Num Texture Sets", GetTextureSets()));
    NiAddViewerString(strings, NiGetViewerString("m_pkTexture", static_cast<const void*>(m_pkTexture)));
    NiAddViewerString(strings, NiGetViewerString("m_usDirtyFlags", GetDirtyFlags()));
    NiAddViewerString(strings, NiGetViewerByteString("m_ucKeepFlags", m_ucKeepFlags));
    NiAddViewerString(strings, NiGetViewerByteString("m_ucCompressFlags", m_ucCompressFlags));
    if (m_spAdditionalGeomData != nullptr)
    {
        m_spAdditionalGeomData->GetViewerStrings(strings);
    }
    else
    {
        NiAddViewerString(strings,
                          NiGetViewerString("m_spAdditionalGeomData", static_cast<const void*>(nullptr)));
    }
}
