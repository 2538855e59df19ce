// Constant slots of the cached lighting states.
#include "render/lighting_states/ConstantSlots.h"

#include "engine/core/NiGeometry.h"
#include "engine/core/NiShader.h"
#include "render/shaderlib/LightingShader.h"
#include "render/shaderlib/LightingShaderLights.h"
#include "render/shaderlib/LightingShaderStates.h"
#include "render/shaderlib/ShaderConstantBlock.h"
#include "render/shaders/CachedShaderState.h"

#include <algorithm>

alignas(16) float DummyConstantSlot[16] = {};

int32_t FindCompiledConstant(const ShaderCompiler::ProgramRecord& record, uint32_t id,
                             uint32_t* registerCount)
{
    if (record.bytes == nullptr)
    {
        return -1;
    }
    for (uint32_t i = 0; i < record.GetConstantCount(); ++i)
    {
        const ShaderCompiler::ConstantEntry entry = record.GetConstant(i);
        if (entry.id == id)
        {
            if (registerCount != nullptr)
            {
                *registerCount = entry.registerCount;
            }
            return entry.firstRegister;
        }
    }
    return -1;
}

int32_t GetConstantRegister(const ShaderConstantBinding& binding, uint32_t* registerCount)
{
    const ShaderConstantBlock* block = binding.GetOwner();
    if (block == nullptr || binding.GetIndex() < 0)
    {
        return -1;
    }
    return FindCompiledConstant(block->GetCurrentProgramRecord(), static_cast<uint32_t>(binding.GetIndex()),
                                registerCount);
}

float* GetConstantBuffer(const ShaderConstantBinding& binding, const CachedShaderState& state,
                         uint32_t* bufferRegisters)
{
    const ShaderConstantBlock* block = binding.GetOwner();
    const int32_t stage = block != nullptr ? block->GetStage() : -1;
    if (stage == 0)
    {
        *bufferRegisters = state.GetVertexRegisterCount();
        return state.GetVertexRegisters();
    }
    if (stage == 2)
    {
        *bufferRegisters = state.GetPixelRegisterCount();
        return state.GetPixelRegisters();
    }
    *bufferRegisters = 0;
    return nullptr;
}

ConstantSlot ResolveConstantSlot(const ShaderConstantBinding& binding, const CachedShaderState& state,
                                 uint32_t* registers, bool fallBack)
{
    uint32_t count = 0;
    uint32_t bufferRegisters = 0;
    float* buffer =
        binding.GetOwner() != nullptr ? GetConstantBuffer(binding, state, &bufferRegisters) : nullptr;
    const int32_t first = buffer != nullptr ? GetConstantRegister(binding, &count) : -1;
    // A register outside the copy (the copy was taken for another program) is never written.
    if (first < 0 || static_cast<uint32_t>(first) >= bufferRegisters)
    {
        if (registers != nullptr)
        {
            *registers = fallBack ? 4 : 0;
        }
        return fallBack ? DummyConstantSlot : nullptr;
    }
    if (registers != nullptr)
    {
        *registers = std::min(std::max(count, 1u), bufferRegisters - static_cast<uint32_t>(first));
    }
    return buffer + size_t{4} * static_cast<uint32_t>(first);
}

LightingShader* GetLightingShader(NiGeometry* geometry)
{
    NiShader* shader = geometry != nullptr ? geometry->GetShaderFromMaterial() : nullptr;
    if (shader == nullptr)
    {
        return nullptr;
    }
    // Shaders are not engine objects: their type records are walked here.
    for (const NiRTTI* record = shader->GetRTTI(); record != nullptr; record = record->GetBaseRTTI())
    {
        if (record == &LightingShader::ms_RTTI)
        {
            return static_cast<LightingShader*>(shader);
        }
    }
    return nullptr;
}

const NiLight* GetSlotLight(const LightingShader& shader, int32_t slot, int32_t* kind)
{
    const LightRecord* record = GetFirstPassSlotRecord(shader, slot);
    if (kind != nullptr)
    {
        *kind = record != nullptr ? record->kind : LightKind::None;
    }
    return record != nullptr ? record->source : nullptr;
}
