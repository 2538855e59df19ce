// The implementations of the lower subsystems' effect interfaces over the active-effect list and
// the effect requests.
#include "effects/game/GameEffectsWiring.h"

#include "effects/game/ActiveEffects.h"
#include "effects/game/EffectRequests.h"
#include "effects/game/QMEffectPlayback.h"
#include "effects/game/SeasonalArt.h"
#include "effects/game/WeatherEffects.h"
#include "render/world/WorldViewerServices.h"
#include "world/definitions/IQMEffect.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/QMEffectRequest.h"
#include "world/objects/WorldStateServices.h"

namespace
{
class GameWorldViewerEffects final : public IWorldViewerEffects
{
public:
    void SetUpEffectsManager() override { InitializeEffects(); }
    void TearDownEffectsManager() override { ShutdownEffects(); }
    void UpdateEffectsManager(float elapsedSeconds) override { UpdateEffectManagers(elapsedSeconds); }
    void TickActiveEffects(float elapsedSeconds) override { ::TickActiveEffects(elapsedSeconds); }
    void ClearActiveEffects() override { ::ClearActiveEffects(); }
    EffectsManager* GetEffectsManager() override { return GetGameEffectsManager(); }
    bool CreateEffectFromDefinition(const std::shared_ptr<IQMObject>& object,
                                    const std::shared_ptr<IQMEffectDefinition>& definition,
                                    std::shared_ptr<IQMEffect>& effect) override
    {
        effect.reset();
        return definition != nullptr && CreateAndRegisterEffect(*definition, object.get(), effect);
    }
    bool IsSeasonRegionCell(int32_t x, int32_t y) override { return IsSeasonExempt(x, y); }
};

class GameObjectManagerEffects final : public IObjectManagerEffects
{
public:
    // The particle definition's reserved value; the object manager skips the effect at 2.
    int32_t GetEffectValueE(const IQMEffectDefinition& definition) override
    {
        const auto* particle = dynamic_cast<const QMParticleEffectDefinition*>(&definition);
        return particle != nullptr ? static_cast<int32_t>(particle->GetReserved()) : 0;
    }
    std::shared_ptr<IQMEffect> CreateEffectInstance(const std::shared_ptr<IQMEffectDefinition>& definition,
                                                    const std::shared_ptr<IQMObject>& object) override
    {
        std::shared_ptr<IQMEffect> effect;
        if (definition == nullptr || !CreateAndRegisterEffect(*definition, object.get(), effect))
        {
            return nullptr;
        }
        return effect;
    }
    void StartEffect(const std::shared_ptr<IQMEffect>& effect) override
    {
        if (effect != nullptr)
        {
            effect->Start();
        }
    }
};

class GameWorldStateEffects final : public IWorldStateEffects
{
public:
    bool PlayServerEffect(const QMEffectRequest& request) override { return ::PlayServerEffect(request); }
    void SetWeather(int32_t kind) override { ::SetWeather(kind); }
};

GameWorldViewerEffects g_worldViewer;
GameObjectManagerEffects g_objectManager;
GameWorldStateEffects g_worldState;

} // namespace

void InstallGameEffects()
{
    InstallEffectPlayback();
    ServiceSlot<IWorldViewerEffects>::Install(&g_worldViewer);
    ServiceSlot<IObjectManagerEffects>::Install(&g_objectManager);
    ServiceSlot<IWorldStateEffects>::Install(&g_worldState);
}

void RemoveGameEffects()
{
    ShutdownEffects();
    ResetWeather();
    ServiceSlot<IWorldStateEffects>::Remove(&g_worldState);
    ServiceSlot<IObjectManagerEffects>::Remove(&g_objectManager);
    ServiceSlot<IWorldViewerEffects>::Remove(&g_worldViewer);
    RemoveEffectPlayback();
}
