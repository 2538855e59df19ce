// An event carrying up to four script values, which a script handler receives as its arguments;
// the host raises one for every change of a bound variable that has a change-event id.
#pragma once

#include "core/events/Event.h"
#include "script/LuaData.h"

#include <cstdint>

class LuaScriptEvent : public Event
{
public:
    static constexpr int kMaxValues = 4;

    explicit LuaScriptEvent(uint32_t id) : Event(id) {}

    int GetValueCount() const { return m_valueCount; }
    const LuaData& GetValue(int i) const { return m_values[i]; }
    // False when the event already carries four values.
    bool AddValue(LuaData value);

private:
    int m_valueCount = 0;
    LuaData m_values[kMaxValues];
};

// Where the host delivers its change events: the application's event processor, handed down.
class ILuaEventDispatcher
{
public:
    virtual ~ILuaEventDispatcher() = default;
    virtual void Dispatch(LuaScriptEvent& event) = 0;
};
