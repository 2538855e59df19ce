// The sixteen compile targets of the Corvel shader library's HLSL programs and which of them
// the current device runs. The flags are decided once per library construction from the
// renderer's shader versions and capabilities; a compiled program whose target is not flagged
// is not used.
#pragma once

#include <cstdint>
#include <string_view>

constexpr uint32_t kShaderTargetCount = 16;

// Stage kinds of a target (and of a compiler).
constexpr int32_t kShaderKindVertex = 0;
constexpr int32_t kShaderKindPixel = 2;

struct ShaderTarget
{
    uint32_t index;
    int32_t kind;
    uint32_t software;
    const char* profile;
};

extern const ShaderTarget ShaderTargetTable[kShaderTargetCount];

// The table index of a profile name, compared without regard to case; -1 when unknown.
int32_t FindShaderTarget(std::string_view profile);

// Sets the supported-target flags from the current Direct3D 9 renderer; with none, every flag is
// cleared.
void DetectSupportedShaderTargets();

// Whether the flag of a target index is set; false outside the table.
bool IsShaderTargetSupported(uint32_t index);
