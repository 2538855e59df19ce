// The program creators for HLSL, assembly and compiled object code, each making programs from its kind of
// file.
#include "engine/dx9/shaders/NiD3DShaderProgramCreator.h"

#include "engine/core/NiFile.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiShaderFactory.h"
#include "engine/dx9/shaders/NiD3DHLSLShaderProgram.h"
#include "engine/dx9/shaders/NiD3DProgramFactory.h"
#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx/D3DXShader.h"
#include "platform/d3dx/ShaderBlob.h"
#include "platform/system/CaselessPath.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace d3d = plat::d3d9;
namespace d3dx = plat::d3dx;

namespace
{
// Drops a D3DX object at scope end.
template <class T> struct Held
{
    T* object = nullptr;
    ~Held()
    {
        if (object != nullptr)
        {
            object->Release();
        }
    }
};

// The text of an error buffer; empty when there is none.
std::string ErrorText(d3dx::Buffer* errors)
{
    if (errors == nullptr || errors->GetBufferPointer() == nullptr)
    {
        return {};
    }
    const char* text = static_cast<const char*>(errors->GetBufferPointer());
    size_t length = 0;
    const size_t size = errors->GetBufferSize();
    while (length < size && text[length] != '\0')
    {
        ++length;
    }
    return std::string(text, length);
}

// The file the D3DX file functions open for an engine path (either separator, any letter case).
std::string NativePath(const char* enginePath)
{
    std::string path(enginePath);
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string resolved;
    return plat::ResolveCaselessPath(path, resolved, false) ? resolved : path;
}

int32_t DefaultCompile(const char* source, uint32_t length, const char* entryPoint, const char* profile,
                       uint32_t flags, d3dx::Buffer** code, d3dx::Buffer** errors,
                       d3dx::ConstantTable** constants)
{
    return d3dx::D3DXCompileShader(source, length, nullptr, nullptr, entryPoint, profile, flags, code, errors,
                                   constants);
}

int32_t DefaultCompileFile(const char* path, const char* entryPoint, const char* profile, uint32_t flags,
                           d3dx::Buffer** code, d3dx::Buffer** errors, d3dx::ConstantTable** constants)
{
    return d3dx::D3DXCompileShaderFromFileA(NativePath(path).c_str(), nullptr, nullptr, entryPoint, profile,
                                            flags, code, errors, constants);
}

NiD3DShaderProgramCreatorHLSL::CompileFunction s_pfnCompile = &DefaultCompile;
NiD3DShaderProgramCreatorHLSL::CompileFileFunction s_pfnCompileFile = &DefaultCompileFile;

// The device object for a program's code, made by `create`; a failure is reported with the
// program's `stage`.
template <class DeviceShader, class Program>
bool CreateDeviceShader(d3d::Result (d3d::Device::*create)(const uint32_t*, uint32_t, DeviceShader**),
                        const char* stage, const void* code, uint32_t size, Program* program)
{
    d3d::Device* device = NiD3DShaderProgram::GetD3DDevice();
    DeviceShader* shader = nullptr;
    const d3d::Result result =
        device != nullptr ? (device->*create)(static_cast<const uint32_t*>(code), (size + 3) / 4, &shader)
                          : d3d::kErrorInvalidCall;
    if (result != d3d::kOk || shader == nullptr)
    {
        NiShaderFactory::ReportError(1, false, "Failed to create %s shader\nError 0x%08x\n", stage,
                                     static_cast<uint32_t>(result));
        return false;
    }
    program->SetShaderHandle(shader);
    shader->Release();
    return true;
}

// A program whose device object was made again reads its constant table again from its kept code.
template <class HlslProgram> void ReadConstantTableAgain(HlslProgram* program)
{
    Held<d3dx::ConstantTable> table;
    if (d3dx::D3DXGetShaderConstantTable(program->GetCode(), program->GetCodeSize(), &table.object) ==
        d3dx::kOk)
    {
        program->SetConstantTable(table.object);
    }
}

void DestroyUnowned(NiD3DShaderProgram* program)
{
    // Nothing holds a new program yet: a counted pointer takes it and lets it go.
    const NiD3DShaderProgramPtr drop = program;
}
} // namespace

