// HLSL programs of the game's shaders.
#include "render/gameshaders/QMProgramBlock.h"

#include "engine/core/NiTexture.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9TextureManager.h"
#include "engine/dx9/shaders/NiD3DShaderProgram.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "render/gameshaders/QMShaderLibrary.h"
#include "render/shaderlib/ShaderConstantBlock.h"
#include "render/shaderlib/TargetedShaderCompiler.h"

#include <strings.h>

#include <cstring>

namespace d3d = plat::d3d9;

namespace
{
constexpr uint32_t kFloatAttribute = 0;
constexpr uint32_t kMaxParameters = 16;

d3d::Device* CurrentDevice()
{
    auto* renderer = dynamic_cast<NiDX9Renderer*>(NiRenderer::GetRenderer());
    return renderer != nullptr ? renderer->GetD3DDevice() : nullptr;
}

// Register and count of a constant of the program record by name and register kind, or -1.
int32_t FindRecordConstant(const ShaderCompiler& compiler, const ShaderCompiler::ProgramRecord& record,
                           const std::string& name, int32_t kind, uint32_t* count)
{
    const std::vector<ShaderConstantInfo>& infos = compiler.GetConstantInfos();
    for (uint32_t i = 0; i < record.GetConstantCount(); ++i)
    {
        const ShaderCompiler::ConstantEntry entry = record.GetConstant(i);
        if (entry.id < infos.size() && infos[entry.id].kind == kind &&
            ::strcasecmp(infos[entry.id].name.c_str(), name.c_str()) == 0)
        {
            if (count != nullptr)
            {
                *count = entry.registerCount;
            }
            return entry.firstRegister;
        }
    }
    return -1;
}
} // namespace

QMProgramBlock::QMProgramBlock(Stage stage) : m_eStage(stage) {}

QMProgramBlock::~QMProgramBlock()
{
    NiDX9RenderState* renderState = nullptr;
    if (auto* renderer = dynamic_cast<NiDX9Renderer*>(NiRenderer::GetRenderer()))
    {
        renderState = renderer->GetRenderState();
    }
    for (auto& [key, program] : m_kPrograms)
    {
        ReleaseProgram(program, renderState);
    }
}

uint32_t QMProgramBlock::AddSampler(const char* name)
{
    Sampler sampler;
    sampler.name = name;
    m_kSamplers.push_back(std::move(sampler));
    return static_cast<uint32_t>(m_kSamplers.size() - 1);
}

uint32_t QMProgramBlock::AddParameter(const char* name)
{
    m_kParameterNames.emplace_back(name);
    m_kParameters.push_back(0);
    return static_cast<uint32_t>(m_kParameters.size() - 1);
}

uint32_t QMProgramBlock::AddFloats(const char* name, uint32_t registers)
{
    Floats floats;
    floats.name = name;
    floats.registers = registers;
    floats.values.assign(size_t{registers} * 4, 0.0f);
    m_kFloats.push_back(std::move(floats));
    return static_cast<uint32_t>(m_kFloats.size() - 1);
}

bool QMProgramBlock::Attach(const char* fileName)
{
    NiDX9RenderState* renderState = nullptr;
    if (auto* renderer = dynamic_cast<NiDX9Renderer*>(NiRenderer::GetRenderer()))
    {
        renderState = renderer->GetRenderState();
    }
    for (auto& [key, program] : m_kPrograms)
    {
        ReleaseProgram(program, renderState);
    }
    m_kPrograms.clear();
    m_pkCompiler.reset();
    m_kFileName = fileName != nullptr ? fileName : "";
    if (m_kParameterNames.size() > kMaxParameters || m_kFileName.empty())
    {
        return false;
    }
    std::unique_ptr<ShaderCompiler> compiler;
    if (m_eStage == VERTEX)
    {
        compiler = std::make_unique<VertexShaderCompiler>(m_kFileName, &GameProgramFiles::Get());
    }
    else
    {
        compiler = std::make_unique<PixelShaderCompiler>(m_kFileName, &GameProgramFiles::Get());
    }
    const int32_t kind = m_eStage == VERTEX ? kShaderKindVertex : kShaderKindPixel;
    if (!compiler->LoadCache() || compiler->GetTargetKind() != kind)
    {
        return false;
    }
    m_pkCompiler = std::move(compiler);
    if (GetProgram(0) == nullptr)
    {
        m_pkCompiler.reset();
        return false;
    }
    return true;
}

