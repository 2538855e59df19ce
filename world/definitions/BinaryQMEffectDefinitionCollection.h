// An effect definition collection (asset type 13, and the per-frame effect lists of animation
// definitions): the definitions that play together, in record order.
#pragma once

#include "files/assets/IAsset.h"

#include <cstdint>
#include <memory>
#include <vector>

class IQMEffectDefinition;

class IQMEffectDefinitionCollection : public IAsset
{
public:
    virtual uint32_t GetDefinitionCount() const = 0;
    virtual std::shared_ptr<IQMEffectDefinition> GetDefinition(uint32_t index) const = 0;
};

class BinaryQMEffectDefinitionCollection final : public IQMEffectDefinitionCollection
{
public:
    uint32_t GetMemorySize() const override;
    bool CanRelease() const override { return true; }
    uint32_t GetDefinitionCount() const override { return static_cast<uint32_t>(m_definitions.size()); }
    // Empty pointer for an index past the end.
    std::shared_ptr<IQMEffectDefinition> GetDefinition(uint32_t index) const override;

    // Empty results are kept too: a definition's index is its position in the record.
    void Append(std::shared_ptr<IQMEffectDefinition> definition)
    {
        m_definitions.push_back(std::move(definition));
    }

private:
    std::vector<std::shared_ptr<IQMEffectDefinition>> m_definitions;
};