uint32_t NiD3DShaderProgramCreator::GetEffectiveFlags() const
{
    return m_uiShaderCreationFlags | NiD3DProgramFactory::GetUniversalShaderCreationFlags();
}

bool NiD3DShaderProgramCreator::ResolveFile(const char* fileName, char* path, bool recoverable)
{
    if (fileName == nullptr || fileName[0] == '\0' ||
        strnlen(fileName, NiD3DProgramFactory::kMaxPath) >= NiD3DProgramFactory::kMaxPath)
    {
        NiShaderFactory::ReportError(1, recoverable, "Invalid shader file name\n");
        return false;
    }
    if (!NiD3DProgramFactory::ResolveProgramFileName(fileName, path))
    {
        NiShaderFactory::ReportError(1, recoverable, "Failed to find shader program file %s\n", fileName);
        return false;
    }
    return true;
}

void* NiD3DShaderProgramCreator::CopyCode(const void* code, uint32_t size)
{
    const size_t rounded = (size_t{size} + 3) & ~size_t{3};
    void* block = NiMalloc(rounded == 0 ? 4 : rounded);
    std::memset(block, 0, rounded == 0 ? 4 : rounded);
    if (code != nullptr && size != 0)
    {
        std::memcpy(block, code, size);
    }
    return block;
}

bool NiD3DShaderProgramCreator::CreateDeviceVertexShader(const void* code, uint32_t size,
                                                         NiD3DVertexShader* program)
{
    return CreateDeviceShader(&d3d::Device::CreateVertexShader, "vertex", code, size, program);
}

bool NiD3DShaderProgramCreator::CreateDevicePixelShader(const void* code, uint32_t size,
                                                        NiD3DPixelShader* program)
{
    return CreateDeviceShader(&d3d::Device::CreatePixelShader, "pixel", code, size, program);
}

bool NiD3DShaderProgramCreator::RecreateVertexShader(NiD3DVertexShader* program)
{
    if (program == nullptr || program->GetCode() == nullptr)
    {
        return false;
    }
    return CreateDeviceVertexShader(program->GetCode(), program->GetCodeSize(), program);
}

bool NiD3DShaderProgramCreator::RecreatePixelShader(NiD3DPixelShader* program)
{
    if (program == nullptr || program->GetCode() == nullptr)
    {
        return false;
    }
    return CreateDevicePixelShader(program->GetCode(), program->GetCodeSize(), program);
}

// HLSL.

void NiD3DShaderProgramCreatorHLSL::SetCompileFunctions(CompileFunction compile,
                                                        CompileFileFunction compileFile)
{
    s_pfnCompile = compile != nullptr ? compile : &DefaultCompile;
    s_pfnCompileFile = compileFile != nullptr ? compileFile : &DefaultCompileFile;
}

