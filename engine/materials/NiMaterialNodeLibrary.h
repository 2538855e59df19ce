// A counted library of a material's fragments. Stand-in until the material framework exists: it
// records the fragment names a builder put in it, without their HLSL bodies.
#pragma once

#include "engine/core/NiFixedString.h"
#include "engine/core/NiPointer.h"
#include "engine/core/NiRefObject.h"

#include <cstdint>
#include <vector>

class NiMaterialNodeLibrary : public NiRefObject
{
public:
    explicit NiMaterialNodeLibrary(uint16_t version) : m_usVersion(version) {}

    uint16_t GetVersion() const { return m_usVersion; }
    void AddFragment(const NiFixedString& name) { m_kFragments.push_back(name); }
    uint32_t GetFragmentCount() const { return static_cast<uint32_t>(m_kFragments.size()); }
    const NiFixedString& GetFragment(uint32_t index) const { return m_kFragments[index]; }
    bool HasFragment(const char* name) const;

private:
    uint16_t m_usVersion;
    std::vector<NiFixedString> m_kFragments;
};

NiSmartPointer(NiMaterialNodeLibrary);
