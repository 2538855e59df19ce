// The snow scene over the particle scene effect.
#include "effects/game/QMSnowEffect.h"

#include "engine/core/math/NiPoint3.h"

bool QMSnowEffect::Initialize(const QMSnowEffectDefinition&)
{
    return LoadNamedScene(kSceneName, 2.0f, true, NiPoint3(0.0f, -1.4f, 0.0f));
}

bool QMSnowEffect::Update(float elapsedSeconds)
{
    AdvanceScene(elapsedSeconds);
    return true;
}
