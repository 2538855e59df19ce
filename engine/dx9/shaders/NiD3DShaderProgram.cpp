// Compiled vertex and pixel programs: their code and names, constant writes through the register caches, and
// the device object remade after a reset.
#include "engine/dx9/shaders/NiD3DShaderProgram.h"

#include "engine/core/NiMemory.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/shaders/NiD3DProgramFactory.h"
#include "engine/dx9/shaders/NiD3DShaderProgramCreator.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "engine/dx9/shaders/NiShaderConstantMapEntry.h"
#include "platform/d3d9/D3D9Interfaces.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace d3d = plat::d3d9;

NiDX9Renderer* NiD3DShaderProgram::ms_pkRenderer = nullptr;
d3d::Device* NiD3DShaderProgram::ms_pkD3DDevice = nullptr;

namespace
{
// Copies a text into a block of the engine allocator; the same pointer again does nothing, null
// or empty frees the old copy. A block long enough is reused when `reuse` is set.
void SetText(char*& field, const char* text, bool reuse)
{
    if (text == field)
    {
        return;
    }
    if (text == nullptr || text[0] == '\0')
    {
        NiFree(field);
        field = nullptr;
        return;
    }
    const size_t length = std::strlen(text);
    if (!(reuse && field != nullptr && std::strlen(field) >= length))
    {
        NiFree(field);
        field = static_cast<char*>(NiMalloc(length + 1));
    }
    std::memcpy(field, text, length + 1);
}

NiDX9ShaderConstantCache::Bank BankOf(NiD3DShaderProgram::ProgramType stage, uint32_t attributeType)
{
    const bool pixel = stage == NiD3DShaderProgram::PROGRAM_PIXEL;
    switch (attributeType)
    {
    case NiShaderConstantMapEntry::ATTRIB_TYPE_BOOL:
        return pixel ? NiDX9ShaderConstantCache::PIXEL_BOOL : NiDX9ShaderConstantCache::VERTEX_BOOL;
    case NiShaderConstantMapEntry::ATTRIB_TYPE_UNSIGNEDINT:
        return pixel ? NiDX9ShaderConstantCache::PIXEL_INT : NiDX9ShaderConstantCache::VERTEX_INT;
    default:
        return pixel ? NiDX9ShaderConstantCache::PIXEL_FLOAT : NiDX9ShaderConstantCache::VERTEX_FLOAT;
    }
}
} // namespace

NiD3DShaderProgram::NiD3DShaderProgram(ProgramType type) : m_eProgramType(type)
{
    m_pkRenderer = ms_pkRenderer;
    if (m_pkRenderer != nullptr)
    {
        m_pkD3DDevice = m_pkRenderer->GetD3DDevice();
        if (m_pkD3DDevice != nullptr)
        {
            m_pkD3DDevice->AddRef();
        }
        m_pkRenderState = m_pkRenderer->GetRenderState();
    }
}

NiD3DShaderProgram::~NiD3DShaderProgram()
{
    NiFree(m_pcName);
    NiFree(m_pcProgramFileName);
    NiFree(m_pvCode);
    if (m_pkD3DDevice != nullptr)
    {
        m_pkD3DDevice->Release();
    }
    m_pkD3DDevice = nullptr;
    m_pkRenderer = nullptr;
    m_pkRenderState = nullptr;
}

const char* NiD3DShaderProgram::GetVariableName(uint32_t) const
{
    return nullptr;
}

void NiD3DShaderProgram::SetName(const char* name)
{
    SetText(m_pcName, name, true);
}

void NiD3DShaderProgram::SetShaderProgramName(const char* fileName)
{
    SetText(m_pcProgramFileName, fileName, true);
}

void NiD3DShaderProgram::SetCode(uint32_t size, void* code)
{
    if (code != m_pvCode)
    {
        NiFree(m_pvCode);
    }
    m_pvCode = code;
    m_uiCodeSize = code != nullptr ? size : 0;
}

void NiD3DShaderProgram::LeaveFactory()
{
    NiD3DProgramFactory* factory = NiD3DProgramFactory::GetInstance();
    if (factory == nullptr || m_pcName == nullptr)
    {
        return;
    }
    if (m_eProgramType == PROGRAM_VERTEX)
    {
        factory->ReleaseVertexShader(static_cast<NiD3DVertexShader*>(this));
    }
    else
    {
        factory->ReleasePixelShader(static_cast<NiD3DPixelShader*>(this));
    }
}

