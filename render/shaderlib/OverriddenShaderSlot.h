// The shader of the geometry an override sorter is drawing with another shader: override shaders
// read it to draw like the geometry's own where they need to (alpha testing, skinning).
#pragma once

#include "engine/core/NiShader.h"

class OverriddenShaderSlot
{
public:
    static NiShader* Get() { return ms_spShader; }
    // Counted; none clears it.
    static void Set(NiShader* shader) { ms_spShader = shader; }

private:
    static inline NiShaderPtr ms_spShader;
};
