// Saving a script variable as Lua text (saved UI state): an assignment of its current value with
// nested table constructors, preceded by the creation of any missing tables of its path.
#include "script/LuaScriptHost.h"

#include "script/LuaTextConvert.h"
#include "script/LuaWideString.h"

#include <lua.h>

#include <cmath>
#include <cstdio>
#include <set>

namespace
{
constexpr int kMaxSaveDepth = 64;

void AppendQuoted(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text)
    {
        const auto u = static_cast<unsigned char>(c);
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (u < 0x20 || u == 0x7F)
            {
                char escaped[8];
                std::snprintf(escaped, sizeof(escaped), "\\%03u", static_cast<unsigned>(u));
                out += escaped;
            }
            else
            {
                out += c;
            }
            break;
        }
    }
    out += '"';
}

bool IsIdentifier(std::string_view text)
{
    static const std::set<std::string_view> keywords = {
        "and",   "break", "do",  "else", "elseif", "end",    "false", "for",  "function", "if",   "in",
        "local", "nil",   "not", "or",   "repeat", "return", "then",  "true", "until",    "while"};
    if (text.empty() || keywords.count(text) != 0 || (text[0] >= '0' && text[0] <= '9'))
    {
        return false;
    }
    for (const char c : text)
    {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
        {
            return false;
        }
    }
    return true;
}

void AppendNumber(std::string& out, double value)
{
    if (std::isnan(value))
    {
        out += "(0/0)";
    }
    else if (std::isinf(value))
    {
        out += value > 0 ? "math.huge" : "(-math.huge)";
    }
    else
    {
        char text[40];
        std::snprintf(text, sizeof(text), "%.17g", value);
        out += text;
    }
}

// Appends the value at the index; false for values that cannot be written back (functions,
// threads, foreign userdata, cycles).
bool AppendValue(lua_State* state, int index, std::string& out, int depth, std::set<const void*>& open)
{
    const int absolute = index > 0 ? index : lua_gettop(state) + index + 1;
    std::u16string_view wide;
    switch (lua_type(state, absolute))
    {
    case LUA_TNIL:
        out += "nil";
        return true;
    case LUA_TBOOLEAN:
        out += lua_toboolean(state, absolute) != 0 ? "true" : "false";
        return true;
    case LUA_TNUMBER:
        AppendNumber(out, static_cast<double>(lua_tonumber(state, absolute)));
        return true;
    case LUA_TSTRING:
    {
        size_t length = 0;
        const char* text = lua_tolstring(state, absolute, &length);
        AppendQuoted(out, {text, length});
        return true;
    }
    case LUA_TUSERDATA:
        if (!LuaWideString::Get(state, absolute, &wide))
        {
            return false;
        }
        out += "towstring(";
        AppendQuoted(out, LuaWideToUtf8(wide));
        out += ")";
        return true;
    case LUA_TTABLE:
        break;
    default:
        return false;
    }
    const void* identity = lua_topointer(state, absolute);
    if (depth >= kMaxSaveDepth || open.count(identity) != 0)
    {
        return false;
    }
    open.insert(identity);
    out += "{";
    lua_pushnil(state);
    while (lua_next(state, absolute) != 0)
    {
        std::string entry;
        bool keyOk = true;
        if (lua_type(state, -2) == LUA_TSTRING)
        {
            size_t length = 0;
            const char* key = lua_tolstring(state, -2, &length);
            if (IsIdentifier({key, length}))
            {
                entry.assign(key, length);
            }
            else
            {
                entry = "[";
                AppendQuoted(entry, {key, length});
                entry += "]";
            }
        }
        else
        {
            entry = "[";
            keyOk = lua_type(state, -2) != LUA_TTABLE && AppendValue(state, -2, entry, depth + 1, open);
            entry += "]";
        }
        entry += " = ";
        if (keyOk && AppendValue(state, -1, entry, depth + 1, open))
        {
            out += entry;
            out += ", ";
        }
        lua_pop(state, 1);
    }
    out += "}";
    open.erase(identity);
    return true;
}
} // namespace

bool LuaScriptHost::SaveVariable(const char* dottedName, const char* fileName, bool append)
{
    LuaVariablePath path;
    if (m_state == nullptr || fileName == nullptr || !MakeVariablePath(0, path, dottedName) ||
        path.count == 0)
    {
        return false;
    }
    // The path's parts as Lua accessors: Name, .Name, ["odd name"], [3].
    std::vector<std::string> accessors;
    for (uint16_t i = 0; i < path.count; ++i)
    {
        std::string accessor;
        if (path.IsIndex(i))
        {
            accessor = "[" + std::to_string(path.GetIndex(i)) + "]";
        }
        else
        {
            const std::string_view name = m_names.GetName(path.components[i]);
            if (IsIdentifier(name))
            {
                accessor = (i == 0 ? "" : ".") + std::string(name);
            }
            else
            {
                accessor = i == 0 ? "_G[" : "[";
                AppendQuoted(accessor, name);
                accessor += "]";
            }
        }
        accessors.push_back(std::move(accessor));
    }
    if (path.IsIndex(0))
    {
        accessors[0] = "_G" + accessors[0];
    }

    std::string text;
    std::string prefix;
    for (uint16_t i = 0; i + 1 < path.count; ++i)
    {
        prefix += accessors[i];
        text += "if " + prefix + " == nil then " + prefix + " = {} end\n";
    }
    prefix += accessors[path.count - 1];
    text += prefix + " = ";
    if (PushParentAndKey(m_state, path, false))
    {
        lua_rawget(m_state, -2);
        std::set<const void*> open;
        std::string value;
        text += AppendValue(m_state, -1, value, 0, open) ? value : "nil";
        lua_pop(m_state, 2);
    }
    else
    {
        text += "nil";
    }
    text += "\n";

    FILE* file = std::fopen(fileName, append ? "ab" : "wb");
    if (file == nullptr)
    {
        PostMessage(kMessageError, "Could not open %s to save %s", fileName, dottedName);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
