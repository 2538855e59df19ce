// An event whose id is fixed by its type: BaseEvent<category, number>. Concrete event classes
// derive from it. Script values ride on the script host's event type once that exists; until
// then a BaseEvent carries only its id.
#pragma once

#include "app/shell/Event.h"

template <uint16_t Category, uint16_t Number> class BaseEvent : public Event
{
public:
    static constexpr uint32_t kId = MakeEventId(Category, Number);

    BaseEvent() : Event(kId) {}
};
