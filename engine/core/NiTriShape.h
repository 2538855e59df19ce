// Indexed triangle-list geometry: the shape most scene content and the game's own shapes use.
#pragma once

#include "engine/core/NiTriBasedGeom.h"
#include "engine/core/NiTriShapeData.h"

class NiTriShape : public NiTriBasedGeom
{
    NiDeclareRTTI;

public:
    NiTriShape() = default;
    explicit NiTriShape(NiTriShapeData* data) : NiTriBasedGeom(data) {}
    // Makes its data from the arrays (NiMalloc blocks, adopted).
    NiTriShape(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color, NiPoint2* texture,
               uint16_t textureSets, uint16_t nbtMethod, uint16_t triangles, uint16_t* triList);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void RenderImmediate(NiRenderer* renderer) override;
    void GetTriangleVertices(uint16_t triangle, NiPoint3*& p0, NiPoint3*& p1, NiPoint3*& p2) const override;

protected:
    void CopyMembers(NiTriShape* dest, NiCloningProcess& cloning);
};

NiSmartPointer(NiTriShape);
