// The material registry: one entry per name handle, the newest material of a name wins.
#include "engine/core/NiMaterial.h"

#include <unordered_map>

namespace
{
// Keyed by the name's interned handle: equal texts share one handle.
std::unordered_map<const char*, NiMaterial*>& Registry()
{
    static std::unordered_map<const char*, NiMaterial*> registry;
    return registry;
}
} // namespace

NiMaterial::NiMaterial(const NiFixedString& name) : m_kName(name)
{
    if (m_kName.Exists())
    {
        Registry()[m_kName] = this;
    }
}

NiMaterial::~NiMaterial()
{
    if (m_kName.Exists())
    {
        Registry().erase(m_kName);
    }
}

NiMaterial* NiMaterial::GetMaterial(const NiFixedString& name)
{
    if (!name.Exists())
    {
        return nullptr;
    }
    auto it = Registry().find(name);
    return it != Registry().end() ? it->second : nullptr;
}

NiMaterial* NiCreateStandardMaterial()
{
    return new NiMaterial("NiStandardMaterial");
}