NiD3DShaderProgram* NiD3DShaderProgramCreatorHLSL::Create(bool vertex, const char* fileName,
                                                          const void* buffer, uint32_t bufferSize,
                                                          const char* shaderName, const char* entryPoint,
                                                          const char* shaderTarget, uint32_t usage,
                                                          bool softwareVP, bool recoverable)
{
    const bool fromFile = buffer == nullptr && bufferSize == 0 && fileName != nullptr;
    NiD3DShaderProgram* program =
        vertex ? static_cast<NiD3DShaderProgram*>(new NiD3DHLSLVertexShader) : new NiD3DHLSLPixelShader;

    if (entryPoint == nullptr)
    {
        entryPoint = "main";
    }
    if (shaderTarget == nullptr)
    {
        shaderTarget = vertex ? d3dx::D3DXGetVertexShaderProfile(NiD3DShaderProgram::GetD3DDevice())
                              : d3dx::D3DXGetPixelShaderProfile(NiD3DShaderProgram::GetD3DDevice());
    }

    Held<d3dx::Buffer> code;
    Held<d3dx::Buffer> errors;
    Held<d3dx::ConstantTable> table;
    d3dx::Result result = d3dx::kErrorFail;
    if (fromFile)
    {
        char path[NiD3DProgramFactory::kMaxPath];
        if (!ResolveFile(fileName, path, recoverable))
        {
            DestroyUnowned(program);
            return nullptr;
        }
        result = s_pfnCompileFile(path, entryPoint, shaderTarget, GetEffectiveFlags(), &code.object,
                                  &errors.object, &table.object);
    }
    else
    {
        if (buffer == nullptr || bufferSize == 0)
        {
            NiShaderFactory::ReportError(1, recoverable, "Invalid shader buffer\n");
            DestroyUnowned(program);
            return nullptr;
        }
        result = s_pfnCompile(static_cast<const char*>(buffer), bufferSize, entryPoint, shaderTarget,
                              GetEffectiveFlags(), &code.object, &errors.object, &table.object);
    }
    if (result != d3dx::kOk || code.object == nullptr)
    {
        const std::string text = ErrorText(errors.object);
        if (errors.object == nullptr)
        {
            if (fromFile)
            {
                NiShaderFactory::ReportError(1, recoverable,
                                             "Failed to compile shader %s in file %s\nError: NONE REPORTED\n",
                                             entryPoint, fileName);
            }
            else
            {
                NiShaderFactory::ReportError(
                    1, recoverable, "Failed to assemble shader %s from memory\nError: NONE REPORTED\n",
                    entryPoint);
            }
        }
        else if (!text.empty())
        {
            if (fromFile)
            {
                NiShaderFactory::ReportError(1, recoverable,
                                             "Failed to compile shader %s in file %s\nError: %s\n",
                                             entryPoint, fileName, text.c_str());
            }
            else
            {
                NiShaderFactory::ReportError(1, recoverable,
                                             "Failed to assemble shader %s from memory\nError: %s\n",
                                             entryPoint, text.c_str());
            }
        }
        DestroyUnowned(program);
        return nullptr;
    }

    return FinishProgram(
        vertex, program, code.object->GetBufferPointer(), code.object->GetBufferSize(),
        {shaderName, fromFile ? fileName : nullptr, entryPoint, shaderTarget, usage, softwareVP},
        table.object, recoverable);
}

NiD3DShaderProgram* NiD3DShaderProgramCreatorHLSL::FinishProgram(bool vertex, NiD3DShaderProgram* program,
                                                                 const void* code, uint32_t size,
                                                                 const ProgramFields& fields,
                                                                 d3dx::ConstantTable* table, bool recoverable)
{
    void* block = CopyCode(code, size);
    auto* vertexProgram = vertex ? static_cast<NiD3DHLSLVertexShader*>(program) : nullptr;
    auto* pixelProgram = vertex ? nullptr : static_cast<NiD3DHLSLPixelShader*>(program);
    const bool created = vertex ? CreateDeviceVertexShader(block, size, vertexProgram)
                                : CreateDevicePixelShader(block, size, pixelProgram);
    if (!created)
    {
        NiShaderFactory::ReportError(1, recoverable,
                                     vertex ? "Failed CreateVertexShader call on %s\n"
                                            : "Failed CreatePixelShader call on %s\n",
                                     fields.shaderName != nullptr ? fields.shaderName : "");
        NiFree(block);
        DestroyUnowned(program);
        return nullptr;
    }
    program->SetName(fields.shaderName);
    program->SetShaderProgramName(fields.fileName);
    program->SetCode(size, block);
    program->SetCreator(this);
    if (vertex)
    {
        vertexProgram->SetUsage(fields.usage);
        vertexProgram->SetSoftwareVertexProcessing(fields.softwareVP);
        vertexProgram->SetEntryPoint(fields.entryPoint);
        vertexProgram->SetShaderTarget(fields.shaderTarget);
        vertexProgram->SetConstantTable(table);
    }
    else
    {
        pixelProgram->SetEntryPoint(fields.entryPoint);
        pixelProgram->SetShaderTarget(fields.shaderTarget);
        pixelProgram->SetConstantTable(table);
    }
    return program;
}

