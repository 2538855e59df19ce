// Effect definition collection asset.
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"

#include "world/definitions/IQMEffectDefinition.h"

uint32_t BinaryQMEffectDefinitionCollection::GetMemorySize() const
{
    return static_cast<uint32_t>(sizeof(*this) + m_definitions.capacity() * sizeof(m_definitions[0]));
}

std::shared_ptr<IQMEffectDefinition> BinaryQMEffectDefinitionCollection::GetDefinition(uint32_t index) const
{
    if (index >= m_definitions.size())
        return {};
    return m_definitions[index];
}
