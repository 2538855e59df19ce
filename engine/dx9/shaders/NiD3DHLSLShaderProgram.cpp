// HLSL programs: entry point, target and constant table, and the register look-up of a constant by name.
#include "engine/dx9/shaders/NiD3DHLSLShaderProgram.h"

#include "engine/core/NiMemory.h"
#include "engine/dx9/shaders/NiShaderConstantMapEntry.h"
#include "platform/d3dx/D3DXShader.h"

#include <algorithm>
#include <cstring>

namespace d3dx = plat::d3dx;
using Entry = NiShaderConstantMapEntry;

namespace
{
void CopyText(char*& field, const char* text)
{
    if (text == field)
    {
        return;
    }
    NiFree(field);
    field = nullptr;
    if (text != nullptr && text[0] != '\0')
    {
        field = NiStrdup(text);
    }
}

// The skinning palettes (predefined mappings 33-36) arrive in the layout the program reads.
bool IsSkinningPalette(const Entry* entry)
{
    return entry->IsDefined() && entry->GetInternal() >= 33 && entry->GetInternal() <= 36;
}

// Transposes `registers` rows of four floats as the upper rows of a 4x4 matrix; rows beyond the
// source are zero.
void TransposeRows(const float* source, uint32_t registers, float out[16])
{
    float full[16] = {};
    std::memcpy(full, source, sizeof(float) * 4 * std::min<uint32_t>(registers, 4));
    for (uint32_t row = 0; row < 4; ++row)
    {
        for (uint32_t column = 0; column < 4; ++column)
        {
            out[row * 4 + column] = full[column * 4 + row];
        }
    }
}

// The single write of both stages; `transposeMatrices` says whether matrix types are transposed.
bool WriteResolved(NiD3DShaderProgram& program, Entry* entry, const void* data, uint32_t staged,
                   bool transposeMatrices)
{
    const uint32_t type = entry->GetAttributeType();
    const uint32_t count = entry->GetRegisterCount();
    staged = NiD3DShaderProgram::StagedRegisters(entry, data, staged);
    if (data == nullptr)
    {
        data = entry->GetDataSource();
    }
    if (data == nullptr || count == 0)
    {
        return false;
    }
    switch (type)
    {
    case Entry::ATTRIB_TYPE_BOOL:
    case Entry::ATTRIB_TYPE_UNSIGNEDINT:
    case Entry::ATTRIB_TYPE_FLOAT:
    case Entry::ATTRIB_TYPE_POINT2:
    case Entry::ATTRIB_TYPE_POINT3:
    case Entry::ATTRIB_TYPE_POINT4:
    case Entry::ATTRIB_TYPE_COLOR:
        return NiD3DShaderProgram::WriteStagedRegisters(program.GetBoundRenderState(),
                                                        program.GetProgramType(), type,
                                                        entry->GetShaderRegister(), data, count, staged);
    case Entry::ATTRIB_TYPE_MATRIX3:
    case Entry::ATTRIB_TYPE_MATRIX4:
    {
        if (!transposeMatrices)
        {
            return NiD3DShaderProgram::WriteStagedRegisters(program.GetBoundRenderState(),
                                                            program.GetProgramType(), type,
                                                            entry->GetShaderRegister(), data, count, staged);
        }
        float transposed[16];
        TransposeRows(static_cast<const float*>(data), std::min<uint32_t>(staged, 4), transposed);
        return NiD3DShaderProgram::WriteStagedRegisters(program.GetBoundRenderState(),
                                                        program.GetProgramType(), type,
                                                        entry->GetShaderRegister(), transposed, count, 4);
    }
    default:
        return false;
    }
}

// Array writes of both stages: `elements` elements of K registers; `transpose` for each element.
bool WriteArray(NiD3DShaderProgram& program, Entry* entry, const float* data, uint32_t available,
                uint32_t elements, uint32_t registersPerElement, const uint16_t* indexList, bool transpose)
{
    const uint32_t k = registersPerElement;
    if (k == 0 || data == nullptr)
    {
        return false;
    }
    if (indexList == nullptr && !transpose)
    {
        return NiD3DShaderProgram::WriteStagedRegisters(
            program.GetBoundRenderState(), program.GetProgramType(), Entry::ATTRIB_TYPE_FLOAT,
            entry->GetShaderRegister(), data, entry->GetRegisterCount(), available * k);
    }
    // An index list was checked against its palette by the caller.
    const uint32_t limit = indexList != nullptr ? 0xFFFFFFFFu : available;
    static const float s_zero[16] = {};
    for (uint32_t i = 0; i < elements; ++i)
    {
        const uint32_t source = indexList != nullptr ? indexList[i] : i;
        const float* element = source < limit ? data + size_t{source} * k * 4 : s_zero;
        float transposed[16];
        const float* written = element;
        uint32_t staged = source < limit ? k : 0;
        if (transpose)
        {
            TransposeRows(element, std::min<uint32_t>(staged, 4), transposed);
            written = transposed;
            staged = std::min<uint32_t>(k, 4);
        }
        if (!NiD3DShaderProgram::WriteStagedRegisters(program.GetBoundRenderState(), program.GetProgramType(),
                                                      Entry::ATTRIB_TYPE_FLOAT,
                                                      entry->GetShaderRegister() + i * k, written, k, staged))
        {
            return false;
        }
    }
    return true;
}
} // namespace

