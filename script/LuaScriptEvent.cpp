// Script events: the values they carry to the script handlers.
#include "script/LuaScriptEvent.h"

#include <utility>

bool LuaScriptEvent::AddValue(LuaData value)
{
    if (m_valueCount >= kMaxValues)
    {
        return false;
    }
    m_values[m_valueCount++] = std::move(value);
    return true;
}
