// Calling script functions by name on behalf of windows, mods and the interface.
#include "script/LuaScript.h"

#include "script/LuaScriptHost.h"
#include "script/LuaTextConvert.h"

#include <cstdio>

namespace
{
std::string DescribeArgument(const LuaData& value)
{
    char number[40];
    switch (value.GetType())
    {
    case LuaData::kNumber:
        std::snprintf(number, sizeof(number), "%.14g", value.GetNumber());
        return number;
    case LuaData::kBoolean:
        return value.GetBoolean() ? "true" : "false";
    case LuaData::kString:
    case LuaData::kUnownedString:
        return "\"" + std::string(value.GetString()) + "\"";
    case LuaData::kWString:
    case LuaData::kUnownedWString:
        return "L\"" + LuaWideToUtf8(value.GetWString()) + "\"";
    default:
        return LuaData::TypeName(value.GetType());
    }
}
} // namespace

bool LuaScript::CallIfValid(const LuaScript* script, LuaScriptHost& host, bool logCall,
                            std::span<const LuaData> arguments)
{
    if (script == nullptr || host.GetState() == nullptr)
    {
        return false;
    }
    if (logCall)
    {
        std::string call = script->m_name + "(";
        for (size_t i = 0; i < arguments.size(); ++i)
        {
            call += (i > 0 ? ", " : "") + DescribeArgument(arguments[i]);
        }
        call += ")";
        host.PostMessage(LuaScriptHost::kMessageFunction, "%s", call.c_str());
    }
    std::string error;
    if (!host.CallFunction(script->m_name.c_str(), arguments, &error))
    {
        host.PostMessage(LuaScriptHost::kMessageError, "Error calling Lua function %s: %s",
                         script->m_name.c_str(), error.c_str());
        return false;
    }
    return true;
}