NiD3DVertexShader* NiD3DShaderProgramCreatorHLSL::CreateVertexShaderFromFile(
    const char* fileName, const char* shaderName, const char* entryPoint, const char* shaderTarget,
    d3d::VertexDeclaration*, uint32_t usage, bool softwareVP, bool recoverable)
{
    if (fileName == nullptr)
    {
        NiShaderFactory::ReportError(1, recoverable, "Invalid shader file name\n");
        return nullptr;
    }
    return static_cast<NiD3DVertexShader*>(Create(true, fileName, nullptr, 0, shaderName, entryPoint,
                                                  shaderTarget, usage, softwareVP, recoverable));
}

NiD3DVertexShader* NiD3DShaderProgramCreatorHLSL::CreateVertexShaderFromBuffer(
    const void* buffer, uint32_t bufferSize, const char* shaderName, const char* entryPoint,
    const char* shaderTarget, d3d::VertexDeclaration*, uint32_t usage, bool softwareVP, bool recoverable)
{
    if (buffer == nullptr || bufferSize == 0)
    {
        NiShaderFactory::ReportError(1, recoverable, "Invalid shader buffer\n");
        return nullptr;
    }
    return static_cast<NiD3DVertexShader*>(Create(true, nullptr, buffer, bufferSize, shaderName, entryPoint,
                                                  shaderTarget, usage, softwareVP, recoverable));
}

NiD3DPixelShader* NiD3DShaderProgramCreatorHLSL::CreatePixelShaderFromFile(const char* fileName,
                                                                           const char* shaderName,
                                                                           const char* entryPoint,
                                                                           const char* shaderTarget,
                                                                           bool recoverable)
{
    if (fileName == nullptr)
    {
        NiShaderFactory::ReportError(1, recoverable, "Invalid shader file name\n");
        return nullptr;
    }
    return static_cast<NiD3DPixelShader*>(
        Create(false, fileName, nullptr, 0, shaderName, entryPoint, shaderTarget, 0, false, recoverable));
}

NiD3DPixelShader*
NiD3DShaderProgramCreatorHLSL::CreatePixelShaderFromBuffer(const void* buffer, uint32_t bufferSize,
                                                           const char* shaderName, const char* entryPoint,
                                                           const char* shaderTarget, bool recoverable)
{
    if (buffer == nullptr || bufferSize == 0)
    {
        NiShaderFactory::ReportError(1, recoverable, "Invalid shader buffer\n");
        return nullptr;
    }
    return static_cast<NiD3DPixelShader*>(Create(false, nullptr, buffer, bufferSize, shaderName, entryPoint,
                                                 shaderTarget, 0, false, recoverable));
}

