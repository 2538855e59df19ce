// The constant maps' name look-ups over the engine's shader-constant name tables.
#include "engine/dx9/shaders/NiD3DShaderConstantNames.h"

#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiShaderConstantNames.h"
#include "engine/dx9/shaders/NiShaderConstantMapEntry.h"

using Entry = NiShaderConstantMapEntry;
using CoreNames = NiShaderConstantNames;

// The engine's name tables give types by these numbers.
static_assert(Entry::ATTRIB_TYPE_FLOAT == 4 && Entry::ATTRIB_TYPE_POINT2 == 5 &&
              Entry::ATTRIB_TYPE_POINT3 == 6 && Entry::ATTRIB_TYPE_POINT4 == 7 &&
              Entry::ATTRIB_TYPE_MATRIX3 == 8 && Entry::ATTRIB_TYPE_MATRIX4 == 9);
static_assert(NiD3DShaderConstantNames::kMaxPredefinedMapping == CoreNames::kMaxPredefinedMapping);
static_assert(NiD3DShaderConstantNames::kObjectMappingCount == CoreNames::kObjectCount);

namespace
{
NiDynamicEffect* NthInList(const NiDynamicEffectState::ListItem* item, uint32_t index, int effectType)
{
    for (; item != nullptr; item = item->m_pNext)
    {
        NiDynamicEffect* effect = item->m_pkEffect;
        if (effect == nullptr || !effect->GetSwitch())
        {
            continue;
        }
        const bool matches =
            effectType < 0 ? effect->GetEffectType() >= 1 : effect->GetEffectType() == effectType;
        if (matches && index-- == 0)
        {
            return effect;
        }
    }
    return nullptr;
}
} // namespace

bool NiD3DShaderConstantNames::LookupPredefined(const char* name, uint32_t& mapping, uint32_t& rows)
{
    return CoreNames::LookupPredefined(name, mapping, rows);
}

uint32_t NiD3DShaderConstantNames::GetPredefinedType(uint32_t mapping, uint32_t rows)
{
    return CoreNames::GetPredefinedType(mapping, rows);
}

bool NiD3DShaderConstantNames::LookupObject(const char* name, uint32_t& mapping)
{
    return CoreNames::LookupObject(name, mapping);
}

NiD3DShaderConstantNames::ObjectRow NiD3DShaderConstantNames::GetObjectRow(uint32_t mapping)
{
    if (mapping >= kObjectMappingCount)
    {
        mapping = 0;
    }
    ObjectRow row{"", 0, 0};
    NiFixedString name;
    if (CoreNames::GetObjectName(mapping, name) && name.Exists())
    {
        row.name = name;
    }
    if (const CoreNames::ObjectMappingInfo* info = CoreNames::GetObjectMappingInfo(mapping))
    {
        row.registers = info->m_registers;
        row.type = info->m_type;
    }
    return row;
}

NiDynamicEffect* NiD3DShaderConstantNames::FindEffect(const NiDynamicEffectState* state, uint32_t objectType,
                                                      uint32_t index)
{
    if (state == nullptr)
    {
        return nullptr;
    }
    switch (objectType)
    {
    case 1:
        return NthInList(state->GetLights(), index, -1);
    case 2:
    case 3:
    case 4:
    {
        // Counted again from the first light of the shadow-casting type when too few.
        uint32_t plain = 0;
        for (const NiDynamicEffectState::ListItem* item = state->GetLights(); item != nullptr;
             item = item->m_pNext)
        {
            if (item->m_pkEffect != nullptr && item->m_pkEffect->GetSwitch() &&
                item->m_pkEffect->GetEffectType() == objectType)
            {
                ++plain;
            }
        }
        if (index < plain)
        {
            return NthInList(state->GetLights(), index, static_cast<int>(objectType));
        }
        return NthInList(state->GetLights(), index, static_cast<int>(objectType + 3));
    }
    case 5:
    case 6:
    case 7:
        return NthInList(state->GetLights(), index, static_cast<int>(objectType));
    case 8:
        return state->GetEnvironmentMap() != nullptr && state->GetEnvironmentMap()->GetSwitch()
                   ? state->GetEnvironmentMap()
                   : nullptr;
    case 9:
        return NthInList(state->GetProjectedShadows(), index, NiDynamicEffect::TEXTURE_EFFECT);
    case 10:
        return NthInList(state->GetProjectedLights(), index, NiDynamicEffect::TEXTURE_EFFECT);
    case 11:
        return state->GetFogMap() != nullptr && state->GetFogMap()->GetSwitch() ? state->GetFogMap()
                                                                                : nullptr;
    default:
        return nullptr;
    }
}
