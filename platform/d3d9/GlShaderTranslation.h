// From code bytes to a program stage of the OpenGL device, without OpenGL: the D3DX blob reader
// validates the bytes (they may come from cache files), then every register and block place is
// checked against the device's register files. Direct3D 9 bytecode is refused.
#pragma once

#include "platform/d3d9/GlProgram.h"

#include <cstdint>
#include <string>

namespace plat::d3d9
{

struct RegisterLimits
{
    uint32_t floats = 256;
    uint32_t ints = 16;
    uint32_t bools = 16;
    uint32_t samplers = 16;
};

// `words` 32-bit words of code. False with the reason in `log`.
bool TranslateShaderCode(const uint32_t* code, uint32_t words, bool vertex, const RegisterLimits& limits,
                         GlShaderCode& stage, std::string& log);

} // namespace plat::d3d9
