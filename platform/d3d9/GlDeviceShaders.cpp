// The OpenGL device's vertex and pixel programs: their creation from shader code, the shaders
// set, and their constant registers, sent as uniform blocks at draw time.
#include "platform/d3d9/GlDevice.h"

#include "platform/d3d9/D3D9States.h"
#include "platform/d3d9/GlDeviceCommon.h"
#include "platform/d3d9/GlHeaders.h"
#include "platform/d3d9/GlProgram.h"
#include "platform/d3d9/GlResources.h"
#include "platform/d3d9/GlShaderTranslation.h"

#include <algorithm>
#include <cstring>

namespace plat::d3d9
{
namespace
{
template <class T>
Result StoreRegisters(std::vector<T>& file, uint32_t start, const T* data, uint32_t count, uint32_t width,
                      bool& dirty)
{
    if (data == nullptr || static_cast<uint64_t>(start) + count > file.size() / width)
    {
        return kErrorInvalidCall;
    }
    const auto first = file.begin() + static_cast<ptrdiff_t>(start) * width;
    const auto size = static_cast<ptrdiff_t>(count) * width;
    // Compared as bits: a register that changes only its zero's sign still changes.
    if (std::memcmp(&*first, data, sizeof(T) * static_cast<size_t>(size)) != 0)
    {
        std::copy_n(data, size, first);
        dirty = true;
    }
    return kOk;
}

} // namespace

template <class Interface>
Result GlDevice::CreateShader(const uint32_t* function, uint32_t size, bool vertex, Interface** shader)
{
    if (shader == nullptr)
    {
        return kErrorInvalidCall;
    }
    *shader = nullptr;
    auto* created = new GlShader<Interface>();
    RegisterLimits limits;
    limits.floats = vertex ? static_cast<uint32_t>(m_vertexConstants.floats.size() / 4)
                           : static_cast<uint32_t>(m_pixelConstants.floats.size() / 4);
    limits.samplers = vertex ? kVertexSamplers : kMaxTextureStages;
    std::string log;
    if (!TranslateShaderCode(function, size, vertex, limits, *created, log))
    {
        m_lastShaderLog = log;
        created->Release();
        return kErrorInvalidCall;
    }
    created->shared = m_shared;
    created->id = ++m_nextShaderId;
    // On the device's thread the stage is compiled at once, so a program that does not compile is
    // refused here; elsewhere it is compiled at its first draw.
    const bool compileNow = m_shared->OnContextThread();
    if (compileNow)
    {
        GlCommandQueue::FlushThread();
    }
    if (compileNow && !created->Compile(log))
    {
        m_lastShaderLog = log;
        created->Release();
        return kErrorInvalidCall;
    }
    *shader = created;
    return kOk;
}

Result GlDevice::CreateVertexShader(const uint32_t* function, uint32_t size, VertexShader** shader)
{
    return CreateShader(function, size, true, shader);
}

Result GlDevice::CreatePixelShader(const uint32_t* function, uint32_t size, PixelShader** shader)
{
    return CreateShader(function, size, false, shader);
}

Result GlDevice::SetVertexShader(VertexShader* shader)
{
    GlShaderCode* code = OwnObject<GlShader<VertexShader>>(shader);
    if (shader != nullptr && code == nullptr)
    {
        return kErrorInvalidCall;
    }
    if (shader != nullptr)
    {
        shader->AddRef();
    }
    if (m_vertexShader != nullptr)
    {
        OwnObject<GlShader<VertexShader>>(m_vertexShader)->Release();
    }
    m_programDirty = m_programDirty || code != m_vertexShader;
    m_vertexShader = code;
    return kOk;
}

Result GlDevice::SetPixelShader(PixelShader* shader)
{
    GlShaderCode* code = OwnObject<GlShader<PixelShader>>(shader);
    if (shader != nullptr && code == nullptr)
    {
        return kErrorInvalidCall;
    }
    if (shader != nullptr)
    {
        shader->AddRef();
    }
    if (m_pixelShader != nullptr)
    {
        OwnObject<GlShader<PixelShader>>(m_pixelShader)->Release();
    }
    m_programDirty = m_programDirty || code != m_pixelShader;
    m_pixelShader = code;
    return kOk;
}

Result GlDevice::SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return StoreRegisters(m_vertexConstants.floats, start, data, count, 4, m_vertexConstants.dirty);
}

Result GlDevice::SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
{
    return StoreRegisters(m_vertexConstants.ints, start, data, count, 4, m_vertexConstants.dirty);
}

Result GlDevice::SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count)
{
    return StoreRegisters(m_vertexConstants.bools, start, data, count, 1, m_vertexConstants.dirty);
}

