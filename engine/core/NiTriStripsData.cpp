// Strip data: triangle walk with alternating winding, normals that skip degenerate triangles,
// streaming with length and index checks, and comparison.
#include "engine/core/NiTriStripsData.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"
#include "engine/core/math/NiMath.h"

#include <cstring>

NiImplementRTTI(NiTriStripsData, NiTriBasedGeomData);

NiTriStripsData::NiTriStripsData(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color,
                                 NiPoint2* texture, uint16_t textureSets, uint16_t nbtMethod,
                                 uint16_t triangles, uint16_t strips, uint16_t* stripLengths,
                                 uint16_t* stripLists)
    : NiTriBasedGeomData(vertices, vertex, normal, color, texture, textureSets, nbtMethod, triangles),
      m_usStrips(strips), m_pusStripLengths(stripLengths), m_pusStripLists(stripLists)
{
}

NiTriStripsData::~NiTriStripsData()
{
    FreeArray(m_pusStripLengths, GROUP_EXTRA0);
    FreeArray(m_pusStripLists, GROUP_EXTRA1);
}

void NiTriStripsData::GetTriangleIndices(uint16_t triangle, uint16_t& i0, uint16_t& i1, uint16_t& i2) const
{
    i0 = i1 = i2 = 0;
    if (m_pusStripLengths == nullptr || m_pusStripLists == nullptr)
    {
        return;
    }
    const uint32_t listLength = GetStripListLength();
    uint32_t t = triangle;
    uint32_t start = 0;
    for (uint32_t s = 0; s < m_usStrips; ++s)
    {
        const uint32_t length = m_pusStripLengths[s];
        const uint32_t produced = length >= 2 ? length - 2 : 0;
        if (t < produced)
        {
            const uint32_t k = start + t;
            if (k + 2 >= listLength)
            {
                return;
            }
            const uint16_t* strip = m_pusStripLists + k;
            if ((t & 1) == 0)
            {
                i0 = strip[0];
                i1 = strip[1];
            }
            else
            {
                i0 = strip[1];
                i1 = strip[0];
            }
            i2 = strip[2];
            return;
        }
        t -= produced;
        start += length;
    }
}

uint32_t NiTriStripsData::GetIndexData(uint16_t& primitives, const uint16_t*& stripLengths,
                                       const uint16_t*& indices, uint32_t& indexCount) const
{
    primitives = m_usStrips;
    stripLengths = m_pusStripLengths;
    indices = m_pusStripLists;
    indexCount = GetStripListLength();
    return indexCount;
}

void NiTriStripsData::CalculateNormals()
{
    CreateNormals(true);
    if (m_pkNormal == nullptr)
    {
        return;
    }
    if (m_pkVertex != nullptr && m_pusStripLengths != nullptr && m_pusStripLists != nullptr)
    {
        const uint32_t listLength = GetStripListLength();
        uint32_t start = 0;
        for (uint32_t s = 0; s < m_usStrips && start < listLength; ++s)
        {
            const uint32_t length = m_pusStripLengths[s];
            const uint16_t* strip = m_pusStripLists + start;
            for (uint32_t k = 2; k < length && start + k < listLength; ++k)
            {
                const uint16_t i0 = strip[k - 2];
                const uint16_t i1 = (k & 1) != 0 ? strip[k] : strip[k - 1];
                const uint16_t i2 = (k & 1) != 0 ? strip[k - 1] : strip[k];
                // Degenerate triangles join strips; they have no face.
                if (i0 == i1 || i1 == i2 || i0 == i2 || i0 >= m_usVertices || i1 >= m_usVertices ||
                    i2 >= m_usVertices)
                {
                    continue;
                }
                const NiPoint3& p0 = m_pkVertex[i0];
                const NiPoint3& p1 = m_pkVertex[i1];
                const NiPoint3& p2 = m_pkVertex[i2];
                NiPoint3 normal = (p1 - p0).Cross(p2 - p1);
                const float size = NiFastSqrt(normal.SqrLength());
                normal = size > 0.0f ? normal * (1.0f / size) : NiPoint3(0.0f, 0.0f, 0.0f);
                m_pkNormal[i0] += normal;
                m_pkNormal[i1] += normal;
                m_pkNormal[i2] += normal;
            }
            start += length;
        }
    }
    for (uint32_t i = 0; i < m_usVertices; ++i)
    {
        m_pkNormal[i].Unitize();
    }
    MarkAsChanged(NORMAL_MASK);
}

