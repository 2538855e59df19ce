// A stand-in for the player's circle of transparency, death and fade-to-death instances until
// those effects exist: inert instances that start, stop and count as finished once stopped; the
// hidden flag and the place an effects component gives them are kept and change nothing; no node,
// no pick node.
#pragma once

#include <memory>

class IQMEffect;

std::shared_ptr<IQMEffect> MakeInertPlayerEffect();
