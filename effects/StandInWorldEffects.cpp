// Inert player effects and a factory that only knows them.
#include "effects/StandInWorldEffects.h"

#include "core/events/BaseProcessorObj.h"
#include "core/events/Event.h"
#include "effects/postprocess/PostProcessEffectsManager.h"
#include "engine/core/math/NiPoint3.h"
#include "render/world/QMPlayerEffectDefinitions.h"
#include "render/world/WorldViewerServices.h"
#include "world/definitions/IQMEffect.h"
#include "world/objects/ObjectTypes.h"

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

// The display changed (full screen, resolution): the targets are made again at the new size.
constexpr uint32_t kDisplayChangedEventId = 0x2001E;

class StandInWorldEffects final : public IWorldViewerEffects, public BaseProcessorObj
{
public:
    // The manager is only the post-process chain.
    void SetUpEffectsManager() override
    {
        if (m_chain != nullptr)
        {
            return;
        }
        m_chain = std::make_unique<PostProcessEffectsManager>();
        GetService<IWorldViewerShell>().AddEventHandler(kDisplayChangedEventId, this);
    }
    void TearDownEffectsManager() override
    {
        if (m_chain == nullptr)
        {
            return;
        }
        GetService<IWorldViewerShell>().RemoveEventHandler(kDisplayChangedEventId, this);
        m_chain.reset();
    }
    bool HasActivePostProcess() override { return m_chain != nullptr && m_chain->HasActiveEffects(); }
    void BeginPostProcessFrame() override
    {
        if (m_chain != nullptr)
        {
            m_chain->BeginFrame();
        }
    }
    void RenderPostProcessEffects(NiCamera* camera) override
    {
        if (m_chain != nullptr)
        {
            m_chain->RenderEffects(camera);
        }
    }
    PostProcessEffectsManager* GetPostProcessChain() override { return m_chain.get(); }
    void HandleEvent(Event& event) override
    {
        if (event.GetId() == kDisplayChangedEventId && m_chain != nullptr)
        {
            m_chain->ResetRenderTargets();
        }
    }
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
    std::unique_ptr<PostProcessEffectsManager> m_chain;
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