NiD3DHLSLProgramData::~NiD3DHLSLProgramData()
{
    SetConstantTable(nullptr);
    NiFree(m_pcEntryPoint);
    NiFree(m_pcShaderTarget);
}

void NiD3DHLSLProgramData::SetEntryPoint(const char* entryPoint)
{
    CopyText(m_pcEntryPoint, entryPoint);
}

void NiD3DHLSLProgramData::SetShaderTarget(const char* target)
{
    CopyText(m_pcShaderTarget, target);
}

void NiD3DHLSLProgramData::SetConstantTable(d3dx::ConstantTable* table)
{
    if (table != nullptr)
    {
        table->AddRef();
    }
    if (m_pkConstantTable != nullptr)
    {
        m_pkConstantTable->Release();
    }
    m_pkConstantTable = table;
}

uint32_t NiD3DHLSLProgramData::GetVariableCount() const
{
    d3dx::ConstantTableDesc desc;
    if (m_pkConstantTable == nullptr || m_pkConstantTable->GetDesc(desc) != d3dx::kOk)
    {
        return 0;
    }
    return desc.constants;
}

const char* NiD3DHLSLProgramData::GetVariableName(uint32_t index) const
{
    if (m_pkConstantTable == nullptr)
    {
        return nullptr;
    }
    const d3dx::ConstantHandle handle = m_pkConstantTable->GetConstant(nullptr, index);
    if (handle == nullptr)
    {
        return nullptr;
    }
    d3dx::ConstantDesc desc;
    uint32_t count = 1;
    if (m_pkConstantTable->GetConstantDesc(handle, &desc, &count) != d3dx::kOk || count == 0)
    {
        return nullptr;
    }
    return desc.name;
}

bool NiD3DHLSLProgramData::Resolve(Entry* entry) const
{
    if (entry->IsResolved())
    {
        return true;
    }
    if (!entry->GetVariableName().Exists())
    {
        entry->SetVariableName(entry->GetKey());
    }
    const d3dx::ConstantHandle handle =
        m_pkConstantTable->GetConstantByName(nullptr, entry->GetVariableName());
    if (handle == nullptr)
    {
        return false;
    }
    d3dx::ConstantDesc desc;
    uint32_t count = 1;
    if (m_pkConstantTable->GetConstantDesc(handle, &desc, &count) != d3dx::kOk || count == 0)
    {
        return false;
    }
    entry->SetShaderRegister(desc.registerIndex);
    entry->SetRegisterCount(desc.registerCount);
    entry->SetColumnMajor(desc.parameterClass == d3dx::ParameterClass::MatrixColumns);
    entry->SetResolved(true);
    return true;
}

NiD3DHLSLPixelShader::~NiD3DHLSLPixelShader()
{
    m_kHLSL.SetConstantTable(nullptr);
}

bool NiD3DHLSLPixelShader::SetShaderConstant(Entry* entry, const void* data, uint32_t, uint32_t staged)
{
    if (entry == nullptr || m_kHLSL.GetConstantTable() == nullptr || m_pkD3DDevice == nullptr ||
        !m_kHLSL.Resolve(entry))
    {
        return false;
    }
    return WriteResolved(*this, entry, data, staged, true);
}

bool NiD3DHLSLPixelShader::SetShaderConstantArray(Entry* entry, const void* data, uint32_t count,
                                                  uint32_t registersPerElement, const uint16_t* indexList)
{
    if (entry == nullptr || m_kHLSL.GetConstantTable() == nullptr || m_pkD3DDevice == nullptr ||
        !m_kHLSL.Resolve(entry) || registersPerElement == 0)
    {
        return false;
    }
    const uint32_t elements = entry->GetRegisterCount() / registersPerElement;
    return WriteArray(*this, entry, static_cast<const float*>(data), count, elements, registersPerElement,
                      indexList, entry->IsColumnMajor());
}

void NiD3DHLSLPixelShader::DestroyRendererData()
{
    m_kHLSL.SetConstantTable(nullptr);
    NiD3DPixelShader::DestroyRendererData();
}

NiD3DHLSLVertexShader::~NiD3DHLSLVertexShader()
{
    m_kHLSL.SetConstantTable(nullptr);
}

bool NiD3DHLSLVertexShader::SetShaderConstant(Entry* entry, const void* data, uint32_t, uint32_t staged)
{
    if (entry == nullptr || m_kHLSL.GetConstantTable() == nullptr || m_pkD3DDevice == nullptr ||
        !m_kHLSL.Resolve(entry))
    {
        return false;
    }
    return WriteResolved(*this, entry, data, staged, entry->IsColumnMajor());
}

bool NiD3DHLSLVertexShader::SetShaderConstantArray(Entry* entry, const void* data, uint32_t count,
                                                   uint32_t registersPerElement, const uint16_t* indexList)
{
    if (entry == nullptr || m_kHLSL.GetConstantTable() == nullptr || m_pkD3DDevice == nullptr ||
        !m_kHLSL.Resolve(entry) || registersPerElement == 0)
    {
        return false;
    }
    const bool transpose = entry->IsColumnMajor() && !IsSkinningPalette(entry);
    return WriteArray(*this, entry, static_cast<const float*>(data), count, count, registersPerElement,
                      indexList, transpose);
}

void NiD3DHLSLVertexShader::DestroyRendererData()
{
    m_kHLSL.SetConstantTable(nullptr);
    NiD3DVertexShader::DestroyRendererData();
}
