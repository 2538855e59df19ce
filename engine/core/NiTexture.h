// Base of the engine's textures. Only the part that scene objects hold references to is here;
// the texture data, its renderer data and the concrete texture classes build on it.
#pragma once

#include "engine/core/NiObjectNET.h"

class NiTexture : public NiObjectNET
{
    NiDeclareRTTI;

public:
    NiTexture() = default;
};

NiSmartPointer(NiTexture);
