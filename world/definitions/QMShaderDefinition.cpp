// The plain shader definition.
#include "world/definitions/QMShaderDefinition.h"

#include "world/definitions/QMTextureReference.h"

std::shared_ptr<QMTextureReference> QMShaderDefinition::GetTexture(uint32_t index) const
{
    return index < m_textures.size() ? m_textures[index] : nullptr;
}

void QMShaderDefinition::SetIntParam(uint32_t index, int32_t value)
{
    if (index < kParamCount)
        m_intParams[index] = value;
}

void QMShaderDefinition::SetFloatParam(uint32_t index, float value)
{
    if (index < kParamCount)
        m_floatParams[index] = value;
}
