// Layout, keys and program application of the constant blocks, and the bindings' writers.
#include "render/shaderlib/ShaderConstantBlock.h"

#include "engine/core/NiShaderFactory.h"
#include "engine/core/math/NiTransform.h"
#include "engine/dx9/NiDX9Renderer.h"
#include "engine/dx9/resources/NiDX9TextureManager.h"
#include "engine/dx9/shaders/NiDX9RenderState.h"
#include "engine/dx9/shaders/NiDX9ShaderConstantCache.h"
#include "platform/d3d9/D3D9States.h"
#include "render/shaderlib/CorvelShaderLibrary.h"
#include "render/shaderlib/ShaderProgramRecords.h"
#include "render/shaderlib/TargetedShaderCompiler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace d3d = plat::d3d9;
using shaderlib::EqualNoCase;

namespace
{

constexpr uint32_t kTextureCoordinateStages = 8;

struct KindLayout
{
    uint32_t size;
    uint32_t alignment;
};

constexpr KindLayout kKindLayouts[6] = {
    {0, 1}, {4, 4}, {4, 4}, {16, 16}, {16, 16}, {sizeof(ShaderSamplerValue), alignof(ShaderSamplerValue)}};

static_assert(sizeof(ShaderSamplerValue) == 16, "a sampler element is 16 bytes");

struct AddressModes
{
    uint32_t u;
    uint32_t v;
};

constexpr AddressModes kClampTable[4] = {{d3d::TADDRESS_CLAMP, d3d::TADDRESS_CLAMP},
                                         {d3d::TADDRESS_CLAMP, d3d::TADDRESS_WRAP},
                                         {d3d::TADDRESS_WRAP, d3d::TADDRESS_CLAMP},
                                         {d3d::TADDRESS_WRAP, d3d::TADDRESS_WRAP}};

struct Filters
{
    uint32_t minFilter;
    uint32_t magFilter;
    uint32_t mipFilter;
};

constexpr Filters kFilterTable[6] = {{d3d::TEXF_POINT, d3d::TEXF_POINT, d3d::TEXF_NONE},
                                     {d3d::TEXF_LINEAR, d3d::TEXF_LINEAR, d3d::TEXF_NONE},
                                     {d3d::TEXF_LINEAR, d3d::TEXF_LINEAR, d3d::TEXF_LINEAR},
                                     {d3d::TEXF_POINT, d3d::TEXF_POINT, d3d::TEXF_POINT},
                                     {d3d::TEXF_POINT, d3d::TEXF_POINT, d3d::TEXF_LINEAR},
                                     {d3d::TEXF_LINEAR, d3d::TEXF_LINEAR, d3d::TEXF_POINT}};

uint8_t* AllocateData(uint32_t size)
{
    return static_cast<uint8_t*>(::operator new (size, std::align_val_t{16}));
}

void FreeBuffer(uint8_t* data)
{
    if (data != nullptr)
    {
        ::operator delete (data, std::align_val_t{16});
    }
}

uint32_t AlignUp(uint32_t value, uint32_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

} // namespace

void ApplySamplerValue(NiDX9RenderState* renderState, NiDX9TextureManager* textures, uint32_t unit,
                       const ShaderSamplerValue& value)
{
    if (value.texture == nullptr)
    {
        renderState->SetTexture(unit, nullptr);
        return;
    }
    bool created = false;
    bool hasMipmaps = false;
    bool notPowerOfTwo = false;
    d3d::BaseTexture* texture =
        textures != nullptr
            ? textures->PrepareTextureForRendering(value.texture, created, hasMipmaps, notPowerOfTwo)
            : nullptr;
    renderState->SetTexture(unit, texture);
    const AddressModes& address = kClampTable[value.clampMode & 3];
    const Filters& filter = kFilterTable[value.filterMode < 6 ? value.filterMode : 0];
    renderState->SetSamplerState(unit, d3d::SAMP_SRGBTEXTURE, value.srgb != 0 ? 1 : 0);
    renderState->SetSamplerState(unit, d3d::SAMP_ADDRESSU, address.u);
    renderState->SetSamplerState(unit, d3d::SAMP_ADDRESSV, address.v);
    renderState->SetSamplerState(unit, d3d::SAMP_MAGFILTER, filter.magFilter);
    renderState->SetSamplerState(unit, d3d::SAMP_MINFILTER, filter.minFilter);
    renderState->SetSamplerState(unit, d3d::SAMP_MIPFILTER, hasMipmaps ? filter.mipFilter : d3d::TEXF_NONE);
}

void UseOwnTextureCoordinateSets(NiDX9RenderState* renderState)
{
    for (uint32_t stage = 0; stage < kTextureCoordinateStages; ++stage)
    {
        renderState->SetTextureStageState(stage, d3d::TSS_TEXCOORDINDEX, stage);
    }
}

uint32_t ShaderConstantBlock::GetElementSize(int32_t kind)
{
    return kind >= 0 && kind <= 5 ? kKindLayouts[kind].size : 0;
}

uint32_t ShaderConstantBlock::GetElementAlignment(int32_t kind)
{
    return kind >= 0 && kind <= 5 ? kKindLayouts[kind].alignment : 1;
}

ShaderConstantBlock::ShaderConstantBlock() = default;

ShaderConstantBlock::~ShaderConstantBlock()
{
    while (m_firstBinding != nullptr)
    {
        m_firstBinding->Detach();
    }
    FreeData();
    if (GetShaderCompiler() != nullptr)
    {
        GetShaderCompiler()->DetachUser(*this);
    }
}

void ShaderConstantBlock::FreeData()
{
    FreeBuffer(m_data);
    m_data = nullptr;
    m_size = 0;
    m_entries.clear();
}

bool ShaderConstantBlock::AttachVertexProgram(const char* path)
{
    return Attach(path, kShaderKindVertex);
}

bool ShaderConstantBlock::AttachPixelProgram(const char* path)
{
    return Attach(path, kShaderKindPixel);
}

bool ShaderConstantBlock::Attach(const char* path, int32_t stage)
{
    CorvelShaderLibrary* library = CorvelShaderLibrary::GetLibrary();
    ShaderCompiler* compiler = nullptr;
    if (library != nullptr && path != nullptr && *path != '\0')
    {
        compiler = stage == kShaderKindVertex
                       ? static_cast<ShaderCompiler*>(library->GetVertexShaderCompiler(path))
                       : library->GetPixelShaderCompiler(path);
    }
    // Whatever the outcome, the block leaves its current compiler.
    if (GetShaderCompiler() != nullptr)
    {
        GetShaderCompiler()->DetachUser(*this);
    }
    m_stage = -1;
    m_currentProgram = -1;
    if (compiler == nullptr)
    {
        return false;
    }
    if (!compiler->IsLoaded())
    {
        compiler->LoadCache();
    }
    if (!CorvelShaderLibrary::GetForceFlag())
    {
        if (!compiler->IsLoaded() || compiler->GetTargetKind() < 0)
        {
            NiShaderFactory::ReportError(
                1, true, "A shader compiler could not be initialized for HLSL file '%s'.", path);
            return false;
        }
        if (compiler->GetTargetKind() != stage)
        {
            NiShaderFactory::ReportError(
                1, true, "HLSL file '%s' is a vertex shader being used as a pixel shader (or vice versa).",
                path);
            return false;
        }
    }
    compiler->AttachUser(*this);
    m_stage = stage;
    if (m_firstBinding != nullptr)
    {
        RelayoutOrMarkPending();
    }
    return true;
}

void ShaderConstantBlock::Unlock()
{
    if (m_lockCount > 0 && --m_lockCount == 0)
    {
        Relayout();
    }
}

void ShaderConstantBlock::RelayoutOrMarkPending()
{
    if (m_lockCount > 0)
    {
        m_pending = true;
    }
    else
    {
        Relayout();
    }
}

void ShaderConstantBlock::OnShaderCompilerChanged(ShaderCompiler&)
{
    RelayoutOrMarkPending();
}

void ShaderConstantBlock::Relayout()
{
    m_pending = false;
    const ShaderCompiler* compiler = GetShaderCompiler();
    const std::vector<ShaderConstantInfo>* infos =
        compiler != nullptr ? &compiler->GetConstantInfos() : nullptr;
    const std::vector<ShaderParameter>* parameters =
        compiler != nullptr ? &compiler->GetParameters() : nullptr;
    const size_t parameterCount = parameters != nullptr ? parameters->size() : 0;

    std::vector<Entry> entries;
    if (infos != nullptr)
    {
        entries.reserve(infos->size());
        for (const ShaderConstantInfo& info : *infos)
        {
            entries.push_back({info.name, 0, GetElementSize(info.kind) * info.registerCount, info.kind});
        }
    }

    // Where each binding's values go; parameters sit in the first 4p bytes.
    struct Placement
    {
        ShaderConstantBinding* binding;
        int32_t index;
    };
    std::vector<Placement> placements;
    for (ShaderConstantBinding* binding = m_firstBinding; binding != nullptr; binding = binding->m_next)
    {
        if (binding->m_kind <= 0 || binding->m_kind > 5 || binding->m_name.empty())
        {
            continue;
        }
        int32_t index = 0;
        bool isParameter = false;
        if (binding->m_kind == kShaderConstantParameter && parameters != nullptr)
        {
            for (size_t p = 0; p < parameterCount; ++p)
            {
                if (EqualNoCase((*parameters)[p].name, binding->m_name))
                {
                    // The one's complement marks a parameter: ~0 is -1.
                    index = ~static_cast<int32_t>(p);
                    isParameter = true;
                    break;
                }
            }
        }
        if (!isParameter)
        {
            const uint32_t size =
                GetElementSize(binding->m_kind) * static_cast<uint32_t>(std::max(binding->m_count, 1));
            size_t e = 0;
            while (e < entries.size() &&
                   !(entries[e].kind == binding->m_kind && EqualNoCase(entries[e].name, binding->m_name)))
            {
                ++e;
            }
            if (e == entries.size())
            {
                entries.push_back({binding->m_name, 0, size, binding->m_kind});
            }
            else if (size > entries[e].size)
            {
                entries[e].size = size;
            }
            index = static_cast<int32_t>(e);
        }
        placements.push_back({binding, index});
    }

    uint32_t total = static_cast<uint32_t>(4 * parameterCount);
    for (Entry& entry : entries)
    {
        total = AlignUp(total, GetElementAlignment(entry.kind));
        entry.offset = total;
        total += entry.size;
    }

    uint8_t* data = nullptr;
    if (total != 0)
    {
        data = AllocateData(total);
        std::memset(data, 0, total);
    }
    for (const Placement& placement : placements)
    {
        ShaderConstantBinding& binding = *placement.binding;
        uint8_t* place = nullptr;
        uint32_t room = 0;
        if (data != nullptr)
        {
            if (placement.index < 0)
            {
                place = data + 4 * static_cast<uint32_t>(~placement.index);
                room = 4;
            }
            else
            {
                const Entry& entry = entries[static_cast<size_t>(placement.index)];
                place = data + entry.offset;
                room = entry.size;
            }
        }
        if (place != nullptr && binding.m_data != nullptr)
        {
            const uint32_t bytes = std::min(room, GetElementSize(binding.m_kind) *
                                                      static_cast<uint32_t>(std::max(binding.m_count, 1)));
            std::memcpy(place, binding.m_data, bytes);
        }
        binding.m_index = placement.index;
        binding.m_data = place;
    }
    // Bindings skipped above (no kind or name) point nowhere.
    for (ShaderConstantBinding* binding = m_firstBinding; binding != nullptr; binding = binding->m_next)
    {
        if (binding->m_kind <= 0 || binding->m_kind > 5 || binding->m_name.empty())
        {
            binding->m_data = nullptr;
        }
    }
    FreeBuffer(m_data);
    m_data = data;
    m_size = total;
    m_entries = std::move(entries);
}

uint64_t ShaderConstantBlock::GetProgramKey() const
{
    const ShaderCompiler* compiler = GetShaderCompiler();
    if (compiler == nullptr || m_data == nullptr)
    {
        return 0;
    }
    const std::vector<ShaderParameter>& parameters = compiler->GetParameters();
    if (m_size < 4 * parameters.size())
    {
        return 0;
    }
    uint64_t key = 0;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const ShaderParameter& parameter = parameters[i];
        int32_t value = 0;
        std::memcpy(&value, m_data + 4 * i, 4);
        if (value < parameter.min || value > parameter.max)
        {
            value = parameter.defaultValue;
        }
        key += static_cast<uint64_t>(static_cast<int64_t>(value) - parameter.min) * parameter.stride;
    }
    return key;
}

