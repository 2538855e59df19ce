// The shader library description and its list of shader descriptions.
#include "engine/core/NiShaderLibraryInfo.h"

#include <cstring>

bool NiShaderLibraryInfo::AddShaderDesc(NiShaderRequirements* desc)
{
    if (desc == nullptr)
    {
        return false;
    }
    for (NiShaderRequirementsPtr& slot : m_kShaders)
    {
        if (slot == nullptr)
        {
            slot = desc;
            return true;
        }
    }
    m_kShaders.emplace_back(desc);
    return true;
}

const char* NiShaderLibraryInfo::GetShaderName(uint32_t index) const
{
    NiShaderRequirements* desc = GetShaderDesc(index);
    return desc != nullptr ? desc->GetName() : nullptr;
}

NiShaderRequirements* NiShaderLibraryInfo::GetShaderDesc(const char* name) const
{
    if (name == nullptr)
    {
        return nullptr;
    }
    for (const NiShaderRequirementsPtr& desc : m_kShaders)
    {
        if (desc != nullptr && desc->GetName() != nullptr && std::strcmp(desc->GetName(), name) == 0)
        {
            return desc;
        }
    }
    return nullptr;
}
