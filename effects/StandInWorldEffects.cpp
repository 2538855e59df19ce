// Inert player effects and a factory that only knows them.
#include "effects/StandInWorldEffects.h"

#include "render/world/QMPlayerEffectDefinitions.h"
#include "render/world/WorldViewerServices.h"
#include "world/definitions/IQMEffect.h"

namespace
{
class InertEffect final : public IQMEffect
{
public:
    bool Start(float, bool) override
    {
        m_stopped = false;
        return true;
    }
    bool Stop() override
    {
        m_stopped = true;
        return true;
    }
    bool IsStopped() const override { return m_stopped; }
    void Initialise(const std::shared_ptr<IQMObject>& owner,
                    const std::shared_ptr<IQMEffectDefinition>& definition) override
    {
        m_owner = owner;
        m_definition = definition;
    }

private:
    bool m_stopped = false;
    std::weak_ptr<IQMObject> m_owner;
    std::shared_ptr<IQMEffectDefinition> m_definition;
};

class StandInWorldEffects final : public IWorldViewerEffects
{
public:
    bool CreateEffectFromDefinition(const std::shared_ptr<IQMObject>& object,
                                    const std::shared_ptr<IQMEffectDefinition>& definition,
                                    std::shared_ptr<IQMEffect>& effect) override
    {
        auto* const player = dynamic_cast<QMPlayerEffectDefinition*>(definition.get());
        effect = player != nullptr ? player->CreateInstanceFor(object) : nullptr;
        return effect != nullptr;
    }
    std::shared_ptr<IQMEffect> MakeEffectInstance(uint32_t kind) override
    {
        if (kind != kEffectKindStencil && kind != kEffectKindDeath && kind != kEffectKindFade)
        {
            return nullptr;
        }
        return std::make_shared<InertEffect>();
    }
};

StandInWorldEffects g_effects;
} // namespace

void InstallStandInWorldEffects()
{
    ServiceSlot<IWorldViewerEffects>::Install(&g_effects);
}

void RemoveStandInWorldEffects()
{
    if (ServiceSlot<IWorldViewerEffects>::GetInstalled() == &g_effects)
    {
        ServiceSlot<IWorldViewerEffects>::Install(nullptr);
    }
}
