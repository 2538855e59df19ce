// Effects by definition id, at a cell, and the server's effect requests.
#include "effects/game/EffectRequests.h"

#include "effects/game/ActiveEffects.h"
#include "effects/game/EffectObjects.h"
#include "effects/game/EffectPlacement.h"
#include "effects/game/GameEffectsServices.h"
#include "effects/game/QMEffectContainer.h"
#include "effects/game/QMFadeEffectDefinition.h"
#include "render/world/WorldViewerServices.h"
#include "world/definitions/BinaryQMEffectDefinitionCollection.h"
#include "world/definitions/IQMEffect.h"
#include "world/definitions/QMEffectDefinitions.h"
#include "world/definitions/QMWorldEffectDefinitions.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectTypes.h"
#include "world/objects/QMEffectRequest.h"

#include <cstdio>

namespace
{
enum RequestType : uint8_t
{
    kRequestMoving = 0,
    kRequestLightning = 1,
    kRequestAtLocation = 2,
    kRequestOnObject = 3,
    kRequestScreenFade = 4,
};

constexpr uint16_t kTileEffectNumber = 0;
constexpr uint16_t kRefusedEffectNumber = 9501;
constexpr uint16_t kMarkedTileEffectNumber = 9502;

std::shared_ptr<IQMEffectDefinitionCollection> FindCollection(uint32_t id)
{
    IGameEffectsWorld& world = GetService<IGameEffectsWorld>();
    std::shared_ptr<IQMEffectDefinitionCollection> collection = world.GetEffectCollection(id);
    if (collection != nullptr)
    {
        return collection;
    }
    char text[64];
    std::snprintf(text, sizeof(text), "Missing Effect Definition %d\n", static_cast<int32_t>(id));
    GetService<IWorldViewerShell>().DebugPrint(text);
    return id != 0 ? world.GetEffectCollection(0) : nullptr;
}

// Links an effect that plays on an object to the object's effects component; without one it
// plays on from the active-effect list alone.
void LinkToObject(const std::shared_ptr<IQMEffect>& effect, IQMObject& object)
{
    if (!object.HasComponent(kComponentEffects))
    {
        return;
    }
    if (const auto component =
            std::dynamic_pointer_cast<IQMObjectEffects>(object.GetComponent(kComponentEffects)))
    {
        component->AddEffect(effect);
    }
}

int32_t RequestHue(const QMEffectRequest& request)
{
    return request.hue != 0 ? static_cast<int32_t>(request.hue + 1u) : 0;
}

bool PlayMovingEffect(const QMEffectRequest& request)
{
    if (IsEffectFiltered(request.sourceId, false) && IsEffectFiltered(request.targetId, false))
    {
        return false;
    }
    QMProjectileEffectDefinition definition;
    definition.sourceX = request.sourceX;
    definition.sourceY = request.sourceY;
    definition.sourceZ = request.sourceZ;
    definition.targetX = request.targetX;
    definition.targetY = request.targetY;
    definition.targetZ = request.targetZ;
    definition.speed = request.speed > 0 ? static_cast<float>(request.speed) : 1.0f;
    definition.graphic = request.graphic;
    definition.hue = RequestHue(request);
    definition.targetId = request.targetId;
    definition.sourceId = request.sourceId;
    definition.explode = (request.flags & 1u) != 0;
    definition.returnTrip = (request.flags & 2u) != 0;
    definition.explosionEffect = request.explosionEffect;
    definition.explosionSound = request.explosionSound;
    definition.renderMode = static_cast<int32_t>(request.renderMode);
    definition.effectMarker = request.effectNumber == kMarkedTileEffectNumber;
    return CreateRegisterAndStartEffect(definition);
}

bool PlayTileEffect(const QMEffectRequest& request, IQMObject* source)
{
    QMTileEffectDefinition definition;
    definition.graphic = request.graphic;
    definition.hue = RequestHue(request);
    definition.x = request.sourceX;
    definition.y = request.sourceY;
    definition.z = request.sourceZ;
    definition.count = request.duration;
    definition.effectMarker = request.effectNumber == kMarkedTileEffectNumber;
    definition.onObject = request.type == kRequestOnObject;
    definition.renderMode = static_cast<int32_t>(request.renderMode);
    std::shared_ptr<IQMEffect> effect;
    if (!CreateAndRegisterEffect(definition, nullptr, effect))
    {
        return false;
    }
    if (effect == nullptr)
    {
        return true;
    }
    effect->Start();
    if (request.type == kRequestOnObject)
    {
        effect->SetDrawSequence(kEffectObjectDrawSequence);
        if (source != nullptr)
        {
            LinkToObject(effect, *source);
        }
    }
    return true;
}

bool PlayDefinitionRequest(const QMEffectRequest& request)
{
    const bool atLocation = request.type == kRequestAtLocation;
    const std::shared_ptr<IQMObject> source = GetService<IGameEffectsWorld>().FindObject(request.sourceId);
    if (!atLocation && source == nullptr)
    {
        return false;
    }
    if (IsEffectFiltered(request.sourceId, atLocation))
    {
        return false;
    }
    switch (request.effectNumber)
    {
    case kRefusedEffectNumber:
        return false;
    case kTileEffectNumber:
    case kMarkedTileEffectNumber:
        // Graphic 0 shows nothing.
        return request.graphic == 0 || PlayTileEffect(request, source.get());
    default:
        break;
    }
    std::shared_ptr<IQMEffect> effect;
    const int32_t count = atLocation ? request.duration : 0;
    const bool ok = CreateEffectAt(request.effectNumber - 1u, request.sourceX, request.sourceY,
                                   request.sourceZ, count, effect);
    if (!atLocation && effect != nullptr)
    {
        LinkToObject(effect, *source);
    }
    return ok;
}
} // namespace

