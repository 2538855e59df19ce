// The game's effects read the user's graphics and audio settings.
#include "app/shell/AppEffectsSettings.h"

#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"
#include "effects/game/GameEffectsServices.h"
#include "game_ui/actions/Targeting.h"

namespace
{
constexpr uint32_t kParticleDetailLevels = 4;

class AppEffectsSettings final : public IGameEffectsSettings
{
public:
    uint32_t GetParticleDetailLevel() override
    {
        const uint32_t level = GetGraphicsSettings().particleLOD;
        return level < kParticleDetailLevels ? level : kParticleDetailLevels - 1;
    }
    uint32_t GetParticleFilter() override { return GetGraphicsSettings().particleFilter; }
    uint32_t GetEffectsFilter() override { return GetGraphicsSettings().effectsFilter; }
    bool AreEffectSoundsEnabled() override { return GetGraphicsSettings().effects.enabled; }
};

// The targeting's current target.
class AppEffectsTargeting final : public IGameEffectsTargeting
{
public:
    uint32_t GetCurrentTargetId() override
    {
        return static_cast<uint32_t>(qm_actions::GetTargeting().GetCurrentTarget());
    }
};

AppEffectsSettings s_effectsSettings;
AppEffectsTargeting s_effectsTargeting;
} // namespace

void InstallAppEffectsSettings()
{
    ServiceSlot<IGameEffectsSettings>::Install(&s_effectsSettings);
    ServiceSlot<IGameEffectsTargeting>::Install(&s_effectsTargeting);
}

void RemoveAppEffectsSettings()
{
    ServiceSlot<IGameEffectsSettings>::Remove(&s_effectsSettings);
    ServiceSlot<IGameEffectsTargeting>::Remove(&s_effectsTargeting);
}
