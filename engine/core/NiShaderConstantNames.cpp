// The shader-constant name tables. The predefined names are the engine's one predefined table;
// the object names and their information are kept here.
#include "engine/core/NiShaderConstantNames.h"

#include "engine/core/NiDynamicEffect.h"
#include "engine/core/NiDynamicEffectState.h"
#include "engine/core/NiPredefinedShaderConstantNames.h"

#include <cctype>
#include <cstring>
#include <memory>

namespace
{
struct ObjectRecord
{
    const char* m_name;
    NiShaderConstantNames::ObjectMappingInfo m_info;
};

constexpr ObjectRecord kObjects[] = {
    {"Invalid", {4, 1, 0}},
    {"Dimmer", {1, 1, 4}},
    {"UndimmedAmbient", {4, 1, 7}},
    {"UndimmedDiffuse", {4, 1, 7}},
    {"UndimmedSpecular", {4, 1, 7}},
    {"Ambient", {4, 1, 7}},
    {"Diffuse", {4, 1, 7}},
    {"Specular", {4, 1, 7}},
    {"WorldPosition", {4, 1, 7}},
    {"ModelPosition", {4, 1, 7}},
    {"WorldDirection", {4, 1, 7}},
    {"ModelDirection", {4, 1, 7}},
    {"WorldTransform", {16, 4, 9}},
    {"ModelTransform", {16, 4, 9}},
    {"SpotAttenuation", {4, 1, 7}},
    {"Attenuation", {4, 1, 7}},
    {"WorldProjectionMatrix", {12, 3, 13}},
    {"ModelProjectionMatrix", {12, 3, 13}},
    {"WorldProjectionTranslation", {4, 1, 7}},
    {"ModelProjectionTranslation", {4, 1, 7}},
    {"WorldClippingPlane", {4, 1, 7}},
    {"ModelClippingPlane", {4, 1, 7}},
    {"TexCoordGen", {1, 1, 4}},
    {"WorldProjectionTransform", {16, 4, 9}},
    {"ModelProjectionTransform", {16, 4, 9}},
    {"WorldToShadowMapMatrix", {16, 4, 9}},
    {"ShadowMap", {4, 1, 0}},
    {"TexSizeShadow", {4, 1, 5}},
    {"ShadowBias", {4, 1, 4}},
    {"ShadowVSMPowerEpsilon", {4, 1, 5}},
};
static_assert(sizeof(kObjects) / sizeof(kObjects[0]) == NiShaderConstantNames::kObjectCount);

struct ObjectEntry
{
    NiFixedString m_name;
    NiShaderConstantNames::ObjectMappingInfo m_info;
};
std::unique_ptr<ObjectEntry[]> s_objectEntries;

NiDynamicEffect* NthInList(const NiDynamicEffectState::ListItem* item, uint32_t index, bool anyLight,
                           uint32_t effectType)
{
    for (; item != nullptr; item = item->m_pNext)
    {
        NiDynamicEffect* effect = item->m_pkEffect;
        if (effect == nullptr || !effect->GetSwitch())
        {
            continue;
        }
        const bool matches = anyLight ? effect->GetEffectType() >= 1 : effect->GetEffectType() == effectType;
        if (matches && index-- == 0)
        {
            return effect;
        }
    }
    return nullptr;
}

NiDynamicEffect* IfOn(NiDynamicEffect* effect)
{
    return effect != nullptr && effect->GetSwitch() ? effect : nullptr;
}
} // namespace

void NiShaderConstantNames::Initialize()
{
    NiPredefinedShaderConstantNames::Initialize();
    if (s_objectEntries != nullptr)
    {
        return;
    }
    s_objectEntries = std::make_unique<ObjectEntry[]>(kObjectCount);
    for (uint32_t i = 0; i < kObjectCount; ++i)
    {
        s_objectEntries[i].m_name = kObjects[i].m_name;
    }
    for (uint32_t i = 0; i < kObjectCount; ++i)
    {
        s_objectEntries[i].m_info = kObjects[i].m_info;
    }
}

void NiShaderConstantNames::Shutdown()
{
    NiPredefinedShaderConstantNames::Shutdown();
    s_objectEntries.reset();
}

bool NiShaderConstantNames::IsInitialized()
{
    return NiPredefinedShaderConstantNames::IsInitialized() && s_objectEntries != nullptr;
}

uint32_t NiShaderConstantNames::GetPredefinedCount()
{
    return NiPredefinedShaderConstantNames::GetCount();
}

uint32_t NiShaderConstantNames::GetObjectCount()
{
    return s_objectEntries != nullptr ? kObjectCount : 0;
}

bool NiShaderConstantNames::SplitRowSuffix(const char* name, char* baseName, uint32_t& rows)
{
    // Names come from shader files: one that does not fit the base-name buffer is refused.
    if (name == nullptr || std::strlen(name) > kMaxNameLength)
    {
        return false;
    }
    std::strcpy(baseName, name);
    char* underscore = std::strchr(baseName, '_');
    if (underscore != nullptr && std::isdigit(static_cast<unsigned char>(underscore[1])) &&
        underscore[2] == '\0')
    {
        rows = static_cast<uint32_t>(underscore[1] - '0');
        *underscore = '\0';
    }
    return true;
}