bool ShaderConstantBlock::IsCurrentProgramUsable()
{
    ShaderCompiler* compiler = GetShaderCompiler();
    return compiler != nullptr && compiler->IsProgramUsable(GetProgramKey());
}

ShaderCompiler::ProgramRecord ShaderConstantBlock::GetCurrentProgramRecord() const
{
    const ShaderCompiler* compiler = GetShaderCompiler();
    if (compiler == nullptr || m_currentProgram < 0)
    {
        return {};
    }
    return compiler->GetProgramRecord(m_currentProgram);
}

bool ShaderConstantBlock::GetRegisterUsage(uint32_t& floatRegisters, uint32_t& samplers, NiTexture** textures,
                                           uint32_t textureCapacity) const
{
    const ShaderCompiler::ProgramRecord record = GetCurrentProgramRecord();
    if (record.bytes == nullptr)
    {
        return false;
    }
    const std::vector<ShaderConstantInfo>& infos = GetShaderCompiler()->GetConstantInfos();
    floatRegisters = 0;
    samplers = 0;
    for (uint32_t i = 0; i < record.GetConstantCount(); ++i)
    {
        const ShaderCompiler::ConstantEntry constant = record.GetConstant(i);
        if (constant.id >= infos.size() || constant.registerCount == 0)
        {
            continue;
        }
        const uint32_t end = uint32_t{constant.firstRegister} + constant.registerCount;
        const int32_t kind = infos[constant.id].kind;
        if (kind == kShaderConstantFloatVector)
        {
            floatRegisters = std::max(floatRegisters, end);
        }
        else if (kind == kShaderConstantSampler)
        {
            samplers = std::max(samplers, end);
            if (textures != nullptr && end - 1 < textureCapacity && constant.id < m_entries.size() &&
                m_entries[constant.id].size >= sizeof(ShaderSamplerValue))
            {
                ShaderSamplerValue value;
                std::memcpy(&value, m_data + m_entries[constant.id].offset, sizeof(value));
                textures[end - 1] = value.texture;
            }
        }
    }
    return true;
}

