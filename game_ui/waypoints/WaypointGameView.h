// The game-view effect of a shown waypoint: made by its effect id on the object the waypoint
// follows, or on a placeholder object standing at its place once that place's chunk is loaded.
#pragma once

#include <cstdint>
#include <memory>

class IQMEffect;

namespace qm_waypoints
{
class QMWaypoint;

// The started effect, held by the carrier's effects component; null when there is no carrier
// (no followed object, no world, the chunk not loaded) or no effect could be made or added.
std::shared_ptr<IQMEffect> StartWaypointGameViewEffect(const QMWaypoint& waypoint, uint32_t effectId);
void StopWaypointGameViewEffect(const std::shared_ptr<IQMEffect>& effect);
} // namespace qm_waypoints