uint32_t NiTriStripsData::GetBlockAllocationSize() const
{
    return NiTriBasedGeomData::GetBlockAllocationSize() + 2u * (m_usStrips + 2u * m_usStrips + m_usTriangles);
}

void NiTriStripsData::DropStripLists(uint16_t strips, uint16_t* stripLengths)
{
    FreeArray(m_pusStripLists, GROUP_EXTRA1);
    m_pusStripLists = nullptr;
    if (stripLengths != m_pusStripLengths)
    {
        FreeArray(m_pusStripLengths, GROUP_EXTRA0);
        m_pusStripLengths = stripLengths;
    }
    m_usStrips = strips;
}

void NiTriStripsData::LoadBinary(NiStream& stream)
{
    NiTriBasedGeomData::LoadBinary(stream);
    if (stream.IsCorrupt())
    {
        return;
    }
    stream.Read(m_usStrips);
    if (m_usStrips == 0)
    {
        return;
    }
    m_pusStripLengths = static_cast<uint16_t*>(AllocateStreamArray(stream, 2u * m_usStrips, GROUP_EXTRA0, 2));
    if (m_pusStripLengths == nullptr)
    {
        m_usStrips = 0;
        return;
    }
    stream.ReadArray(m_pusStripLengths, m_usStrips);
    // The lengths must add up to the list: two per strip plus one per triangle.
    uint32_t sum = 0;
    uint32_t triangles = 0;
    for (uint32_t s = 0; s < m_usStrips; ++s)
    {
        sum += m_pusStripLengths[s];
        triangles += m_pusStripLengths[s] >= 2 ? m_pusStripLengths[s] - 2u : 0u;
    }
    if (sum != GetStripListLength() || triangles != m_usTriangles)
    {
        stream.MarkCorrupt();
        return;
    }
    uint8_t hasLists = 0;
    stream.Read(hasLists);
    if (hasLists == 0)
    {
        return;
    }
    const uint32_t listLength = GetStripListLength();
    m_pusStripLists = static_cast<uint16_t*>(AllocateStreamArray(stream, 2u * listLength, GROUP_EXTRA1, 2));
    if (m_pusStripLists == nullptr)
    {
        return;
    }
    stream.ReadArray(m_pusStripLists, listLength);
    for (uint32_t i = 0; i < listLength; ++i)
    {
        if (m_pusStripLists[i] >= m_usVertices)
        {
            stream.MarkCorrupt();
            return;
        }
    }
}

void NiTriStripsData::SaveBinary(NiStream& stream)
{
    NiTriBasedGeomData::SaveBinary(stream);
    stream.Write(m_usStrips);
    if (m_usStrips == 0)
    {
        return;
    }
    stream.WriteArray(m_pusStripLengths, m_usStrips);
    const uint8_t hasLists = m_pusStripLists != nullptr ? 1 : 0;
    stream.Write(hasLists);
    if (hasLists != 0)
    {
        stream.WriteArray(m_pusStripLists, GetStripListLength());
    }
}

bool NiTriStripsData::IsEqual(NiObject* object)
{
    if (!NiTriBasedGeomData::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiTriStripsData*>(object);
    if (m_usStrips != other->m_usStrips)
    {
        return false;
    }
    if ((m_pusStripLengths == nullptr) != (other->m_pusStripLengths == nullptr) ||
        (m_pusStripLengths != nullptr &&
         std::memcmp(m_pusStripLengths, other->m_pusStripLengths, sizeof(uint16_t) * m_usStrips) != 0))
    {
        return false;
    }
    if ((m_pusStripLists == nullptr) != (other->m_pusStripLists == nullptr))
    {
        return false;
    }
    return m_pusStripLists == nullptr ||
           std::memcmp(m_pusStripLists, other->m_pusStripLists, sizeof(uint16_t) * GetStripListLength()) == 0;
}

void NiTriStripsData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTriBasedGeomData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTriStripsData"));
    NiAddViewerString(strings, NiGetViewerString("m_usStrips", m_usStrips));
    NiAddViewerString(strings,
                      NiGetViewerString("m_pusStripLengths", static_cast<const void*>(m_pusStripLengths)));
    NiAddViewerString(strings,
                      NiGetViewerString("m_pusStripLists", static_cast<const void*>(m_pusStripLists)));
}