NiD3DShaderProgram* NiD3DShaderProgramCreatorHLSL::CreateFromCompiled(
    bool vertex, d3dx::Buffer* code, uint32_t codeSize, const char* shaderName, const char* entryPoint,
    const char* shaderTarget, uint32_t usage, bool softwareVP, bool recoverable)
{
    if (code == nullptr || code->GetBufferPointer() == nullptr)
    {
        return nullptr;
    }
    // Never read past the buffer, whatever size the caller gives.
    codeSize = std::min(codeSize, code->GetBufferSize());
    Held<d3dx::ConstantTable> table;
    if (d3dx::D3DXGetShaderConstantTable(code->GetBufferPointer(), codeSize, &table.object) != d3dx::kOk)
    {
        return nullptr;
    }
    if (shaderTarget == nullptr)
    {
        shaderTarget = vertex ? d3dx::D3DXGetVertexShaderProfile(NiD3DShaderProgram::GetD3DDevice())
                              : d3dx::D3DXGetPixelShaderProfile(NiD3DShaderProgram::GetD3DDevice());
    }
    NiD3DShaderProgram* program =
        vertex ? static_cast<NiD3DShaderProgram*>(new NiD3DHLSLVertexShader) : new NiD3DHLSLPixelShader;
    return FinishProgram(
        vertex, program, code->GetBufferPointer(), codeSize,
        {shaderName, nullptr, entryPoint != nullptr ? entryPoint : "main", shaderTarget, usage, softwareVP},
        table.object, recoverable);
}

NiD3DVertexShader* NiD3DShaderProgramCreatorHLSL::CreateVertexShaderFromD3DXBuffer(
    d3dx::Buffer* code, uint32_t codeSize, const char* shaderName, const char* entryPoint,
    const char* shaderTarget, d3d::VertexDeclaration*, uint32_t usage, bool softwareVP, bool recoverable)
{
    return static_cast<NiD3DVertexShader*>(CreateFromCompiled(true, code, codeSize, shaderName, entryPoint,
                                                              shaderTarget, usage, softwareVP, recoverable));
}

NiD3DPixelShader*
NiD3DShaderProgramCreatorHLSL::CreatePixelShaderFromD3DXBuffer(d3dx::Buffer* code, uint32_t codeSize,
                                                               const char* shaderName, const char* entryPoint,
                                                               const char* shaderTarget, bool recoverable)
{
    return static_cast<NiD3DPixelShader*>(CreateFromCompiled(false, code, codeSize, shaderName, entryPoint,
                                                             shaderTarget, 0, false, recoverable));
}

bool NiD3DShaderProgramCreatorHLSL::RecreateVertexShader(NiD3DVertexShader* program)
{
    if (!NiD3DShaderProgramCreator::RecreateVertexShader(program))
    {
        return false;
    }
    ReadConstantTableAgain(static_cast<NiD3DHLSLVertexShader*>(program));
    return true;
}

bool NiD3DShaderProgramCreatorHLSL::RecreatePixelShader(NiD3DPixelShader* program)
{
    if (!NiD3DShaderProgramCreator::RecreatePixelShader(program))
    {
        return false;
    }
    ReadConstantTableAgain(static_cast<NiD3DHLSLPixelShader*>(program));
    return true;
}

// Assembly.

uint32_t NiD3DShaderProgramCreatorAsm::GetEffectiveFlags() const
{
    return NiD3DShaderProgramCreator::GetEffectiveFlags() & 3u;
}

NiD3DShaderProgram* NiD3DShaderProgramCreatorAsm::Create(bool vertex, const char* fileName,
                                                         const void* buffer, uint32_t bufferSize,
                                                         const char* shaderName,
                                                         d3d::VertexDeclaration* declaration, uint32_t usage,
                                                         bool softwareVP, bool recoverable)
{
    void* code = nullptr;
    uint32_t size = 0;
    const bool loaded = fileName != nullptr
                            ? LoadShaderCodeFromFile(fileName, code, size, recoverable)
                            : LoadShaderCodeFromBuffer(buffer, bufferSize, code, size, recoverable);
    if (!loaded)
    {
        return nullptr;
    }
    NiD3DVertexShader* vertexProgram = vertex ? new NiD3DVertexShader : nullptr;
    NiD3DPixelShader* pixelProgram = vertex ? nullptr : new NiD3DPixelShader;
    NiD3DShaderProgram* program = vertex ? static_cast<NiD3DShaderProgram*>(vertexProgram) : pixelProgram;
    const bool created = vertex ? CreateDeviceVertexShader(code, size, vertexProgram)
                                : CreateDevicePixelShader(code, size, pixelProgram);
    if (!created)
    {
        NiShaderFactory::ReportError(1, recoverable,
                                     vertex ? "Failed CreateVertexShader call on %s\n"
                                            : "Failed CreatePixelShader call on %s\n",
                                     shaderName != nullptr ? shaderName : "");
        NiFree(code);
        DestroyUnowned(program);
        return nullptr;
    }
    program->SetName(shaderName);
    program->SetShaderProgramName(fileName);
    program->SetCode(size, code);
    program->SetCreator(this);
    if (vertex)
    {
        vertexProgram->SetUsage(usage);
        vertexProgram->SetVertexDeclaration(declaration);
        vertexProgram->SetSoftwareVertexProcessing(softwareVP);
    }
    return program;
}

