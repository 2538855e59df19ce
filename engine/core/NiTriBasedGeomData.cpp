// Triangle counts of triangle-based geometry data and their stream field.
#include "engine/core/NiTriBasedGeomData.h"

#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiTriBasedGeomData, NiGeometryData);

NiTriBasedGeomData::NiTriBasedGeomData(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color,
                                       NiPoint2* texture, uint16_t textureSets, uint16_t nbtMethod,
                                       uint16_t triangles)
    : NiGeometryData(vertices, vertex, normal, color, texture, textureSets, nbtMethod),
      m_usTriangles(triangles), m_usActiveTriangles(triangles)
{
}

void NiTriBasedGeomData::SetActiveTriangleCount(uint16_t) {}

void NiTriBasedGeomData::GetTriangleIndices(uint16_t, uint16_t& i0, uint16_t& i1, uint16_t& i2) const
{
    i0 = 0;
    i1 = 0;
    i2 = 0;
}

uint32_t NiTriBasedGeomData::GetIndexData(uint16_t&, const uint16_t*&, const uint16_t*&, uint32_t&) const
{
    return 0;
}

void NiTriBasedGeomData::SetTriangleCount(uint16_t triangles)
{
    m_usTriangles = triangles;
    m_usActiveTriangles = triangles;
}

void NiTriBasedGeomData::LoadBinary(NiStream& stream)
{
    NiGeometryData::LoadBinary(stream);
    stream.Read(m_usTriangles);
    m_usActiveTriangles = m_usTriangles;
}

void NiTriBasedGeomData::SaveBinary(NiStream& stream)
{
    NiGeometryData::SaveBinary(stream);
    stream.Write(m_usTriangles);
}

bool NiTriBasedGeomData::IsEqual(NiObject* object)
{
    if (!NiGeometryData::IsEqual(object))
    {
        return false;
    }
    auto* other = static_cast<NiTriBasedGeomData*>(object);
    return m_usTriangles == other->m_usTriangles && m_usActiveTriangles == other->m_usActiveTriangles;
}

void NiTriBasedGeomData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiGeometryData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTriBasedGeomData"));
    NiAddViewerString(strings, NiGetViewerString("m_usTriangles", m_usTriangles));
    NiAddViewerString(strings, NiGetViewerString("m_usActiveTriangles", m_usActiveTriangles));
}
