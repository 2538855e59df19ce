// Script values: ownership of the payloads and the moves between C++ and the Lua stack.
#include "script/LuaData.h"

#include "script/LuaObject.h"
#include "script/LuaWideString.h"

#include <lua.h>

#include <cstring>
#include <utility>

LuaData::LuaData(Type presetType)
{
    Preset(presetType);
}

LuaData::LuaData(const LuaData& other)
{
    CopyFrom(other);
}

LuaData::LuaData(LuaData&& other) noexcept
{
    m_type = other.m_type;
    m_boolean = other.m_boolean;
    m_length = other.m_length;
    std::memcpy(static_cast<void*>(&m_number), static_cast<const void*>(&other.m_number), sizeof(m_number));
    other.m_type = kNil;
    other.m_number = 0.0;
}

LuaData& LuaData::operator=(const LuaData& other)
{
    if (this != &other)
    {
        Release();
        CopyFrom(other);
    }
    return *this;
}

LuaData& LuaData::operator=(LuaData&& other) noexcept
{
    if (this != &other)
    {
        Release();
        m_type = other.m_type;
        m_boolean = other.m_boolean;
        m_length = other.m_length;
        std::memcpy(static_cast<void*>(&m_number), static_cast<const void*>(&other.m_number),
                    sizeof(m_number));
        other.m_type = kNil;
        other.m_number = 0.0;
    }
    return *this;
}

LuaData::~LuaData()
{
    Release();
}

void LuaData::Release()
{
    switch (m_type)
    {
    case kString:
        delete m_string;
        break;
    case kWString:
        delete m_wstring;
        break;
    case kNumberTable:
        delete m_numbers;
        break;
    case kWStringTable:
        delete m_wstrings;
        break;
    case kStringTable:
        delete m_strings;
        break;
    case kBooleanTable:
        delete m_booleans;
        break;
    default:
        break;
    }
    m_type = kNil;
    m_boolean = false;
    m_length = 0;
    m_number = 0.0;
}

void LuaData::CopyFrom(const LuaData& other)
{
    m_type = other.m_type;
    m_boolean = other.m_boolean;
    m_length = other.m_length;
    switch (other.m_type)
    {
    case kString:
        m_string = new std::string(*other.m_string);
        break;
    case kWString:
        m_wstring = new std::u16string(*other.m_wstring);
        break;
    case kNumberTable:
        m_numbers = new std::vector<double>(*other.m_numbers);
        break;
    case kWStringTable:
        m_wstrings = new std::vector<std::u16string>(*other.m_wstrings);
        break;
    case kStringTable:
        m_strings = new std::vector<std::string>(*other.m_strings);
        break;
    case kBooleanTable:
        m_booleans = new std::vector<bool>(*other.m_booleans);
        break;
    default:
        std::memcpy(static_cast<void*>(&m_number), static_cast<const void*>(&other.m_number),
                    sizeof(m_number));
        break;
    }
}

void LuaData::SetNil()
{
    Release();
}

void LuaData::SetNumber(double value)
{
    Release();
    m_type = kNumber;
    m_number = value;
}

void LuaData::SetBoolean(bool value)
{
    Release();
    m_type = kBoolean;
    m_boolean = value;
}

void LuaData::SetString(std::string_view text)
{
    auto* copy = new std::string(text);
    Release();
    m_type = kString;
    m_string = copy;
}

void LuaData::SetWString(std::u16string_view text)
{
    auto* copy = new std::u16string(text);
    Release();
    m_type = kWString;
    m_wstring = copy;
}

void LuaData::SetNumberTable(std::vector<double> values)
{
    auto* copy = new std::vector<double>(std::move(values));
    Release();
    m_type = kNumberTable;
    m_numbers = copy;
}

void LuaData::SetWStringTable(std::vector<std::u16string> values)
{
    auto* copy = new std::vector<std::u16string>(std::move(values));
    Release();
    m_type = kWStringTable;
    m_wstrings = copy;
}

void LuaData::SetStringTable(std::vector<std::string> values)
{
    auto* copy = new std::vector<std::string>(std::move(values));
    Release();
    m_type = kStringTable;
    m_strings = copy;
}

void LuaData::SetBooleanTable(std::vector<bool> values)
{
    auto* copy = new std::vector<bool>(std::move(values));
    Release();
    m_type = kBooleanTable;
    m_booleans = copy;
}

void LuaData::SetLuaObject(const LuaObject* object)
{
    Release();
    m_type = kLuaObject;
    m_object = object;
}

void LuaData::SetUnownedString(std::string_view text)
{
    Release();
    m_type = kUnownedString;
    m_unownedString = text.data();
    m_length = static_cast<uint32_t>(text.size());
}

