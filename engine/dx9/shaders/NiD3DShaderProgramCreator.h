// Program creators, one per kind of program source: HLSL compiled through D3DX, assembly
// assembled through D3DX, and compiled object code read as it is. The program factory picks one
// by the extension of the program file.
#pragma once

#include "engine/core/NiMemObject.h"

#include <cstdint>

class NiD3DPixelShader;
class NiD3DShaderProgram;
class NiD3DVertexShader;

namespace plat::d3d9
{
class VertexDeclaration;
}

namespace plat::d3dx
{
class Buffer;
class ConstantTable;
} // namespace plat::d3dx

class NiD3DShaderProgramCreator : public NiMemObject
{
public:
    virtual ~NiD3DShaderProgramCreator() = default;

    uint32_t GetShaderCreationFlags() const { return m_uiShaderCreationFlags; }
    void SetShaderCreationFlags(uint32_t flags) { m_uiShaderCreationFlags = flags; }
    // The flags a compile or assembly of this creator is given: its own and the universal ones.
    virtual uint32_t GetEffectiveFlags() const;

    // Each answers a new program (count 0) or null after reporting why.
    virtual NiD3DVertexShader* CreateVertexShaderFromFile(const char* fileName, const char* shaderName,
                                                          const char* entryPoint, const char* shaderTarget,
                                                          plat::d3d9::VertexDeclaration* declaration,
                                                          uint32_t usage, bool softwareVP,
                                                          bool recoverable) = 0;
    virtual NiD3DVertexShader* CreateVertexShaderFromBuffer(const void* buffer, uint32_t bufferSize,
                                                            const char* shaderName, const char* entryPoint,
                                                            const char* shaderTarget,
                                                            plat::d3d9::VertexDeclaration* declaration,
                                                            uint32_t usage, bool softwareVP,
                                                            bool recoverable) = 0;
    virtual NiD3DPixelShader* CreatePixelShaderFromFile(const char* fileName, const char* shaderName,
                                                        const char* entryPoint, const char* shaderTarget,
                                                        bool recoverable) = 0;
    virtual NiD3DPixelShader* CreatePixelShaderFromBuffer(const void* buffer, uint32_t bufferSize,
                                                          const char* shaderName, const char* entryPoint,
                                                          const char* shaderTarget, bool recoverable) = 0;
    // Makes the device object again from the kept code.
    virtual bool RecreateVertexShader(NiD3DVertexShader* program);
    virtual bool RecreatePixelShader(NiD3DPixelShader* program);

    // Resolves a program file through the factory's directories into a buffer of 260 characters,
    // reporting an empty or too long name and a file found nowhere.
    static bool ResolveFile(const char* fileName, char* path, bool recoverable);
    // A copy of the code in a zeroed block of the engine allocator, rounded up to whole words.
    static void* CopyCode(const void* code, uint32_t size);
    // The device objects of code; a failure reports the device's result with recoverable 0.
    static bool CreateDeviceVertexShader(const void* code, uint32_t size, NiD3DVertexShader* program);
    static bool CreateDevicePixelShader(const void* code, uint32_t size, NiD3DPixelShader* program);

protected:
    uint32_t m_uiShaderCreationFlags = 0;
};

class NiD3DShaderProgramCreatorHLSL : public NiD3DShaderProgramCreator
{
public:
    // The compiler entry points; replaceable so that compilers that answer differently can be
    // tried. Null restores the D3DX ones.
    using CompileFunction = int32_t (*)(const char* source, uint32_t length, const char* entryPoint,
                                        const char* profile, uint32_t flags, plat::d3dx::Buffer** code,
                                        plat::d3dx::Buffer** errors, plat::d3dx::ConstantTable** constants);
    using CompileFileFunction = int32_t (*)(const char* path, const char* entryPoint, const char* profile,
                                            uint32_t flags, plat::d3dx::Buffer** code,
                                            plat::d3dx::Buffer** errors,
                                            plat::d3dx::ConstantTable** constants);
    static void SetCompileFunctions(CompileFunction compile, CompileFileFunction compileFile);

    NiD3DVertexShader* CreateVertexShaderFromFile(const char* fileName, const char* shaderName,
                                                  const char* entryPoint, const char* shaderTarget,
                                                  plat::d3d9::VertexDeclaration* declaration, uint32_t usage,
                                                  bool softwareVP, bool recoverable) override;
    NiD3DVertexShader* CreateVertexShaderFromBuffer(const void* buffer, uint32_t bufferSize,
                                                    const char* shaderName, const char* entryPoint,
                                                    const char* shaderTarget,
                                                    plat::d3d9::VertexDeclaration* declaration,
                                                    uint32_t usage, bool softwareVP,
                                                    bool recoverable) override;
    NiD3DPixelShader* CreatePixelShaderFromFile(const char* fileName, const char* shaderName,
                                                const char* entryPoint, const char* shaderTarget,
                                                bool recoverable) override;
    NiD3DPixelShader* CreatePixelShaderFromBuffer(const void* buffer, uint32_t bufferSize,
                                                  const char* shaderName, const char* entryPoint,
                                                  const char* shaderTarget, bool recoverable) override;
    bool RecreateVertexShader(NiD3DVertexShader* program) override;
    bool RecreatePixelShader(NiD3DPixelShader* program) override;

