// Steps the terrain shaders take the same way: passes and pass counts, per-place binding names,
// samplers, parameters and the rows of a layer's texture transform.
#pragma once

#include "engine/dx9/shaders/NiD3DPass.h"
#include "engine/dx9/shaders/NiD3DShader.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/ShaderConstantBlock.h"
#include "render/shaderlib/ShaderProgramBindings.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

constexpr uint8_t kTerrainClamp = 0;
constexpr uint8_t kTerrainWrap = 3;
constexpr uint8_t kTerrainPoint = 0;
constexpr uint8_t kTerrainTrilinear = 2;
constexpr uint32_t kTerrainFloat2 = 1;
constexpr uint32_t kTerrainFloat3 = 2;
constexpr uint32_t kTerrainColor = 4;

// Gives the shader a pass at each of the first `count` places that has none.
inline void EnsureTerrainPasses(NiD3DShader& shader, uint32_t count)
{
    for (uint32_t index = 0; index < count; ++index)
    {
        if (shader.GetPass(index) != nullptr)
        {
            continue;
        }
        if (NiD3DPass* pass = NiD3DPass::CreateNewPass())
        {
            shader.SetPass(index, pass);
            pass->DecRefCount();
        }
    }
}

// Six layers per pass: 0 layers give no pass.
inline uint32_t TerrainPassCount(const TerrainLayerSet_ShaderInterface* layers)
{
    const uint32_t count = layers != nullptr ? static_cast<uint32_t>(layers->GetLayerCount()) : 0;
    return (count + 5u) / 6u;
}

// The layers a pass draws, six at most from layer 6 x pass on; 0 when none is left for it.
inline int32_t TerrainLayersInPass(const TerrainLayerSet_ShaderInterface* layers, uint32_t pass)
{
    const int32_t count = layers != nullptr ? layers->GetLayerCount() - static_cast<int32_t>(6u * pass) : 0;
    return count < 1 ? 0 : count < 6 ? count : 6;
}

inline std::string TerrainPlaceName(const char* format, int32_t place)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, place);
    return name;
}

inline void SetTerrainInt(ShaderProgramBindings* program, const char* name, int32_t value)
{
    if (ShaderConstantBinding* binding = program != nullptr ? program->Find(name) : nullptr)
    {
        binding->SetInt(value);
    }
}

inline void SetTerrainFloat4(ShaderProgramBindings* program, const char* name, float x, float y, float z,
                             float w)
{
    if (ShaderConstantBinding* binding = program != nullptr ? program->Find(name) : nullptr)
    {
        binding->SetFloat4(x, y, z, w);
    }
}

inline void SetTerrainSampler(ShaderConstantBinding* sampler, NiTexture* texture, uint8_t clamp,
                              uint8_t filter, bool srgb)
{
    if (sampler != nullptr)
    {
        sampler->SetSampler(texture, clamp, filter, srgb);
    }
}

// No texture; the sRGB flag stays set.
inline void ClearTerrainSampler(ShaderConstantBinding* sampler)
{
    SetTerrainSampler(sampler, nullptr, kTerrainClamp, kTerrainPoint, true);
}

inline int32_t TerrainMaskUsage(const TerrainLayer_ShaderInterface& layer)
{
    const int32_t usage = layer.GetMaskUsage();
    return usage >= 0 && usage <= 2 ? usage : 0;
}

// A patch is 8192 texture units wide; negative patches stay negative.
inline float TerrainPatchOrigin(int32_t patch)
{
    return static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(patch) << 13));
}

// Rows of identity, as many as the binding has registers.
inline void SetTerrainIdentityRows(ShaderConstantBinding* binding)
{
    if (binding == nullptr || binding->GetData() == nullptr)
    {
        return;
    }
    float* out = binding->GetFloats();
    for (int32_t row = 0; row < binding->GetCount(); ++row)
    {
        for (int32_t column = 0; column < 4; ++column)
        {
            out[row * 4 + column] = row == column ? 1.0f : 0.0f;
        }
    }
}

// The 2 x 2 part of a layer transform into rows[0], rows[1], rows[4], rows[5]: the tile count times
// the scales times `factor`, rotated by the layer's rotation.
inline void TerrainRotationScale(const TerrainLayer_ShaderInterface& layer, float factor, float (&rows)[8])
{
    const float tiles = static_cast<float>(layer.GetTileCount());
    const float su = tiles * layer.GetScaleU() * factor;
    const float sv = tiles * layer.GetScaleV() * factor;
    const float angle = layer.GetRotation();
    for (float& value : rows)
    {
        value = 0.0f;
    }
    if (angle == 0.0f)
    {
        rows[0] = su;
        rows[5] = sv;
    }
    else
    {
        rows[0] = std::cos(angle) * su;
        rows[1] = -std::sin(angle) * sv;
        rows[4] = std::sin(angle) * su;
        rows[5] = std::cos(angle) * sv;
    }
}

// A layer's two texture-transform rows on its patch: the rotation-scale part times `factor`, with
// the layer's offsets and the patch's origin in the last column.
inline void TerrainPatchLayerRows(const TerrainLayer_ShaderInterface& layer, float factor,
                                  const TerrainLayerSet_ShaderInterface& layers, float (&rows)[8])
{
    TerrainRotationScale(layer, factor, rows);
    const float x = TerrainPatchOrigin(layers.GetPatchX());
    const float y = TerrainPatchOrigin(layers.GetPatchY());
    rows[2] = 0.0f;
    rows[6] = 0.0f;
    rows[3] = layer.GetOffsetU() + rows[0] * x + rows[1] * y;
    rows[7] = layer.GetOffsetV() + rows[4] * x + rows[5] * y;
}