bool NiShaderConstantNames::LookupPredefined(const char* name, uint32_t& mapping, uint32_t& rows)
{
    char base[kMaxNameLength + 1];
    uint32_t splitRows = rows;
    if (!SplitRowSuffix(name, base, splitRows))
    {
        return false;
    }
    for (uint32_t i = 0; i < NiPredefinedShaderConstantNames::GetCount(); ++i)
    {
        const NiPredefinedShaderConstantNames::Entry* entry = NiPredefinedShaderConstantNames::GetEntry(i);
        if (entry->m_name.Equals(base))
        {
            mapping = entry->m_mapping;
            rows = splitRows;
            return true;
        }
    }
    return false;
}

bool NiShaderConstantNames::GetPredefinedName(uint32_t mapping, NiFixedString& name)
{
    for (uint32_t i = 0; i < NiPredefinedShaderConstantNames::GetCount(); ++i)
    {
        const NiPredefinedShaderConstantNames::Entry* entry = NiPredefinedShaderConstantNames::GetEntry(i);
        if (entry->m_mapping == mapping)
        {
            name = entry->m_name;
            return true;
        }
    }
    return false;
}

uint32_t NiShaderConstantNames::GetPredefinedType(uint32_t mapping, uint32_t rows)
{
    if (mapping < 1 || mapping > kMaxPredefinedMapping)
    {
        return 0;
    }
    if ((mapping >= 25 && mapping <= 32) || mapping == 34 || mapping == 36 ||
        (mapping >= 96 && mapping <= 99))
    {
        return 9;
    }
    if (mapping == 33 || mapping == 35)
    {
        return 8;
    }
    if ((mapping >= 69 && mapping <= 87) || (mapping >= 100 && mapping <= 103))
    {
        return 7;
    }
    if (mapping == 104 || (mapping >= 106 && mapping <= 115))
    {
        return 5;
    }
    if (mapping == 105 || mapping == 117)
    {
        return 4;
    }
    if (mapping == 116)
    {
        return 6;
    }
    // 1-24, 37-68 and 88-95: transforms and texture transforms.
    return rows == 3 ? 8 : 9;
}

uint32_t NiShaderConstantNames::GetPredefinedTypeByName(const char* name)
{
    uint32_t mapping = 0;
    uint32_t rows = 4;
    if (!LookupPredefined(name, mapping, rows))
    {
        return 0;
    }
    return GetPredefinedType(mapping, rows);
}

bool NiShaderConstantNames::LookupObject(const char* name, uint32_t& mapping)
{
    if (name == nullptr || s_objectEntries == nullptr || std::strlen(name) > kMaxNameLength)
    {
        return false;
    }
    for (uint32_t i = 0; i < kObjectCount; ++i)
    {
        if (s_objectEntries[i].m_name.Equals(name))
        {
            mapping = i;
            return true;
        }
    }
    return false;
}

bool NiShaderConstantNames::GetObjectName(uint32_t mapping, NiFixedString& name)
{
    if (s_objectEntries == nullptr || mapping >= kObjectCount)
    {
        return false;
    }
    name = s_objectEntries[mapping].m_name;
    return true;
}

const NiShaderConstantNames::ObjectMappingInfo* NiShaderConstantNames::GetObjectMappingInfo(uint32_t mapping)
{
    return s_objectEntries != nullptr && mapping < kObjectCount ? &s_objectEntries[mapping].m_info : nullptr;
}

bool NiShaderConstantNames::IsObjectTypeValid(uint32_t mapping, uint32_t objectType)
{
    switch (mapping)
    {
    case 8:
    case 9:
    case 12:
    case 13:
        return objectType >= 1 && objectType <= 11;
    case 16:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
        return objectType >= 8 && objectType <= 11;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 14:
    case 15:
    case 25:
    case 27:
    case 28:
    case 29:
        return objectType >= 1 && objectType <= 7;
    default:
        return false;
    }
}

NiDynamicEffect* NiShaderConstantNames::FindEffect(const NiDynamicEffectState* state, uint32_t objectType,
                                                   uint32_t index)
{
    if (state == nullptr)
    {
        return nullptr;
    }
    switch (objectType)
    {
    case 1:
        return NthInList(state->GetLights(), index, true, 0);
    case 2:
    case 3:
    case 4:
        if (NiDynamicEffect* effect = NthInList(state->GetLights(), index, false, objectType))
        {
            return effect;
        }
        return NthInList(state->GetLights(), index, false, objectType + 3);
    case 5:
    case 6:
    case 7:
        return NthInList(state->GetLights(), index, false, objectType);
    case 8:
        return IfOn(state->GetEnvironmentMap());
    case 9:
        return NthInList(state->GetProjectedShadows(), index, true, 0);
    case 10:
        return NthInList(state->GetProjectedLights(), index, true, 0);
    case 11:
        return IfOn(state->GetFogMap());
    default:
        return nullptr;
    }
}
