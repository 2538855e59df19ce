// The settings tables: for each field of the settings record that "UserSettings.xml" or a
// character's file keeps or the script mirror publishes, where it lives in the file, how its text
// is read and written, its default, its limits, its script variable and what a change sets off.
// The file readers and writers, the defaults and the mirror all walk these tables; adding a
// setting is one row in one of them (the machine's here, the character's in
// CharacterSettingsSchema.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

struct CharacterScriptTables;
class TiXmlElement;
struct UserSettings;

enum class SettingType : uint8_t
{
    kBool,
    kInt,
    kUInt,
    kFloat,
    kText,
    // Object ids, kept as one text: decimal ids separated by ",".
    kIdList,
    // Texts, kept as one text separated by ",".
    kTextList,
    // Records (or single values), each an element of the file and a numbered script table.
    kList,
};

// One field's value, of the field's own type.
using SettingValue = std::variant<bool, int32_t, uint32_t, float, std::string>;
// Booleans and numbers as a double; 0 for text.
double SettingNumber(const SettingValue& value);

// How a list of records is walked.
struct SettingListAccess
{
    size_t (*count)(const void* list);
    void* (*item)(void* list, size_t index);
    // A new item at the end, as its type constructs it.
    void* (*append)(void* list);
    void (*clear)(void* list);
};

template <typename Item>
inline constexpr SettingListAccess kSettingVectorAccess = {
    [](const void* list) { return static_cast<const std::vector<Item>*>(list)->size(); },
    [](void* list, size_t index) -> void* { return &(*static_cast<std::vector<Item>*>(list))[index]; },
    [](void* list) -> void* { return &static_cast<std::vector<Item>*>(list)->emplace_back(); },
    [](void* list) { static_cast<std::vector<Item>*>(list)->clear(); },
};

// A view of one field of a record; a boolean may also be a bit of a word, stored inverted.
class SettingRef
{
public:
    SettingRef(bool& field) : m_type(SettingType::kBool), m_field(&field) {}
    SettingRef(int32_t& field) : m_type(SettingType::kInt), m_field(&field) {}
    SettingRef(uint32_t& field) : m_type(SettingType::kUInt), m_field(&field) {}
    SettingRef(float& field) : m_type(SettingType::kFloat), m_field(&field) {}
    SettingRef(std::string& field) : m_type(SettingType::kText), m_field(&field) {}
    SettingRef(std::vector<uint64_t>& field) : m_type(SettingType::kIdList), m_field(&field) {}
    SettingRef(std::vector<std::string>& field) : m_type(SettingType::kTextList), m_field(&field) {}
    // Any other vector is a list of records.
    template <typename Item>
    SettingRef(std::vector<Item>& items)
        : m_type(SettingType::kList), m_field(&items), m_list(&kSettingVectorAccess<Item>)
    {
    }
    // True while the bit is clear.
    static SettingRef ClearBit(uint32_t& word, uint32_t mask);

    SettingType Type() const { return m_type; }
    // A text, or a list kept as one text.
    bool IsText() const;
    bool IsList() const;
    // A list kept as one text gives that text; a list of records gives an empty text.
    SettingValue Get() const;
    // A value of another kind is converted: numbers to the field's type (clamped to its range),
    // text to nothing. A list kept as one text takes its items from the text.
    void Set(const SettingValue& value) const;
    void SetNumber(double value) const;
    // Booleans and numbers as a double; 0 for text.
    double GetNumber() const;

    // Lists of records. Clear empties every kind of list.
    size_t Count() const;
    void* Item(size_t index) const;
    void* Append() const;
    void Clear() const;

private:
    SettingType m_type;
    void* m_field;
    uint32_t m_clearBit = 0;
    const SettingListAccess* m_list = nullptr;
};

// Reaches a field in its record: the settings record for a table's own rows, the item for the
// rows of a list's items.
class SettingAccess
{
public:
    constexpr SettingAccess() = default;
    template <typename Function> constexpr SettingAccess(Function function) : m_function(function) {}

