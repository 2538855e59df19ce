// Compiled vertex and pixel programs: the code, the names, the creator that made them and the
// device object made from the code. Constant writes go to the render-state manager's register
// caches; after a device reset the device object is made again from the kept code.
#pragma once

#include "engine/core/NiGPUProgram.h"

#include <cstdint>

class NiD3DShaderProgramCreator;
class NiDX9Renderer;
class NiDX9RenderState;
class NiShaderConstantMapEntry;

namespace plat::d3d9
{
class Device;
class PixelShader;
class VertexDeclaration;
class VertexShader;
} // namespace plat::d3d9

class NiD3DShaderProgram : public NiGPUProgram
{
public:
    enum ProgramType : uint32_t
    {
        PROGRAM_VERTEX = 0,
        PROGRAM_PIXEL = 1
    };

    ~NiD3DShaderProgram() override;

    ProgramType GetProgramType() const { return m_eProgramType; }

    // The program's constants, for the program caches.
    uint32_t GetConstantCount() const override { return GetVariableCount(); }
    const char* GetConstantName(uint32_t index) const override { return GetVariableName(index); }
    virtual uint32_t GetVariableCount() const { return 0; }
    virtual const char* GetVariableName(uint32_t index) const;

    const char* GetName() const { return m_pcName; }
    void SetName(const char* name);
    const char* GetShaderProgramName() const { return m_pcProgramFileName; }
    void SetShaderProgramName(const char* fileName);
    uint32_t GetCodeSize() const { return m_uiCodeSize; }
    void* GetCode() const { return m_pvCode; }
    // Takes over a block of the engine allocator, rounded up to whole 32-bit words.
    void SetCode(uint32_t size, void* code);
    NiD3DShaderProgramCreator* GetCreator() const { return m_pkCreator; }
    void SetCreator(NiD3DShaderProgramCreator* creator) { m_pkCreator = creator; }

    // Writes the entry's value (its own data when none is given) to the registers of the program's
    // stage; a count of 0 takes the entry's register count (1 when that is 0). `staged` is how many
    // registers the data holds (0: the entry's own data size, or unbounded for other data): what
    // lies beyond it is written as zeros rather than read.
    virtual bool SetShaderConstant(NiShaderConstantMapEntry* entry, const void* data = nullptr,
                                   uint32_t count = 0, uint32_t staged = 0);
    // Writes count elements of registersPerElement float registers each; element i comes from
    // element indexList[i] of the data (element i without a list).
    virtual bool SetShaderConstantArray(NiShaderConstantMapEntry* entry, const void* data, uint32_t count,
                                        uint32_t registersPerElement, const uint16_t* indexList = nullptr);

    // The device object: released before a reset, made again from the code after it.
    virtual void DestroyRendererData() = 0;
    virtual bool RecreateRendererData() = 0;

    NiDX9Renderer* GetBoundRenderer() const { return m_pkRenderer; }
    plat::d3d9::Device* GetBoundDevice() const { return m_pkD3DDevice; }
    NiDX9RenderState* GetBoundRenderState() const { return m_pkRenderState; }

    // The renderer that new programs bind to, and the device the creators use. A null renderer
    // releases the device.
    static void SetRenderer(NiDX9Renderer* renderer);
    static void ReleaseRenderer() { SetRenderer(nullptr); }
    static NiDX9Renderer* GetRenderer() { return ms_pkRenderer; }
    static plat::d3d9::Device* GetD3DDevice() { return ms_pkD3DDevice; }

    // Register writes into the render-state manager's cache of the stage. The file: 1 boolean,
    // 3 integer, anything else float (the entry's attribute type decides).
    static bool WriteRegisters(NiDX9RenderState* renderState, ProgramType stage, uint32_t attributeType,
                               uint32_t start, const void* data, uint32_t count);
    static uint32_t GetFloatRegisterCapacity(NiDX9RenderState* renderState, ProgramType stage);
    // Writes count registers of which only the first `staged` come from the data.
    static bool WriteStagedRegisters(NiDX9RenderState* renderState, ProgramType stage, uint32_t attributeType,
                                     uint32_t start, const void* data, uint32_t count, uint32_t staged);
    // Registers held by data of the entry (its own data when `data` is null), or `staged` when given.
    static uint32_t StagedRegisters(const NiShaderConstantMapEntry* entry, const void* data, uint32_t staged);

protected:
    explicit NiD3DShaderProgram(ProgramType type);
    // Leaves the factory's map of the stage; called by the destructors of the stage classes.
    void LeaveFactory();
    // SetShaderConstant apart from its common case.
    [[gnu::noinline]] bool WriteGeneral(NiShaderConstantMapEntry* entry, const void* data, uint32_t count,
                                        uint32_t staged);

    ProgramType m_eProgramType;
    char* m_pcName = nullptr;
    char* m_pcProgramFileName = nullptr;
    uint32_t m_uiCodeSize = 0;
    void* m_pvCode = nullptr;
    NiD3DShaderProgramCreator* m_pkCreator = nullptr;
    plat::d3d9::Device* m_pkD3DDevice = nullptr;
    NiDX9Renderer* m_pkRenderer = nullptr;
    NiDX9RenderState* m_pkRenderState = nullptr;

private:
    static NiDX9Renderer* ms_pkRenderer;
    static plat::d3d9::Device* ms_pkD3DDevice;
};

NiSmartPointer(NiD3DShaderProgram);

class NiD3DPixelShader : public NiD3DShaderProgram
{
public:
    NiD3DPixelShader();
    ~NiD3DPixelShader() override;

    plat::d3d9::PixelShader* GetShaderHandle() const { return m_pkPixelShader; }
    // Holds one reference of the new handle.
    void SetShaderHandle(plat::d3d9::PixelShader* shader);
    void DestroyRendererData() override;
    bool RecreateRendererData() override;

private:
    plat::d3d9::PixelShader* m_pkPixelShader = nullptr;
};

NiSmartPointer(NiD3DPixelShader);

class NiD3DVertexShader : public NiD3DShaderProgram
{
public:
    NiD3DVertexShader();
    ~NiD3DVertexShader() override;

    uint32_t GetUsage() const { return m_uiUsage; }
    void SetUsage(uint32_t usage) { m_uiUsage = usage; }
    plat::d3d9::VertexShader* GetShaderHandle() const { return m_pkVertexShader; }
    void SetShaderHandle(plat::d3d9::VertexShader* shader);
    plat::d3d9::VertexDeclaration* GetVertexDeclaration() const { return m_pkDeclaration; }
    void SetVertexDeclaration(plat::d3d9::VertexDeclaration* declaration) { m_pkDeclaration = declaration; }
    bool GetSoftwareVertexProcessing() const { return m_bSoftwareVP; }
    void SetSoftwareVertexProcessing(bool software) { m_bSoftwareVP = software; }
    void DestroyRendererData() override;
    bool RecreateRendererData() override;

private:
    bool m_bSoftwareVP = false;
    uint32_t m_uiUsage = 0;
    plat::d3d9::VertexShader* m_pkVertexShader = nullptr;
    plat::d3d9::VertexDeclaration* m_pkDeclaration = nullptr;
};

NiSmartPointer(NiD3DVertexShader);