bool CreateEffectById(uint32_t id, IQMObject* object, std::shared_ptr<IQMEffect>& effect)
{
    effect.reset();
    const std::shared_ptr<IQMEffectDefinitionCollection> collection = FindCollection(id);
    if (collection == nullptr)
    {
        return false;
    }
    const uint32_t count = collection->GetDefinitionCount();
    if (count == 1)
    {
        // An entry that could not be read is never played.
        const std::shared_ptr<IQMEffectDefinition> definition = collection->GetDefinition(0);
        return definition != nullptr && CreateAndRegisterEffect(*definition, object, effect);
    }
    QMEffectContainerDefinition containerDefinition;
    bool result = CreateAndRegisterEffect(containerDefinition, object, effect);
    const auto container = std::dynamic_pointer_cast<QMEffectContainer>(effect);
    for (uint32_t index = 0; index < count; ++index)
    {
        const std::shared_ptr<IQMEffectDefinition> definition = collection->GetDefinition(index);
        std::shared_ptr<IQMEffect> instance;
        if (definition == nullptr || !definition->CreateInstance(object, instance))
        {
            result = false;
            continue;
        }
        if (instance != nullptr && container != nullptr)
        {
            container->AddEffect(instance);
        }
    }
    return result;
}

bool CreateEffectAt(uint32_t id, int32_t x, int32_t y, int32_t z, int32_t count,
                    std::shared_ptr<IQMEffect>& effect)
{
    const bool ok = CreateEffectById(id, nullptr, effect);
    // A container registered before its failing child must not sit unstarted at the origin.
    if (effect == nullptr)
    {
        return ok;
    }
    effect->SetPosition(
        EffectCellToWorld(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)));
    if (count > 0)
    {
        effect->SetUpdateLimit(count);
    }
    effect->Start();
    return ok;
}

bool IsEffectFiltered(uint32_t id, bool atLocation)
{
    IGameEffectsWorld& world = GetService<IGameEffectsWorld>();
    const auto ownOrTargeted = [&]
    {
        return uint64_t{id} == world.GetPlayerId() || atLocation ||
               id == GetService<IGameEffectsTargeting>().GetCurrentTargetId();
    };
    switch (GetService<IGameEffectsSettings>().GetParticleFilter())
    {
    case 0:
        return true;
    case 1:
        return !ownOrTargeted();
    case 2:
        return !(world.IsInParty(id) || ownOrTargeted());
    case 3:
        return false;
    case 4:
        return atLocation;
    default:
        return true;
    }
}

namespace
{
// A fade of the request's kind (its graphic) on the player, started at once.
bool PlayScreenFade(const QMEffectRequest& request)
{
    if (IsEffectFiltered(request.sourceId, false))
    {
        return false;
    }
    IGameEffectsWorld& world = GetService<IGameEffectsWorld>();
    const std::shared_ptr<IQMObject> player = world.FindObject(static_cast<uint32_t>(world.GetPlayerId()));
    QMFadeEffectDefinition definition(static_cast<int32_t>(request.graphic));
    std::shared_ptr<IQMEffect> effect;
    if (!CreateAndRegisterEffect(definition, player.get(), effect))
    {
        return false;
    }
    if (effect != nullptr)
    {
        effect->Start();
    }
    return true;
}
} // namespace

bool PlayServerEffect(const QMEffectRequest& request)
{
    switch (request.type)
    {
    case kRequestLightning:
    {
        if (IsEffectFiltered(request.sourceId, false))
        {
            return false;
        }
        std::shared_ptr<IQMEffect> effect;
        return CreateEffectAt(kLightningEffectId, request.sourceX, request.sourceY, request.sourceZ, 0,
                              effect);
    }
    case kRequestAtLocation:
    case kRequestOnObject:
        return PlayDefinitionRequest(request);
    case kRequestScreenFade:
        return PlayScreenFade(request);
    case kRequestMoving:
        return PlayMovingEffect(request);
    default:
        return false;
    }
}
