// A reference to the Lua function at a variable path, looked up at every call, so that scripts
// may replace the function after the reference was made.
#pragma once

#include "script/LuaData.h"

#include <span>
#include <string>

class LuaScriptHost;

class LuaScript
{
public:
    explicit LuaScript(std::string dottedName) : m_name(std::move(dottedName)) {}

    const std::string& GetName() const { return m_name; }

    // Calls the function with the arguments. With logging, posts the name and arguments as a
    // function message; a missing function, a non-function or an error is posted as an error.
    // False when nothing was called (no script, no state, no function) or the call failed.
    static bool CallIfValid(const LuaScript* script, LuaScriptHost& host, bool logCall,
                            std::span<const LuaData> arguments);

private:
    std::string m_name;
};