void LuaData::SetUnownedWString(std::u16string_view text)
{
    Release();
    m_type = kUnownedWString;
    m_unownedWString = text.data();
    m_length = static_cast<uint32_t>(text.size());
}

void LuaData::Preset(Type type)
{
    switch (type)
    {
    case kString:
        SetString({});
        break;
    case kWString:
        SetWString({});
        break;
    case kNumberTable:
        SetNumberTable({});
        break;
    case kWStringTable:
        SetWStringTable({});
        break;
    case kStringTable:
        SetStringTable({});
        break;
    case kBooleanTable:
        SetBooleanTable({});
        break;
    case kUnownedString:
        SetUnownedString({});
        break;
    case kUnownedWString:
        SetUnownedWString({});
        break;
    default:
        Release();
        m_type = type;
        break;
    }
}

std::string_view LuaData::GetString() const
{
    if (m_type == kString)
    {
        return *m_string;
    }
    if (m_type == kUnownedString && m_unownedString != nullptr)
    {
        return {m_unownedString, m_length};
    }
    return {};
}

std::u16string_view LuaData::GetWString() const
{
    if (m_type == kWString)
    {
        return *m_wstring;
    }
    if (m_type == kUnownedWString && m_unownedWString != nullptr)
    {
        return {m_unownedWString, m_length};
    }
    return u"";
}

const std::vector<double>* LuaData::GetNumberTable() const
{
    return m_type == kNumberTable ? m_numbers : nullptr;
}

const std::vector<std::u16string>* LuaData::GetWStringTable() const
{
    return m_type == kWStringTable ? m_wstrings : nullptr;
}

const std::vector<std::string>* LuaData::GetStringTable() const
{
    return m_type == kStringTable ? m_strings : nullptr;
}

const std::vector<bool>* LuaData::GetBooleanTable() const
{
    return m_type == kBooleanTable ? m_booleans : nullptr;
}

void LuaData::Push(lua_State* state) const
{
    switch (m_type)
    {
    case kNumber:
        lua_pushnumber(state, m_number);
        break;
    case kBoolean:
        lua_pushboolean(state, m_boolean ? 1 : 0);
        break;
    case kString:
    case kUnownedString:
    {
        const std::string_view text = GetString();
        lua_pushlstring(state, text.data(), text.size());
        break;
    }
    case kWString:
    case kUnownedWString:
        LuaWideString::Push(state, GetWString());
        break;
    case kNumberTable:
        lua_createtable(state, static_cast<int>(m_numbers->size()), 0);
        for (size_t i = 0; i < m_numbers->size(); ++i)
        {
            lua_pushnumber(state, (*m_numbers)[i]);
            lua_rawseti(state, -2, static_cast<int>(i + 1));
        }
        break;
    case kWStringTable:
        lua_createtable(state, static_cast<int>(m_wstrings->size()), 0);
        for (size_t i = 0; i < m_wstrings->size(); ++i)
        {
            LuaWideString::Push(state, (*m_wstrings)[i]);
            lua_rawseti(state, -2, static_cast<int>(i + 1));
        }
        break;
    case kStringTable:
        lua_createtable(state, static_cast<int>(m_strings->size()), 0);
        for (size_t i = 0; i < m_strings->size(); ++i)
        {
            lua_pushlstring(state, (*m_strings)[i].data(), (*m_strings)[i].size());
            lua_rawseti(state, -2, static_cast<int>(i + 1));
        }
        break;
    case kBooleanTable:
        lua_createtable(state, static_cast<int>(m_booleans->size()), 0);
        for (size_t i = 0; i < m_booleans->size(); ++i)
        {
            lua_pushboolean(state, (*m_booleans)[i] ? 1 : 0);
            lua_rawseti(state, -2, static_cast<int>(i + 1));
        }
        break;
    case kLuaObject:
        if (m_object != nullptr)
        {
            m_object->Push(state);
        }
        else
        {
            lua_pushnil(state);
        }
        break;
    default:
        lua_pushnil(state);
        break;
    }
}

namespace
{
// Walks the array part 1..n of the table at the index, calling take(stack top) for each entry;
// stops at the first nil. False when an entry is of another kind.
template <typename Take> bool ReadArray(lua_State* state, int index, Take take)
{
    if (lua_type(state, index) != LUA_TTABLE)
    {
        return false;
    }
    const int absolute = index > 0 || index <= LUA_REGISTRYINDEX ? index : lua_gettop(state) + index + 1;
    for (int i = 1;; ++i)
    {
        lua_rawgeti(state, absolute, i);
        if (lua_isnil(state, -1))
        {
            lua_pop(state, 1);
            return true;
        }
        const bool ok = take(state);
        lua_pop(state, 1);
        if (!ok)
        {
            return false;
        }
    }
}
} // namespace