uint32_t QMProgramBlock::GetCompileCount() const
{
    return m_pkCompiler != nullptr ? m_pkCompiler->GetCompileCount() : 0;
}

void QMProgramBlock::SetSampler(uint32_t index, NiTexture* texture, uint32_t clampMode, uint32_t filterMode)
{
    if (index < m_kSamplers.size())
    {
        Sampler& sampler = m_kSamplers[index];
        sampler.texture = texture;
        sampler.clamp = clampMode;
        sampler.filter = filterMode;
    }
}

NiTexture* QMProgramBlock::GetSamplerTexture(uint32_t index) const
{
    return index < m_kSamplers.size() ? static_cast<NiTexture*>(m_kSamplers[index].texture) : nullptr;
}

void QMProgramBlock::SetParameter(uint32_t index, uint32_t value)
{
    if (index < m_kParameters.size())
    {
        m_kParameters[index] = value != 0 ? 1 : 0;
    }
}

uint32_t QMProgramBlock::GetParameter(uint32_t index) const
{
    return index < m_kParameters.size() ? m_kParameters[index] : 0;
}

void QMProgramBlock::SetFloats(uint32_t index, const float* values)
{
    if (index < m_kFloats.size() && values != nullptr)
    {
        std::memcpy(m_kFloats[index].values.data(), values, m_kFloats[index].values.size() * sizeof(float));
    }
}

const float* QMProgramBlock::GetFloats(uint32_t index) const
{
    return index < m_kFloats.size() ? m_kFloats[index].values.data() : nullptr;
}

uint32_t QMProgramBlock::CurrentKey() const
{
    uint32_t key = 0;
    for (size_t i = 0; i < m_kParameters.size(); ++i)
    {
        key |= m_kParameters[i] << i;
    }
    return key;
}

uint64_t QMProgramBlock::CompilerKey(uint32_t key) const
{
    // Parameters the source does not declare are not compiled in; a value the source's range
    // does not hold takes the declared default.
    uint64_t compilerKey = 0;
    for (size_t i = 0; i < m_kParameterNames.size(); ++i)
    {
        const ShaderParameter* parameter = m_pkCompiler->FindParameter(m_kParameterNames[i]);
        if (parameter == nullptr)
        {
            continue;
        }
        int32_t value = static_cast<int32_t>((key >> i) & 1);
        if (value < parameter->min || value > parameter->max)
        {
            value = parameter->defaultValue;
        }
        compilerKey += static_cast<uint64_t>(value - parameter->min) * parameter->stride;
    }
    return compilerKey;
}

QMProgramBlock::Program* QMProgramBlock::GetProgram(uint32_t key)
{
    auto found = m_kPrograms.find(key);
    if (found != m_kPrograms.end())
    {
        return &found->second;
    }
    if (m_pkCompiler == nullptr)
    {
        return nullptr;
    }
    Program program;
    if (!Compile(key, program))
    {
        ReleaseProgram(program, nullptr);
        return nullptr;
    }
    return &m_kPrograms.emplace(key, std::move(program)).first->second;
}

bool QMProgramBlock::Compile(uint32_t key, Program& program)
{
    const int32_t index = m_pkCompiler->GetProgram(CompilerKey(key));
    const ShaderCompiler::ProgramRecord record = m_pkCompiler->GetProgramRecord(index);
    if (record.bytes == nullptr || record.GetCodeSize() == 0)
    {
        return false;
    }
    program.code.assign(record.GetCode(), record.GetCode() + record.GetCodeSize());
    for (const Floats& floats : m_kFloats)
    {
        uint32_t count = 0;
        program.floatRegisters.push_back(
            FindRecordConstant(*m_pkCompiler, record, floats.name, kShaderConstantFloatVector, &count));
        program.floatCounts.push_back(count < floats.registers ? count : floats.registers);
    }
    for (const Sampler& sampler : m_kSamplers)
    {
        program.samplerRegisters.push_back(
            FindRecordConstant(*m_pkCompiler, record, sampler.name, kShaderConstantSampler, nullptr));
    }
    // The device object waits for the program's first draw: a shader made at start-up but not
    // drawn with yet costs the driver nothing.
    return true;
}

