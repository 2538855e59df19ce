// Base of the render properties: small named objects that each carry one kind of render state,
// identified by a type id that is also their slot in a property state.
#pragma once

#include "engine/core/NiObjectNET.h"

#include <cstdint>

class NiProperty : public NiObjectNET
{
    NiDeclareRTTI;

public:
    enum PropertyType : int32_t
    {
        ALPHA = 0,
        DITHER = 1,
        FOG = 2,
        MATERIAL = 3,
        REND_SPEC = 4,
        SHADE = 5,
        SPECULAR = 6,
        STENCIL = 7,
        TEXTURING = 8,
        VERTEX_COLOR = 9,
        WIREFRAME = 10,
        ZBUFFER = 11,
        MAX_TYPES = 12,
    };

    NiProperty() = default;

    // The property type id.
    virtual int32_t Type() const = 0;
    // Runs every controller of the property, in list order.
    virtual void Update(float time);

    void GetViewerStrings(NiViewerStringsArray* strings) override;
};

NiSmartPointer(NiProperty);
