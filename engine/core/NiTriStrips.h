// Triangle-based geometry whose data stores its triangles as strips.
#pragma once

#include "engine/core/NiTriBasedGeom.h"
#include "engine/core/NiTriStripsData.h"

class NiTriStrips : public NiTriBasedGeom
{
    NiDeclareRTTI;

public:
    NiTriStrips() = default;
    explicit NiTriStrips(NiTriStripsData* data) : NiTriBasedGeom(data) {}
    // Makes its data from the arrays (NiMalloc blocks, adopted).
    NiTriStrips(uint16_t vertices, NiPoint3* vertex, NiPoint3* normal, NiColorA* color, NiPoint2* texture,
                uint16_t textureSets, uint16_t nbtMethod, uint16_t triangles, uint16_t strips,
                uint16_t* stripLengths, uint16_t* stripLists);

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
    void RenderImmediate(NiRenderer* renderer) override;
    void GetTriangleVertices(uint16_t triangle, NiPoint3*& p0, NiPoint3*& p1, NiPoint3*& p2) const override;
};

NiSmartPointer(NiTriStrips);
