// Pushing the settings record into the script variables and reading the UI's changes back.
#include "app/settings/SettingsMirror.h"

#include "app/input/KeyBindings.h"
#include "app/settings/CharacterScriptTables.h"
#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/CharacterSettingsSchema.h"
#include "app/settings/ScriptVar.h"
#include "app/settings/SettingsDefaults.h"
#include "app/settings/SettingsFieldText.h"
#include "app/settings/SettingsSchema.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"
#include "app/settings/UserSettingsFile.h"
#include "core/text/StringCompare.h"
#include "script/LuaScriptHost.h"

#include <lua.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace
{
constexpr const char* kResolution = "SystemData.Settings.Resolution";
constexpr const char* kOptimization = "SystemData.Settings.Optimization";
constexpr const char* kInterface = "SystemData.Settings.Interface";
constexpr const char* kLogin = "UserData.Settings.Login";
constexpr const char* kLanguage = "SystemData.Settings.Language";
constexpr const char* kSound = "SystemData.Settings.Sound";
constexpr const char* kGameOptions = "SystemData.Settings.GameOptions";
constexpr const char* kObjectHandleFilter = "SystemData.Settings.ObjectHandleFilter";
constexpr const char* kLegacyBackpackStyle = "SystemData.Settings.LegacyBackpackStyle";
constexpr const char* kProfanity = "SystemData.Settings.Profanity";
constexpr const char* kChat = "SystemData.Settings.Chat";

// A name read back from the script went through a 128-byte buffer.
constexpr size_t kScriptNameBytes = 128;

// A table of the script state, written member by member.
class ScriptTable
{
public:
    explicit ScriptTable(const char* name) : m_ok(ScriptVarPathFromName(m_path, name)) {}

    void Set(const char* member, bool value)
    {
        if (m_ok)
        {
            ScriptVarSetChild(m_path, member, value);
        }
    }
    void Set(const char* member, int32_t value)
    {
        if (m_ok)
        {
            ScriptVarSetChild(m_path, member, value);
        }
    }
    void Set(const char* member, uint32_t value)
    {
        if (m_ok)
        {
            ScriptVarSetChild(m_path, member, value);
        }
    }
    void Set(const char* member, float value)
    {
        if (m_ok)
        {
            ScriptVarSetChild(m_path, member, value);
        }
    }
    void Set(const char* member, const std::string& value)
    {
        if (m_ok)
        {
            ScriptVarSetChild(m_path, member, value);
        }
    }
    void Set(const char* member, const char* value)
    {
        if (m_ok)
        {
            ScriptVarSetChild(m_path, member, value);
        }
    }

private:
    LuaVariablePath m_path;
    bool m_ok;
};

std::string Member(const char* table, const char* member)
{
    return std::string(table) + "." + member;
}

bool ReadText(const char* table, const char* member, std::string& value)
{
    LuaVariablePath path;
    return ScriptVarPathFromName(path, Member(table, member).c_str()) && ScriptVarGetString(path, value);
}

// Both tables: the machine's, then the character's.
std::array<std::span<const SettingField>, 2> MirroredTables()
{
    return {GetSettingFields(), GetCharacterSettingFields()};
}

bool MirroredIn(const SettingField& field, std::string_view scriptTable)
{
    return field.scriptTable != nullptr && scriptTable == field.scriptTable &&
           !field.Has(kSettingScriptByName);
}

// The name of a value among the row's names; empty outside them.
const char* ScriptNameOf(const SettingField& field, double value)
{
    return value >= 0 && value < static_cast<double>(field.names.size())
               ? field.names[static_cast<size_t>(value)]
               : "";
}

// Every mirrored field of one script table, in the tables' order: those pushed on every push, or
// (registering) those pushed once when the variables are registered.
void PushTable(const char* scriptTable, bool registering)
{
    ScriptTable table(scriptTable);
    UserSettings& settings = GetUserSettings();
    for (const std::span<const SettingField> fields : MirroredTables())
    {
        for (const SettingField& field : fields)
        {
            if (!MirroredIn(field, scriptTable) || field.Has(kSettingPushAtRegister) != registering)
            {
                continue;
            }
            const SettingRef ref = field.ref(settings);
            if (field.Has(kSettingScriptName))
            {
                table.Set(field.name, ScriptNameOf(field, ref.GetNumber()));
                continue;
            }
            std::visit([&](const auto& value) { table.Set(field.name, value); }, ref.Get());
        }
    }
}

// Only an exact name of the row's names is taken.
bool ReadScriptName(const SettingField& field, const SettingRef& ref)
{
    std::string text;
    if (!ReadText(field.scriptTable, field.name, text))
    {
        return false;
    }
    text.resize(std::min(text.size(), kScriptNameBytes - 1));
    const SettingValue before = ref.Get();
    for (size_t i = 0; i < field.names.size(); ++i)
    {
        if (text == field.names[i])
        {
            ref.SetNumber(static_cast<double>(i));
        }
    }
    return ref.Get() != before;
}

// Stores the value the script holds for a field when it has the field's type and differs; a
// missing variable leaves the field. True when the field changed.
bool ReadFieldFromScript(const SettingField& field, UserSettings& settings)
{
    const SettingRef ref = field.ref(settings);
    if (field.Has(kSettingScriptName))
    {
        return ReadScriptName(field, ref);
    }
    const std::string name = Member(field.scriptTable, field.name);
    const SettingValue before = ref.Get();
    double number = 0.0;
    switch (ref.Type())
    {
    case SettingType::kBool:
    {
        bool value = false;
        if (!ScriptVarGetBooleanByName(name.c_str(), value))
        {
            return false;
        }
        number = value ? 1.0 : 0.0;
        break;
    }
    case SettingType::kInt:
    case SettingType::kUInt:
    {
        int32_t value = 0;
        if (!ScriptVarGetIntegerByName(name.c_str(), value))
        {
            return false;
        }
        // An unsigned field takes the 32 bits as they are.
        number = ref.Type() == SettingType::kUInt ? static_cast<double>(static_cast<uint32_t>(value)) : value;
        break;
    }
    case SettingType::kFloat:
    {
        float value = 0.0f;
        if (!ScriptVarGetFloatByName(name.c_str(), value))
        {
            return false;
        }
        number = value;
        break;
    }
    case SettingType::kIdList:
    case SettingType::kTextList:
    case SettingType::kList:
        return false;
    case SettingType::kText:
    {
        std::string value;
        if (!ReadText(field.scriptTable, field.name, value) ||
            (field.read == SettingRead::kFolderName && !IsPlainFolderName(value)))
        {
            return false;
        }
        ref.Set(value);
        return ref.Get() != before;
    }
    }
    if (field.Has(kSettingScriptLimits) && !field.ApplyLimits(number))
    {
        return false;
    }
    ref.SetNumber(number);
    return ref.Get() != before;
}

// The fields of one script table that the script changed. What their changes set off has run,
// each once, after the whole table was read.
std::vector<const SettingField*> ReadTableFromScript(const char* scriptTable)
{
    std::vector<const SettingField*> changed;
    UserSettings& settings = GetUserSettings();
    for (const std::span<const SettingField> fields : MirroredTables())
    {
        for (const SettingField& field : fields)
        {
            if (MirroredIn(field, scriptTable) && !field.Has(kSettingPushOnly) &&
                ReadFieldFromScript(field, settings))
            {
                changed.push_back(&field);
            }
        }
    }
    std::vector<void (*)(UserSettings&)> effects;
    for (const SettingField* field : changed)
    {
        if (field->changed != nullptr &&
            std::find(effects.begin(), effects.end(), field->changed) == effects.end())
        {
            effects.push_back(field->changed);
        }
    }
    for (const auto effect : effects)
    {
        effect(settings);
    }
    return changed;
}

bool Changed(const std::vector<const SettingField*>& changed, std::string_view name)
{
    return std::any_of(changed.begin(), changed.end(),
                       [name](const SettingField* field) { return name == field->name; });
}

bool ChangesWindows(const std::vector<const SettingField*>& changed)
{
    return std::any_of(changed.begin(), changed.end(),
                       [](const SettingField* field) { return field->Has(kSettingChangesWindows); });
}

int LoadChatSettingsFunction(lua_State* /*state*/)
{
    PushChatSettings();
    return 0;
}

void WriteConstants()
{
    ScriptTable language(kLanguage);
    language.Set("LANGUAGE_ENU", 1u);
    language.Set("LANGUAGE_JPN", 2u);
    language.Set("LANGUAGE_KOR", 3u);
    language.Set("LANGUAGE_DEU", 5u);
    language.Set("LANGUAGE_CHINESE_TRADITIONAL", 8u);

    static constexpr const char* kShowNames[] = {"SHOWNAMES_ALL", "SHOWNAMES_APPROACHING", "SHOWNAMES_NONE"};
    static constexpr const char* kMouseScroll[] = {
        "MOUSESCROLL_ZOOM_IN_CAMERA",        "MOUSESCROLL_ZOOM_OUT_CAMERA",
        "MOUSESCROLL_TARGET_NEXT_FRIENDLY",  "MOUSESCROLL_TARGET_LAST_FRIENDLY",
        "MOUSESCROLL_TARGET_NEXT_ENEMY",     "MOUSESCROLL_TARGET_LAST_ENEMY",
        "MOUSESCROLL_TARGET_NEXT_ANY",       "MOUSESCROLL_TARGET_LAST_ANY",
        "MOUSESCROLL_CURSOR_TARGET_LAST",    "MOUSESCROLL_CURSOR_TARGET_SELF",
        "MOUSESCROLL_CURSOR_TARGET_CURRENT", "MOUSESCROLL_CYCLE_CURSOR_TARGET",
        "MOUSESCROLL_CLEAR_TARGET_QUEUE",    "MOUSESCROLL_NONE"};
    static constexpr const char* kBackpacks[] = {"LEGACY_BACKPACK_DEFAULT", "LEGACY_BACKPACK_SUEDE",
                                                 "LEGACY_BACKPACK_POLAR_BEAR", "LEGACY_BACKPACK_GHOUL_SKIN"};
    ScriptTable options(kGameOptions);
    for (uint32_t i = 0; i < std::size(kShowNames); ++i)
    {
        options.Set(kShowNames[i], i);
    }
    for (uint32_t i = 0; i < std::size(kMouseScroll); ++i)
    {
        options.Set(kMouseScroll[i], i);
    }
    ScriptTable backpacks(kLegacyBackpackStyle);
    for (uint32_t i = 0; i < std::size(kBackpacks); ++i)
    {
        backpacks.Set(kBackpacks[i], i);
    }
    PushTable(kProfanity, true);
}

// The answer slots of the one-time legacy questions start at 0 on every push.
void PushQuerySelections()
{
    ScriptTable table(kInterface);
    table.Set("scannedLegacyMacrosSelection", 0u);
    table.Set("queriedLegacySettingsSelection", 0u);
}

void PushObjectHandleFilters()
{
    static constexpr const char* kFilters[] = {"eDynamicFilter",      "eCorpseFilter", "eNPCFilter",
                                               "eNPCVendorFilter",    "eMobileFilter", "eItemsOnlyFilter",
                                               "eLostItemsOnlyFilter"};
    ScriptTable table(kObjectHandleFilter);
    for (uint32_t i = 0; i < std::size(kFilters); ++i)
    {
        table.Set(kFilters[i], i);
    }
}

// Steps of ApplySettingsFromScript -------------------------------------------------------------

void ApplyOptimization()
{
    const std::vector<const SettingField*> changed = ReadTableFromScript(kOptimization);
    if (Changed(changed, "cacheSize"))
    {
        ApplyCacheSize();
    }
    if (Changed(changed, "bDisplayAllHouseContents"))
    {
        GetService<ISettingsWorldData>().RaiseHouseContentsNotice();
    }
}

void ApplyResolution(GraphicsSettings& graphics)
{
    // A new size counts only in full screen and a new frame only in a window, as they were.
    const bool wasFullScreen = graphics.useFullScreen;
    const std::vector<const SettingField*> changed = ReadTableFromScript(kResolution);
    if (Changed(changed, "showShadows"))
    {
        GetService<ISettingsWorldViewer>().SetShadows(graphics.showShadows);
    }
    if (Changed(changed, "gamma"))
    {
        GetService<ISettingsWorldViewer>().SetLightingGamma(std::clamp(graphics.gamma, 0.0f, 1.0f));
    }
    const bool sizeChanged = Changed(changed, "fullScreen.width") || Changed(changed, "fullScreen.height");
    if (Changed(changed, "useFullScreen") || (sizeChanged && wasFullScreen) ||
        (Changed(changed, "showWindowFrame") && !wasFullScreen))
    {
        GetService<ISettingsShell>().ApplyDisplaySettings(true);
    }
}

bool ApplyInterface()
{
    return ChangesWindows(ReadTableFromScript(kInterface));
}

bool ApplyLanguage(LanguageSetting& language)
{
    if (ReadTableFromScript(kLanguage).empty())
    {
        return false;
    }
    GetService<ISettingsShell>().SetLanguage(language.type, language.englishNames);
    return true;
}

bool ApplyGameOptions()
{
    return ChangesWindows(ReadTableFromScript(kGameOptions));
}

void ApplyProfanity()
{
    ReadTableFromScript(kProfanity);
}

void ApplySoundSettingsFromScript()
{
    ReadTableFromScript(kSound);
    GetService<ISettingsSound>().ApplySoundSettings();
}

void SetByName(const std::string& base, const char* member, double value)
{
    ScriptVarSetNumberByName(Member(base.c_str(), member).c_str(), value);
}

std::string Indexed(const std::string& base, const char* member, size_t index)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "[%zu]", index);
    return base + "." + member + buffer;
}

