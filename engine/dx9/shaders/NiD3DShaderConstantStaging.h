// The process-wide blocks a constant value is assembled in until the program has copied it.
#pragma once

#include "platform/d3d9/D3D9Types.h"

#include <cstdint>

namespace NiD3DShaderConstantStaging
{
extern float g_afVector[4];
extern int32_t g_aiInteger[4];
extern int32_t g_iBool;
// The matrix block, also seen as 16 floats.
extern plat::d3d9::Matrix g_kMatrix;
extern float* const g_afMatrix;
} // namespace NiD3DShaderConstantStaging