template <bool Pixel>
int32_t ShaderConstantBlock::MakeProgramCurrent(uint64_t key, NiDX9RenderState* renderState)
{
    ShaderCompiler* compiler = GetShaderCompiler();
    const int32_t stage = Pixel ? kShaderKindPixel : kShaderKindVertex;
    if (compiler == nullptr || m_stage != stage)
    {
        m_currentProgram = -1;
        return -1;
    }
    int32_t index = key < compiler->GetPermutationCount() ? compiler->GetProgram(key) : -1;
    d3d::Device* device = renderState != nullptr ? renderState->GetD3DDevice() : nullptr;
    if constexpr (Pixel)
    {
        d3d::PixelShader* shader =
            index >= 0 ? static_cast<PixelShaderCompiler*>(compiler)->GetDeviceShader(index, device)
                       : nullptr;
        if (shader == nullptr)
        {
            index = -1;
        }
        if (renderState != nullptr && renderState->GetPixelShader() != shader)
        {
            renderState->SetPixelShader(shader);
        }
    }
    else
    {
        d3d::VertexShader* shader =
            index >= 0 ? static_cast<VertexShaderCompiler*>(compiler)->GetDeviceShader(index, device)
                       : nullptr;
        if (shader == nullptr)
        {
            index = -1;
        }
        if (renderState != nullptr && renderState->GetVertexShader() != shader)
        {
            renderState->SetVertexShader(shader);
        }
    }
    m_currentProgram = index;
    return index;
}

