#include "engine/dx9/shaders/NiD3DShaderConstantNames.h"

#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiPredefinedShaderConstantNames.h"
#include "engine/dx9/shaders/NiShaderConstantMapEntry.h"

#include <cctype>
#include <cstring>

using Entry = NiShaderConstantMapEntry;

namespace
{
constexpr size_t kMaxName = 260;

constexpr NiD3DShaderConstantNames::ObjectRow kObjectRows[] = {
    {"Invalid", 1, 0},
    {"Dimmer", 1, Entry::ATTRIB_TYPE_FLOAT},
    {"UndimmedAmbient", 1, Entry::ATTRIB_TYPE_POINT4},
    {"UndimmedDiffuse", 1, Entry::ATTRIB_TYPE_POINT4},
    {"UndimmedSpecular", 1, Entry::ATTRIB_TYPE_POINT4},
    {"Ambient", 1, Entry::ATTRIB_TYPE_POINT4},
    {"Diffuse", 1, Entry::ATTRIB_TYPE_POINT4},
    {"Specular", 1, Entry::ATTRIB_TYPE_POINT4},
    {"WorldPosition", 1, Entry::ATTRIB_TYPE_POINT4},
    {"ModelPosition", 1, Entry::ATTRIB_TYPE_POINT4},
    {"WorldDirection", 1, Entry::ATTRIB_TYPE_POINT4},
    {"ModelDirection", 1, Entry::ATTRIB_TYPE_POINT4},
    {"WorldTransform", 4, Entry::ATTRIB_TYPE_MATRIX4},
    {"ModelTransform", 4, Entry::ATTRIB_TYPE_MATRIX4},
    {"SpotAttenuation", 1, Entry::ATTRIB_TYPE_POINT4},
    {"Attenuation", 1, Entry::ATTRIB_TYPE_POINT4},
    {"WorldProjectionMatrix", 3, 13},
    {"ModelProjectionMatrix", 3, 13},
    {"WorldProjectionTranslation", 1, Entry::ATTRIB_TYPE_POINT4},
    {"ModelProjectionTranslation", 1, Entry::ATTRIB_TYPE_POINT4},
    {"WorldClippingPlane", 1, Entry::ATTRIB_TYPE_POINT4},
    {"ModelClippingPlane", 1, Entry::ATTRIB_TYPE_POINT4},
    {"TexCoordGen", 1, Entry::ATTRIB_TYPE_FLOAT},
    {"WorldProjectionTransform", 4, Entry::ATTRIB_TYPE_MATRIX4},
    {"ModelProjectionTransform", 4, Entry::ATTRIB_TYPE_MATRIX4},
    {"WorldToShadowMapMatrix", 4, Entry::ATTRIB_TYPE_MATRIX4},
    {"ShadowMap", 1, 0},
    {"TexSizeShadow", 1, Entry::ATTRIB_TYPE_POINT2},
    {"ShadowBias", 1, Entry::ATTRIB_TYPE_FLOAT},
    {"ShadowVSMPowerEpsilon", 1, Entry::ATTRIB_TYPE_POINT2},
};
static_assert(sizeof(kObjectRows) / sizeof(kObjectRows[0]) == NiD3DShaderConstantNames::kObjectMappingCount);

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
    if (name == nullptr || strnlen(name, kMaxName) >= kMaxName)
    {
        return false;
    }
    char base[kMaxName];
    std::strcpy(base, name);
    if (char* underscore = std::strchr(base, '_'); underscore != nullptr &&
                                                   std::isdigit(static_cast<unsigned char>(underscore[1])) &&
                                                   underscore[2] == '\0')
    {
        const uint32_t suffix = static_cast<uint32_t>(underscore[1] - '0');
        *underscore = '\0';
        // Only a name that then exists takes the suffix; "sin_time" stays whole.
        for (uint32_t i = 0; i < NiPredefinedShaderConstantNames::GetCount(); ++i)
        {
            const NiPredefinedShaderConstantNames::Entry* entry =
                NiPredefinedShaderConstantNames::GetEntry(i);
            if (std::strcmp(entry->m_name, base) == 0)
            {
                mapping = entry->m_mapping;
                rows = suffix;
                return true;
            }
        }
        return false;
    }
    for (uint32_t i = 0; i < NiPredefinedShaderConstantNames::GetCount(); ++i)
    {
        const NiPredefinedShaderConstantNames::Entry* entry = NiPredefinedShaderConstantNames::GetEntry(i);
        if (std::strcmp(entry->m_name, base) == 0)
        {
            mapping = entry->m_mapping;
            return true;
        }
    }
    return false;
}

uint32_t NiD3DShaderConstantNames::GetPredefinedType(uint32_t mapping, uint32_t rows)
{
    if (mapping < 1 || mapping > kMaxPredefinedMapping)
    {
        return 0;
    }
    if ((mapping >= 25 && mapping <= 32) || mapping == 34 || mapping == 36 ||
        (mapping >= 96 && mapping <= 99))
    {
        return Entry::ATTRIB_TYPE_MATRIX4;
    }
    if (mapping == 33 || mapping == 35)
    {
        return Entry::ATTRIB_TYPE_MATRIX3;
    }
    if ((mapping >= 69 && mapping <= 87) || (mapping >= 100 && mapping <= 103))
    {
        return Entry::ATTRIB_TYPE_POINT4;
    }
    if (mapping == 104 || (mapping >= 106 && mapping <= 115))
    {
        return Entry::ATTRIB_TYPE_POINT2;
    }
    if (mapping == 105 || mapping == 117)
    {
        return Entry::ATTRIB_TYPE_FLOAT;
    }
    if (mapping == 116)
    {
        return Entry::ATTRIB_TYPE_POINT3;
    }
    return rows == 3 ? Entry::ATTRIB_TYPE_MATRIX3 : Entry::ATTRIB_TYPE_MATRIX4;
}

bool NiD3DShaderConstantNames::LookupObject(const char* name, uint32_t& mapping)
{
    if (name == nullptr)
    {
        return false;
    }
    for (uint32_t i = 0; i < kObjectMappingCount; ++i)
    {
        if (std::strcmp(kObjectRows[i].name, name) == 0)
        {
            mapping = i;
            return true;
        }
    }
    return false;
}

const NiD3DShaderConstantNames::ObjectRow& NiD3DShaderConstantNames::GetObjectRow(uint32_t mapping)
{
    return mapping < kObjectMappingCount ? kObjectRows[mapping] : kObjectRows[0];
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
