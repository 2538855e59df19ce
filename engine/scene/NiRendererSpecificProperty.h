// A property with no state of its own: it only occupies the renderer-specific slot of a
// property state.
#pragma once

#include "engine/core/NiProperty.h"

class NiRendererSpecificProperty : public NiProperty
{
    NiDeclareRTTI;

public:
    NiRendererSpecificProperty() = default;

    int32_t Type() const override { return REND_SPEC; }

    static void StaticStartup();

    NiObject* CreateClone(NiCloningProcess& cloning) override;
    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

NiSmartPointer(NiRendererSpecificProperty);