template <bool Pixel> void ShaderConstantBlock::Upload(NiDX9RenderState* renderState)
{
    NiDX9ShaderConstantCache* cache = renderState->GetShaderConstantCache();
    const ShaderCompiler::ProgramRecord record = GetCurrentProgramRecord();
    if (cache == nullptr || record.bytes == nullptr || m_data == nullptr)
    {
        return;
    }
    const auto floatBank =
        Pixel ? NiDX9ShaderConstantCache::PIXEL_FLOAT : NiDX9ShaderConstantCache::VERTEX_FLOAT;
    const auto intBank = Pixel ? NiDX9ShaderConstantCache::PIXEL_INT : NiDX9ShaderConstantCache::VERTEX_INT;
    const auto boolBank =
        Pixel ? NiDX9ShaderConstantCache::PIXEL_BOOL : NiDX9ShaderConstantCache::VERTEX_BOOL;
    auto* floats = static_cast<uint8_t*>(cache->GetStagingBuffer(floatBank));
    const uint32_t floatCount = cache->GetRegisterCount(floatBank);
    NiDX9TextureManager* textures = nullptr;
    if (NiDX9Renderer* renderer = NiDX9Renderer::GetDX9Renderer())
    {
        textures = renderer->GetTextureManager();
    }

    uint32_t highestFloat = 0;
    const std::vector<ShaderConstantInfo>& infos = GetShaderCompiler()->GetConstantInfos();
    for (uint32_t i = 0; i < record.GetConstantCount(); ++i)
    {
        const ShaderCompiler::ConstantEntry constant = record.GetConstant(i);
        if (constant.id >= m_entries.size() || constant.id >= infos.size())
        {
            continue;
        }
        const Entry& entry = m_entries[constant.id];
        const uint32_t r = constant.firstRegister;
        const uint32_t c = constant.registerCount;
        const uint8_t* v = m_data + entry.offset;
        if (c == 0 || GetElementSize(entry.kind) * c > entry.size)
        {
            continue;
        }
        switch (entry.kind)
        {
        case kShaderConstantBool:
            if (r + c <= cache->GetRegisterCount(boolBank))
            {
                cache->SetRegisters(boolBank, r, v, c);
            }
            break;
        case kShaderConstantIntVector:
            if (!cache->SetRegisters(intBank, r, v, c))
            {
                ++m_skippedEntries;
                NiShaderFactory::ReportError(1, true, "Integer constant '%s' lies outside the register bank.",
                                             entry.name.c_str());
            }
            break;
        case kShaderConstantFloatVector:
            if (floats == nullptr || r + c > floatCount)
            {
                ++m_skippedEntries;
                NiShaderFactory::ReportError(1, true, "Float constant '%s' lies outside the register bank.",
                                             entry.name.c_str());
                break;
            }
            std::memcpy(floats + size_t{r} * 16, v, size_t{c} * 16);
            highestFloat = std::max(highestFloat, r + c);
            break;
        case kShaderConstantSampler:
            for (uint32_t k = 0; k < c; ++k)
            {
                const uint32_t s = r + k;
                if (s >= NiDX9RenderState::kTextureStages)
                {
                    ++m_skippedEntries;
                    NiShaderFactory::ReportError(1, true, "Sampler '%s' uses a sampler register above 15.",
                                                 entry.name.c_str());
                    break;
                }
                ShaderSamplerValue value;
                std::memcpy(&value, v + k * sizeof(ShaderSamplerValue), sizeof(value));
                ApplySamplerValue(renderState, textures, s, value);
            }
            break;
        default:
            break;
        }
    }
    if (highestFloat > 0)
    {
        cache->MarkDirty(floatBank, 0, highestFloat);
    }
}

