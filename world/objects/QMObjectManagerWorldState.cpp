// The object manager's world-state messages: server effects (0x70, 0xC0, 0xC7), mobile
// animations (0x6E, 0xE2), a mobile's death (0xAF), the player's death (0x2C), the global light
// (0x4F), night sight (0x4E) and the weather (0x65), and their binding.
#include "world/objects/QMObjectManager.h"

#include "net/core/GameServerConnection.h"
#include "net/core/QMCallback.h"
#include "world/definitions/QMAnimationSequence.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/QMObjectComponentEquipment.h"
#include "world/objects/WorldStateMessages.h"
#include "world/objects/WorldStateServices.h"

namespace
{
constexpr uint8_t kNoDeathAction = 1;
constexpr uint32_t kDeathMusic = 42;

// The bindings reach the manager through the process-wide getter, so that none outlives it.
class WorldStateForwarder
{
public:
    template <void (QMObjectManager::*Method)(QMNetMessageReceivePtr)>
    void Forward(QMNetMessageReceivePtr message)
    {
        if (const std::shared_ptr<QMObjectManager> manager = GetObjectManagerShared())
        {
            ((*manager).*Method)(std::move(message));
        }
    }
};
WorldStateForwarder g_worldStateForwarder;

template <void (QMObjectManager::*Method)(QMNetMessageReceivePtr)> void Bind(int32_t id)
{
    RegisterMessageHandler(id,
                           MakeClassCallback(&g_worldStateForwarder, &WorldStateForwarder::Forward<Method>));
}

void PlayEffect(const QMEffectRequest& request)
{
    GetService<IWorldStateEffects>().PlayServerEffect(request); // an effect not played is no error
}
} // namespace

void QMObjectManager::BindMessageHandlers()
{
    Bind<&QMObjectManager::HandleGraphicalEffect>(0x70);
    Bind<&QMObjectManager::HandleHuedEffect>(0xC0);
    Bind<&QMObjectManager::HandleParticleEffect>(0xC7);
    Bind<&QMObjectManager::HandleAnimation>(0x6E);
    Bind<&QMObjectManager::HandleNewAnimation>(0xE2);
    Bind<&QMObjectManager::HandleDeath>(0xAF);
    Bind<&QMObjectManager::HandleDeathScreen>(0x2C);
    Bind<&QMObjectManager::HandleGlobalLight>(0x4F);
    Bind<&QMObjectManager::HandlePersonalLight>(0x4E);
    // The house design (0xD8) and the multi version commands (0xBF 0x1D, 0x1F) are the multis'.
    GetService<IObjectManagerMessageHandlers>().RegisterMessageHandlers(*this);
    Bind<&QMObjectManager::HandleWeather>(0x65);
}

void QMObjectManager::HandleGraphicalEffect(QMNetMessageReceivePtr message)
{
    if (message != nullptr)
    {
        PlayEffect(ReadGraphicalEffect(*message));
    }
}

void QMObjectManager::HandleHuedEffect(QMNetMessageReceivePtr message)
{
    if (message != nullptr)
    {
        PlayEffect(ReadHuedEffect(*message));
    }
}

void QMObjectManager::HandleParticleEffect(QMNetMessageReceivePtr message)
{
    if (message != nullptr)
    {
        PlayEffect(ReadParticleEffect(*message));
    }
}

void QMObjectManager::HandleAnimation(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    const AnimationMessage m = ReadAnimationMessage(*message);
    const QMObjectPtr object = FindObject(MakeObjectId(m.serial, 0));
    if (object == nullptr || !object->IsMobile())
    {
        return;
    }
    const std::shared_ptr<IQMMobileAnimation> animation = object->GetMobileAnimation();
    if (animation == nullptr)
    {
        return;
    }
    if (const std::shared_ptr<const QMAnimationSequence> sequence = animation->GetAnimationSequence())
    {
        animation->PlayAction(sequence->MapSpellAction(m.action));
    }
}

void QMObjectManager::HandleNewAnimation(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    const NewAnimationMessage m = ReadNewAnimationMessage(*message);
    const QMObjectPtr object = FindObject(MakeObjectId(m.serial, 0));
    if (object == nullptr || !object->IsMobile() || object->CountsAsMobile())
    {
        return;
    }
    if (const std::shared_ptr<IQMMobileAnimation> animation = object->GetMobileAnimation())
    {
        animation->PlayNewAnimation(m.type, m.action, m.variant);
    }
}

void QMObjectManager::HandleDeath(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    const DeathMessage m = ReadDeathMessage(*message);
    const uint64_t mobileId = MakeObjectId(m.mobile, 0);
    SetCorpseOwner(MakeObjectId(m.corpse, 0), mobileId);
    const QMObjectPtr mobile = FindObject(mobileId);
    if (mobile == nullptr || !mobile->IsMobile())
    {
        return;
    }
    {
        CriticalSectionLock lock(m_corpseLock);
        m_justDied.insert(mobileId);
    }
    GetService<IObjectManagerUserActions>().OnTargetGone(mobileId);
    if (mobile->IsMobile() && !GetService<IObjectManagerGameSystems>().IsPartyMember(mobileId))
    {
        GetService<IObjectManagerUserActions>().CloseHealthBars(mobileId);
    }
    if (const std::shared_ptr<IQMMobileAnimation> animation = mobile->GetMobileAnimation())
    {
        animation->PlayDeath(m.variant);
    }
}

void QMObjectManager::HandleDeathScreen(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    uint8_t action = 0;
    message->ReadUInt8(action);
    if (action == kNoDeathAction)
    {
        return;
    }
    const QMObjectPtr player = GetPlayer();
    // Without a player or its equipment there is no backpack window to close.
    if (player != nullptr)
    {
        const auto equipment =
            std::dynamic_pointer_cast<QMObjectComponentEquipment>(player->GetComponent(kComponentEquipment));
        const uint64_t backpack =
            equipment != nullptr ? equipment->GetLayerItem(QMObjectComponentEquipment::kBackpackLayer) : 0;
        IContainerQueries* const containers = ServiceSlot<IContainerQueries>::GetInstalled();
        if (backpack != 0 && containers != nullptr)
        {
            containers->CloseContainerWindow(backpack);
        }
    }
    GetService<IWorldStateGumps>().CloseDisposableGumps();
    GetService<IWorldStateViewer>().StartFadeToDeath(player);
    GetService<IWorldStateAudio>().PlayMusic(kDeathMusic);
}

void QMObjectManager::HandleGlobalLight(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    uint8_t level = 0;
    message->ReadUInt8(level);
    float brightness = 0.0f;
    if (!GlobalLightBrightness(level, brightness))
    {
        return;
    }
    m_globalLight = brightness;
    GetService<IWorldStateViewer>().SetLightLevel(brightness);
}

void QMObjectManager::HandlePersonalLight(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    const PersonalLightMessage m = ReadPersonalLightMessage(*message);
    m_nightSight = m.level != 0 ? 1.0f : 0.0f;
    GetService<IWorldStateViewer>().SetNightSightLevel(m_nightSight);
}

void QMObjectManager::HandleWeather(QMNetMessageReceivePtr message)
{
    if (message == nullptr)
    {
        return;
    }
    const WeatherMessage m = ReadWeatherMessage(*message);
    if (m.type >= -1)
    {
        GetService<IWorldStateEffects>().SetWeather(m.type);
    }
}
