// The stage decides which device call makes a program's shader object.
#include "render/shaderlib/TargetedShaderCompiler.h"

#include "platform/d3d9/D3D9Interfaces.h"

template <class Definitions>
typename Definitions::DeviceShader*
TargetedShaderCompiler<Definitions>::GetDeviceShader(int32_t index, plat::d3d9::Device* device)
{
    return static_cast<typename Definitions::DeviceShader*>(
        ShaderCompiler::GetDeviceShader(index, device, Definitions::kKind == kShaderKindPixel));
}

template class TargetedShaderCompiler<VertexTargetDefinitions>;
template class TargetedShaderCompiler<PixelTargetDefinitions>;
