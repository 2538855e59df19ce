// One client frame of the running interface over the player movement world, against a shard:
// the network first, then the interface and the movement with the real time since the last frame.
#pragma once

#include "game_ui/interface/GameInterface.h"
#include "net/core/NetworkService.h"
#include "tests/support/RunFrames.h"
#include "tests/support/world/PlayerMovementWorld.h"

inline void InterfaceWalkFrame(ScopedPlayerMovementWorld& world, qm::test::FrameClock& clock)
{
    GetNetworkService()->Poll();
    const float seconds = clock.Next();
    qm_interface::UpdateInterface(seconds);
    world.scope.movement->Update(seconds);
}
