// The instance dispatch by definition kind and the collection kinds' choices.
#include "effects/game/QMEffectPlayback.h"

#include "core/threads/MersenneTwister.h"
#include "core/threads/Timer.h"
#include "effects/game/ActiveEffects.h"
#include "effects/game/GameEffectsServices.h"
#include "effects/game/QMDeathEffect.h"
#include "effects/game/QMEarthquakeEffect.h"
#include "effects/game/QMEffectContainer.h"
#include "effects/game/QMFadeEffect.h"
#include "effects/game/QMFadeEffectDefinition.h"
#include "effects/game/QMHuedParticleEffectNif.h"
#include "effects/game/QMParticleEffectChaos.h"
#include "effects/game/QMParticleEffectNif.h"
#include "effects/game/QMProjectileEffect.h"
#include "effects/game/QMRainEffect.h"
#include "effects/game/QMSnowEffect.h"
#include "effects/game/QMSoundEffect.h"
#include "effects/game/QMStencilEffect.h"
#include "effects/game/QMTileEffect.h"
#include "render/components/QMPositionOffset.h"
#include "render/world/QMPlayerEffectDefinitions.h"
#include "world/definitions/IQMObjectDefinition.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/definitions/QMWorldEffectDefinitions.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectManagerServices.h"
#include "world/objects/ObjectTypes.h"

