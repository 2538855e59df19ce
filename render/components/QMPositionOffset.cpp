// The position-offset effect's tables.
#include "render/components/QMPositionOffset.h"

#include "world/definitions/QMEffectDefinitions.h"

bool QMPositionOffset::Initialize(const QMPositionOffsetDefinition& definition)
{
    m_first = definition.GetFirst();
    m_second = definition.GetSecond();
    return true;
}
