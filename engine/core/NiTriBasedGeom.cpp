// Triangle access shared by triangle lists and strips.
#include "engine/core/NiTriBasedGeom.h"

#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiTriBasedGeom, NiGeometry);

void NiTriBasedGeom::SetModelData(NiGeometryData* data)
{
    NiGeometry::SetModelData(data);
}

void NiTriBasedGeom::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiGeometry::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTriBasedGeom"));
}

uint16_t NiTriBasedGeom::GetTriangleCount() const
{
    auto* data = NiDynamicCast(NiTriBasedGeomData, static_cast<NiGeometryData*>(m_spModelData));
    return data != nullptr ? data->GetTriangleCount() : 0;
}

uint16_t NiTriBasedGeom::GetActiveTriangleCount() const
{
    auto* data = NiDynamicCast(NiTriBasedGeomData, static_cast<NiGeometryData*>(m_spModelData));
    return data != nullptr ? data->GetActiveTriangleCount() : 0;
}

void NiTriBasedGeom::GetTriangleIndices(uint16_t triangle, uint16_t& i0, uint16_t& i1, uint16_t& i2) const
{
    auto* data = NiDynamicCast(NiTriBasedGeomData, static_cast<NiGeometryData*>(m_spModelData));
    if (data == nullptr)
    {
        i0 = i1 = i2 = 0;
        return;
    }
    data->GetTriangleIndices(triangle, i0, i1, i2);
}

void NiTriBasedGeom::LookUpTriangleVertices(uint16_t triangle, NiPoint3*& p0, NiPoint3*& p1,
                                            NiPoint3*& p2) const
{
    p0 = p1 = p2 = nullptr;
    auto* data = NiDynamicCast(NiTriBasedGeomData, static_cast<NiGeometryData*>(m_spModelData));
    if (data == nullptr || data->GetVertices() == nullptr || triangle >= data->GetTriangleCount())
    {
        return;
    }
    uint16_t i0 = 0;
    uint16_t i1 = 0;
    uint16_t i2 = 0;
    data->GetTriangleIndices(triangle, i0, i1, i2);
    const uint16_t vertices = data->GetVertexCount();
    if (i0 >= vertices || i1 >= vertices || i2 >= vertices)
    {
        return;
    }
    NiPoint3* positions = data->GetVertices();
    p0 = &positions[i0];
    p1 = &positions[i1];
    p2 = &positions[i2];
}

uint16_t NiTriBasedGeom::GetDrawnTriangles() const
{
    const uint16_t triangles = GetActiveTriangleCount();
    if (m_usFirstDrawnTriangle >= triangles)
    {
        return 0;
    }
    const uint16_t available = static_cast<uint16_t>(triangles - m_usFirstDrawnTriangle);
    return m_usDrawnTriangleCount < available ? m_usDrawnTriangleCount : available;
}
