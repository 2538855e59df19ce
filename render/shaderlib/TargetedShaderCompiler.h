// The two concrete compilers: one per source path and stage, created by the Corvel shader
// library. Each keeps the device's shader object of every program it hands out and releases them
// all when it is reset.
#pragma once

#include "render/shaderlib/ShaderCompiler.h"
#include "render/shaderlib/ShaderTargets.h"

namespace plat::d3d9
{
class PixelShader;
class VertexShader;
} // namespace plat::d3d9

struct VertexTargetDefinitions
{
    static constexpr int32_t kKind = kShaderKindVertex;
    using DeviceShader = plat::d3d9::VertexShader;
};

struct PixelTargetDefinitions
{
    static constexpr int32_t kKind = kShaderKindPixel;
    using DeviceShader = plat::d3d9::PixelShader;
};

template <class Definitions> class TargetedShaderCompiler : public ShaderCompiler
{
public:
    using ShaderCompiler::ShaderCompiler;
    ~TargetedShaderCompiler() override { ReleaseDeviceShaders(); }

    void Reset() override
    {
        ReleaseDeviceShaders();
        ShaderCompiler::Reset();
    }

    // The device object of a program, created from its code on first use and kept until the
    // compiler is reset; null when there is no such program or the device refuses it.
    typename Definitions::DeviceShader* GetDeviceShader(int32_t index, plat::d3d9::Device* device);
};

extern template class TargetedShaderCompiler<VertexTargetDefinitions>;
extern template class TargetedShaderCompiler<PixelTargetDefinitions>;

class VertexShaderCompiler final : public TargetedShaderCompiler<VertexTargetDefinitions>
{
public:
    using TargetedShaderCompiler::TargetedShaderCompiler;
};

class PixelShaderCompiler final : public TargetedShaderCompiler<PixelTargetDefinitions>
{
public:
    using TargetedShaderCompiler::TargetedShaderCompiler;
};
