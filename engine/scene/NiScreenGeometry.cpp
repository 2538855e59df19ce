// Screen geometry shapes: clones share the data; viewer lines name the class.
#include "engine/scene/NiScreenGeometry.h"

#include "engine/core/NiViewerStrings.h"

NiImplementRTTI(NiScreenGeometry, NiTriShape);

NiObject* NiScreenGeometry::CreateClone(NiCloningProcess& cloning)
{
    auto* clone = new NiScreenGeometry;
    CopyMembers(clone, cloning);
    return clone;
}

void NiScreenGeometry::GetViewerStrings(NiViewerStringsArray* strings)
{
    NiTriShape::GetViewerStrings(strings);
    NiAddViewerString(strings, NiGetViewerHeaderString("NiScreenGeometry"));
}
