// An event whose id is fixed by its type: BaseEvent<category, number>, a script event that can
// carry up to four script values. Concrete event classes derive from it.
#pragma once

#include "core/events/Event.h"
#include "script/LuaScriptEvent.h"

template <uint16_t Category, uint16_t Number> class BaseEvent : public LuaScriptEvent
{
public:
    static constexpr uint32_t kId = MakeEventId(Category, Number);

    BaseEvent() : LuaScriptEvent(kId) {}
};