// Rows written at their places without binding variables: those of one script table (top) or
// every row of a list's item, whose numbered table is `base`. A list writes its count, then each
// item counted from 1.
void PushFieldsByName(std::span<const SettingField> fields, const std::string& base, void* record, bool top)
{
    for (const SettingField& field : fields)
    {
        if (top &&
            !(field.scriptTable != nullptr && base == field.scriptTable && field.Has(kSettingScriptByName)))
        {
            continue;
        }
        const SettingRef ref = field.ref(record);
        if (ref.Type() == SettingType::kList)
        {
            SetByName(base, field.countName, static_cast<double>(ref.Count()));
            for (size_t i = 0; i < ref.Count(); ++i)
            {
                PushFieldsByName(field.itemFields, Indexed(base, field.name, i + 1), ref.Item(i), false);
            }
            continue;
        }
        const std::string path = field.name != nullptr ? Member(base.c_str(), field.name) : base;
        if (ref.Type() == SettingType::kBool)
        {
            ScriptVarSetBooleanByName(path.c_str(), ref.GetNumber() != 0.0);
        }
        else if (ref.IsText())
        {
            ScriptVarSetStringByName(path.c_str(), std::get<std::string>(ref.Get()));
        }
        else
        {
            ScriptVarSetNumberByName(path.c_str(), ref.GetNumber());
        }
    }
}
} // namespace