Result GlDevice::SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count)
{
    return StoreRegisters(m_pixelConstants.floats, start, data, count, 4, m_pixelConstants.dirty);
}

Result GlDevice::SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count)
{
    return StoreRegisters(m_pixelConstants.ints, start, data, count, 4, m_pixelConstants.dirty);
}

Result GlDevice::SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count)
{
    return StoreRegisters(m_pixelConstants.bools, start, data, count, 1, m_pixelConstants.dirty);
}

void GlDevice::UploadConstants(GlProgram& program)
{
    struct StageFiles
    {
        const GlShaderCode* code;
        Constants* files;
        uint32_t buffer;
        uint32_t binding;
    };
    const StageFiles stages[2] = {
        {program.vertexCode, &m_vertexConstants, m_vertexConstantBuffer, kVertexBlockBinding},
        {program.pixelCode, &m_pixelConstants, m_pixelConstantBuffer, kPixelBlockBinding}};
    for (const StageFiles& stage : stages)
    {
        if (stage.code == nullptr || stage.code->blockSize == 0)
        {
            continue;
        }
        // The block is refilled only when a register or the program changed.
        if (stage.files->dirty || stage.files->uploadedFor != stage.code->id)
        {
            std::vector<uint8_t>& block = stage.files->filling;
            block.assign(stage.code->blockSize, 0);
            for (const ShaderConstantPlace& place : stage.code->constants)
            {
                for (uint32_t k = 0; k < place.registerCount; ++k)
                {
                    const uint32_t reg = place.registerIndex + k;
                    uint8_t* target =
                        block.data() + place.blockOffset + static_cast<size_t>(k) * place.blockStride;
                    for (uint32_t c = 0; c < place.copyBytes / 4u; ++c)
                    {
                        // Each 4-byte component converted from its register file to the member's form.
                        float asFloat = 0.0f;
                        int32_t asInt = 0;
                        switch (place.set)
                        {
                        case ConstantSet::Float4:
                            asFloat = stage.files->floats[static_cast<size_t>(reg) * 4 + c];
                            asInt = static_cast<int32_t>(std::clamp(asFloat, -2147483648.0f, 2147483520.0f));
                            break;
                        case ConstantSet::Int4:
                            asInt = stage.files->ints[static_cast<size_t>(reg) * 4 + c];
                            asFloat = static_cast<float>(asInt);
                            break;
                        case ConstantSet::Bool:
                            asInt = stage.files->bools[reg] != 0 ? 1 : 0;
                            asFloat = static_cast<float>(asInt);
                            break;
                        default:
                            continue;
                        }
                        if (place.blockScalar == 0)
                        {
                            std::memcpy(target + c * 4, &asFloat, 4);
                        }
                        else
                        {
                            const int32_t value =
                                place.blockScalar == 2
                                    ? ((place.set == ConstantSet::Float4 ? asFloat != 0.0f : asInt != 0) ? 1
                                                                                                         : 0)
                                    : asInt;
                            std::memcpy(target + c * 4, &value, 4);
                        }
                    }
                }
            }
            // Draws that rewrite the same values leave the buffer alone: a new buffer store makes the
            // driver take a fresh copy of the whole stage state for the next draw.
            if (block != stage.files->block)
            {
                GlCommandQueue::FlushThread();
                glBindBuffer(GL_UNIFORM_BUFFER, stage.buffer);
                glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(block.size()), block.data(),
                             GL_STREAM_DRAW);
                stage.files->block.swap(block);
                ++m_stats.constantUploads;
            }
            stage.files->dirty = false;
            stage.files->uploadedFor = stage.code->id;
        }
        BindUniformBuffer(stage.binding, stage.buffer);
    }
    if (program.GetAlphaTestLocation() >= 0)
    {
        const bool test = m_renderStates[RS_ALPHATESTENABLE] != 0;
        const float function = test ? static_cast<float>(m_renderStates[RS_ALPHAFUNC]) : 0.0f;
        const float reference = static_cast<float>(m_renderStates[RS_ALPHAREF] & 0xFF) / 255.0f;
        if (!program.alphaTestKnown || program.alphaTestSent[0] != function ||
            program.alphaTestSent[1] != reference)
        {
            GlCommandQueue::FlushThread();
            glUniform4f(program.GetAlphaTestLocation(), function, reference, 0.0f, 0.0f);
            program.alphaTestSent[0] = function;
            program.alphaTestSent[1] = reference;
            program.alphaTestKnown = true;
        }
    }
}

} // namespace plat::d3d9
