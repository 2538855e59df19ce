// The position-offset effect's tables.
#include "render/components/QMPositionOffset.h"

#include "world/definitions/QMEffectDefinitions.h"

void QMPositionOffset::Initialise(const std::shared_ptr<IQMObject>&,
                                  const std::shared_ptr<IQMEffectDefinition>& definition)
{
    if (auto offsets = std::dynamic_pointer_cast<QMPositionOffsetDefinition>(definition))
        Init(*offsets);
}

bool QMPositionOffset::Init(const QMPositionOffsetDefinition& definition)
{
    m_first = definition.GetFirst();
    m_second = definition.GetSecond();
    return true;
}
