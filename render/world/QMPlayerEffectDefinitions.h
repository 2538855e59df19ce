// The player's three effects that no definition file describes: the circle of transparency,
// the death effect and the fade-to-death effect. Each definition makes its instance through the
// visual effects and hands it its owner and itself before anyone else sees it.
#pragma once

#include "world/definitions/QMEffectDefinitions.h"

#include <memory>

class QMPlayerEffectDefinition : public QMEffectDefinitionBase,
                                 public std::enable_shared_from_this<QMPlayerEffectDefinition>
{
public:
    // The instance of this definition's kind, initialised with the owner (which may be absent)
    // and the definition; null when the effects cannot make it. The definition must be held by
    // a shared pointer.
    std::shared_ptr<IQMEffect> CreateInstanceFor(const std::shared_ptr<IQMObject>& owner);
    std::shared_ptr<IQMEffect> CreateInstance() override { return CreateInstanceFor(nullptr); }
};

class QMStencilEffectDefinition final : public QMPlayerEffectDefinition
{
public:
    uint32_t GetTypeId() const override { return kEffectKindStencil; }
};

class QMDeathEffectDefinition final : public QMPlayerEffectDefinition
{
public:
    uint32_t GetTypeId() const override { return kEffectKindDeath; }
};

// Its instance is a fade effect that also receives events.
class QMFadeToDeathEffectDefinition final : public QMPlayerEffectDefinition
{
public:
    uint32_t GetTypeId() const override { return kEffectKindFade; }
};