void RegisterSettingsVariables()
{
    LuaVariablePath path;
    if (ScriptVarPathFromName(path, "SystemData.Directories.Interface"))
    {
        ScriptVarSetString(path, "UserInterface");
    }
    CreateCharacterScriptTables();
    WriteConstants();
    if (LuaScriptHost* host = GetScriptVarHost())
    {
        host->RegisterFunction("Settings.LoadChatSettings", &LoadChatSettingsFunction);
    }
    PushSettingsToScript(false);
}

void PushResolutionSettings(bool postEvent)
{
    PushTable(kResolution, false);
    if (postEvent)
    {
        GetService<ISettingsShell>().PostEvent(kUserSettingsUpdatedEventId);
    }
}

void PushSettingsToScript(bool postEvent)
{
    PushResolutionSettings(false);
    PushTable(kOptimization, false);
    PushTable(kInterface, false);
    PushQuerySelections();
    PushTable(kLogin, false);
    PushKeyBindingsToScript();
    PushTable(kLanguage, false);
    PushTable(kSound, false);
    PushTable(kGameOptions, false);
    PushObjectHandleFilters();
    if (postEvent)
    {
        GetService<ISettingsShell>().PostEvent(kUserSettingsUpdatedEventId);
    }
}

void PushChatSettings()
{
    PushFieldsByName(GetCharacterSettingFields(), kChat, &GetUserSettings(), true);
}

