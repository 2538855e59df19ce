// Strip geometry: construction from arrays, cloning and triangle positions.
#include "engine/core/NiTriStrips.h"

#include "engine/core/NiRenderer.h"

#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiTriStrips, NiTriBasedGeom);

NiTriStrips::NiTriStrips(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color,
                         NiPoint2* texture, uint16_t textureSets, uint16_t nbtMethod, uint16_t triangles,
                         uint16_t strips, uint16_t* stripLengths, uint16_t* stripLists)
    : NiTriBasedGeom(new NiTriStripsData(vertices, vertex, normal, color, texture, textureSets, nbtMethod,
                                         triangles, strips, stripLengths, stripLists))
{
}

NiObject* NiTriStrips::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiTriStrips;
    CopyMembers(clone, cloning);
    return clone;
}

void NiTriStrips::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTriBasedGeom::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiTriStrips"));
}

void NiTriStrips::RenderImmediate(NiRenderer* renderer)
{
    NiTriBasedGeom::RenderImmediate(renderer);
    if (renderer != nullptr)
    {
        renderer->RenderTriStrips(this);
    }
}

void NiTriStrips::GetTriangleVertices(uint16_t triangle, NiPoint3*& p0, NiPoint3*& p1, NiPoint3*& p2) const
{
    LookUpTriangleVertices(triangle, p0, p1, p2);
}
