// The shader profiles the D3DX substitute compiles for: names, stages, version tokens and the
// register files each profile offers. Shared by the compiler, the assembler and the shader blob.
#pragma once

#include <cstdint>
#include <string_view>

namespace plat::d3dx
{

enum class ShaderStage : uint8_t
{
    Vertex = 0,
    Pixel = 1
};

// Numbered in the order of the shader library's target table; stored in shader blobs.
enum class ShaderProfile : uint8_t
{
    vs_1_1 = 0,
    vs_2_0,
    vs_2_a,
    vs_2_sw,
    vs_3_0,
    vs_3_sw,
    ps_1_1,
    ps_1_2,
    ps_1_3,
    ps_1_4,
    ps_2_0,
    ps_2_a,
    ps_2_b,
    ps_2_sw,
    ps_3_0,
    ps_3_sw,
    Count
};

// The register files of a profile, as Direct3D 9 sizes them.
struct ProfileLimits
{
    uint32_t floatRegisters = 0;
    uint32_t intRegisters = 0;
    uint32_t boolRegisters = 0;
    uint32_t samplers = 0;
};

// Case-sensitive, as D3DX takes profile names; false for an unknown name.
bool FindShaderProfile(std::string_view name, ShaderProfile& profile);
// Null for a value outside the table.
const char* GetShaderProfileName(ShaderProfile profile);
bool IsValidShaderProfile(uint8_t value);
ShaderStage GetShaderStage(ShaderProfile profile);
// The Direct3D 9 version token: 0xFFFE major minor for vertex, 0xFFFF major minor for pixel.
uint32_t GetShaderVersionToken(ShaderProfile profile);
ProfileLimits GetProfileLimits(ShaderProfile profile);

} // namespace plat::d3dx
