// Shader requirement version ranges.
#include "engine/core/NiShaderRequirements.h"

void NiShaderRequirements::AddVersion(uint32_t range, uint32_t version)
{
    if (range >= kRangeCount)
    {
        return;
    }
    if (version < m_auiMin[range])
        m_auiMin[range] = version;
    if (version > m_auiMax[range])
        m_auiMax[range] = version;
}
