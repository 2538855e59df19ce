// The global definition registry.
#include "ui/definitions/DefinitionRegistry.h"

#include "ui/definitions/BaseDef.h"

namespace CorvUi
{
std::shared_ptr<BaseDef>& DefinitionRegistry::RegisterDefinition(const std::string& name)
{
    return m_definitions[name];
}

std::shared_ptr<BaseDef> DefinitionRegistry::FindDefinition(const std::string& name) const
{
    if (name.empty())
        return nullptr;
    const auto found = m_definitions.find(name);
    return found == m_definitions.end() ? nullptr : found->second;
}

void DefinitionRegistry::Clear()
{
    m_definitions.clear();
}

DefinitionRegistry& GetDefinitionRegistry()
{
    static DefinitionRegistry registry;
    return registry;
}

std::shared_ptr<BaseDef>& RegisterDefinition(const std::string& name)
{
    return GetDefinitionRegistry().RegisterDefinition(name);
}

std::shared_ptr<BaseDef> FindDefinition(const std::string& name)
{
    return GetDefinitionRegistry().FindDefinition(name);
}
} // namespace CorvUi
