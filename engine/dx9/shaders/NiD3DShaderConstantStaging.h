// The process-wide blocks a constant value is assembled in until the program has copied it.
#pragma once

#include <cstdint>

namespace NiD3DShaderConstantStaging
{
extern float g_afVector[4];
extern int32_t g_aiInteger[4];
extern int32_t g_iBool;
extern float g_afMatrix[16];
} // namespace NiD3DShaderConstantStaging
