// The tagged script value passed between the program and Lua: a tag and one payload word, with
// owned copies for strings and tables and borrowed pointers for the "unowned" string kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;
class LuaObject;

class LuaData
{
public:
    enum Type : uint8_t
    {
        kNil = 0,
        kNumber = 1,
        kString = 2,
        kWString = 3,
        kBoolean = 4,
        kNumberTable = 5,
        kWStringTable = 6,
        kStringTable = 7,
        kBooleanTable = 8,
        kLuaObject = 10,
        kUnownedString = 11,
        kUnownedWString = 12,
    };

    LuaData() = default;
    explicit LuaData(Type presetType);
    LuaData(const LuaData& other);
    LuaData(LuaData&& other) noexcept;
    LuaData& operator=(const LuaData& other);
    LuaData& operator=(LuaData&& other) noexcept;
    ~LuaData();

    Type GetType() const { return m_type; }
    bool IsNil() const { return m_type == kNil; }

    void SetNil();
    void SetNumber(double value);
    void SetNumber(int32_t value) { SetNumber(static_cast<double>(value)); }
    void SetNumber(uint32_t value) { SetNumber(static_cast<double>(value)); }
    void SetNumber(float value) { SetNumber(static_cast<double>(value)); }
    void SetBoolean(bool value);
    void SetString(std::string_view text);
    void SetWString(std::u16string_view text);
    void SetNumberTable(std::vector<double> values);
    void SetWStringTable(std::vector<std::u16string> values);
    void SetStringTable(std::vector<std::string> values);
    void SetBooleanTable(std::vector<bool> values);
    // Borrowed: the object must outlive every push of this value.
    void SetLuaObject(const LuaObject* object);
    // Borrowed texts: valid only while their owner (often a Lua stack slot) is.
    void SetUnownedString(std::string_view text);
    void SetUnownedWString(std::u16string_view text);
    // Changes the expected kind of a preset argument value; drops the old payload.
    void Preset(Type type);

    double GetNumber() const { return m_type == kNumber ? m_number : 0.0; }
    bool GetBoolean() const { return m_type == kBoolean && m_boolean; }
    // Narrow text of a string or unowned string value; "" otherwise.
    std::string_view GetString() const;
    // Wide text of a wide or unowned wide value; "" otherwise (also for an empty value).
    std::u16string_view GetWString() const;
    const std::vector<double>* GetNumberTable() const;
    const std::vector<std::u16string>* GetWStringTable() const;
    const std::vector<std::string>* GetStringTable() const;
    const std::vector<bool>* GetBooleanTable() const;
    const LuaObject* GetLuaObject() const { return m_type == kLuaObject ? m_object : nullptr; }

    // Pushes exactly one Lua value for this value (tables of kinds 5-8 as arrays from 1).
    void Push(lua_State* state) const;
    // Reads the Lua value at the stack index as the given kind: true when the Lua value is of that
    // kind (no conversions between kinds). Unowned kinds point into the Lua value.
    static bool Read(lua_State* state, int index, Type expected, LuaData& out);

    // Kind name for messages ("number", "string", "wstring", ...).
    static const char* TypeName(Type type);

    bool operator==(const LuaData& other) const;

private:
    void Release();
    void CopyFrom(const LuaData& other);

    Type m_type = kNil;
    bool m_boolean = false;
    uint32_t m_length = 0; // unowned texts
    union
    {
        double m_number = 0.0;
        std::string* m_string;
        std::u16string* m_wstring;
        std::vector<double>* m_numbers;
        std::vector<std::u16string>* m_wstrings;
        std::vector<std::string>* m_strings;
        std::vector<bool>* m_booleans;
        const LuaObject* m_object;
        const char* m_unownedString;
        const char16_t* m_unownedWString;
    };
};

static_assert(sizeof(LuaData) == 16, "the script value stays two words");