    SettingRef operator()(UserSettings& settings) const;
    SettingRef operator()(void* record) const { return m_function(record); }
    explicit operator bool() const { return m_function != nullptr; }

private:
    SettingRef (*m_function)(void* record) = nullptr;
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
    kNameExact,    // one of the row's names exactly; another text leaves the field
    kNameAnyCase,  // one of the row's names in any letter case
    kLongBits,     // as kLong, the 32 bits kept as they are by an unsigned field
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
    kFixed4,       // "%0.4f"
    kFloat,        // "%f"
    kText,         // cut to the maximum in bytes when there is one, at a UTF-8 boundary
    kLanguageName, // the English name; nothing for an unknown language
    kName,         // the row's name of the value; the last name for a larger value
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
    // Mirrored as the name of its value among the row's names (empty outside them), and read
    // back only from an exact name of at most 127 bytes.
    kSettingScriptName = 1u << 9,
    // Written at its place in the script state without binding a variable, by the chat
    // settings' load function, rather than pushed; never read back.
    kSettingScriptByName = 1u << 10,
    // A change read back from the script means the interface settings changed.
    kSettingChangesWindows = 1u << 11,
    // Reset with the character's defaults (and so with every default).
    kSettingCharacterDefault = 1u << 12,
    // Reset with every default, but kept by the character's defaults.
    kSettingUserDefault = 1u << 13,
    // The character's defaults give it the legacy flag of their flavour.
    kSettingLegacyDefault = 1u << 14,
    // What a change sets off also follows a read of the file that gave the field a value...
    kSettingChangedOnRead = 1u << 15,
    // ... or every read of the file in which its element is present.
    kSettingChangedOnElement = 1u << 16,
    // Written from its script variable when that holds a text, and from the record otherwise.
    kSettingWrittenFromScript = 1u << 17,
    // The value written from the script or from a live source is also kept in the record.
    kSettingKeepWritten = 1u << 18,
};

struct SettingField
{
    // The script member (dotted within its script table, or within the item's table for the rows
    // of a list's items), or the field's own name when it has no script variable.
    const char* name = nullptr;
    // The child element of the file's root that holds it; null when the file does not keep it
    // (and for the rows of a list's items).
    const char* section = nullptr;
    // The element inside the section (or the item's element), "/" between nested names; null for
    // the section's (or the item's) element itself.
    const char* element = nullptr;
    // Null for the element's text.
    const char* attribute = nullptr;
    SettingRead read = SettingRead::kNone;
    SettingWrite write = SettingWrite::kNone;
    // Numbers and booleans (0 or 1); texts use defaultText.
    double defaultNumber = 0.0;
    const char* defaultText = nullptr;
    SettingRange range = SettingRange::kAny;
    double minimum = 0.0;
    double maximum = 0.0;
    // The script table that mirrors it; null when it is not mirrored.
    const char* scriptTable = nullptr;
    uint32_t flags = 0;
    // Null for an element its owner reads and writes (readElement).
    SettingAccess ref = {};
    // See kSettingNeedsPartner.
    const char* partner = nullptr;
    // The names of the values 0, 1, ... for the name notations and kSettingScriptName.
    std::span<const char* const> names = {};
    // What a change sets off: run once after a read-back from the script that changed the field,
    // and after the file's reads that kSettingChangedOnRead or kSettingChangedOnElement name.
    void (*changed)(UserSettings& settings) = nullptr;
    // The text the field takes just before the file's element is looked at.
    const char* readStart = nullptr;
    // Replaces the value to write by the live one; false when there is none (the value may have
    // changed all the same).
    bool (*live)(SettingValue& value) = nullptr;
    // A list: each item is a child of this name inside `element`, its rows are these (relative to
    // the item's element, and in the script to the item's numbered table), and the script member
    // countName holds the number of items. The mirror writes lists by name only
    // (kSettingScriptByName).
    const char* itemElement = nullptr;
    std::span<const SettingField> itemFields = {};
    const char* countName = nullptr;
    // An element its owner reads (only when present) and writes whole; a row with only one of
    // the two leaves the other to a row of the same element.
    void (*readElement)(const TiXmlElement& element, CharacterScriptTables& tables) = nullptr;
    void (*writeElement)(TiXmlElement& element, const CharacterScriptTables& tables) = nullptr;

    bool Has(SettingFlag flag) const { return (flags & flag) != 0; }
    // The value of a settings record's own field (not of an item's).
    SettingValue Default() const;
    // Brings a number within the limits; false when the range says to keep the field as it is.
    bool ApplyLimits(double& value) const;
};

// The sections of a settings file in writing order, with how their children are matched.
struct SettingsSection
{
    const char* name;
    // Children matched by name in any letter case, every matching child read in document
    // order; otherwise the first child of exactly the field's element name.
    bool childrenAnyCase;
    // Read from the first element of exactly this name before the others are walked, and not
    // again when it occurs twice.
    bool readFirstOnly;
    // What ends every read of the section: the script tables it filled are written.
    void (*readDone)(const CharacterScriptTables& tables) = nullptr;
};

std::span<const SettingField> GetSettingFields();
std::span<const SettingsSection> GetSettingsSections();
// Null for a name that is not in the table.
const SettingField* FindSettingField(const char* scriptTable, const char* name);

// Every field of the table whose flags include all of `required` takes its default.
void ResetSettingFields(UserSettings& settings, uint32_t required = 0);
