// The Corvel shader library's registry records, passed to the library once at start-up in their search
// order.
#pragma once

#include "render/shaderlib/CorvelShaderLibrary.h"

#include <vector>

std::vector<CorvelShaderRegistryEntry> MakeCorvelShaderRegistry();
// Hands the records to the Corvel shader library (before the shader libraries are loaded).
void RegisterCorvelShaders();
