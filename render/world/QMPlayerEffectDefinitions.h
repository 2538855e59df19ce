// The player's three effects that no definition file describes: the circle of transparency, the
// death effect and the fade-to-death effect. The world viewer makes them in code; their instances
// come from the visual effects, as every definition's do.
#pragma once

#include "world/definitions/QMEffectDefinitions.h"

class QMStencilEffectDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindStencil; }
};

class QMDeathEffectDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindDeath; }
};

// Its instance is a fade effect that also receives events; it shares the fade's kind.
class QMFadeToDeathEffectDefinition final : public QMGenericEffectDefinition
{
public:
    int32_t GetType() const override { return kEffectKindFade; }
};
