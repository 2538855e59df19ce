// The triangle shape that draws older-style screen geometry data; it streams, compares and
// clones exactly as a triangle shape.
#pragma once

#include "engine/core/NiTriShape.h"
#include "engine/scene/NiScreenGeometryData.h"

class NiScreenGeometry : public NiTriShape
{
    NiDeclareRTTI;

public:
    NiScreenGeometry() = default;
    explicit NiScreenGeometry(NiScreenGeometryData* data) : NiTriShape(data) {}

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

NiSmartPointer(NiScreenGeometry);