void NiD3DShaderProgram::SetRenderer(NiDX9Renderer* renderer)
{
    d3d::Device* device = renderer != nullptr ? renderer->GetD3DDevice() : nullptr;
    if (device != nullptr)
    {
        device->AddRef();
    }
    if (ms_pkD3DDevice != nullptr)
    {
        ms_pkD3DDevice->Release();
    }
    ms_pkD3DDevice = device;
    ms_pkRenderer = renderer;
}

uint32_t NiD3DShaderProgram::GetFloatRegisterCapacity(NiDX9RenderState* renderState, ProgramType stage)
{
    NiDX9ShaderConstantCache* cache =
        renderState != nullptr ? renderState->GetShaderConstantCache() : nullptr;
    return cache != nullptr
               ? cache->GetRegisterCount(BankOf(stage, NiShaderConstantMapEntry::ATTRIB_TYPE_FLOAT))
               : 0;
}

bool NiD3DShaderProgram::WriteRegisters(NiDX9RenderState* renderState, ProgramType stage,
                                        uint32_t attributeType, uint32_t start, const void* data,
                                        uint32_t count)
{
    NiDX9ShaderConstantCache* cache =
        renderState != nullptr ? renderState->GetShaderConstantCache() : nullptr;
    if (cache == nullptr)
    {
        return false;
    }
    return cache->SetRegisters(BankOf(stage, attributeType), start, data, count);
}

uint32_t NiD3DShaderProgram::StagedRegisters(const NiShaderConstantMapEntry* entry, const void* data,
                                             uint32_t staged)
{
    if (staged != 0)
    {
        return staged;
    }
    if (data != nullptr || entry == nullptr)
    {
        return 0xFFFFFFFFu;
    }
    const uint32_t size = entry->GetAttributeType() == NiShaderConstantMapEntry::ATTRIB_TYPE_BOOL ? 4 : 16;
    return (entry->GetDataSize() + size - 1) / size;
}

bool NiD3DShaderProgram::WriteStagedRegisters(NiDX9RenderState* renderState, ProgramType stage,
                                              uint32_t attributeType, uint32_t start, const void* data,
                                              uint32_t count, uint32_t staged)
{
    if (data == nullptr)
    {
        return false;
    }
    if (staged >= count)
    {
        return WriteRegisters(renderState, stage, attributeType, start, data, count);
    }
    // Short data: the registers it does not cover are zeros. Rare, so a shared buffer serves.
    const size_t size = attributeType == NiShaderConstantMapEntry::ATTRIB_TYPE_BOOL ? 4 : 16;
    static std::vector<uint8_t> s_padded;
    s_padded.assign(size_t{count} * size, 0);
    std::memcpy(s_padded.data(), data, size_t{staged} * size);
    return WriteRegisters(renderState, stage, attributeType, start, s_padded.data(), count);
}

bool NiD3DShaderProgram::SetShaderConstant(NiShaderConstantMapEntry* entry, const void* data, uint32_t count,
                                           uint32_t staged)
{
    // The map's own writes: staged values covering every register of the entry. Kept free of
    // calls so that it needs no stack frame; everything else goes the general way.
    if (entry != nullptr && data != nullptr && staged != 0 && m_pkRenderState != nullptr)
    {
        if (count == 0)
        {
            count = entry->GetRegisterCount() != 0 ? entry->GetRegisterCount() : 1;
        }
        NiDX9ShaderConstantCache* cache = m_pkRenderState->GetShaderConstantCache();
        if (staged >= count && cache != nullptr)
        {
            return cache->SetRegisters(BankOf(m_eProgramType, entry->GetAttributeType()),
                                       entry->GetShaderRegister(), data, count);
        }
    }
    return WriteGeneral(entry, data, count, staged);
}

bool NiD3DShaderProgram::WriteGeneral(NiShaderConstantMapEntry* entry, const void* data, uint32_t count,
                                      uint32_t staged)
{
    if (entry == nullptr)
    {
        return false;
    }
    staged = StagedRegisters(entry, data, staged);
    if (data == nullptr)
    {
        data = entry->GetDataSource();
    }
    if (count == 0)
    {
        count = entry->GetRegisterCount() != 0 ? entry->GetRegisterCount() : 1;
    }
    return WriteStagedRegisters(m_pkRenderState, m_eProgramType, entry->GetAttributeType(),
                                entry->GetShaderRegister(), data, count, staged);
}

