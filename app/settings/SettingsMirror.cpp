// Pushing the settings record into the script variables and reading the UI's changes back.
#include "app/settings/SettingsMirror.h"

#include "app/input/KeyBindings.h"
#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/ScriptVar.h"
#include "app/settings/SettingsDefaults.h"
#include "app/settings/SettingsSchema.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"
#include "app/settings/UserSettingsFile.h"
#include "core/text/StringCompare.h"
#include "ui/script/LuaScriptHost.h"

#include <lua.h>

#include <algorithm>
#include <cstdio>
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

constexpr const char* kContainerModeNames[] = {"List", "Grid", "Freeform"};
constexpr size_t kModeTextBytes = 128;
constexpr float kMirrorMinGumpScale = 1.06f;
constexpr float kMirrorMaxGumpScale = 1.2f;

const char* ContainerModeName(uint32_t mode)
{
    return mode < std::size(kContainerModeNames) ? kContainerModeNames[mode] : "";
}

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

// Each reader stores a value the script holds with the right type and answers whether it
// differed; a missing variable leaves the field. The getter's type may be wider than the field.
template <typename Value, typename Field>
bool ReadInto(const char* table, const char* member, Field& field, bool (*get)(const char*, Value&))
{
    Value value{};
    if (!get(Member(table, member).c_str(), value) || static_cast<Field>(value) == field)
    {
        return false;
    }
    field = static_cast<Field>(value);
    return true;
}

bool ReadBool(const char* table, const char* member, bool& field)
{
    return ReadInto(table, member, field, &ScriptVarGetBooleanByName);
}

bool ReadFloat(const char* table, const char* member, float& field)
{
    return ReadInto(table, member, field, &ScriptVarGetFloatByName);
}

bool ReadInt(const char* table, const char* member, int32_t& field)
{
    return ReadInto(table, member, field, &ScriptVarGetIntegerByName);
}

bool ReadUInt(const char* table, const char* member, uint32_t& field)
{
    return ReadInto(table, member, field, &ScriptVarGetIntegerByName);
}

bool ReadText(const char* table, const char* member, std::string& value)
{
    LuaVariablePath path;
    return ScriptVarPathFromName(path, Member(table, member).c_str()) && ScriptVarGetString(path, value);
}

bool ReadString(const char* table, const char* member, std::string& field)
{
    std::string value;
    if (!ReadText(table, member, value) || value == field)
    {
        return false;
    }
    field = value;
    return true;
}

// The container view is stored only for one of the three exact names.
void ReadContainerMode(const char* member, uint32_t& field)
{
    std::string value;
    if (!ReadText(kInterface, member, value))
    {
        return;
    }
    value.resize(std::min(value.size(), kModeTextBytes - 1));
    for (uint32_t i = 0; i < std::size(kContainerModeNames); ++i)
    {
        if (value == kContainerModeNames[i])
        {
            field = i;
        }
    }
}

// A UI folder name from a script: one plain folder name, never a path.
bool IsPlainFolderName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name == "." || name == "..")
    {
        return false;
    }
    return std::none_of(
        name.begin(), name.end(),
        [](char c) { return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20; });
}

// Every mirrored field of one script table, in the settings table's order: those pushed on every
// push, or (registering) those pushed once when the variables are registered.
void PushTable(const char* scriptTable, bool registering)
{
    ScriptTable table(scriptTable);
    UserSettings& settings = GetUserSettings();
    for (const SettingField& field : GetSettingFields())
    {
        if (field.scriptTable != nullptr && std::string_view(field.scriptTable) == scriptTable &&
            field.Has(kSettingPushAtRegister) == registering)
        {
            std::visit([&](const auto& value) { table.Set(field.name, value); }, field.ref(settings).Get());
        }
    }
}