NiD3DVertexShader* NiD3DShaderProgramCreatorAsm::CreateVertexShaderFromFile(
    const char* fileName, const char* shaderName, const char*, const char*,
    d3d::VertexDeclaration* declaration, uint32_t usage, bool softwareVP, bool recoverable)
{
    if (fileName == nullptr)
    {
        NiShaderFactory::ReportError(1, false, "Invalid shader file name\n");
        return nullptr;
    }
    return static_cast<NiD3DVertexShader*>(
        Create(true, fileName, nullptr, 0, shaderName, declaration, usage, softwareVP, recoverable));
}

NiD3DVertexShader* NiD3DShaderProgramCreatorAsm::CreateVertexShaderFromBuffer(
    const void* buffer, uint32_t bufferSize, const char* shaderName, const char*, const char*,
    d3d::VertexDeclaration* declaration, uint32_t usage, bool softwareVP, bool recoverable)
{
    return static_cast<NiD3DVertexShader*>(
        Create(true, nullptr, buffer, bufferSize, shaderName, declaration, usage, softwareVP, recoverable));
}

NiD3DPixelShader* NiD3DShaderProgramCreatorAsm::CreatePixelShaderFromFile(const char* fileName,
                                                                          const char* shaderName, const char*,
                                                                          const char*, bool recoverable)
{
    if (fileName == nullptr)
    {
        NiShaderFactory::ReportError(1, false, "Invalid shader file name\n");
        return nullptr;
    }
    return static_cast<NiD3DPixelShader*>(
        Create(false, fileName, nullptr, 0, shaderName, nullptr, 0, false, recoverable));
}

NiD3DPixelShader* NiD3DShaderProgramCreatorAsm::CreatePixelShaderFromBuffer(const void* buffer,
                                                                            uint32_t bufferSize,
                                                                            const char* shaderName,
                                                                            const char*, const char*,
                                                                            bool recoverable)
{
    return static_cast<NiD3DPixelShader*>(
        Create(false, nullptr, buffer, bufferSize, shaderName, nullptr, 0, false, recoverable));
}

bool NiD3DShaderProgramCreatorAsm::LoadShaderCodeFromFile(const char* fileName, void*& code, uint32_t& size,
                                                          bool recoverable)
{
    char path[NiD3DProgramFactory::kMaxPath];
    if (fileName == nullptr || fileName[0] == '\0' ||
        strnlen(fileName, NiD3DProgramFactory::kMaxPath) >= NiD3DProgramFactory::kMaxPath)
    {
        NiShaderFactory::ReportError(1, false, "Invalid shader file name\n");
        return false;
    }
    if (!ResolveFile(fileName, path, recoverable))
    {
        return false;
    }
    Held<d3dx::Buffer> assembled;
    Held<d3dx::Buffer> errors;
    if (d3dx::D3DXAssembleShaderFromFileA(NativePath(path).c_str(), nullptr, nullptr, GetEffectiveFlags(),
                                          &assembled.object, &errors.object) != d3dx::kOk ||
        assembled.object == nullptr)
    {
        const std::string text = ErrorText(errors.object);
        if (errors.object == nullptr)
        {
            NiShaderFactory::ReportError(1, recoverable,
                                         "Failed to assemble shader %s\nError: NONE REPORTED\n", fileName);
        }
        else
        {
            NiShaderFactory::ReportError(1, recoverable, "Failed to assemble shader %s\nError: %s\n",
                                         fileName, text.c_str());
        }
        return false;
    }
    size = assembled.object->GetBufferSize();
    code = CopyCode(assembled.object->GetBufferPointer(), size);
    return true;
}

