// The profile table: one row per profile, in the stored numbering.
#include "platform/d3dx/ShaderProfile.h"

namespace plat::d3dx
{

namespace
{

struct ProfileRow
{
    const char* name;
    ShaderStage stage;
    uint8_t major;
    uint8_t minor;
    ProfileLimits limits;
};

// Register files: vs_1_1 has 96 float registers and no int or bool ones; the 2.x and 3.0 vertex
// profiles 256 floats, 16 ints, 16 bools and (3.0 only) four vertex samplers; ps_1_x has 8 floats
// and a texture stage per sampler; ps_2_0 32 floats only, ps_2_a/b add ints and bools, ps_3_0 has
// 224 floats. The software profiles have their hardware twin's files with 8192 floats. A profile
// without int or bool registers keeps such constants in float registers.
constexpr ProfileRow kProfiles[] = {
    {"vs_1_1", ShaderStage::Vertex, 1, 1, {96, 0, 0, 0}},
    {"vs_2_0", ShaderStage::Vertex, 2, 0, {256, 16, 16, 0}},
    {"vs_2_a", ShaderStage::Vertex, 2, 0, {256, 16, 16, 0}},
    {"vs_2_sw", ShaderStage::Vertex, 2, 0, {8192, 16, 16, 0}},
    {"vs_3_0", ShaderStage::Vertex, 3, 0, {256, 16, 16, 4}},
    {"vs_3_sw", ShaderStage::Vertex, 3, 0, {8192, 16, 16, 4}},
    {"ps_1_1", ShaderStage::Pixel, 1, 1, {8, 0, 0, 4}},
    {"ps_1_2", ShaderStage::Pixel, 1, 2, {8, 0, 0, 4}},
    {"ps_1_3", ShaderStage::Pixel, 1, 3, {8, 0, 0, 4}},
    {"ps_1_4", ShaderStage::Pixel, 1, 4, {8, 0, 0, 6}},
    {"ps_2_0", ShaderStage::Pixel, 2, 0, {32, 0, 0, 16}},
    {"ps_2_a", ShaderStage::Pixel, 2, 0, {32, 16, 16, 16}},
    {"ps_2_b", ShaderStage::Pixel, 2, 0, {32, 16, 16, 16}},
    {"ps_2_sw", ShaderStage::Pixel, 2, 0, {8192, 16, 16, 16}},
    {"ps_3_0", ShaderStage::Pixel, 3, 0, {224, 16, 16, 16}},
    {"ps_3_sw", ShaderStage::Pixel, 3, 0, {8192, 16, 16, 16}},
};
static_assert(sizeof(kProfiles) / sizeof(kProfiles[0]) == static_cast<size_t>(ShaderProfile::Count));

const ProfileRow* Row(ShaderProfile profile)
{
    const auto index = static_cast<size_t>(profile);
    return index < static_cast<size_t>(ShaderProfile::Count) ? &kProfiles[index] : nullptr;
}

} // namespace

bool FindShaderProfile(std::string_view name, ShaderProfile& profile)
{
    for (size_t i = 0; i < static_cast<size_t>(ShaderProfile::Count); ++i)
    {
        if (name == kProfiles[i].name)
        {
            profile = static_cast<ShaderProfile>(i);
            return true;
        }
    }
    return false;
}

const char* GetShaderProfileName(ShaderProfile profile)
{
    const ProfileRow* row = Row(profile);
    return row != nullptr ? row->name : nullptr;
}

bool IsValidShaderProfile(uint8_t value)
{
    return value < static_cast<uint8_t>(ShaderProfile::Count);
}

ShaderStage GetShaderStage(ShaderProfile profile)
{
    const ProfileRow* row = Row(profile);
    return row != nullptr ? row->stage : ShaderStage::Vertex;
}

uint32_t GetShaderVersionToken(ShaderProfile profile)
{
    const ProfileRow* row = Row(profile);
    if (row == nullptr)
    {
        return 0;
    }
    const uint32_t kind = row->stage == ShaderStage::Vertex ? 0xFFFE0000u : 0xFFFF0000u;
    return kind | (static_cast<uint32_t>(row->major) << 8) | row->minor;
}

ProfileLimits GetProfileLimits(ShaderProfile profile)
{
    const ProfileRow* row = Row(profile);
    return row != nullptr ? row->limits : ProfileLimits{};
}

} // namespace plat::d3dx
