// Programs compiled from HLSL: they keep their entry point, target and constant table, and find
// the registers of a constant by its name in that table on the first write.
#pragma once

#include "engine/dx9/shaders/NiD3DShaderProgram.h"

namespace plat::d3dx
{
class ConstantTable;
}

// The part both stages share.
class NiD3DHLSLProgramData
{
public:
    ~NiD3DHLSLProgramData();

    const char* GetEntryPoint() const { return m_pcEntryPoint; }
    void SetEntryPoint(const char* entryPoint);
    const char* GetShaderTarget() const { return m_pcShaderTarget; }
    void SetShaderTarget(const char* target);
    plat::d3dx::ConstantTable* GetConstantTable() const { return m_pkConstantTable; }
    // Holds a reference of the new table and drops the old one.
    void SetConstantTable(plat::d3dx::ConstantTable* table);

    uint32_t GetVariableCount() const;
    const char* GetVariableName(uint32_t index) const;

    // Register, count and matrix layout of the entry's variable, read once from the table.
    bool Resolve(NiShaderConstantMapEntry* entry) const;

private:
    char* m_pcEntryPoint = nullptr;
    char* m_pcShaderTarget = nullptr;
    plat::d3dx::ConstantTable* m_pkConstantTable = nullptr;
};

class NiD3DHLSLPixelShader : public NiD3DPixelShader
{
public:
    NiD3DHLSLPixelShader() = default;
    ~NiD3DHLSLPixelShader() override;

    const char* GetEntryPoint() const { return m_kHLSL.GetEntryPoint(); }
    void SetEntryPoint(const char* entryPoint) { m_kHLSL.SetEntryPoint(entryPoint); }
    const char* GetShaderTarget() const { return m_kHLSL.GetShaderTarget(); }
    void SetShaderTarget(const char* target) { m_kHLSL.SetShaderTarget(target); }
    plat::d3dx::ConstantTable* GetConstantTable() const { return m_kHLSL.GetConstantTable(); }
    void SetConstantTable(plat::d3dx::ConstantTable* table) { m_kHLSL.SetConstantTable(table); }

    uint32_t GetVariableCount() const override { return m_kHLSL.GetVariableCount(); }
    const char* GetVariableName(uint32_t index) const override { return m_kHLSL.GetVariableName(index); }
    bool SetShaderConstant(NiShaderConstantMapEntry* entry, const void* data = nullptr, uint32_t count = 0,
                           uint32_t staged = 0) override;
    bool SetShaderConstantArray(NiShaderConstantMapEntry* entry, const void* data, uint32_t count,
                                uint32_t registersPerElement, const uint16_t* indexList = nullptr) override;
    void DestroyRendererData() override;

private:
    NiD3DHLSLProgramData m_kHLSL;
};

NiSmartPointer(NiD3DHLSLPixelShader);

class NiD3DHLSLVertexShader : public NiD3DVertexShader
{
public:
    NiD3DHLSLVertexShader() = default;
    ~NiD3DHLSLVertexShader() override;

    const char* GetEntryPoint() const { return m_kHLSL.GetEntryPoint(); }
    void SetEntryPoint(const char* entryPoint) { m_kHLSL.SetEntryPoint(entryPoint); }
    const char* GetShaderTarget() const { return m_kHLSL.GetShaderTarget(); }
    void SetShaderTarget(const char* target) { m_kHLSL.SetShaderTarget(target); }
    plat::d3dx::ConstantTable* GetConstantTable() const { return m_kHLSL.GetConstantTable(); }
    void SetConstantTable(plat::d3dx::ConstantTable* table) { m_kHLSL.SetConstantTable(table); }

    uint32_t GetVariableCount() const override { return m_kHLSL.GetVariableCount(); }
    const char* GetVariableName(uint32_t index) const override { return m_kHLSL.GetVariableName(index); }
    bool SetShaderConstant(NiShaderConstantMapEntry* entry, const void* data = nullptr, uint32_t count = 0,
                           uint32_t staged = 0) override;
    bool SetShaderConstantArray(NiShaderConstantMapEntry* entry, const void* data, uint32_t count,
                                uint32_t registersPerElement, const uint16_t* indexList = nullptr) override;
    void DestroyRendererData() override;

private:
    NiD3DHLSLProgramData m_kHLSL;
};

NiSmartPointer(NiD3DHLSLVertexShader);
