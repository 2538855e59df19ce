// Pushing the settings record into the script variables and reading the UI's changes back.
#include "app/settings/SettingsMirror.h"

#include "app/input/KeyBindings.h"
#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/ScriptVar.h"
#include "app/settings/SettingsDefaults.h"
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
constexpr float kMinGumpScale = 1.06f;
constexpr float kMaxGumpScale = 1.2f;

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
// differed; a missing variable leaves the field.
bool ReadBool(const char* table, const char* member, bool& field)
{
    bool value = false;
    if (!ScriptVarGetBooleanByName(Member(table, member).c_str(), value) || value == field)
    {
        return false;
    }
    field = value;
    return true;
}

bool ReadFloat(const char* table, const char* member, float& field)
{
    float value = 0.0f;
    if (!ScriptVarGetFloatByName(Member(table, member).c_str(), value) || value == field)
    {
        return false;
    }
    field = value;
    return true;
}

bool ReadInt(const char* table, const char* member, int32_t& field)
{
    int32_t value = 0;
    if (!ScriptVarGetIntegerByName(Member(table, member).c_str(), value) || value == field)
    {
        return false;
    }
    field = value;
    return true;
}

bool ReadUInt(const char* table, const char* member, uint32_t& field)
{
    int32_t value = 0;
    if (!ScriptVarGetIntegerByName(Member(table, member).c_str(), value) ||
        static_cast<uint32_t>(value) == field)
    {
        return false;
    }
    field = static_cast<uint32_t>(value);
    return true;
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
    return std::none_of(name.begin(), name.end(), [](char c)
                        { return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20; });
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
        "MOUSESCROLL_ZOOM_IN_CAMERA",        "MOUSESCROLL_ZOOM_OUT_CAMERA",       "MOUSESCROLL_TARGET_NEXT_FRIENDLY",
        "MOUSESCROLL_TARGET_LAST_FRIENDLY",  "MOUSESCROLL_TARGET_NEXT_ENEMY",     "MOUSESCROLL_TARGET_LAST_ENEMY",
        "MOUSESCROLL_TARGET_NEXT_ANY",       "MOUSESCROLL_TARGET_LAST_ANY",       "MOUSESCROLL_CURSOR_TARGET_LAST",
        "MOUSESCROLL_CURSOR_TARGET_SELF",    "MOUSESCROLL_CURSOR_TARGET_CURRENT", "MOUSESCROLL_CYCLE_CURSOR_TARGET",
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
    const ProfanitySettings& profanity = GetUserSettings().profanity;
    ScriptTable filters(kProfanity);
    filters.Set("BadWordFilter", profanity.BadWordFilter);
    filters.Set("IgnoreListFilter", profanity.IgnoreListFilter);
    filters.Set("IgnoreConfListFilter", profanity.IgnoreConfListFilter);
}

void PushOptimization(const GraphicsSettings& graphics)
{
    ScriptTable table(kOptimization);
    table.Set("frameSetRestriction", graphics.frameSetRestriction);
    table.Set("idleAnimation", graphics.idleAnimation);
    table.Set("bEnableFlyingAnimation", graphics.bEnableFlyingAnimation);
    table.Set("bDisplayAllHouseContents", graphics.bDisplayAllHouseContents);
    table.Set("cacheSize", graphics.cacheSize);
}

