// Inert player effects, a factory that only knows them, and the effects manager made and
// updated for the world viewer.
#include "effects/game/StandInWorldEffects.h"

#include "effects/manager/EffectsManager.h"
#include "engine/core/math/NiPoint3.h"
#include "render/world/QMPlayerEffectDefinitions.h"
#include "render/world/WorldViewerServices.h"
#include "world/definitions/IQMEffect.h"
#include "world/objects/ObjectTypes.h"

#include <memory>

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
    // Nothing is drawn: the place and the hidden flag are only kept, and a stopped effect has
    // played out.
    void SetHidden(bool hidden) override { m_hidden = hidden; }
    bool IsFinished() const override { return m_stopped; }
    void SetPosition(const NiPoint3& point) override { m_point = point; }
    void SetCellPosition(const QMCellPosition& cell) override { m_cell = cell; }

private:
    bool m_stopped = false;
    bool m_hidden = false;
    NiPoint3 m_point{0.0f, 0.0f, 0.0f};
    QMCellPosition m_cell;
    std::weak_ptr<IQMObject> m_owner;
    std::shared_ptr<IQMEffectDefinition> m_definition;
};

class StandInWorldEffects final : public IWorldViewerEffects
{
public:
    void SetUpEffectsManager() override
    {
        if (m_manager != nullptr)
        {
            return;
        }
        m_manager = std::make_unique<EffectsManager>();
        m_manager->Initialize();
    }
    void TearDownEffectsManager() override { m_manager.reset(); }
    // The frame's milliseconds, truncated.
    void UpdateEffectsManager(float elapsedSeconds) override
    {
        if (m_manager != nullptr)
        {
            m_manager->Update(elapsedSeconds > 0.0f ? static_cast<uint32_t>(elapsedSeconds * 1000.0f) : 0);
        }
    }
    EffectsManager* GetEffectsManager() override { return m_manager.get(); }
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

private:
    std::unique_ptr<EffectsManager> m_manager;
};

StandInWorldEffects g_effects;
} // namespace

void InstallStandInWorldEffects()
{
    ServiceSlot<IWorldViewerEffects>::Install(&g_effects);
}

void RemoveStandInWorldEffects()
{
    g_effects.TearDownEffectsManager();
    if (ServiceSlot<IWorldViewerEffects>::GetInstalled() == &g_effects)
    {
        ServiceSlot<IWorldViewerEffects>::Install(nullptr);
    }
}
