// Geometry data made of triangles: the triangle counts and the triangle access operations that
// triangle-based geometry and the renderer use. Lists and strips store the triangles.
#pragma once

#include "engine/core/NiGeometryData.h"

class NiTriBasedGeomData : public NiGeometryData
{
    NiDeclareRTTI;

public:
    NiTriBasedGeomData() = default;
    NiTriBasedGeomData(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color,
                       NiPoint2* texture, uint16_t textureSets, uint16_t nbtMethod, uint16_t triangles);

    virtual void SetActiveTriangleCount(uint16_t active);
    // The three vertex indices of a triangle; all 0 for a triangle the data cannot supply.
    virtual void GetTriangleIndices(uint16_t triangle, uint16_t& i0, uint16_t& i1, uint16_t& i2) const;
    // The index data handed to the renderer; the result is the count the data kind reports.
    virtual uint32_t GetIndexData(uint16_t& primitives, const uint16_t*& stripLengths,
                                  const uint16_t*& indices, uint32_t& indexCount) const;
    virtual void SetTriangleCount(uint16_t triangles);

    void LoadBinary(NiStream& stream) override;
    void SaveBinary(NiStream& stream) override;
    bool IsEqual(NiObject* object) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;

    uint16_t GetTriangleCount() const { return m_usTriangles; }
    uint16_t GetActiveTriangleCount() const { return m_usActiveTriangles; }

protected:
    uint16_t m_usTriangles = 0;
    uint16_t m_usActiveTriangles = 0;
};

NiSmartPointer(NiTriBasedGeomData);
