// Dynamic triangle lists: active counts, their stream fields and index data for the renderer.
#include "engine/core/NiTriShapeDynamicData.h"

#include "engine/core/NiStream.h"
#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiTriShapeDynamicData, NiTriShapeData);

NiTriShapeDynamicData::NiTriShapeDynamicData(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal,
                                             NiColorA* color, NiPoint2* texture, uint16_t textureSets,
                                             uint16_t nbtMethod, uint16_t triangles, uint16_t* triList)
    : NiTriShapeData(0, vertex, normal, color, texture, textureSets, nbtMethod, 0, triList)
{
    m_usVertices = vertices;
    m_usTriangles = triangles;
    m_uiTriListLength = 3u * triangles;
    m_usActiveVertices = 0;
    m_usActiveTriangles = 0;
}

void NiTriShapeDynamicData::SetActiveVertexCount(uint16_t active)
{
    m_usActiveVertices = active < m_usVertices ? active : m_usVertices;
}

void NiTriShapeDynamicData::SetVertexCount(uint16_t vertices)
{
    m_usVertices = vertices;
    if (m_usActiveVertices > vertices)
    {
        m_usActiveVertices = vertices;
    }
}

void NiTriShapeDynamicData::SetActiveTriangleCount(uint16_t active)
{
    m_usActiveTriangles = active < m_usTriangles ? active : m_usTriangles;
}

void NiTriShapeDynamicData::SetTriangleCount(uint16_t triangles)
{
    m_usTriangles = triangles;
    if (m_usActiveTriangles > triangles)
    {
        m_usActiveTriangles = triangles;
    }
}

uint32_t NiTriShapeDynamicData::GetIndexData(uint16_t& primitives, const uint16_t*& stripLengths,
                                             const uint16_t*& indices, uint32_t& indexCount) const
{
    primitives = m_usActiveTriangles;
    stripLengths = nullptr;
    indices = m_pusTriList;
    indexCount = 3u * m_usActiveTriangles;
    return m_usActiveTriangles;
}

void NiTriShapeDynamicData::LoadBinary(NiStream& stream)
{
    NiTriShapeData::LoadBinary(stream);
    uint16_t activeVertices = 0;
    uint16_t activeTriangles = 0;
    stream.Read(activeVertices);
    stream.Read(activeTriangles);
    SetActiveVertexCount(activeVertices);
    SetActiveTriangleCount(activeTriangles);
}

void NiTriShapeDynamicData::SaveBinary(NiStream& stream)
{
    NiTriShapeData::SaveBinary(stream);
    stream.Write(m_usActiveVertices);
    stream.Write(m_usActiveTriangles);
}

bool NiTriShapeDynamicData::IsEqual(NiObject* object)
{
    // The base comparison already includes both active counts.
    return NiTriShapeData::IsEqual(object);
}

void NiTriShapeDynamicData::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTriShapeData::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTriShapeDynamicData"));
}