    // Programs from code that is already compiled (the caller keeps the buffer).
    virtual NiD3DVertexShader*
    CreateVertexShaderFromD3DXBuffer(plat::d3dx::Buffer* code, uint32_t codeSize, const char* shaderName,
                                     const char* entryPoint, const char* shaderTarget,
                                     plat::d3d9::VertexDeclaration* declaration, uint32_t usage,
                                     bool softwareVP, bool recoverable);
    virtual NiD3DPixelShader* CreatePixelShaderFromD3DXBuffer(plat::d3dx::Buffer* code, uint32_t codeSize,
                                                              const char* shaderName, const char* entryPoint,
                                                              const char* shaderTarget, bool recoverable);

private:
    NiD3DShaderProgram* Create(bool vertex, const char* fileName, const void* buffer, uint32_t bufferSize,
                               const char* shaderName, const char* entryPoint, const char* shaderTarget,
                               uint32_t usage, bool softwareVP, bool recoverable);
    // A program from compiled code; nullptr when the code or its constant table cannot be read.
    NiD3DShaderProgram* CreateFromCompiled(bool vertex, plat::d3dx::Buffer* code, uint32_t codeSize,
                                           const char* shaderName, const char* entryPoint,
                                           const char* shaderTarget, uint32_t usage, bool softwareVP,
                                           bool recoverable);
    struct ProgramFields
    {
        const char* shaderName;
        const char* fileName; // null unless compiled from a file
        const char* entryPoint;
        const char* shaderTarget;
        uint32_t usage;
        bool softwareVP;
    };
    // Copies the compiled code into the program, makes its device object and fills its fields; on
    // failure reports it and destroys the program (nullptr then).
    NiD3DShaderProgram* FinishProgram(bool vertex, NiD3DShaderProgram* program, const void* code,
                                      uint32_t size, const ProgramFields& fields,
                                      plat::d3dx::ConstantTable* table, bool recoverable);
};

// Assembly source ("vsh", "psh"); the object-code creator shares it with other loaders.
class NiD3DShaderProgramCreatorAsm : public NiD3DShaderProgramCreator
{
public:
    // Only the two lowest flag bits reach the assembler.
    uint32_t GetEffectiveFlags() const override;

    NiD3DVertexShader* CreateVertexShaderFromFile(const char* fileName, const char* shaderName,
                                                  const char* entryPoint, const char* shaderTarget,
                                                  plat::d3d9::VertexDeclaration* declaration, uint32_t usage,
                                                  bool softwareVP, bool recoverable) override;
    NiD3DVertexShader* CreateVertexShaderFromBuffer(const void* buffer, uint32_t bufferSize,
                                                    const char* shaderName, const char* entryPoint,
                                                    const char* shaderTarget,
                                                    plat::d3d9::VertexDeclaration* declaration,
                                                    uint32_t usage, bool softwareVP,
                                                    bool recoverable) override;
    NiD3DPixelShader* CreatePixelShaderFromFile(const char* fileName, const char* shaderName,
                                                const char* entryPoint, const char* shaderTarget,
                                                bool recoverable) override;
    NiD3DPixelShader* CreatePixelShaderFromBuffer(const void* buffer, uint32_t bufferSize,
                                                  const char* shaderName, const char* entryPoint,
                                                  const char* shaderTarget, bool recoverable) override;

    // The code of a file or a buffer in a new block of the engine allocator.
    virtual bool LoadShaderCodeFromFile(const char* fileName, void*& code, uint32_t& size, bool recoverable);
    virtual bool LoadShaderCodeFromBuffer(const void* buffer, uint32_t bufferSize, void*& code,
                                          uint32_t& size, bool recoverable);

private:
    NiD3DShaderProgram* Create(bool vertex, const char* fileName, const void* buffer, uint32_t bufferSize,
                               const char* shaderName, plat::d3d9::VertexDeclaration* declaration,
                               uint32_t usage, bool softwareVP, bool recoverable);
};

// Compiled object code ("vso", "pso"), read unchanged.
class NiD3DShaderProgramCreatorObj : public NiD3DShaderProgramCreatorAsm
{
public:
    uint32_t GetEffectiveFlags() const override { return NiD3DShaderProgramCreator::GetEffectiveFlags(); }
    bool LoadShaderCodeFromFile(const char* fileName, void*& code, uint32_t& size, bool recoverable) override;
    bool LoadShaderCodeFromBuffer(const void* buffer, uint32_t bufferSize, void*& code, uint32_t& size,
                                  bool recoverable) override;
};
