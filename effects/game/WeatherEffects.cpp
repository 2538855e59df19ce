// The one weather effect of the program and its replacement by the server's kinds.
#include "effects/game/WeatherEffects.h"

#include "effects/game/ActiveEffects.h"
#include "effects/game/EffectObjects.h"
#include "effects/game/GameEffectsServices.h"
#include "world/definitions/IQMEffect.h"
#include "world/definitions/QMWorldEffectDefinitions.h"
#include "world/objects/IQMObject.h"
#include "world/objects/ObjectTypes.h"

namespace
{
constexpr int32_t kNoWeather = -1;
constexpr int32_t kSnow = 2;
constexpr int32_t kFirstIgnoredKind = 4;

int32_t g_currentWeather = 0;
std::shared_ptr<IQMEffect> g_weatherEffect;

std::shared_ptr<IQMEffectDefinition> WeatherDefinition(int32_t kind)
{
    if (kind == kSnow)
    {
        return std::make_shared<QMSnowEffectDefinition>();
    }
    if (kind >= 0)
    {
        return std::make_shared<QMRainEffectDefinition>();
    }
    return nullptr;
}
} // namespace

void SetWeather(int32_t kind)
{
    if (kind >= kFirstIgnoredKind || kind == g_currentWeather)
    {
        return;
    }
    g_currentWeather = kind;
    if (g_weatherEffect != nullptr)
    {
        // The active list and the player's effects component let it go once it is finished.
        g_weatherEffect->Stop();
        g_weatherEffect = nullptr;
    }
    if (kind == kNoWeather)
    {
        return;
    }
    IGameEffectsWorld& world = GetService<IGameEffectsWorld>();
    const std::shared_ptr<IQMObject> player = world.FindObject(static_cast<uint32_t>(world.GetPlayerId()));
    if (player == nullptr || !player->HasComponent(kComponentEffects))
    {
        return;
    }
    const std::shared_ptr<IQMEffectDefinition> definition = WeatherDefinition(kind);
    if (definition == nullptr)
    {
        return;
    }
    std::shared_ptr<IQMEffect> effect;
    if (CreateAndRegisterEffect(*definition, player.get(), effect) && effect != nullptr)
    {
        g_weatherEffect = effect;
        if (LinkEffectToObject(effect, *player))
        {
            effect->Start();
        }
    }
}

void ClearWeather()
{
    if (g_weatherEffect != nullptr)
    {
        g_weatherEffect->Stop();
        g_weatherEffect = nullptr;
    }
    g_currentWeather = kNoWeather;
}

int32_t GetCurrentWeather()
{
    return g_currentWeather;
}

std::shared_ptr<IQMEffect> GetWeatherEffect()
{
    return g_weatherEffect;
}

void ResetWeather()
{
    g_weatherEffect = nullptr;
    g_currentWeather = 0;
}
