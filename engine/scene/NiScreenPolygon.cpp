// Screen polygons: array ownership, the stream fields with their property links checked against
// the bytes present, comparison by property identity, cloning and viewer lines.
#include "engine/scene/NiScreenPolygon.h"

#include "engine/core/NiCloningProcess.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cstring>

NiImplementRTTI(NiScreenPolygon, NiObject);

namespace
{
template <class T> T* CopyPolygonArray(const T* source, size_t count)
{
    if (source == nullptr || count == 0)
    {
        return nullptr;
    }
    T* copy = static_cast<T*>(NiMalloc(sizeof(T) * count));
    if (copy != nullptr)
    {
        std::memcpy(static_cast<void*>(copy), source, sizeof(T) * count);
    }
    return copy;
}

// `count` elements of `floatsEach` floats; null (and the load marked corrupt) when the input is
// shorter than the array.
template <class T> T* ReadPolygonArray(NiStream& stream, uint32_t count, uint32_t floatsEach)
{
    if (count == 0)
    {
        return nullptr;
    }
    if (uint64_t{count} * sizeof(T) > stream.GetRemainingInput())
    {
        stream.MarkCorrupt();
        return nullptr;
    }
    T* array = static_cast<T*>(NiMalloc(sizeof(T) * count));
    if (array == nullptr)
    {
        stream.MarkCorrupt();
        return nullptr;
    }
    stream.ReadArray(reinterpret_cast<float*>(array), count * floatsEach);
    return array;
}

template <class T> bool SamePolygonArrays(const T* a, const T* b, size_t count)
{
    if ((a == nullptr) != (b == nullptr))
    {
        return false;
    }
    return a == nullptr || count == 0 || std::memcmp(a, b, sizeof(T) * count) == 0;
}
} // namespace

NiScreenPolygon::NiScreenPolygon() : m_spPropertyState(new NiPropertyState) {}

NiScreenPolygon::NiScreenPolygon(uint16_t vertices, const NiPoint3* positions, const NiPoint2* textures,
                                 const NiColorA* colors)
    : m_spPropertyState(new NiPropertyState), m_usVertices(vertices)
{
    m_pkVertex = CopyPolygonArray(positions, vertices);
    m_pkTexture = CopyPolygonArray(textures, vertices);
    m_pkColor = CopyPolygonArray(colors, vertices);
    if (m_pkVertex == nullptr)
    {
        m_usVertices = 0;
    }
}

NiScreenPolygon::~NiScreenPolygon()
{
    NiFree(m_pkVertex);
    NiFree(m_pkTexture);
    NiFree(m_pkColor);
}

void NiScreenPolygon::AttachProperty(NiProperty* property)
{
    m_spPropertyState->SetProperty(property);
}

NiObject* NiScreenPolygon::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiScreenPolygon;
    *clone->m_spPropertyState = *m_spPropertyState;
    cloning.GetCloneMap().SetAt(this, clone);
    return clone;
}

void NiScreenPolygon::LoadBinary(NiStream& stream)
{
    NiObject::LoadBinary(stream);
    stream.Read(m_usVertices);
    if (stream.IsCorrupt())
    {
        m_usVertices = 0;
        return;
    }
    m_pkVertex = ReadPolygonArray<NiPoint3>(stream, m_usVertices, 3);
    uint8_t hasTextures = 0;
    stream.Read(hasTextures);
    if (hasTextures != 0 && !stream.IsCorrupt())
    {
        m_pkTexture = ReadPolygonArray<NiPoint2>(stream, m_usVertices, 2);
    }
    uint8_t hasColors = 0;
    stream.Read(hasColors);
    if (hasColors != 0 && !stream.IsCorrupt())
    {
        m_pkColor = ReadPolygonArray<NiColorA>(stream, m_usVertices, 4);
    }
    if (m_pkVertex == nullptr)
    {
        m_usVertices = 0;
    }
    stream.ReadMultipleLinkIDs();
}

void NiScreenPolygon::LinkObject(NiStream& stream)
{
    NiObject::LinkObject(stream);
    const uint32_t count = stream.GetNumberOfLinkIDs();
    for (uint32_t i = 0; i < count; ++i)
    {
        // Null links and objects of other kinds leave the slots as they are.
        m_spPropertyState->SetProperty(stream.GetLinkedObject<NiProperty>());
    }
}

bool NiScreenPolygon::RegisterStreamables(NiStream& stream)
{
    if (!NiObject::RegisterStreamables(stream))
    {
        return false;
    }
    for (int32_t type = 0; type < NiProperty::MAX_TYPES; ++type)
    {
        if (NiProperty* property = m_spPropertyState->GetProperty(type))
        {
            property->RegisterStreamables(stream);
        }
    }
    return true;
}

void NiScreenPolygon::SaveBinary(NiStream& stream)
{
    NiObject::SaveBinary(stream);
    stream.Write(m_usVertices);
    if (m_usVertices != 0)
    {
        stream.WriteArray(&m_pkVertex[0].x, 3u * m_usVertices);
    }
    const bool hasTextures = m_pkTexture != nullptr && m_usVertices != 0;
    stream.Write(static_cast<uint8_t>(hasTextures ? 1 : 0));
    if (hasTextures)
    {
        stream.WriteArray(&m_pkTexture[0].x, 2u * m_usVertices);
    }
    const bool hasColors = m_pkColor != nullptr && m_usVertices != 0;
    stream.Write(static_cast<uint8_t>(hasColors ? 1 : 0));
    if (hasColors)
    {
        stream.WriteArray(&m_pkColor[0].r, 4u * m_usVertices);
    }
    stream.Write(static_cast<uint32_t>(NiProperty::MAX_TYPES));
    for (int32_t type = 0; type < NiProperty::MAX_TYPES; ++type)
    {
        stream.SaveLinkID(m_spPropertyState->GetProperty(type));
    }
}

bool NiScreenPolygon::IsEqual(NiObject* object)
{
    if (!NiObject::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiScreenPolygon*>(object);
    if (m_usVertices != other->m_usVertices ||
        !SamePolygonArrays(m_pkVertex, other->m_pkVertex, m_usVertices) ||
        !SamePolygonArrays(m_pkTexture, other->m_pkTexture, m_usVertices) ||
        !SamePolygonArrays(m_pkColor, other->m_pkColor, m_usVertices))
    {
        return false;
    }
    for (int32_t type = 0; type < NiProperty::MAX_TYPES; ++type)
    {
        if (m_spPropertyState->GetProperty(type) != other->m_spPropertyState->GetProperty(type))
        {
            return false;
        }
    }
    return true;
}

void NiScreenPolygon::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiObject::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiScreenPolygon"));
    NiAddViewerString(strings, NiGetViewerString("m_usVertices", m_usVertices));
    NiAddViewerString(strings, NiGetViewerString("m_pkVertex", static_cast<const void*>(m_pkVertex)));
    NiAddViewerString(strings, NiGetViewerString("m_pkTexture", static_cast<const void*>(m_pkTexture)));
    NiAddViewerString(strings, NiGetViewerString("m_pkColor", static_cast<const void*>(m_pkColor)));
    for (int32_t type = 0; type < NiProperty::MAX_TYPES; ++type)
    {
        NiProperty* property = m_spPropertyState->GetProperty(type);
        if (property != nullptr)
        {
            NiAddViewerString(strings, NiGetViewerString(property->GetRTTI()->GetName(),
                                                         static_cast<const void*>(property)));
        }
    }
}
