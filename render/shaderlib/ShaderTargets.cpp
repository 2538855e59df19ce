// Target detection reads the renderer's version tokens and its copy of the device capabilities.
#include "render/shaderlib/ShaderTargets.h"

#include "core/text/StringCompare.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "platform/d3d9/D3D9Types.h"

#include <array>
#include <atomic>

const ShaderTarget ShaderTargetTable[kShaderTargetCount] = {
    {0, kShaderKindVertex, 0, "vs_1_1"}, {1, kShaderKindVertex, 0, "vs_2_0"},
    {2, kShaderKindVertex, 0, "vs_2_a"}, {3, kShaderKindVertex, 1, "vs_2_sw"},
    {4, kShaderKindVertex, 0, "vs_3_0"}, {5, kShaderKindVertex, 1, "vs_3_sw"},
    {6, kShaderKindPixel, 0, "ps_1_1"},  {7, kShaderKindPixel, 0, "ps_1_2"},
    {8, kShaderKindPixel, 0, "ps_1_3"},  {9, kShaderKindPixel, 0, "ps_1_4"},
    {10, kShaderKindPixel, 0, "ps_2_0"}, {11, kShaderKindPixel, 0, "ps_2_a"},
    {12, kShaderKindPixel, 0, "ps_2_b"}, {13, kShaderKindPixel, 1, "ps_2_sw"},
    {14, kShaderKindPixel, 0, "ps_3_0"}, {15, kShaderKindPixel, 1, "ps_3_sw"},
};

namespace
{

enum Target : uint32_t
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
    ps_3_sw
};

// D3DPS20CAPS_* and D3DVS20CAPS_* bits: the five of ps_2_a are arbitrary swizzle, gradient
// instructions, predication, no dependent-read limit and no texture-instruction limit.
constexpr uint32_t kPs20AllFive = 0x1F;
constexpr uint32_t kPs20NoTexInstructionLimit = 0x10;
constexpr uint32_t kVs20Predication = 0x1;

// Written by detection only; read by compilers and shaders, which may run on other threads than
// the one that built the library.
std::array<std::atomic<uint8_t>, kShaderTargetCount> s_supported{};

bool EqualNoCase(std::string_view a, const char* b)
{
    size_t i = 0;
    for (; i < a.size(); ++i)
    {
        if (b[i] == '\0' || AsciiLower(a[i]) != AsciiLower(b[i]))
        {
            return false;
        }
    }
    return b[i] == '\0';
}

} // namespace

int32_t FindShaderTarget(std::string_view profile)
{
    for (const ShaderTarget& target : ShaderTargetTable)
    {
        if (EqualNoCase(profile, target.profile))
        {
            return static_cast<int32_t>(target.index);
        }
    }
    return -1;
}

void DetectSupportedShaderTargets()
{
    std::array<uint8_t, kShaderTargetCount> flags{};
    const NiDX9Renderer* renderer = NiDX9Renderer::GetDX9Renderer();
    if (renderer != nullptr)
    {
        for (const ShaderTarget& target : ShaderTargetTable)
        {
            flags[target.index] = target.software != 0 ? 1 : 0;
        }
        const plat::d3d9::Caps& caps = renderer->GetDeviceCaps();
        const uint32_t pixel = renderer->GetPixelShaderVersion();
        const uint32_t pixelMajor = (pixel >> 8) & 0xFF;
        const uint32_t pixelMinor = pixel & 0xFF;
        if (pixelMajor >= 1)
        {
            flags[ps_1_1] = 1;
        }
        if (pixelMajor == 1)
        {
            flags[ps_1_2] = pixelMinor >= 2 ? 1 : flags[ps_1_2];
            flags[ps_1_3] = pixelMinor >= 3 ? 1 : flags[ps_1_3];
            flags[ps_1_4] = pixelMinor >= 4 ? 1 : flags[ps_1_4];
        }
        if (pixelMajor >= 2)
        {
            flags[ps_1_2] = flags[ps_1_3] = flags[ps_1_4] = flags[ps_2_0] = 1;
        }
        if (pixelMajor == 2)
        {
            const plat::d3d9::ShaderCaps& ps20 = caps.ps20Caps;
            if (ps20.numTemps >= 22 && (ps20.caps & kPs20AllFive) == kPs20AllFive)
            {
                flags[ps_2_a] = 1;
            }
            if (ps20.numTemps >= 32 && ps20.numInstructionSlots >= 512 &&
                (ps20.caps & kPs20NoTexInstructionLimit) != 0)
            {
                flags[ps_2_b] = 1;
            }
        }
        if (pixelMajor >= 3)
        {
            flags[ps_2_a] = flags[ps_2_b] = flags[ps_3_0] = 1;
        }

        const uint32_t vertexMajor = (renderer->GetVertexShaderVersion() >> 8) & 0xFF;
        if (vertexMajor >= 1)
        {
            flags[vs_1_1] = 1;
        }
        if (vertexMajor >= 2)
        {
            flags[vs_2_0] = 1;
        }
        if (vertexMajor == 2)
        {
            const plat::d3d9::ShaderCaps& vs20 = caps.vs20Caps;
            if (vs20.numTemps >= 13 && vs20.dynamicFlowControlDepth > 0 &&
                (vs20.caps & kVs20Predication) != 0)
            {
                flags[vs_2_a] = 1;
            }
        }
        if (vertexMajor >= 3)
        {
            flags[vs_2_a] = flags[vs_3_0] = 1;
        }
    }
    for (uint32_t i = 0; i < kShaderTargetCount; ++i)
    {
        s_supported[i].store(flags[i], std::memory_order_relaxed);
    }
}

bool IsShaderTargetSupported(uint32_t index)
{
    return index < kShaderTargetCount && s_supported[index].load(std::memory_order_relaxed) != 0;
}
