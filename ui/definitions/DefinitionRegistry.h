// The definition registry: every window, texture, font, texture-font and model definition read
// from any template file, by its name (compared exactly). The last definition read under a name
// replaces the earlier one. One global registry lives from start to exit; the resource factory
// empties it when it clears its loaded files.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace CorvUi
{
class BaseDef;

class DefinitionRegistry
{
public:
    // The slot for the name, created empty when absent; the reader assigns its definition to it.
    std::shared_ptr<BaseDef>& RegisterDefinition(const std::string& name);
    // Null for an unknown name; the empty name is never looked up (nameless definitions are
    // stored under it but are not meant to be found).
    std::shared_ptr<BaseDef> FindDefinition(const std::string& name) const;
    void Clear();
    size_t Size() const { return m_definitions.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<BaseDef>> m_definitions;
};

DefinitionRegistry& GetDefinitionRegistry();

// The global registry's operations.
std::shared_ptr<BaseDef>& RegisterDefinition(const std::string& name);
std::shared_ptr<BaseDef> FindDefinition(const std::string& name);
} // namespace CorvUi
