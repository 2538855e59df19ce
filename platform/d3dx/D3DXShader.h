// The shader half of our D3DX 9 substitute: buffers, HLSL compilation with macros and include
// handlers, constant tables, the assembler and the profile choice from a device's caps. Compiled
// code is a shader blob (platform/d3dx/ShaderBlob.h); assembled code is Direct3D 9 bytecode.
#pragma once

#include "platform/d3d9/D3D9Interfaces.h"
#include "platform/d3dx/ShaderBlob.h"

#include <cstdint>

namespace plat::d3dx
{

using Result = d3d9::Result;
constexpr Result kOk = d3d9::kOk;
constexpr Result kErrorInvalidCall = d3d9::kErrorInvalidCall;
constexpr Result kErrorFail = static_cast<Result>(0x80004005u);
constexpr Result kErrorOutOfMemory = static_cast<Result>(0x8007000Eu);
constexpr Result kErrorInvalidData = static_cast<Result>(0x88760B59u);

// A reference-counted block of bytes (code, error text, constant data).
class Buffer : public d3d9::Unknown
{
public:
    virtual void* GetBufferPointer() = 0;
    virtual uint32_t GetBufferSize() const = 0;
};

// A zero-filled buffer of `size` bytes, held once for the caller.
Result D3DXCreateBuffer(uint32_t size, Buffer** buffer);

// One macro; a list ends with an entry whose name is null. A null definition defines it empty.
struct Macro
{
    const char* name = nullptr;
    const char* definition = nullptr;
};

enum class IncludeType : uint32_t
{
    Local = 0,
    System = 1
};

// The caller's source of #include files. Open answers the bytes of a file (kept alive until the
// matching Close); `parent` is the data of the file holding the directive, null for the source.
class Include
{
public:
    virtual Result Open(IncludeType type, const char* name, const void* parent, const void** data,
                        uint32_t* bytes) = 0;
    virtual Result Close(const void* data) = 0;

protected:
    ~Include() = default;
};

// Compile flags the substitute accepts; they do not change its output.
constexpr uint32_t kShaderDebug = 0x1;
constexpr uint32_t kShaderSkipValidation = 0x2;
constexpr uint32_t kShaderSkipOptimization = 0x4;
constexpr uint32_t kShaderPackMatrixRowMajor = 0x8;
constexpr uint32_t kShaderPackMatrixColumnMajor = 0x10;

struct ConstantTableDesc
{
    const char* creator = nullptr;
    uint32_t version = 0;
    uint32_t constants = 0;
};

struct ConstantDesc
{
    const char* name = nullptr;
    RegisterSet registerSet = RegisterSet::Float4;
    uint32_t registerIndex = 0;
    uint32_t registerCount = 0;
    ParameterClass parameterClass = ParameterClass::Scalar;
    ParameterType type = ParameterType::Float;
    uint32_t rows = 0;
    uint32_t columns = 0;
    uint32_t elements = 0;
    uint32_t structMembers = 0;
    uint32_t bytes = 0;
    // The substitute keeps no default values.
    const void* defaultValue = nullptr;
};

// Names one constant of one table; null is "no constant".
struct ConstantEntry;
using ConstantHandle = const ConstantEntry*;

// The constants of a compiled program with the registers Direct3D 9 gives them.
class ConstantTable : public d3d9::Unknown
{
public:
    virtual Result GetDesc(ConstantTableDesc& desc) const = 0;
    // Top-level constants only: `parent` must be null.
    virtual ConstantHandle GetConstant(ConstantHandle parent, uint32_t index) const = 0;
    virtual ConstantHandle GetConstantByName(ConstantHandle parent, const char* name) const = 0;
    // Fills at most *count descriptions (one for a constant that is not a structure) and sets
    // *count to the number filled. `descs` may be null to ask for the count.
    virtual Result GetConstantDesc(ConstantHandle constant, ConstantDesc* descs, uint32_t* count) const = 0;
};

// Compiles HLSL for `profile` ("vs_1_1" ... "ps_3_0"); the profile gives the stage. On failure the
// messages are in *errors (when asked for) and the result is kErrorFail (kErrorInvalidCall for bad
// arguments or an unknown profile).
Result D3DXCompileShader(const char* source, uint32_t length, const Macro* defines, Include* include,
                         const char* entryPoint, const char* profile, uint32_t flags, Buffer** code,
                         Buffer** errors, ConstantTable** constants);
// Reads the source from a file; a null include handler resolves "name" includes beside the file.
Result D3DXCompileShaderFromFileA(const char* path, const Macro* defines, Include* include,
                                  const char* entryPoint, const char* profile, uint32_t flags, Buffer** code,
                                  Buffer** errors, ConstantTable** constants);

// The table of compiled code. Takes the code's size so that a damaged blob from a cache file is
// refused (kErrorInvalidCall) rather than read past its end; Direct3D 9 bytecode gives the table
// its constant-table comment holds.
Result D3DXGetShaderConstantTable(const void* code, uint32_t bytes, ConstantTable** constants);

// Assembles "vs_1_1" ... "ps_3_0" assembly into Direct3D 9 bytecode.
Result D3DXAssembleShader(const char* source, uint32_t length, const Macro* defines, Include* include,
                          uint32_t flags, Buffer** code, Buffer** errors);
Result D3DXAssembleShaderFromFileA(const char* path, const Macro* defines, Include* include, uint32_t flags,
                                   Buffer** code, Buffer** errors);

// The best profiles the device's caps allow; null when it runs no programs of that stage.
const char* D3DXGetVertexShaderProfile(d3d9::Device* device);
const char* D3DXGetPixelShaderProfile(d3d9::Device* device);

} // namespace plat::d3dx
