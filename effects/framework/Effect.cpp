// The effect node's engine type and its construction as an empty node.
#include "effects/framework/Effect.h"

NiImplementRTTI(Effect, NiNode);

Effect::Effect() : NiNode(0) {}

Effect::~Effect() = default;