bool NiD3DShaderProgramCreatorAsm::LoadShaderCodeFromBuffer(const void* buffer, uint32_t bufferSize,
                                                            void*& code, uint32_t& size, bool recoverable)
{
    if (buffer == nullptr || bufferSize == 0)
    {
        NiShaderFactory::ReportError(1, recoverable, "Invalid shader buffer\n");
        return false;
    }
    Held<d3dx::Buffer> assembled;
    Held<d3dx::Buffer> errors;
    if (d3dx::D3DXAssembleShader(static_cast<const char*>(buffer), bufferSize, nullptr, nullptr,
                                 GetEffectiveFlags(), &assembled.object, &errors.object) != d3dx::kOk ||
        assembled.object == nullptr)
    {
        const std::string text = ErrorText(errors.object);
        if (errors.object == nullptr)
        {
            NiShaderFactory::ReportError(1, recoverable,
                                         "Failed to assemble shader from memory\nError: NONE REPORTED\n");
        }
        else
        {
            NiShaderFactory::ReportError(1, recoverable, "Failed to assemble shader from memory\nError: %s\n",
                                         text.c_str());
        }
        return false;
    }
    size = assembled.object->GetBufferSize();
    code = CopyCode(assembled.object->GetBufferPointer(), size);
    return true;
}

// Object code.

bool NiD3DShaderProgramCreatorObj::LoadShaderCodeFromFile(const char* fileName, void*& code, uint32_t& size,
                                                          bool recoverable)
{
    char path[NiD3DProgramFactory::kMaxPath];
    if (!ResolveFile(fileName, path, recoverable))
    {
        return false;
    }
    const std::unique_ptr<NiFile> file(NiFile::GetFile(path, NiFile::READ_ONLY));
    if (file == nullptr || !*file)
    {
        NiShaderFactory::ReportError(1, recoverable, "Invalid shader file %s\n", path);
        return false;
    }
    const uint32_t fileSize = file->GetFileSize();
    // Room for the file and a zeroed word after it.
    if (fileSize == 0 || fileSize > 0xFFFFFFFFu - 4)
    {
        NiShaderFactory::ReportError(1, recoverable, "Invalid shader file %s\n", path);
        return false;
    }
    void* block = NiMalloc(size_t{fileSize} + 4);
    std::memset(block, 0, size_t{fileSize} + 4);
    const uint32_t read = file->Read(block, fileSize);
    // The code is used only when it is whole and is code a device takes.
    if (read < fileSize ||
        !(d3dx::IsDirect3DShaderBytecode(block, fileSize) || d3dx::HasShaderBlobMagic(block, fileSize)))
    {
        NiFree(block);
        NiShaderFactory::ReportError(1, recoverable, "Invalid shader file %s\n", path);
        return false;
    }
    code = block;
    size = fileSize;
    return true;
}

bool NiD3DShaderProgramCreatorObj::LoadShaderCodeFromBuffer(const void* buffer, uint32_t bufferSize,
                                                            void*& code, uint32_t& size, bool recoverable)
{
    if (buffer == nullptr || bufferSize == 0)
    {
        NiShaderFactory::ReportError(1, recoverable, "Invalid shader buffer\n");
        return false;
    }
    code = CopyCode(buffer, bufferSize);
    size = bufferSize;
    return true;
}