namespace
{
// Property ids of the property-flag choice that the object answers itself.
constexpr uint32_t kPropertyAmount = 2;
constexpr uint32_t kPropertyHeight = 3;
constexpr uint32_t kPropertyHue = 7;
constexpr uint32_t kPropertyDisplayGraphic = 8;
// The preference bits that an object's status flag can filter on its own.
constexpr uint32_t kStatusFilteredPreference = 1;
constexpr uint32_t kStatusFilterFlag = 0x80;

QMEffectPlayback g_playback;

// A leaf kind's instance: made, initialised, and handed back whatever the initialisation said.
template <typename Instance, typename Definition>
bool MakeLeaf(const Definition& definition, std::shared_ptr<IQMEffect>& effect)
{
    auto instance = std::make_shared<Instance>();
    const bool ok = instance->Initialize(definition);
    effect = instance;
    return ok;
}

template <typename Definition> const Definition* As(const IQMEffectDefinition& definition)
{
    return dynamic_cast<const Definition*>(&definition);
}

// A container of the instances of the list's children. A child that fails makes the whole call
// fail, but the others still play; a child that succeeds without an instance adds nothing. An
// empty list gives success and no container.
bool FillContainer(const QMEffectDefinitionList& children, IQMObject* object,
                   std::shared_ptr<IQMEffect>& effect)
{
    effect.reset();
    if (children.empty())
    {
        return true;
    }
    auto container = std::make_shared<QMEffectContainer>();
    bool result = container->Initialize(QMEffectContainerDefinition());
    for (const std::shared_ptr<IQMEffectDefinition>& child : children)
    {
        std::shared_ptr<IQMEffect> instance;
        if (child == nullptr || !child->CreateInstance(object, instance))
        {
            result = false;
            continue;
        }
        if (instance != nullptr)
        {
            container->AddEffect(instance);
        }
    }
    effect = container;
    return result;
}

// Success with no instance: the choice chose nothing.
bool Nothing(std::shared_ptr<IQMEffect>& effect)
{
    effect.reset();
    return true;
}

bool MakeParticle(const QMParticleEffectDefinition& definition, const IQMObject* object,
                  std::shared_ptr<IQMEffect>& effect)
{
    if (definition.IsParticleScript())
    {
        return MakeLeaf<QMParticleEffectChaos>(definition, effect);
    }
    if (definition.GetUseObjectHue() && object != nullptr && object->GetHue() != 0)
    {
        auto hued = std::make_shared<QMHuedParticleEffectNif>(*object);
        const bool ok = hued->Initialize(definition);
        effect = hued;
        return ok;
    }
    return MakeLeaf<QMParticleEffectNif>(definition, effect);
}

// A fade of the kind (a kind outside the curves finishes at its first update).
template <typename Fade>
bool MakeFade(int32_t kind, const IQMEffectDefinition& definition, std::shared_ptr<IQMEffect>& effect)
{
    auto fade = std::make_shared<Fade>();
    fade->SetKind(kind);
    const bool ok = fade->Initialize(definition);
    effect = fade;
    return ok;
}

bool ChooseRoundRobin(QMRoundRobinEffectCollection& definition, IQMObject* object,
                      std::shared_ptr<IQMEffect>& effect)
{
    if (definition.GetChildren().empty())
    {
        return Nothing(effect);
    }
    const std::shared_ptr<IQMEffectDefinition> child = definition.TakeNextChild();
    if (child == nullptr)
    {
        // A child whose record could not be read.
        effect.reset();
        return false;
    }
    return child->CreateInstance(object, effect);
}

bool ChooseRandom(const QMRandomEffectCollectionDefinition& definition, IQMObject* object,
                  std::shared_ptr<IQMEffect>& effect)
{
    if (definition.GetEntries().empty())
    {
        return Nothing(effect);
    }
    const auto draw = static_cast<float>(GetRandom().Rand() * 100.0);
    const int32_t chosen = definition.ChooseEntry(draw);
    if (chosen < 0)
    {
        return Nothing(effect);
    }
    return FillContainer(definition.GetEntries()[static_cast<size_t>(chosen)].list, object, effect);
}

bool ChooseLevelOfDetail(const QMEffectLODDefinition& definition, IQMObject* object,
                         std::shared_ptr<IQMEffect>& effect)
{
    const QMEffectDefinitionList* const list =
        definition.FindListForLevel(GetService<IGameEffectsSettings>().GetParticleDetailLevel());
    if (list == nullptr)
    {
        return Nothing(effect);
    }
    return FillContainer(*list, object, effect);
}

uint32_t ReadObjectProperty(const IQMObject& object, uint32_t propertyId)
{
    switch (propertyId)
    {
    case kPropertyAmount:
        return object.GetStackAmount();
    case kPropertyHeight:
        return static_cast<uint32_t>(object.GetHeight());
    case kPropertyHue:
        return object.GetHue();
    case kPropertyDisplayGraphic:
        return object.GetDisplayGraphic();
    default:
        break;
    }
    if (propertyId > 0xFF)
    {
        return 0;
    }
    const std::shared_ptr<const IQMObjectDefinition> objectDefinition =
        GetService<IObjectManagerDefinitions>().GetObjectDefinition(object.GetType());
    return objectDefinition != nullptr ? objectDefinition->GetProperty(static_cast<uint8_t>(propertyId)) : 0;
}

bool ChooseByPropertyFlag(const QMEffectPropertyFlagDefinition& definition, IQMObject* object,
                          std::shared_ptr<IQMEffect>& effect)
{
    const QMEffectDefinitionList* list = nullptr;
    if (definition.GetMode())
    {
        list = object != nullptr
                   ? definition.SelectList(0, ReadObjectProperty(*object, definition.GetSelector()))
                   : &definition.GetDefaultList();
    }
    else
    {
        list = definition.SelectList(object != nullptr ? object->GetFlags() : 0, 0);
    }
    if (list == nullptr)
    {
        return Nothing(effect);
    }
    return FillContainer(*list, object, effect);
}

bool ChooseAfterWait(QMWaitCollectionDefinition& definition, IQMObject* object,
                     std::shared_ptr<IQMEffect>& effect)
{
    if (definition.GetList().empty())
    {
        return Nothing(effect);
    }
    const auto now = static_cast<uint32_t>(GetTimeMs());
    if (now < definition.GetNextDueTime())
    {
        return Nothing(effect);
    }
    definition.ComputeNextDueTime();
    return FillContainer(definition.GetList(), object, effect);
}

bool ChooseByPreference(const QMUserPrefEffectFilterDefinition& definition, IQMObject* object,
                        std::shared_ptr<IQMEffect>& effect)
{
    if (definition.GetList().empty())
    {
        return Nothing(effect);
    }
    const uint32_t bits = definition.GetMask();
    const uint32_t filter = GetService<IGameEffectsSettings>().GetEffectsFilter();
    const bool filtered =
        (bits & filter) == bits || (bits == kStatusFilteredPreference && object != nullptr &&
                                    (object->GetStatusFlags() & kStatusFilterFlag) != 0);
    if (filtered)
    {
        return Nothing(effect);
    }
    return FillContainer(definition.GetList(), object, effect);
}
} // namespace