bool QMProgramBlock::CreateDeviceObject(Program& program)
{
    d3d::Device* device = CurrentDevice();
    if (device == nullptr || program.code.empty())
    {
        return false;
    }
    const auto* words = reinterpret_cast<const uint32_t*>(program.code.data());
    const auto count = static_cast<uint32_t>((program.code.size() + 3) / 4);
    // The device reads whole words: a copy padded to a word boundary.
    std::vector<uint32_t> padded(count, 0);
    std::memcpy(padded.data(), words, program.code.size());
    if (m_eStage == VERTEX)
    {
        return device->CreateVertexShader(padded.data(), count, &program.vertex) == d3d::kOk &&
               program.vertex != nullptr;
    }
    return device->CreatePixelShader(padded.data(), count, &program.pixel) == d3d::kOk &&
           program.pixel != nullptr;
}

void QMProgramBlock::ReleaseProgram(Program& program, NiDX9RenderState* renderState)
{
    if (program.vertex != nullptr)
    {
        if (renderState != nullptr)
        {
            renderState->ClearVertexShader(program.vertex);
        }
        program.vertex->Release();
        program.vertex = nullptr;
    }
    if (program.pixel != nullptr)
    {
        if (renderState != nullptr)
        {
            renderState->ClearPixelShader(program.pixel);
        }
        program.pixel->Release();
        program.pixel = nullptr;
    }
}

void QMProgramBlock::DestroyRendererData(NiDX9RenderState* renderState)
{
    for (auto& [key, program] : m_kPrograms)
    {
        ReleaseProgram(program, renderState);
    }
}

void QMProgramBlock::RecreateRendererData()
{
    for (auto& [key, program] : m_kPrograms)
    {
        if (program.vertex == nullptr && program.pixel == nullptr)
        {
            CreateDeviceObject(program);
        }
    }
}

bool QMProgramBlock::Apply(NiDX9RenderState* renderState)
{
    Program* program = GetProgram(CurrentKey());
    if (program == nullptr || renderState == nullptr)
    {
        return false;
    }
    const NiD3DShaderProgram::ProgramType type =
        m_eStage == VERTEX ? NiD3DShaderProgram::PROGRAM_VERTEX : NiD3DShaderProgram::PROGRAM_PIXEL;
    if (m_eStage == VERTEX)
    {
        if (program->vertex == nullptr && !CreateDeviceObject(*program))
        {
            return false;
        }
        renderState->SetVertexShader(program->vertex);
    }
    else
    {
        if (program->pixel == nullptr && !CreateDeviceObject(*program))
        {
            return false;
        }
        renderState->SetPixelShader(program->pixel);
    }
    for (size_t i = 0; i < m_kFloats.size(); ++i)
    {
        if (program->floatRegisters[i] >= 0 && program->floatCounts[i] > 0)
        {
            NiD3DShaderProgram::WriteRegisters(renderState, type, kFloatAttribute,
                                               static_cast<uint32_t>(program->floatRegisters[i]),
                                               m_kFloats[i].values.data(), program->floatCounts[i]);
        }
    }
    NiDX9Renderer* renderer = m_kSamplers.empty() ? nullptr : NiDX9Renderer::GetDX9Renderer();
    NiDX9TextureManager* textures = renderer != nullptr ? renderer->GetTextureManager() : nullptr;
    for (size_t i = 0; i < m_kSamplers.size(); ++i)
    {
        const int32_t unit = program->samplerRegisters[i];
        if (unit >= 0 && static_cast<uint32_t>(unit) < NiDX9RenderState::kTextureStages)
        {
            const Sampler& sampler = m_kSamplers[i];
            ShaderSamplerValue value;
            value.texture = sampler.texture;
            value.clampMode = static_cast<uint8_t>(sampler.clamp);
            value.filterMode = static_cast<uint8_t>(sampler.filter);
            ApplySamplerValue(renderState, textures, static_cast<uint32_t>(unit), value);
        }
    }
    if (m_eStage == VERTEX)
    {
        UseOwnTextureCoordinateSets(renderState);
    }
    return true;
}