void PushInterface(const InterfaceSettings& interface)
{
    ScriptTable table(kInterface);
    table.Set("customUiName", interface.customUiName);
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

void PushLogin(const GraphicsSettings& graphics)
{
    ScriptTable table(kLogin);
    table.Set("lastShardSelected", graphics.lastShardSelected);
    table.Set("lastCharacterSelected", graphics.lastCharacterSelected);
    table.Set("lastUserName", graphics.lastUserName);
    table.Set("agreementStamp", graphics.agreementStamp);
}

void PushSound(const GraphicsSettings& graphics)
{
    ScriptTable table(kSound);
    table.Set("master.enabled", graphics.master.enabled);
    table.Set("master.volume", graphics.master.volume);
    table.Set("effects.enabled", graphics.effects.enabled);
    table.Set("effects.volume", graphics.effects.volume);
    table.Set("music.enabled", graphics.music.enabled);
    table.Set("music.volume", graphics.music.volume);
    table.Set("footsteps.enabled", graphics.IsFootstepsEnabled());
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
    static constexpr const char* kFilters[] = {"eDynamicFilter",   "eCorpseFilter",    "eNPCFilter",
                                               "eNPCVendorFilter", "eMobileFilter",    "eItemsOnlyFilter",
                                               "eLostItemsOnlyFilter"};
    ScriptTable table(kObjectHandleFilter);
    for (uint32_t i = 0; i < std::size(kFilters); ++i)
    {
        table.Set(kFilters[i], i);
    }
}

// Steps of ApplySettingsFromScript -------------------------------------------------------------

void ApplyOptimization(GraphicsSettings& graphics)
{
    ReadUInt(kOptimization, "frameSetRestriction", graphics.frameSetRestriction);
    ReadBool(kOptimization, "idleAnimation", graphics.idleAnimation);
    ReadBool(kOptimization, "bEnableFlyingAnimation", graphics.bEnableFlyingAnimation);
    ReadBool(kOptimization, "bDisplayAllHouseContents", graphics.bDisplayAllHouseContents);
    if (ReadUInt(kOptimization, "cacheSize", graphics.cacheSize))
    {
        ApplyCacheSize();
    }
}

void ApplyResolution(GraphicsSettings& graphics, ISettingsServices& services)
{
    bool displayChanged = false;
    if (ReadUInt(kResolution, "fullScreen.width", graphics.fullScreen.width) && graphics.useFullScreen)
    {
        displayChanged = true;
    }
    if (ReadUInt(kResolution, "fullScreen.height", graphics.fullScreen.height) && graphics.useFullScreen)
    {
        displayChanged = true;
    }
    if (ReadBool(kResolution, "showWindowFrame", graphics.showWindowFrame) && !graphics.useFullScreen)
    {
        displayChanged = true;
    }
    if (ReadBool(kResolution, "showShadows", graphics.showShadows))
    {
        services.SetShadows(graphics.showShadows);
    }
    ReadBool(kResolution, "enableVSync", graphics.enableVSync);
    ReadBool(kResolution, "displayFoliage", graphics.displayFoliage);
    if (ReadBool(kResolution, "useFullScreen", graphics.useFullScreen))
    {
        displayChanged = true;
    }
    if (ReadFloat(kResolution, "gamma", graphics.gamma))
    {
        services.SetLightingGamma(std::clamp(graphics.gamma, 0.0f, 1.0f));
    }
    uint32_t lod = graphics.particleLOD;
    if (ReadUInt(kResolution, "particleLOD", lod) && lod < 4)
    {
        graphics.particleLOD = lod;
    }
    ReadUInt(kResolution, "particleFilter", graphics.particleFilter);
    ReadUInt(kResolution, "framerateMax", graphics.framerateMax);
    if (displayChanged)
    {
        services.ApplyDisplaySettings(true);
    }
}

bool ApplyInterface(InterfaceSettings& interface, ISettingsServices& services)
{
    bool changed = false;
    std::string uiName;
    if (ReadText(kInterface, "customUiName", uiName) && uiName != interface.customUiName &&
        IsPlainFolderName(uiName))
    {
        interface.customUiName = uiName;
        changed = true;
    }
    changed |= ReadFloat(kInterface, "customUiScale", interface.customUiScale);
    float gumpScale = interface.customGenericGumpScale;
    if (ReadFloat(kInterface, "customGenericGumpScale", gumpScale))
    {
        gumpScale = std::clamp(gumpScale, kMinGumpScale, kMaxGumpScale);
        if (gumpScale != interface.customGenericGumpScale)
        {
            interface.customGenericGumpScale = gumpScale;
            services.SetGenericGumpScale(gumpScale);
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

bool ApplyLanguage(LanguageSetting& language, ISettingsServices& services)
{
    bool englishNames = language.englishNames;
    const bool englishChanged = ReadBool(kLanguage, "englishNames", englishNames);
    int32_t type = language.type;
    if (ScriptVarGetIntegerByName(Member(kLanguage, "type").c_str(), type) && (type < 1 || type > 8))
    {
        type = 1;
    }
    if (!englishChanged && type == language.type)
    {
        return false;
    }
    language.type = type;
    language.englishNames = englishNames;
    services.SetLanguage(language.type, language.englishNames);
    return true;
}

bool ApplyGameOptions(GameOptions& options, GraphicsSettings& graphics, ISettingsServices& services)
{
    bool changed = false;
    ReadBool(kGameOptions, "alwaysRun", options.alwaysRun);
    ReadBool(kGameOptions, "enableAutorun", options.enableAutorun);
    ReadBool(kGameOptions, "enablePathfinding", options.enablePathfinding);
    if (ReadBool(kGameOptions, "circleOfTransEnabled", options.circleOfTransEnabled))
    {
        services.SetCircleOfTransparency(options.circleOfTransEnabled);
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
        if (services.HasCurrentTarget())
        {
            services.ClearCurrentTarget();
            if (!wasLegacyTargeting)
            {
                services.PublishEmptyCurrentTarget();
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
        services.SelectDeathShader(graphics.useHardwareDeathEffect);
    }
    if (ReadBool(kGameOptions, "enableChatLog", options.enableChatLog))
    {
        services.SetChatLogToFile(options.enableChatLog);
    }
    if (namesChanged)
    {
        services.QueueInterfaceEvent(kShowNamesUpdatedEventId);
        services.RequestAllNames();
    }
    return changed;
}

void ApplyProfanity(ProfanitySettings& profanity)
{
    ReadBool(kProfanity, "BadWordFilter", profanity.BadWordFilter);
    ReadBool(kProfanity, "IgnoreListFilter", profanity.IgnoreListFilter);
    ReadBool(kProfanity, "IgnoreConfListFilter", profanity.IgnoreConfListFilter);
}

void ApplySoundSettingsFromScript(GraphicsSettings& graphics, ISettingsServices& services)
{
    ReadBool(kSound, "master.enabled", graphics.master.enabled);
    ReadFloat(kSound, "master.volume", graphics.master.volume);
    ReadBool(kSound, "effects.enabled", graphics.effects.enabled);
    ReadFloat(kSound, "effects.volume", graphics.effects.volume);
    ReadBool(kSound, "music.enabled", graphics.music.enabled);
    ReadFloat(kSound, "music.volume", graphics.music.volume);
    bool footsteps = graphics.IsFootstepsEnabled();
    if (ReadBool(kSound, "footsteps.enabled", footsteps))
    {
        graphics.SetFootstepsEnabled(footsteps);
    }
    services.ApplySoundSettings();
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
    const GraphicsSettings& graphics = GetGraphicsSettings();
    ScriptTable table(kResolution);
    table.Set("fullScreen.width", graphics.fullScreen.width);
    table.Set("fullScreen.height", graphics.fullScreen.height);
    table.Set("showWindowFrame", graphics.showWindowFrame);
    table.Set("showShadows", graphics.showShadows);
    table.Set("enableVSync", graphics.enableVSync);
    table.Set("useFullScreen", graphics.useFullScreen);
    table.Set("useHardwareDeathEffect", graphics.useHardwareDeathEffect);
    table.Set("displayFoliage", graphics.displayFoliage);
    table.Set("viewportSize.x", graphics.viewportSize.x);
    table.Set("viewportSize.y", graphics.viewportSize.y);
    table.Set("viewportPos.x", graphics.viewportPos.x);
    table.Set("viewportPos.y", graphics.viewportPos.y);
    table.Set("gamma", graphics.gamma);
    table.Set("particleLOD", graphics.particleLOD);
    table.Set("particleFilter", graphics.particleFilter);
    table.Set("framerateMax", graphics.framerateMax);
    if (postEvent)
    {
        GetSettingsServices().PostEvent(kUserSettingsUpdatedEventId);
    }
}

void PushSettingsToScript(bool postEvent)
{
    const UserSettings& settings = GetUserSettings();
    PushResolutionSettings(false);
    PushOptimization(settings.graphics);
    PushInterface(settings.interface);
    PushLogin(settings.graphics);
    PushKeyBindingsToScript();
    ScriptTable language(kLanguage);
    language.Set("type", settings.language.type);
    language.Set("englishNames", settings.language.englishNames);
    PushSound(settings.graphics);
    PushGameOptions(settings.gameOptions, settings.graphics.useHardwareDeathEffect);
    PushObjectHandleFilters();
    if (postEvent)
    {
        GetSettingsServices().PostEvent(kUserSettingsUpdatedEventId);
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
    ISettingsServices& services = GetSettingsServices();
    ApplyOptimization(settings.graphics);
    ApplyResolution(settings.graphics, services);
    bool interfaceChanged = ApplyInterface(settings.interface, services);
    interfaceChanged |= ApplyLanguage(settings.language, services);
    interfaceChanged |= ApplyGameOptions(settings.gameOptions, settings.graphics, services);
    ApplyProfanity(settings.profanity);
    ApplySoundSettingsFromScript(settings.graphics, services);
    ApplyKeyBindingsFromScript();
    SaveAllSettings();
    if (interfaceChanged)
    {
        services.PostEvent(kWindowsSettingsUpdatedEventId);
    }
    return interfaceChanged;
}

void ProcessQueryWindowSelections()
{
    InterfaceSettings& interface = GetUserSettings().interface;
    ISettingsServices& services = GetSettingsServices();
    int32_t macros = 0;
    if (ScriptVarGetIntegerByName(Member(kInterface, "scannedLegacyMacrosSelection").c_str(), macros) &&
        macros == 1)
    {
        services.ImportLegacyMacros();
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
    GetSettingsServices().GetLoginNames(account, shard, character);
    if (!account.empty() && !shard.empty() && !character.empty())
    {
        SaveCharacterSettings(account, shard, character);
    }
    SaveUserSettings();
}
