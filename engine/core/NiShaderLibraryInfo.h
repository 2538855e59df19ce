// The description of a whole shader library: its own requirements plus one description per
// shader it offers.
#pragma once

#include "engine/core/NiShaderRequirements.h"

#include <cstdint>
#include <vector>

class NiShaderLibraryInfo : public NiShaderRequirements
{
public:
    NiShaderLibraryInfo() = default;

    // Stored in the first empty slot, else appended; false for null.
    bool AddShaderDesc(NiShaderRequirements* desc);
    uint32_t GetShaderCount() const { return static_cast<uint32_t>(m_kShaders.size()); }
    NiShaderRequirements* GetShaderDesc(uint32_t index) const
    {
        return index < m_kShaders.size() ? static_cast<NiShaderRequirements*>(m_kShaders[index]) : nullptr;
    }
    // Null for an empty slot.
    const char* GetShaderName(uint32_t index) const;
    // The first description whose name equals the text.
    NiShaderRequirements* GetShaderDesc(const char* name) const;

private:
    std::vector<NiShaderRequirementsPtr> m_kShaders;
};

NiSmartPointer(NiShaderLibraryInfo);
