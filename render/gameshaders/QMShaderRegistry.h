// The game's shader registry: eighteen entries that name a shader, the class that makes it and
// the shader versions it needs. Names with two entries list the HLSL class first; the library
// (QMShaderLibrary) walks the entries in order and takes the first that initialises.
#pragma once

#include "engine/core/NiPointer.h"

#include <cstddef>
#include <cstdint>

class NiShader;
class NiShaderRequirements;

struct QMShaderRegistryEntry
{
    using DescriptionFactory = NiShaderRequirements* (*)();
    using ShaderFactory = NiShader* (*)();

    const char* name = nullptr;
    const char* className = nullptr;
    DescriptionFactory descriptionFactory = nullptr;
    ShaderFactory shaderFactory = nullptr;
    uint32_t minPixelShaderVersion = 0;
    uint32_t minVertexShaderVersion = 0;
    NiPointer<NiShaderRequirements> cachedDescription;
};

namespace QMShaderRegistry
{
constexpr size_t kEntryCount = 18;
constexpr uint32_t kPixelShader00 = 0xFFFF0000u;
constexpr uint32_t kPixelShader20 = 0xFFFF0200u;
constexpr uint32_t kVertexShader00 = 0xFFFE0000u;
constexpr uint32_t kVertexShader11 = 0xFFFE0101u;

// The entries in their current order (PreferShaderClass reorders the death shader's two).
QMShaderRegistryEntry* GetEntries();

// Gives the entry of a class made outside this folder (terrain, water, effects, death and fade
// shaders) its factories; false when no entry names the class.
bool SetShaderFactory(const char* className, QMShaderRegistryEntry::ShaderFactory shaderFactory,
                      QMShaderRegistryEntry::DescriptionFactory descriptionFactory = nullptr);

// Puts the entries back in their first order, keeping each one's factories (tests, shutdown).
void RestoreOrder();
// Drops every cached description.
void ReleaseDescriptions();
} // namespace QMShaderRegistry
