// A Lua table held by the program (the "Lua object" script value): a registry reference with
// the builders that fill it, released when the holder goes away (which must be before the
// host closes its state).
#pragma once

#include <cstdint>
#include <string_view>

struct lua_State;

class LuaObject
{
public:
    LuaObject() = default;
    LuaObject(const LuaObject&) = delete;
    LuaObject& operator=(const LuaObject&) = delete;
    LuaObject(LuaObject&& other) noexcept;
    LuaObject& operator=(LuaObject&& other) noexcept;
    ~LuaObject();

    // A new empty table in the state.
    static LuaObject CreateTable(lua_State* state);

    bool IsValid() const { return m_state != nullptr; }
    void Reset();

    // A new table stored under the key; the result refers to it.
    LuaObject CreateSubTable(std::string_view key) const;
    LuaObject CreateSubTable(int32_t index) const;
    void SetString(std::string_view key, std::string_view text) const;
    void SetString(std::string_view key, const char* zeroTerminated) const;
    void SetWString(std::string_view key, std::u16string_view text) const;
    void SetBoolean(std::string_view key, bool value) const;
    void SetNumber(std::string_view key, double value) const;

    // Pushes the table (nil when invalid).
    void Push(lua_State* state) const;

private:
    LuaObject(lua_State* state, int reference) : m_state(state), m_reference(reference) {}

    lua_State* m_state = nullptr;
    int m_reference = -1;
};