template <bool Pixel> void ShaderConstantBlock::Apply(NiDX9RenderState* renderState)
{
    if (GetShaderCompiler() == nullptr || renderState == nullptr)
    {
        m_currentProgram = -1;
        return;
    }
    if (MakeProgramCurrent<Pixel>(GetProgramKey(), renderState) >= 0)
    {
        Upload<Pixel>(renderState);
    }
    if constexpr (!Pixel)
    {
        UseOwnTextureCoordinateSets(renderState);
    }
}

void ShaderConstantBlock::ApplyVertexProgram(NiDX9RenderState* renderState)
{
    Apply<false>(renderState);
}

void ShaderConstantBlock::ApplyPixelProgram(NiDX9RenderState* renderState)
{
    Apply<true>(renderState);
}

ShaderCompiler::ProgramRecord ShaderConstantBlock::SetVertexProgramForKey(uint64_t key,
                                                                          NiDX9RenderState* renderState)
{
    return MakeProgramCurrent<false>(key, renderState) >= 0 ? GetCurrentProgramRecord()
                                                            : ShaderCompiler::ProgramRecord{};
}

ShaderCompiler::ProgramRecord ShaderConstantBlock::SetPixelProgramForKey(uint64_t key,
                                                                         NiDX9RenderState* renderState)
{
    return MakeProgramCurrent<true>(key, renderState) >= 0 ? GetCurrentProgramRecord()
                                                           : ShaderCompiler::ProgramRecord{};
}

