// The data-driven shader definition.
#include "world/definitions/QMShaderDefinition.h"

#include "world/definitions/QMShaderTexture.h"

std::shared_ptr<QMShaderTexture> QMShaderDefinition::GetTexture(uint32_t index) const
{
    return index < m_textures.size() ? m_textures[index] : nullptr;
}

void QMShaderDefinition::SetTechniqueValue(uint32_t index, int32_t value)
{
    if (index < kParamCount)
        m_techniques[index] = value;
}

void QMShaderDefinition::SetTweakValue(uint32_t index, float value)
{
    if (index < kParamCount)
        m_tweaks[index] = value;
}