bool QMEffectPlayback::CreateInstance(IQMEffectDefinition& definition, IQMObject* object,
                                      std::shared_ptr<IQMEffect>& effect)
{
    effect.reset();
    switch (definition.GetType())
    {
    case kEffectKindParticle:
        if (const auto* particle = As<QMParticleEffectDefinition>(definition))
        {
            return MakeParticle(*particle, object, effect);
        }
        break;
    case kEffectKindSound:
        if (const auto* sound = As<QMSoundEffectDefinition>(definition))
        {
            return MakeLeaf<QMSoundEffect>(*sound, effect);
        }
        break;
    case kEffectKindPositionOffset:
        if (const auto* offsets = As<QMPositionOffsetDefinition>(definition))
        {
            return MakeLeaf<QMPositionOffset>(*offsets, effect);
        }
        break;
    case kEffectKindContainer:
        if (const auto* container = As<QMEffectContainerDefinition>(definition))
        {
            return MakeLeaf<QMEffectContainer>(*container, effect);
        }
        break;
    case kEffectKindCollection:
        if (const auto* collection = As<QMEffectCollectionDefinition>(definition))
        {
            return FillContainer(collection->GetChildren(), object, effect);
        }
        break;
    case kEffectKindRoundRobin:
        if (auto* robin = dynamic_cast<QMRoundRobinEffectCollection*>(&definition))
        {
            return ChooseRoundRobin(*robin, object, effect);
        }
        break;
    case kEffectKindRandomCollection:
        if (const auto* random = As<QMRandomEffectCollectionDefinition>(definition))
        {
            return ChooseRandom(*random, object, effect);
        }
        break;
    case kEffectKindLevelOfDetail:
        if (const auto* levels = As<QMEffectLODDefinition>(definition))
        {
            return ChooseLevelOfDetail(*levels, object, effect);
        }
        break;
    case kEffectKindPropertyFlag:
        if (const auto* flag = As<QMEffectPropertyFlagDefinition>(definition))
        {
            return ChooseByPropertyFlag(*flag, object, effect);
        }
        break;
    case kEffectKindWait:
        if (auto* wait = dynamic_cast<QMWaitCollectionDefinition*>(&definition))
        {
            return ChooseAfterWait(*wait, object, effect);
        }
        break;
    case kEffectKindUserPreferenceFilter:
        if (const auto* preference = As<QMUserPrefEffectFilterDefinition>(definition))
        {
            return ChooseByPreference(*preference, object, effect);
        }
        break;
    case kEffectKindProjectile:
        if (const auto* projectile = As<QMProjectileEffectDefinition>(definition))
        {
            return MakeLeaf<QMProjectileEffect>(*projectile, effect);
        }
        break;
    case kEffectKindTile:
        if (const auto* tile = As<QMTileEffectDefinition>(definition))
        {
            return MakeLeaf<QMTileEffect>(tile, effect);
        }
        break;
    case kEffectKindRain:
        if (const auto* rain = As<QMRainEffectDefinition>(definition))
        {
            return MakeLeaf<QMRainEffect>(*rain, effect);
        }
        break;
    case kEffectKindSnow:
        if (const auto* snow = As<QMSnowEffectDefinition>(definition))
        {
            return MakeLeaf<QMSnowEffect>(*snow, effect);
        }
        break;
    case kEffectKindEarthquake:
        if (const auto* earthquake = As<QMEarthquakeEffectDefinition>(definition))
        {
            return MakeLeaf<QMEarthquakeEffect>(*earthquake, effect);
        }
        break;
    case kEffectKindStencil:
        return MakeLeaf<QMStencilEffect>(definition, effect);
    case kEffectKindDeath:
        return MakeLeaf<QMDeathEffect>(definition, effect);
    case kEffectKindFade:
        if (As<QMFadeToDeathEffectDefinition>(definition) != nullptr)
        {
            return MakeFade<QMFadeToDeathEffect>(0, definition, effect);
        }
        if (const auto* fade = As<QMFadeEffectDefinition>(definition))
        {
            return MakeFade<QMFadeEffect>(fade->GetFadeKind(), definition, effect);
        }
        break;
    default:
        break;
    }
    // A kind whose instances do not exist yet, or a definition of another class under a kind.
    return false;
}

bool QMEffectPlayback::Apply(IQMEffectDefinition& definition, IQMObject* object)
{
    if (object == nullptr || !object->HasComponent(kComponentEffects))
    {
        return false;
    }
    std::shared_ptr<IQMEffect> effect;
    if (!CreateAndRegisterEffect(definition, object, effect))
    {
        return false;
    }
    if (effect == nullptr)
    {
        return true;
    }
    const auto component =
        std::dynamic_pointer_cast<IQMObjectEffects>(object->GetComponent(kComponentEffects));
    // The link places the effect at the object's anchor and cell.
    if (component == nullptr || !component->AddEffect(effect))
    {
        return false;
    }
    effect->Start();
    return true;
}

void InstallEffectPlayback()
{
    ServiceSlot<IQMEffectPlayback>::Install(&g_playback);
}

void RemoveEffectPlayback()
{
    ServiceSlot<IQMEffectPlayback>::Remove(&g_playback);
}
