// Validation of translated programs for the OpenGL device.
#include "platform/d3d9/GlShaderTranslation.h"

#include "platform/d3dx/ShaderBlob.h"

namespace plat::d3d9
{
namespace
{

TextureKind SamplerKind(d3dx::ParameterType type)
{
    switch (type)
    {
    case d3dx::ParameterType::SamplerCube:
    case d3dx::ParameterType::TextureCube:
        return TextureKind::Cube;
    case d3dx::ParameterType::Sampler3D:
    case d3dx::ParameterType::Texture3D:
        return TextureKind::Volume;
    default:
        return TextureKind::Texture2D;
    }
}

} // namespace

bool TranslateShaderCode(const uint32_t* code, uint32_t words, bool vertex, const RegisterLimits& limits,
                         GlShaderCode& stage, std::string& log)
{
    if (code == nullptr || words == 0)
    {
        log = "no code";
        return false;
    }
    const size_t bytes = static_cast<size_t>(words) * 4;
    if (d3dx::IsDirect3DShaderBytecode(code, bytes))
    {
        log = "Direct3D 9 shader bytecode cannot run on the OpenGL device";
        return false;
    }
    d3dx::ShaderBlob blob;
    std::string error;
    if (!d3dx::ReadShaderBlob(code, bytes, blob, &error))
    {
        log = "bad program blob: " + error;
        return false;
    }
    if ((blob.stage == d3dx::ShaderStage::Vertex) != vertex)
    {
        log = vertex ? "a pixel program given as a vertex program"
                     : "a vertex program given as a pixel program";
        return false;
    }
    stage = GlShaderCode();
    stage.vertex = vertex;
    stage.glsl = blob.glsl;
    stage.blockName = blob.blockName;
    stage.blockSize = blob.blockSize;
    stage.codeSize = words;
    // Shader model 3 pixel programs fog themselves; earlier ones are fogged after them.
    stage.fogAfter = !vertex && blob.profile < d3dx::ShaderProfile::ps_3_0;
    for (const d3dx::BlobConstant& constant : blob.constants)
    {
        ShaderConstantPlace place;
        place.set = static_cast<ConstantSet>(constant.registerSet);
        place.registerIndex = constant.registerIndex;
        place.registerCount = constant.registerCount;
        place.blockOffset = constant.blockOffset;
        place.blockStride = constant.blockStride;
        place.copyBytes = constant.copyBytes;
        place.blockScalar = static_cast<uint8_t>(constant.blockScalar);
        if (place.blockScalar > 2 || (place.copyBytes % 4) != 0)
        {
            log = "constant " + constant.name + " has an unknown block form";
            return false;
        }
        place.glslName = constant.glslName;
        const uint32_t end = static_cast<uint32_t>(constant.registerIndex) + constant.registerCount;
        uint32_t limit = limits.floats;
        uint32_t width = 16;
        switch (place.set)
        {
        case ConstantSet::Bool:
            limit = limits.bools;
            width = 4;
            break;
        case ConstantSet::Int4:
            limit = limits.ints;
            break;
        case ConstantSet::Sampler:
            limit = limits.samplers;
            place.samplerKind = SamplerKind(constant.type);
            break;
        default:
            break;
        }
        if (end > limit)
        {
            log = "constant " + constant.name + " lies past the register file";
            return false;
        }
        if (place.set != ConstantSet::Sampler && constant.registerCount > 0)
        {
            if (place.copyBytes > width || place.blockStride == 0 ||
                static_cast<uint64_t>(place.blockOffset) +
                        static_cast<uint64_t>(constant.registerCount - 1) * place.blockStride +
                        place.copyBytes >
                    blob.blockSize)
            {
                log = "constant " + constant.name + " lies outside the uniform block";
                return false;
            }
        }
        stage.constants.push_back(std::move(place));
    }
    for (const d3dx::BlobSemantic& semantic : blob.semantics)
    {
        ShaderVarying varying;
        varying.output = semantic.direction == d3dx::SemanticDirection::Output;
        varying.usage = static_cast<uint8_t>(semantic.usage);
        varying.usageIndex = semantic.usageIndex;
        varying.location = semantic.location;
        varying.glslName = semantic.glslName;
        if (vertex && !varying.output && varying.location >= 16)
        {
            log = "vertex input " + semantic.glslName + " has no attribute location";
            return false;
        }
        stage.varyings.push_back(std::move(varying));
    }
    return true;
}

} // namespace plat::d3d9