// Stores the value the script holds for a field when it has the field's type and differs; a
// missing variable leaves the field. True when the field changed.
bool ReadFieldFromScript(const SettingField& field, UserSettings& settings)
{
    const SettingRef ref = field.ref(settings);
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

// The names of the fields of one script table that the script changed.
std::vector<std::string_view> ReadTableFromScript(const char* scriptTable)
{
    std::vector<std::string_view> changed;
    UserSettings& settings = GetUserSettings();
    for (const SettingField& field : GetSettingFields())
    {
        if (field.scriptTable != nullptr && std::string_view(field.scriptTable) == scriptTable &&
            !field.Has(kSettingPushOnly) && ReadFieldFromScript(field, settings))
        {
            changed.push_back(field.name);
        }
    }
    return changed;
}

bool Changed(const std::vector<std::string_view>& changed, std::string_view name)
{
    return std::find(changed.begin(), changed.end(), name) != changed.end();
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

void PushInterface(const InterfaceSettings& interface)
{
    PushTable(kInterface, false);
    ScriptTable table(kInterface);
    table.Set("customUiScale", interface.customUiScale);
    table.Set("customGenericGumpScale", interface.customGenericGumpScale);
    table.Set("showTooltips", interface.showTooltips);
    table.Set("partyInvitePopUp", interface.partyInvitePopUp);
    table.Set("showTipoftheDay", interface.showTipoftheDay);
    table.Set("OverheadChatFadeDelay", interface.OverheadChatFadeDelay);
    table.Set("SpeechHue", interface.SpeechHue);
    table.Set("ShowChatWindow", interface.ShowChatWindow);
    table.Set("LegacyChat", interface.LegacyChat);
    table.Set("LegacyContainers", interface.LegacyContainers);
    table.Set("LegacyPaperdolls", interface.LegacyPaperdolls);
    table.Set("OverheadChat", interface.OverheadChat);
    table.Set("defaultContainerMode", ContainerModeName(interface.defaultContainerMode));
    table.Set("defaultCorpseMode", ContainerModeName(interface.defaultCorpseMode));
    table.Set("scannedLegacyMacros", interface.scannedLegacyMacros);
    table.Set("scannedLegacyMacrosSelection", 0u);
    table.Set("queriedLegacySettings", interface.queriedLegacySettings);
    table.Set("queriedLegacySettingsSelection", 0u);
    table.Set("mapMode", interface.mapMode);
    table.Set("menuMode", interface.menuMode);
    table.Set("SkillsWindowShowCaps", interface.SkillsWindowShowCaps);
    table.Set("SkillsWindowShowModified", interface.SkillsWindowShowModified);
}

void PushGameOptions(const GameOptions& options, bool useHardwareDeathEffect)
{
    ScriptTable table(kGameOptions);
    table.Set("alwaysRun", options.alwaysRun);
    table.Set("enableAutorun", options.enableAutorun);
    table.Set("enablePathfinding", options.enablePathfinding);
    table.Set("circleOfTransEnabled", options.circleOfTransEnabled);
    table.Set("queryBeforeCriminalAction", options.queryBeforeCriminalAction);
    table.Set("ignoreMouseActionsOnSelf", options.ignoreMouseActionsOnSelf);
    table.Set("showNames", options.showNames);
    table.Set("alwaysAttack", options.alwaysAttack);
    table.Set("showCorpseNames", options.showCorpseNames);
    table.Set("showStrLabel", options.showStrLabel);
    table.Set("holdShiftToUnstack", options.holdShiftToUnstack);
    table.Set("shiftRightClickContextMenus", options.shiftRightClickContextMenus);
    table.Set("targetQueueing", options.targetQueueing);
    table.Set("legacyTargeting", options.legacyTargeting);
    table.Set("objectHandleFilter", options.objectHandleFilter);
    table.Set("objectHandleSize", options.objectHandleSize);
    table.Set("mouseScrollUpAction", options.mouseScrollUpAction);
    table.Set("mouseScrollDownAction", options.mouseScrollDownAction);
    table.Set("useHardwareDeathEffect", useHardwareDeathEffect);
    table.Set("enableChatLog", options.enableChatLog);
    table.Set("noWarOnPets", options.noWarOnPets);
    table.Set("noWarOnParty", options.noWarOnParty);
    table.Set("noWarOnFriendly", options.noWarOnFriendly);
    table.Set("myLegacyBackpackType", options.myLegacyBackpackType);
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
    const std::vector<std::string_view> changed = ReadTableFromScript(kOptimization);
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
    const std::vector<std::string_view> changed = ReadTableFromScript(kResolution);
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

bool ApplyInterface(InterfaceSettings& interface)
{
    bool changed = !ReadTableFromScript(kInterface).empty();
    changed |= ReadFloat(kInterface, "customUiScale", interface.customUiScale);
    float gumpScale = interface.customGenericGumpScale;
    if (ReadFloat(kInterface, "customGenericGumpScale", gumpScale))
    {
        gumpScale = std::clamp(gumpScale, kMirrorMinGumpScale, kMirrorMaxGumpScale);
        if (gumpScale != interface.customGenericGumpScale)
        {
            interface.customGenericGumpScale = gumpScale;
            GetService<ISettingsUiHost>().SetGenericGumpScale(gumpScale);
            changed = true;
        }
    }
    ReadBool(kInterface, "LegacyContainers", interface.LegacyContainers);
    ReadBool(kInterface, "ShowChatWindow", interface.ShowChatWindow);
    ReadBool(kInterface, "showTooltips", interface.showTooltips);
    ReadBool(kInterface, "partyInvitePopUp", interface.partyInvitePopUp);
    ReadBool(kInterface, "showTipoftheDay", interface.showTipoftheDay);
    ReadBool(kInterface, "LegacyChat", interface.LegacyChat);
    ReadBool(kInterface, "OverheadChat", interface.OverheadChat);
    ReadFloat(kInterface, "OverheadChatFadeDelay", interface.OverheadChatFadeDelay);
    ReadUInt(kInterface, "SpeechHue", interface.SpeechHue);
    ReadBool(kInterface, "scannedLegacyMacros", interface.scannedLegacyMacros);
    ReadBool(kInterface, "queriedLegacySettings", interface.queriedLegacySettings);
    ReadString(kInterface, "mapMode", interface.mapMode);
    ReadString(kInterface, "menuMode", interface.menuMode);
    ReadBool(kInterface, "SkillsWindowShowCaps", interface.SkillsWindowShowCaps);
    ReadBool(kInterface, "SkillsWindowShowModified", interface.SkillsWindowShowModified);
    ReadBool(kInterface, "LegacyPaperdolls", interface.LegacyPaperdolls);
    ReadContainerMode("defaultContainerMode", interface.defaultContainerMode);
    ReadContainerMode("defaultCorpseMode", interface.defaultCorpseMode);
    return changed;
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

bool ApplyGameOptions(GameOptions& options, GraphicsSettings& graphics)
{
    bool changed = false;
    ReadBool(kGameOptions, "alwaysRun", options.alwaysRun);
    ReadBool(kGameOptions, "enableAutorun", options.enableAutorun);
    ReadBool(kGameOptions, "enablePathfinding", options.enablePathfinding);
    if (ReadBool(kGameOptions, "circleOfTransEnabled", options.circleOfTransEnabled))
    {
        GetService<ISettingsWorldViewer>().SetCircleOfTransparency(options.circleOfTransEnabled);
    }
    ReadBool(kGameOptions, "queryBeforeCriminalAction", options.queryBeforeCriminalAction);
    ReadBool(kGameOptions, "noWarOnPets", options.noWarOnPets);
    ReadBool(kGameOptions, "noWarOnParty", options.noWarOnParty);
    ReadBool(kGameOptions, "noWarOnFriendly", options.noWarOnFriendly);
    ReadUInt(kGameOptions, "myLegacyBackpackType", options.myLegacyBackpackType);
    ReadBool(kGameOptions, "ignoreMouseActionsOnSelf", options.ignoreMouseActionsOnSelf);
    bool namesChanged = ReadUInt(kGameOptions, "showNames", options.showNames);
    ReadBool(kGameOptions, "alwaysAttack", options.alwaysAttack);
    namesChanged |= ReadBool(kGameOptions, "showCorpseNames", options.showCorpseNames);
    ReadBool(kGameOptions, "showStrLabel", options.showStrLabel);
    ReadBool(kGameOptions, "holdShiftToUnstack", options.holdShiftToUnstack);
    ReadBool(kGameOptions, "shiftRightClickContextMenus", options.shiftRightClickContextMenus);
    ReadBool(kGameOptions, "targetQueueing", options.targetQueueing);
    const bool wasLegacyTargeting = options.legacyTargeting;
    if (ReadBool(kGameOptions, "legacyTargeting", options.legacyTargeting))
    {
        if (GetService<ISettingsUserActions>().HasCurrentTarget())
        {
            GetService<ISettingsUserActions>().ClearCurrentTarget();
            if (!wasLegacyTargeting)
            {
                GetService<ISettingsInterface>().PublishEmptyCurrentTarget();
            }
        }
        changed = true;
    }
    ReadUInt(kGameOptions, "objectHandleFilter", options.objectHandleFilter);
    ReadInt(kGameOptions, "objectHandleSize", options.objectHandleSize);
    ReadUInt(kGameOptions, "mouseScrollUpAction", options.mouseScrollUpAction);
    ReadUInt(kGameOptions, "mouseScrollDownAction", options.mouseScrollDownAction);
    if (ReadBool(kGameOptions, "useHardwareDeathEffect", graphics.useHardwareDeathEffect))
    {
        GetService<ISettingsShaders>().SelectDeathShader(graphics.useHardwareDeathEffect);
    }
    if (ReadBool(kGameOptions, "enableChatLog", options.enableChatLog))
    {
        GetService<ISettingsUiHost>().SetChatLogToFile(options.enableChatLog);
    }
    if (namesChanged)
    {
        GetService<ISettingsUiHost>().QueueInterfaceEvent(kShowNamesUpdatedEventId);
        GetService<ISettingsUserActions>().RequestAllNames();
    }
    return changed;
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

void SetByName(const std::string& base, const char* member, const std::string& value)
{
    ScriptVarSetStringByName(Member(base.c_str(), member).c_str(), value);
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
} // namespace

void RegisterSettingsVariables()
{
    LuaVariablePath path;
    if (ScriptVarPathFromName(path, "SystemData.Directories.Interface"))
    {
        ScriptVarSetString(path, "UserInterface");
    }
    CreateCharacterScriptTables();
    ScriptTable interface(kInterface);
    interface.Set("SkillsWindowShowCaps", GetUserSettings().interface.SkillsWindowShowCaps);
    interface.Set("SkillsWindowShowModified", GetUserSettings().interface.SkillsWindowShowModified);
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
    const UserSettings& settings = GetUserSettings();
    PushResolutionSettings(false);
    PushTable(kOptimization, false);
    PushInterface(settings.interface);
    PushTable(kLogin, false);
    PushKeyBindingsToScript();
    PushTable(kLanguage, false);
    PushTable(kSound, false);
    PushGameOptions(settings.gameOptions, settings.graphics.useHardwareDeathEffect);
    PushObjectHandleFilters();
    if (postEvent)
    {
        GetService<ISettingsShell>().PostEvent(kUserSettingsUpdatedEventId);
    }
}

void PushChatSettings()
{
    const ChatSettings& chat = GetUserSettings().chat;
    const std::string base = kChat;
    SetByName(base, "numWindows", static_cast<double>(chat.windows.size()));
    ScriptVarSetBooleanByName(Member(kChat, "fadeText").c_str(), chat.fadeText);
    SetByName(base, "visibleTime", static_cast<double>(chat.visibleTime));
    SetByName(base, "scrollLimit", static_cast<double>(chat.scrollLimit));
    for (size_t i = 0; i < chat.windows.size(); ++i)
    {
        const ChatWindowSettings& window = chat.windows[i];
        const std::string windowPath = Indexed(base, "Windows", i + 1);
        SetByName(windowPath, "numTabs", static_cast<double>(window.tabs.size()));
        SetByName(windowPath, "windowName", window.windowName);
        SetByName(windowPath, "rootName", window.rootWindowName);
        SetByName(windowPath, "tabName", window.tabName);
        for (size_t j = 0; j < window.tabs.size(); ++j)
        {
            const ChatTabSettings& tab = window.tabs[j];
            const std::string tabPath = Indexed(windowPath, "Tabs", j + 1);
            SetByName(tabPath, "font", tab.font);
            SetByName(tabPath, "name", tab.name);
            SetByName(tabPath, "numFilters", static_cast<double>(tab.filters.size()));
            for (size_t k = 0; k < tab.filters.size(); ++k)
            {
                ScriptVarSetNumberByName(Indexed(tabPath, "Filters", k + 1).c_str(),
                                         static_cast<double>(tab.filters[k]));
            }
        }
    }
}

bool ApplySettingsFromScript()
{
    UserSettings& settings = GetUserSettings();
    ApplyOptimization();
    ApplyResolution(settings.graphics);
    bool interfaceChanged = ApplyInterface(settings.interface);
    interfaceChanged |= ApplyLanguage(settings.language);
    interfaceChanged |= ApplyGameOptions(settings.gameOptions, settings.graphics);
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
