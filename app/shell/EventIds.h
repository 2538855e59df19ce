// Ids of the events the application shell posts on the application's event processor.
#pragma once

#include "app/shell/BaseEvent.h"

#include <cstdint>

// "SystemData.Events.RESOLUTION_CHANGED": the display mode was applied.
constexpr uint32_t kEventResolutionChanged = MakeEventId(2, 29); // 0x2001D
// The display was changed, or the application was activated (no script name).
constexpr uint32_t kEventDisplayChanged = MakeEventId(2, 30); // 0x2001E
// The application lost the foreground (no script name).
constexpr uint32_t kEventAppDeactivated = MakeEventId(2, 40); // 0x20028
// The application came to the foreground, after kEventDisplayChanged (no script name).
constexpr uint32_t kEventAppActivated = MakeEventId(2, 41); // 0x20029

// The script event posted when the display mode was applied; it carries no values.
using ResolutionChangedEvent = BaseEvent<2, 29>;