bool LuaData::Read(lua_State* state, int index, Type expected, LuaData& out)
{
    const int luaType = lua_type(state, index);
    switch (expected)
    {
    case kNil:
        if (luaType != LUA_TNIL && luaType != LUA_TNONE)
        {
            return false;
        }
        out.SetNil();
        return true;
    case kNumber:
        if (luaType != LUA_TNUMBER)
        {
            return false;
        }
        out.SetNumber(static_cast<double>(lua_tonumber(state, index)));
        return true;
    case kBoolean:
        if (luaType != LUA_TBOOLEAN)
        {
            return false;
        }
        out.SetBoolean(lua_toboolean(state, index) != 0);
        return true;
    case kString:
    case kUnownedString:
    {
        if (luaType != LUA_TSTRING)
        {
            return false;
        }
        size_t length = 0;
        const char* text = lua_tolstring(state, index, &length);
        if (expected == kString)
        {
            out.SetString({text, length});
        }
        else
        {
            out.SetUnownedString({text, length});
        }
        return true;
    }
    case kWString:
    case kUnownedWString:
    {
        std::u16string_view text;
        if (!LuaWideString::Get(state, index, &text))
        {
            return false;
        }
        if (expected == kWString)
        {
            out.SetWString(text);
        }
        else
        {
            out.SetUnownedWString(text);
        }
        return true;
    }
    case kNumberTable:
    {
        std::vector<double> values;
        if (!ReadArray(state, index,
                       [&](lua_State* s)
                       {
                           if (lua_type(s, -1) != LUA_TNUMBER)
                           {
                               return false;
                           }
                           values.push_back(static_cast<double>(lua_tonumber(s, -1)));
                           return true;
                       }))
        {
            return false;
        }
        out.SetNumberTable(std::move(values));
        return true;
    }
    case kWStringTable:
    {
        std::vector<std::u16string> values;
        if (!ReadArray(state, index,
                       [&](lua_State* s)
                       {
                           std::u16string_view text;
                           if (!LuaWideString::Get(s, -1, &text))
                           {
                               return false;
                           }
                           values.emplace_back(text);
                           return true;
                       }))
        {
            return false;
        }
        out.SetWStringTable(std::move(values));
        return true;
    }
    case kStringTable:
    {
        std::vector<std::string> values;
        if (!ReadArray(state, index,
                       [&](lua_State* s)
                       {
                           if (lua_type(s, -1) != LUA_TSTRING)
                           {
                               return false;
                           }
                           size_t length = 0;
                           const char* text = lua_tolstring(s, -1, &length);
                           values.emplace_back(text, length);
                           return true;
                       }))
        {
            return false;
        }
        out.SetStringTable(std::move(values));
        return true;
    }
    case kBooleanTable:
    {
        std::vector<bool> values;
        if (!ReadArray(state, index,
                       [&](lua_State* s)
                       {
                           if (lua_type(s, -1) != LUA_TBOOLEAN)
                           {
                               return false;
                           }
                           values.push_back(lua_toboolean(s, -1) != 0);
                           return true;
                       }))
        {
            return false;
        }
        out.SetBooleanTable(std::move(values));
        return true;
    }
    default:
        return false;
    }
}

const char* LuaData::TypeName(Type type)
{
    switch (type)
    {
    case kNil:
        return "nil";
    case kNumber:
        return "number";
    case kString:
    case kUnownedString:
        return "string";
    case kWString:
    case kUnownedWString:
        return "wstring";
    case kBoolean:
        return "boolean";
    case kNumberTable:
        return "number table";
    case kWStringTable:
        return "wstring table";
    case kStringTable:
        return "string table";
    case kBooleanTable:
        return "boolean table";
    case kLuaObject:
        return "table";
    }
    return "unknown";
}

bool LuaData::operator==(const LuaData& other) const
{
    if (m_type != other.m_type)
    {
        return false;
    }
    switch (m_type)
    {
    case kNil:
        return true;
    case kNumber:
        return m_number == other.m_number;
    case kBoolean:
        return m_boolean == other.m_boolean;
    case kString:
    case kUnownedString:
        return GetString() == other.GetString();
    case kWString:
    case kUnownedWString:
        return GetWString() == other.GetWString();
    case kNumberTable:
        return *m_numbers == *other.m_numbers;
    case kWStringTable:
        return *m_wstrings == *other.m_wstrings;
    case kStringTable:
        return *m_strings == *other.m_strings;
    case kBooleanTable:
        return *m_booleans == *other.m_booleans;
    case kLuaObject:
        return m_object == other.m_object;
    }
    return false;
}