bool ApplySettingsFromScript()
{
    UserSettings& settings = GetUserSettings();
    ApplyOptimization();
    ApplyResolution(settings.graphics);
    bool interfaceChanged = ApplyInterface();
    interfaceChanged |= ApplyLanguage(settings.language);
    interfaceChanged |= ApplyGameOptions();
    ApplyProfanity();
    ApplySoundSettingsFromScript();
    ApplyKeyBindingsFromScript();
    SaveAllSettings();
    if (interfaceChanged)
    {
        GetService<ISettingsShell>().PostEvent(kWindowsSettingsUpdatedEventId);
    }
    return interfaceChanged;
}

void ProcessQueryWindowSelections()
{
    InterfaceSettings& interface = GetUserSettings().interface;
    int32_t macros = 0;
    if (ScriptVarGetIntegerByName(Member(kInterface, "scannedLegacyMacrosSelection").c_str(), macros) &&
        macros == 1)
    {
        GetService<ISettingsUserActions>().ImportLegacyMacros();
    }
    interface.scannedLegacyMacros = true;
    int32_t legacy = 0;
    if (ScriptVarGetIntegerByName(Member(kInterface, "queriedLegacySettingsSelection").c_str(), legacy))
    {
        if (legacy == 1)
        {
            ResetCharacterSettingsToDefaults(false);
        }
        else if (legacy == 2)
        {
            ResetCharacterSettingsToDefaults(true);
        }
    }
    interface.queriedLegacySettings = true;
    PushSettingsToScript(true);
}

void SaveAllSettings()
{
    std::string account;
    std::string shard;
    std::string character;
    GetService<ISettingsShell>().GetLoginNames(account, shard, character);
    if (!account.empty() && !shard.empty() && !character.empty())
    {
        SaveCharacterSettings(account, shard, character);
    }
    SaveUserSettings();
}
