// An event carrying up to four script values, which a script handler receives as its arguments;
// the host raises one for every change of a bound variable that has a change-event id.
#pragma once

#include "ui/script/LuaData.h"

#include <cstdint>

class LuaScriptEvent
{
public:
    static constexpr int kMaxValues = 4;

    explicit LuaScriptEvent(uint32_t id) : m_id(id) {}
    virtual ~LuaScriptEvent() = default;

    uint32_t GetId() const { return m_id; }
    int GetValueCount() const { return m_valueCount; }
    const LuaData& GetValue(int i) const { return m_values[i]; }
    // False when the event already carries four values.
    bool AddValue(LuaData value);

private:
    uint32_t m_id;
    int m_valueCount = 0;
    LuaData m_values[kMaxValues];
};

// Where the host delivers its change events: the application's event processor, handed down.
class ILuaEventDispatcher
{
public:
    virtual ~ILuaEventDispatcher() = default;
    virtual void Dispatch(const LuaScriptEvent& event) = 0;
};