void ShaderConstantBlock::LinkBinding(ShaderConstantBinding& binding)
{
    binding.m_owner = this;
    binding.m_previous = nullptr;
    binding.m_next = m_firstBinding;
    if (m_firstBinding != nullptr)
    {
        m_firstBinding->m_previous = &binding;
    }
    m_firstBinding = &binding;
}

void ShaderConstantBlock::UnlinkBinding(ShaderConstantBinding& binding)
{
    if (binding.m_previous != nullptr)
    {
        binding.m_previous->m_next = binding.m_next;
    }
    else
    {
        m_firstBinding = binding.m_next;
    }
    if (binding.m_next != nullptr)
    {
        binding.m_next->m_previous = binding.m_previous;
    }
    binding.m_owner = nullptr;
    binding.m_next = binding.m_previous = nullptr;
    binding.m_data = nullptr;
}

// Bindings.

ShaderConstantBinding::ShaderConstantBinding(int32_t kind) : m_kind(kind) {}

ShaderConstantBinding::ShaderConstantBinding(const ShaderConstantBinding& other)
    : m_name(other.m_name), m_kind(other.m_kind), m_count(other.m_count)
{
    if (other.m_owner != nullptr)
    {
        Attach(m_name.c_str(), *other.m_owner, m_count);
    }
}

ShaderConstantBinding& ShaderConstantBinding::operator=(const ShaderConstantBinding& other)
{
    if (this == &other)
    {
        return *this;
    }
    if (m_owner != other.m_owner)
    {
        Detach();
    }
    m_kind = other.m_kind;
    if (other.m_owner == nullptr)
    {
        m_name = other.m_name;
        m_count = other.m_count;
        return *this;
    }
    if (m_owner == nullptr)
    {
        Attach(other.m_name.c_str(), *other.m_owner, other.m_count);
    }
    else
    {
        m_name = other.m_name;
        m_count = other.m_count;
        m_owner->RelayoutOrMarkPending();
    }
    return *this;
}

ShaderConstantBinding::~ShaderConstantBinding()
{
    Detach();
}

void ShaderConstantBinding::Attach(const char* name, ShaderConstantBlock& block, int32_t count)
{
    // Attaching twice would link the binding into two lists.
    if (m_owner != nullptr)
    {
        Detach();
    }
    m_name = name != nullptr ? name : "";
    m_count = count > 0 ? count : 1;
    block.LinkBinding(*this);
    block.RelayoutOrMarkPending();
}

void ShaderConstantBinding::Detach()
{
    if (m_owner != nullptr)
    {
        m_owner->UnlinkBinding(*this);
    }
}

void ShaderConstantBinding::SetName(const char* name)
{
    const std::string text = name != nullptr ? name : "";
    if (text == m_name)
    {
        return;
    }
    m_name = text;
    if (m_owner != nullptr)
    {
        m_owner->RelayoutOrMarkPending();
    }
}

void ShaderConstantBinding::SetCount(int32_t count)
{
    const int32_t previous = m_count;
    m_count = count > 0 ? count : 1;
    if (m_count > previous && m_owner != nullptr)
    {
        m_owner->RelayoutOrMarkPending();
    }
}

