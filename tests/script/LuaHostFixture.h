// A script host with an open state, its messages and change events captured, and a helper that
// evaluates a Lua expression to a printable text.
#pragma once

#include "script/LuaScriptEvent.h"
#include "script/LuaScriptHost.h"
#include "script/LuaTextConvert.h"
#include "script/LuaWideString.h"

#include <gtest/gtest.h>
#include <lauxlib.h>
#include <lua.h>

#include <string>
#include <vector>

struct CapturedMessage
{
    int kind;
    std::string text;
};

class RecordingDispatcher : public ILuaEventDispatcher
{
public:
    void Dispatch(LuaScriptEvent& event) override
    {
        ids.push_back(event.GetId());
        values.push_back(event.GetValueCount() > 0 ? event.GetValue(0) : LuaData());
    }
    std::vector<uint32_t> ids;
    std::vector<LuaData> values;
};

class LuaHostFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.SetMessageSink(
            [this](int kind, std::string_view text) {
                messages.push_back({kind, std::string(text)});
            });
        host.SetEventDispatcher(&events);
        ASSERT_TRUE(host.OpenState());
    }

    LuaVariablePath Path(const char* name)
    {
        LuaVariablePath path;
        EXPECT_TRUE(host.MakeVariablePath(0, path, name)) << name;
        return path;
    }

    bool Run(const std::string& code) { return host.RunString(code.data(), code.size(), "test"); }

    // The value of a Lua expression: numbers with %.17g, strings as they are, wide strings as
    // w"<utf-8>", booleans and nil by name, other kinds by their type name.
    std::string Eval(const std::string& expression)
    {
        lua_State* state = host.GetState();
        if (!Run("__result = " + expression))
        {
            return "<error: " + (messages.empty() ? std::string() : messages.back().text) + ">";
        }
        lua_getglobal(state, "__result");
        std::string text;
        std::u16string_view wide;
        switch (lua_type(state, -1))
        {
        case LUA_TNIL:
            text = "nil";
            break;
        case LUA_TBOOLEAN:
            text = lua_toboolean(state, -1) ? "true" : "false";
            break;
        case LUA_TNUMBER:
        {
            char number[40];
            std::snprintf(number, sizeof(number), "%.17g", static_cast<double>(lua_tonumber(state, -1)));
            text = number;
            break;
        }
        case LUA_TSTRING:
            text = lua_tostring(state, -1);
            break;
        default:
            if (LuaWideString::Get(state, -1, &wide))
            {
                text = "w\"" + LuaWideToUtf8(wide) + "\"";
            }
            else
            {
                text = luaL_typename(state, -1);
            }
            break;
        }
        lua_pop(state, 1);
        return text;
    }

    bool HasMessageContaining(std::string_view part) const
    {
        for (const CapturedMessage& message : messages)
        {
            if (message.text.find(part) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }

    LuaScriptHost host;
    RecordingDispatcher events;
    std::vector<CapturedMessage> messages;
};