bool NiD3DShaderProgram::SetShaderConstantArray(NiShaderConstantMapEntry* entry, const void* data,
                                                uint32_t count, uint32_t registersPerElement,
                                                const uint16_t* indexList)
{
    NiDX9ShaderConstantCache* cache =
        m_pkRenderState != nullptr ? m_pkRenderState->GetShaderConstantCache() : nullptr;
    if (entry == nullptr || data == nullptr || cache == nullptr || registersPerElement == 0)
    {
        return true;
    }
    const NiDX9ShaderConstantCache::Bank bank =
        BankOf(m_eProgramType, NiShaderConstantMapEntry::ATTRIB_TYPE_FLOAT);
    const uint64_t capacity = cache->GetRegisterCount(bank);
    auto* staged = static_cast<float*>(cache->GetStagingBuffer(bank));
    const float* values = static_cast<const float*>(data);
    const uint64_t first = entry->GetShaderRegister();
    // Elements lie at rising registers, so those inside the cache are a prefix; the rest are
    // skipped. Usually all fit, which is found without a division (the sum of 32-bit values
    // cannot overflow).
    uint32_t written = count;
    if (first + uint64_t{count} * registersPerElement > capacity)
    {
        const uint64_t fit = first < capacity ? (capacity - first) / registersPerElement : 0;
        written = static_cast<uint32_t>(std::min<uint64_t>(count, fit));
    }
    if (written == 0)
    {
        return true;
    }
    float* target = staged + first * 4;
    // The common sizes as fixed-size copies (a bone's 4x4 or 4x3), which compile to a few moves.
    // The list is tested once, not per element.
    const auto copy = [&](auto elementFloats)
    {
        if (indexList != nullptr)
        {
            for (uint32_t i = 0; i < written; ++i)
            {
                std::memcpy(target + size_t{i} * elementFloats, values + size_t{indexList[i]} * elementFloats,
                            elementFloats * sizeof(float));
            }
            return;
        }
        std::memcpy(target, values, size_t{written} * elementFloats * sizeof(float));
    };
    switch (registersPerElement)
    {
    case 4:
        copy(std::integral_constant<size_t, 16>{});
        break;
    case 3:
        copy(std::integral_constant<size_t, 12>{});
        break;
    default:
        copy(size_t{registersPerElement} * 4);
        break;
    }
    cache->MarkDirty(bank, static_cast<uint32_t>(first),
                     static_cast<uint32_t>(first + uint64_t{written} * registersPerElement));
    return true;
}

NiD3DPixelShader::NiD3DPixelShader() : NiD3DShaderProgram(PROGRAM_PIXEL) {}

NiD3DPixelShader::~NiD3DPixelShader()
{
    LeaveFactory();
    NiD3DPixelShader::DestroyRendererData();
}

void NiD3DPixelShader::SetShaderHandle(d3d::PixelShader* shader)
{
    if (shader != nullptr)
    {
        shader->AddRef();
    }
    if (m_pkPixelShader != nullptr)
    {
        m_pkPixelShader->Release();
    }
    m_pkPixelShader = shader;
}

void NiD3DPixelShader::DestroyRendererData()
{
    if (m_pkPixelShader == nullptr)
    {
        return;
    }
    if (m_pkRenderer != nullptr)
    {
        m_pkRenderer->ReleasePixelShader(this);
    }
    SetShaderHandle(nullptr);
}

bool NiD3DPixelShader::RecreateRendererData()
{
    if (NiD3DProgramFactory::GetInstance() == nullptr || m_pkPixelShader != nullptr)
    {
        return m_pkPixelShader != nullptr;
    }
    return NiD3DProgramFactory::RecreatePixelShader(this);
}

NiD3DVertexShader::NiD3DVertexShader() : NiD3DShaderProgram(PROGRAM_VERTEX) {}

NiD3DVertexShader::~NiD3DVertexShader()
{
    LeaveFactory();
    NiD3DVertexShader::DestroyRendererData();
}

void NiD3DVertexShader::SetShaderHandle(d3d::VertexShader* shader)
{
    if (shader != nullptr)
    {
        shader->AddRef();
    }
    if (m_pkVertexShader != nullptr)
    {
        m_pkVertexShader->Release();
    }
    m_pkVertexShader = shader;
}

void NiD3DVertexShader::DestroyRendererData()
{
    if (m_pkVertexShader == nullptr)
    {
        return;
    }
    if (m_pkRenderer != nullptr)
    {
        m_pkRenderer->ReleaseVertexShader(this);
    }
    SetShaderHandle(nullptr);
}

bool NiD3DVertexShader::RecreateRendererData()
{
    if (NiD3DProgramFactory::GetInstance() == nullptr || m_pkVertexShader != nullptr)
    {
        return m_pkVertexShader != nullptr;
    }
    return NiD3DProgramFactory::RecreateVertexShader(this);
}