void ShaderConstantBinding::SetInt(int32_t value)
{
    if (m_data != nullptr)
    {
        std::memcpy(m_data, &value, 4);
    }
}

int32_t ShaderConstantBinding::GetInt() const
{
    int32_t value = 0;
    if (m_data != nullptr)
    {
        std::memcpy(&value, m_data, 4);
    }
    return value;
}

void ShaderConstantBinding::SetFloat4(float x, float y, float z, float w)
{
    if (m_data != nullptr && m_kind == kShaderConstantFloatVector)
    {
        const float values[4] = {x, y, z, w};
        std::memcpy(m_data, values, sizeof(values));
    }
}

void ShaderConstantBinding::SetSampler(NiTexture* texture, uint8_t clampMode, uint8_t filterMode, bool srgb)
{
    if (m_data != nullptr && m_kind == kShaderConstantSampler)
    {
        ShaderSamplerValue value;
        value.texture = texture;
        value.clampMode = clampMode;
        value.filterMode = filterMode;
        value.srgb = srgb ? 1 : 0;
        std::memcpy(m_data, &value, sizeof(value));
    }
}

void ShaderConstantBinding::SetMatrix4Transposed(const float* rowMajor16)
{
    if (m_data == nullptr || m_kind != kShaderConstantFloatVector)
    {
        return;
    }
    const int32_t registers = std::min(m_count, 4);
    for (int32_t i = 0; i < registers; ++i)
    {
        const float column[4] = {rowMajor16[i], rowMajor16[4 + i], rowMajor16[8 + i], rowMajor16[12 + i]};
        std::memcpy(m_data + 16 * i, column, sizeof(column));
    }
}

void ShaderConstantBinding::WriteRows(const float* rowMajor9, const float* translation, float scale)
{
    if (m_data == nullptr || m_kind != kShaderConstantFloatVector)
    {
        return;
    }
    const int32_t registers = std::min(m_count, 4);
    for (int32_t i = 0; i < registers; ++i)
    {
        float row[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (i < 3)
        {
            row[0] = scale * rowMajor9[3 * i];
            row[1] = scale * rowMajor9[3 * i + 1];
            row[2] = scale * rowMajor9[3 * i + 2];
            row[3] = translation != nullptr ? translation[i] : 0.0f;
        }
        std::memcpy(m_data + 16 * i, row, sizeof(row));
    }
}

void ShaderConstantBinding::SetRotation(const float* rowMajor9)
{
    WriteRows(rowMajor9, nullptr, 1.0f);
}

void ShaderConstantBinding::SetScaledRotation(const float* rowMajor9, float scale)
{
    WriteRows(rowMajor9, nullptr, scale);
}

void ShaderConstantBinding::SetRotationTranslation(const float* rowMajor9, const float* translation)
{
    WriteRows(rowMajor9, translation, 1.0f);
}

void ShaderConstantBinding::SetScaledRotationTranslation(const float* rowMajor9, const float* translation,
                                                         float scale)
{
    WriteRows(rowMajor9, translation, scale);
}

void ShaderConstantBinding::SetTransform(const NiTransform& transform)
{
    float rows[9];
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            rows[3 * r + c] = transform.m_Rotate.GetEntry(r, c);
        }
    }
    const float translation[3] = {transform.m_Translate.x, transform.m_Translate.y, transform.m_Translate.z};
    WriteRows(rows, translation, transform.m_fScale);
}

int32_t ShaderConstantBinding::GetRegister(const ShaderConstantBinding* binding,
                                           const ShaderConstantBlock* block)
{
    if (binding == nullptr || block == nullptr || binding->m_owner != block)
    {
        return -1;
    }
    const ShaderCompiler::ProgramRecord record = block->GetCurrentProgramRecord();
    if (record.bytes == nullptr || binding->m_index < 0)
    {
        return -1;
    }
    for (uint32_t i = 0; i < record.GetConstantCount(); ++i)
    {
        const ShaderCompiler::ConstantEntry constant = record.GetConstant(i);
        if (constant.id == binding->m_index)
        {
            return constant.firstRegister;
        }
    }
    return -1;
}
