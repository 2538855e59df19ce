// Starting and stopping a waypoint's effect in the game view on its followed object or on a
// placeholder object added to the loaded chunk of its place.
#include "game_ui/waypoints/WaypointGameView.h"

#include "effects/game/EffectRequests.h"
#include "game_ui/waypoints/QMWaypoint.h"
#include "render/components/QMObjectComponentEffects.h"
#include "world/data/QMWorldManager.h"
#include "world/data/WorldChunk.h"
#include "world/data/WorldCoordinates.h"
#include "world/definitions/IQMEffect.h"
#include "world/objects/IQMObject.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectCreateInfo.h"
#include "world/objects/QMObjectManager.h"

namespace qm_waypoints
{
namespace
{
// The placeholder's id is -2 as a 64-bit number: no server serial ever takes it.
constexpr uint32_t kPlaceholderIdWord = 0xFFFFFFFEu;
constexpr uint32_t kPlaceholderIdHighWord = 0xFFFFFFFFu;
constexpr int32_t kPlaceholderDirection = 8;

std::shared_ptr<IQMObject> BuildPlaceholder(const QMWaypoint& waypoint, uint32_t& chunkKey)
{
    QMWorldManager* world = GetWorldManager();
    QMObjectManager* objects = GetObjectManager();
    if (world == nullptr || objects == nullptr)
        return nullptr;
    const WaypointCell cell = waypoint.GetStoredCell();
    chunkKey = MakeChunkKey(cell.x, cell.y, waypoint.GetFacet());
    if (!world->IsChunkReady(chunkKey))
        return nullptr;
    QMObjectCreateInfo info(kPlaceholderIdWord, kPlaceholderIdHighWord, 0, true, 0, cell.x, cell.y, cell.z,
                            kPlaceholderDirection, true, false);
    return objects->BuildObject(info);
}

std::shared_ptr<IQMObjectEffects> EffectsOf(const std::shared_ptr<IQMObject>& carrier)
{
    if (!carrier->HasComponent(kComponentEffects))
    {
        auto component = std::make_shared<QMObjectComponentEffects>();
        if (component->Attach(carrier, nullptr))
            carrier->AddComponent(kComponentEffects, component);
    }
    return ComponentAs(carrier->GetComponent(kComponentEffects), &IQMObjectComponent::AsEffects);
}
} // namespace

std::shared_ptr<IQMEffect> StartWaypointGameViewEffect(const QMWaypoint& waypoint, uint32_t effectId)
{
    std::shared_ptr<IQMObject> carrier;
    uint32_t chunkKey = 0;
    const bool placeholder = waypoint.IsFixedPosition();
    if (placeholder)
        carrier = BuildPlaceholder(waypoint, chunkKey);
    else
        carrier = FindWorldObject(waypoint.GetObjectId());
    if (carrier == nullptr)
        return nullptr;
    const std::shared_ptr<IQMObjectEffects> effects = EffectsOf(carrier);
    if (effects == nullptr)
        return nullptr;
    std::shared_ptr<IQMEffect> effect;
    if (!CreateEffectById(effectId, carrier.get(), effect) || effect == nullptr)
        return nullptr;
    if (!effects->AddEffect(effect))
        return nullptr;
    effect->Start();
    if (placeholder)
    {
        // The chunk keeps the placeholder, and with it the effect, until the chunk goes.
        const WaypointCell cell = waypoint.GetStoredCell();
        if (QMWorldManager* world = GetWorldManager())
        {
            ChunkLockToken token;
            world->AddObjectToCell(chunkKey, cell.x, cell.y, token, carrier);
        }
    }
    return effect;
}

void StopWaypointGameViewEffect(const std::shared_ptr<IQMEffect>& effect)
{
    if (effect != nullptr)
        effect->Stop();
}
} // namespace qm_waypoints
