// The one seam for the client's process-wide services: a lower level that has to reach a higher
// one declares a small interface, and the level above installs its implementation in the
// interface's slot (`ServiceSlot<I>::Install`); callers ask `GetService<I>()`, which answers the
// interface's default until then, and tests replace a service for a scope with `ScopedService<I>`.
// The template itself sits in the platform layer, whose own services use it too.
#pragma once

#include "platform/ServiceSlot.h"
