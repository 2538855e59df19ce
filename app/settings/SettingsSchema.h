// The table of the machine's settings: for each field of the settings record that "UserSettings.xml"
// keeps or the script mirror publishes, where it lives in the file, how its text is read and
// written, its default, its limits and its script variable. The file reader and writer, the
// defaults and the mirror all walk this one table; adding a setting is one line in it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

struct UserSettings;

enum class SettingType : uint8_t
{
    kBool,
    kInt,
    kUInt,
    kFloat,
    kText,
};

// One field's value, of the field's own type.
using SettingValue = std::variant<bool, int32_t, uint32_t, float, std::string>;

// A view of one field of the record; a boolean may also be a bit of a word, stored inverted.
class SettingRef
{
public:
    SettingRef(bool& field) : m_type(SettingType::kBool), m_field(&field) {}
    SettingRef(int32_t& field) : m_type(SettingType::kInt), m_field(&field) {}
    SettingRef(uint32_t& field) : m_type(SettingType::kUInt), m_field(&field) {}
    SettingRef(float& field) : m_type(SettingType::kFloat), m_field(&field) {}
    SettingRef(std::string& field) : m_type(SettingType::kText), m_field(&field) {}
    // True while the bit is clear.
    static SettingRef ClearBit(uint32_t& word, uint32_t mask);

    SettingType Type() const { return m_type; }
    SettingValue Get() const;
    // A value of another kind is converted: numbers to the field's type (clamped to its range),
    // text to nothing.
    void Set(const SettingValue& value) const;
    void SetNumber(double value) const;
    // Booleans and numbers as a double; 0 for text.
    double GetNumber() const;

private:
    SettingType m_type;
    void* m_field;
    uint32_t m_clearBit = 0;
};

// How the file's text becomes a value.
enum class SettingRead : uint8_t
{
    kNone,          // not read from the file
    kBoolAttribute, // "false" in any letter case or "0" is false, any other text true
    kBoolText,      // "true", "yes", "1" / "false", "no", "0" in any case; other text leaves the field
    kBoolExactTrue, // true only for exactly "true"
    kLong,          // leading decimal digits into a 32-bit long
    kULong,         // the same, unsigned
    kHex,           // unsigned, base 16
    kFloat,         // as atof
    kFullNumber,    // the whole text must be a number, otherwise the field stays
    kText,
    kFolderName,   // text that must be one plain folder name
    kLanguageName, // an English language name in any letter case
};

// How a value is written.
enum class SettingWrite : uint8_t
{
    kNone,
    kBool,         // "true" / "false"
    kInt32,        // "%d" of the value as a signed 32-bit number
    kUInt,         // unsigned decimal
    kHex,          // "%x"
    kFixed2,       // "%0.2f"
    kText,         // cut to the maximum in bytes when there is one, at a UTF-8 boundary
    kLanguageName, // the English name; nothing for an unknown language
};

// What a value outside the limits does.
enum class SettingRange : uint8_t
{
    kAny,     // no limits
    kClamp,   // clamped into them
    kIgnore,  // the field keeps its value
    kDefault, // the field takes its default
};

enum SettingFlag : uint32_t
{
    // Taken only when the attribute named by `partner` is present on the same element and
    // within the limits too.
    kSettingNeedsPartner = 1u << 0,
    // Read with its element present: 0 becomes 1.
    kSettingZeroMeansOne = 1u << 1,
    // With its element present the field is clamped to the limits even when its attribute
    // is missing or unreadable.
    kSettingClampWhenElementPresent = 1u << 2,
    // With its element present but no attribute, the field takes its default.
    kSettingDefaultWhenMissing = 1u << 3,
    // Every read of its section first resets the field to its default.
    kSettingResetBySection = 1u << 4,
    // Pushed to the script but never read back from it.
    kSettingPushOnly = 1u << 5,
    // Pushed once, when the settings variables are registered, rather than on every push.
    kSettingPushAtRegister = 1u << 6,
    // Values read back from the script obey the limits too (the file's always do).
    kSettingScriptLimits = 1u << 7,
    // A performance setting: also reset when the first run chooses settings by hardware.
    kSettingPerformance = 1u << 8,
};

struct SettingField
{
    // The script member (dotted within its script table), or the field's own name when it has
    // no script variable.
    const char* name;
    // The child element of the root of "UserSettings.xml" that holds it; null when the file
    // does not keep it.
    const char* section;
    // The element inside the section; null for an attribute of the section element itself.
    const char* element;
    const char* attribute;
    SettingRead read;
    SettingWrite write;
    // Numbers and booleans (0 or 1); texts use defaultText.
    double defaultNumber;
    const char* defaultText;
    SettingRange range;
    double minimum;
    double maximum;
    // The script table that mirrors it; null when it is not mirrored.
    const char* scriptTable;
    uint32_t flags;
    SettingRef (*ref)(UserSettings& settings);
    // See kSettingNeedsPartner.
    const char* partner = nullptr;

    bool Has(SettingFlag flag) const { return (flags & flag) != 0; }
    SettingValue Default() const;
    // Brings a number within the limits; false when the range says to keep the field as it is.
    bool ApplyLimits(double& value) const;
};

// The sections of "UserSettings.xml" in writing order, with how their children are matched.
struct SettingsSection
{
    const char* name;
    // Children matched by name in any letter case, every matching child read in document
    // order; otherwise the first child of exactly the field's element name.
    bool childrenAnyCase;
    // Read from the first element of exactly this name before the others are walked, and not
    // again when it occurs twice.
    bool readFirstOnly;
};

std::span<const SettingField> GetSettingFields();
std::span<const SettingsSection> GetSettingsSections();
// Null for a name that is not in the table.
const SettingField* FindSettingField(const char* scriptTable, const char* name);

// Every field of the table whose flags include all of `required` takes its default.
void ResetSettingFields(UserSettings& settings, uint32_t required = 0);
