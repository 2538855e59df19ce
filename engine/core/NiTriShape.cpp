// Triangle-list geometry: construction from arrays, cloning and triangle positions.
#include "engine/core/NiTriShape.h"

#include "engine/core/NiRenderer.h"

#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiTriShape, NiTriBasedGeom);

NiTriShape::NiTriShape(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color,
                       NiPoint2* texture, uint16_t textureSets, uint16_t nbtMethod, uint16_t triangles,
                       uint16_t* triList)
    : NiTriBasedGeom(new NiTriShapeData(vertices, vertex, normal, color, texture, textureSets, nbtMethod,
                                        triangles, triList))
{
}

NiObject* NiTriShape::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiTriShape;
    CopyMembers(clone, cloning);
    return clone;
}

void NiTriShape::CopyMembers(NiTriShape* dest, NiCloningProcess& cloning)
{
    NiTriBasedGeom::CopyMembers(dest, cloning);
}

void NiTriShape::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTriBasedGeom::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTriShape"));
}

void NiTriShape::RenderImmediate(NiRenderer* renderer)
{
    NiTriBasedGeom::RenderImmediate(renderer);
    if (renderer != nullptr)
    {
        renderer->RenderTriShape(this);
    }
}

void NiTriShape::GetTriangleVertices(uint16_t triangle, NiPoint3*& p0, NiPoint3*& p1, NiPoint3*& p2) const
{
    LookUpTriangleVertices(triangle, p0, p1, p2);
}
