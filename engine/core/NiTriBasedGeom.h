// Geometry whose data is made of triangles: adds access to a triangle's three positions.
#pragma once

#include "engine/core/NiGeometry.h"
#include "engine/core/NiTriBasedGeomData.h"

class NiTriBasedGeom : public NiGeometry
{
    NiDeclareRTTI;

public:
    void SetModelData(NiGeometryData* data) override;
    // Pointers to the three positions of a triangle; all null when the data cannot give them.
    virtual void GetTriangleVertices(uint16_t triangle, NiPoint3*& p0, NiPoint3*& p1,
                                     NiPoint3*& p2) const = 0;

    void GetViewerStrings(NiViewerStringsArray* strings) override;

    uint16_t GetTriangleCount() const;
    uint16_t GetActiveTriangleCount() const;
    void GetTriangleIndices(uint16_t triangle, uint16_t& i0, uint16_t& i1, uint16_t& i2) const;
    // Triangles the renderer draws from the first drawn one: the drawn count, cut to what the
    // data holds past the first (0 when the first lies at or beyond the end).
    uint16_t GetDrawnTriangles() const;

protected:
    NiTriBasedGeom() = default;
    explicit NiTriBasedGeom(NiTriBasedGeomData* data) : NiGeometry(data) {}

    // The positions of the data's triangle, checked against the vertex array.
    void LookUpTriangleVertices(uint16_t triangle, NiPoint3*& p0, NiPoint3*& p1, NiPoint3*& p2) const;
};

NiSmartPointer(NiTriBasedGeom);
