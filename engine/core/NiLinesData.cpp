// Polyline data: default pairing of vertices, flag ownership, the segment list, streaming of the
// flags after the vertex arrays, comparison and viewer lines.
#include "engine/core/NiLinesData.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

#include <cstring>

NiImplementRTTI(NiLinesData, NiGeometryData);

NiLinesData::NiLinesData(uint16_t vertices, NiPoint3* vertex, NiColorA* color, uint8_t* flags)
    : NiGeometryData(vertices, vertex, nullptr, color, nullptr, 0, 0), m_pkFlags(flags)
{
    if (m_pkFlags == nullptr && vertices != 0)
    {
        m_pkFlags = static_cast<uint8_t*>(NiMalloc(vertices));
        for (uint32_t i = 0; m_pkFlags != nullptr && i < vertices; ++i)
        {
            m_pkFlags[i] = (i % 2 == 0) ? 1 : 0;
        }
    }
}

NiLinesData::~NiLinesData()
{
    NiFree(m_pkFlags);
}

void NiLinesData::SetFlags(uint8_t* flags)
{
    m_pkFlags = flags;
}

void NiLinesData::ReplaceFlags(uint8_t* flags)
{
    if (flags != m_pkFlags)
    {
        NiFree(m_pkFlags);
    }
    m_pkFlags = flags;
}

uint32_t NiLinesData::GetSegmentIndices(uint16_t* indices) const
{
    if (m_pkFlags == nullptr || indices == nullptr)
    {
        return 0;
    }
    uint32_t segments = 0;
    for (uint32_t i = 0; i < m_usVertices; ++i)
    {
        if (m_pkFlags[i] == 0)
        {
            continue;
        }
        indices[2 * segments] = static_cast<uint16_t>(i);
        indices[2 * segments + 1] = static_cast<uint16_t>(i + 1 < m_usVertices ? i + 1 : 0);
        ++segments;
    }
    return segments;
}

void NiLinesData::LoadBinary(NiStream& stream)
{
    NiGeometryData::LoadBinary(stream);
    if (stream.IsCorrupt())
    {
        return;
    }
    // One flag per vertex follows; a file too short for them is refused before anything is kept.
    if (m_usVertices > stream.GetRemainingInput())
    {
        stream.MarkCorrupt();
        return;
    }
    NiFree(m_pkFlags);
    m_pkFlags = static_cast<uint8_t*>(NiMalloc(m_usVertices != 0 ? m_usVertices : 1u));
    if (m_pkFlags == nullptr)
    {
        stream.MarkCorrupt();
        return;
    }
    if (m_usVertices == 0)
    {
        m_pkFlags[0] = 0;
        return;
    }
    stream.ReadArray(m_pkFlags, m_usVertices);
}

void NiLinesData::SaveBinary(NiStream& stream)
{
    NiGeometryData::SaveBinary(stream);
    if (m_usVertices == 0)
    {
        return;
    }
    if (m_pkFlags != nullptr)
    {
        stream.WriteArray(m_pkFlags, m_usVertices);
        return;
    }
    // Data without flags draws no segments; zero flags keep that meaning in the file.
    const uint8_t none = 0;
    for (uint32_t i = 0; i < m_usVertices; ++i)
    {
        stream.Write(none);
    }
}

bool NiLinesData::IsEqual(NiObject* object)
{
    if (!NiGeometryData::IsEqual(object))
    {
        return false;
    }
    const auto* other = static_cast<NiLinesData*>(object);
    if (m_pkFlags == nullptr || other->m_pkFlags == nullptr)
    {
        return m_pkFlags == other->m_pkFlags;
    }
    return m_usVertices == 0 || std::memcmp(m_pkFlags, other->m_pkFlags, m_usVertices) == 0;
}

void NiLinesData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiGeometryData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiLinesData"));
    NiAddViewerString(strings, NiGetViewerString("m_pkFlags", static_cast<const void*>(m_pkFlags)));
}
