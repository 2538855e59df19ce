// The private object's removal for the effects that draw through one.
#include "effects/game/QMObjectBackedEffect.h"

#include "effects/game/EffectObjects.h"
#include "world/objects/QMObject.h"

QMObjectBackedEffect::~QMObjectBackedEffect()
{
    QMObjectBackedEffect::Shutdown();
}

bool QMObjectBackedEffect::Shutdown()
{
    if (m_object != nullptr)
    {
        DetachEffectObject(*m_object);
    }
    Stop();
    m_object = nullptr;
    return true;
}
