// The per-character settings table: one row per field of the character's file and of its script
// mirror, with the hooks that a change of some of them sets off.
#include "app/settings/CharacterSettingsSchema.h"

#include "app/input/KeyBindings.h"
#include "app/settings/CharacterScriptTables.h"
#include "app/settings/SettingsMirror.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"

#include <string>
#include <variant>

namespace
{
// File sections.
constexpr const char* kCharacterInterface = "Interface";
constexpr const char* kCharacterOptions = "Options";

// Script tables.
constexpr const char* kCharacterInterfaceTable = "SystemData.Settings.Interface";
constexpr const char* kCharacterGameOptionsTable = "SystemData.Settings.GameOptions";
constexpr const char* kCharacterChatTable = "SystemData.Settings.Chat";

// Value names, by value.
constexpr const char* kContainerViews[] = {"List", "Grid", "Freeform"};
constexpr const char* kNameDisplays[] = {"All", "Approaching", "None"};
constexpr const char* kHandleFilterNames[] = {"Dynamic", "Corpse",    "NPC",          "NPCVendor",
                                              "Mobile",  "ItemsOnly", "LostItemsOnly"};
constexpr const char* kBackpackStyles[] = {"Default", "Suede", "Polar Bear", "Ghoul Skin"};
constexpr const char* kWheelActionNames[] = {"Zoom In",
                                             "Zoom Out",
                                             "Target Next Friendly",
                                             "Target Last Friendly",
                                             "Target Next Enemy",
                                             "Target Last Enemy",
                                             "Target Next Any",
                                             "Target Last Any",
                                             "Cursor Target Last",
                                             "Cursor Target Self",
                                             "Cursor Target Current",
                                             "Cycle Last Cursor Target",
                                             "Clear Target Queue",
                                             "None"};

// Texts of the chat settings went through 128-byte buffers.
constexpr double kChatTextBytes = 127;

// What changes set off ----------------------------------------------------------------------------

void ApplyGumpScale(UserSettings& settings)
{
    GetService<ISettingsUiHost>().SetGenericGumpScale(settings.interface.customGenericGumpScale);
}

void ApplyCircleOfTransparency(UserSettings& settings)
{
    GetService<ISettingsWorldViewer>().SetCircleOfTransparency(settings.gameOptions.circleOfTransEnabled);
}

void RefreshShownNames(UserSettings& /*settings*/)
{
    GetService<ISettingsUiHost>().QueueInterfaceEvent(kShowNamesUpdatedEventId);
    GetService<ISettingsUserActions>().RequestAllNames();
}

void DropTargetOnTargetingChange(UserSettings& settings)
{
    ISettingsUserActions& actions = GetService<ISettingsUserActions>();
    if (!actions.HasCurrentTarget())
    {
        return;
    }
    actions.ClearCurrentTarget();
    // Leaving the modern targeting: its current-target mini-model is published once more, empty.
    if (settings.gameOptions.legacyTargeting)
    {
        GetService<ISettingsInterface>().PublishEmptyCurrentTarget();
    }
}

void ApplyDeathShader(UserSettings& settings)
{
    GetService<ISettingsShaders>().SelectDeathShader(settings.graphics.useHardwareDeathEffect);
}

void ApplyChatLog(UserSettings& settings)
{
    GetService<ISettingsUiHost>().SetChatLogToFile(settings.gameOptions.enableChatLog);
}

void ReopenSavedContainers(UserSettings& settings)
{
    GetService<ISettingsWorldObjects>().ReopenContainers(settings.interface.openContainers);
}

// The first paperdoll reopens through a use-item action that waits for the player's object.
void ReopenSavedPaperdoll(UserSettings& settings)
{
    if (!settings.interface.openPaperdolls.empty())
    {
        GetService<ISettingsUserActions>().SetPendingUseItem(settings.interface.openPaperdolls.front());
    }
}

void ReopenSavedWindows(UserSettings& settings)
{
    GetService<ISettingsInterface>().ReopenWindows(settings.interface.openWindows);
}

// Live values written in place of the record's ---------------------------------------------------

bool CurrentChatChannel(SettingValue& value)
{
    std::string channel;
    if (!GetService<ISettingsGameSystems>().GetCurrentChatChannel(channel))
    {
        return false;
    }
    value = channel;
    return true;
}

bool CurrentCameraZoom(SettingValue& value)
{
    float zoom = std::get<float>(value);
    const bool live = GetService<ISettingsWorldViewer>().GetCameraZoom(zoom);
    value = zoom;
    return live;
}

// Elements their owners read and write -----------------------------------------------------------

void ReadHotbarsElement(const TiXmlElement& element, CharacterScriptTables& /*tables*/)
{
    GetService<ISettingsUserActions>().ReadHotbars(&element);
}

void WriteHotbarsElement(TiXmlElement& element, const CharacterScriptTables& /*tables*/)
{
    GetService<ISettingsUserActions>().WriteHotbars(element);
}

void ReadMacrosElement(const TiXmlElement& element, CharacterScriptTables& /*tables*/)
{
    GetService<ISettingsUserActions>().ReadMacros(&element);
}

void WriteMacrosElement(TiXmlElement& element, const CharacterScriptTables& /*tables*/)
{
    GetService<ISettingsUserActions>().WriteMacros(element);
}

// The bindings read go to the pending list and are applied at once.
void ReadKeyBindingsElement(const TiXmlElement& element, CharacterScriptTables& /*tables*/)
{
    ReadKeyBindingsSection(element);
    ApplyKeyBindings();
}

void WriteKeyBindingsElement(TiXmlElement& element, const CharacterScriptTables& /*tables*/)
{
    WriteKeyBindingsSection(element);
}

using R = SettingRead;
using W = SettingWrite;
using L = SettingRange;

constexpr uint32_t kCharacterReset = kSettingCharacterDefault;
constexpr uint32_t kEveryReset = kSettingUserDefault;
constexpr uint32_t kLegacyFlavour = kSettingLegacyDefault;
constexpr uint32_t kWindows = kSettingChangesWindows;
constexpr uint32_t kChatScript = kSettingScriptByName;
constexpr uint32_t kOnRead = kSettingChangedOnRead;

#define QM_CHARACTER_FIELD(path) [](void* r) { return SettingRef(static_cast<UserSettings*>(r)->path); }
#define QM_ITEM_FIELD(Type, member) [](void* r) { return SettingRef(static_cast<Type*>(r)->member); }

// clang-format off
// One filter number of a chat tab.
const SettingField kChatFilterFields[] = {
    {.attribute = "filter", .read = R::kLongBits, .write = W::kInt32, .ref = [](void* r) { return SettingRef(*static_cast<uint32_t*>(r)); }},
};

const SettingField kChatTabFields[] = {
    {.name = "font", .attribute = "font", .read = R::kText, .write = W::kText, .defaultText = "", .maximum = kChatTextBytes, .ref = QM_ITEM_FIELD(ChatTabSettings, font)},
    {.name = "name", .attribute = "name", .read = R::kText, .write = W::kText, .defaultText = "", .maximum = kChatTextBytes, .ref = QM_ITEM_FIELD(ChatTabSettings, name)},
    {.name = "Filters", .ref = QM_ITEM_FIELD(ChatTabSettings, filters), .itemElement = "Filter", .itemFields = kChatFilterFields, .countName = "numFilters"},
};

const SettingField kChatWindowFields[] = {
    {.name = "windowName", .attribute = "ChatWindowName", .read = R::kText, .write = W::kText, .defaultText = "", .maximum = kChatTextBytes, .ref = QM_ITEM_FIELD(ChatWindowSettings, windowName)},
    {.name = "rootName", .attribute = "ChatRootWindowName", .read = R::kText, .write = W::kText, .defaultText = "", .maximum = kChatTextBytes, .ref = QM_ITEM_FIELD(ChatWindowSettings, rootWindowName)},
    {.name = "tabName", .attribute = "ChatTabName", .read = R::kText, .write = W::kText, .defaultText = "", .maximum = kChatTextBytes, .ref = QM_ITEM_FIELD(ChatWindowSettings, tabName)},
    {.name = "Tabs", .ref = QM_ITEM_FIELD(ChatWindowSettings, tabs), .itemElement = "ChatTab", .itemFields = kChatTabFields, .countName = "numTabs"},
};

const SettingField kCharacterFields[] = {
    // "Interface"
    {.name = "customUiScale", .section = kCharacterInterface, .attribute = "custom_ui_scale", .read = R::kFullNumber, .write = W::kFloat, .defaultNumber = 1, .range = L::kClamp, .minimum = 0.5, .maximum = 1, .scriptTable = kCharacterInterfaceTable, .flags = kEveryReset | kWindows, .ref = QM_CHARACTER_FIELD(interface.customUiScale)},
    {.name = "customGenericGumpScale", .section = kCharacterInterface, .attribute = "custom_generic_gump_scale", .read = R::kFullNumber, .write = W::kFloat, .defaultNumber = 1.06, .range = L::kClamp, .minimum = 1.06, .maximum = 1.2, .scriptTable = kCharacterInterfaceTable, .flags = kEveryReset | kWindows | kSettingScriptLimits | kOnRead, .ref = QM_CHARACTER_FIELD(interface.customGenericGumpScale), .changed = &ApplyGumpScale},
    {.name = "showTooltips", .section = kCharacterInterface, .element = "Tooltips", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 1, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(interface.showTooltips)},
    {.name = "partyInvitePopUp", .section = kCharacterInterface, .element = "PartyInvitePopUp", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 1, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(interface.partyInvitePopUp)},
    {.name = "showTipoftheDay", .section = kCharacterInterface, .element = "TipoftheDay", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 1, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(interface.showTipoftheDay)},
    {.name = "OverheadChatFadeDelay", .section = kCharacterInterface, .element = "OverheadChatFadeDelay", .attribute = "index", .read = R::kFloat, .write = W::kInt32, .defaultNumber = 2, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(interface.OverheadChatFadeDelay)},
    {.name = "SpeechHue", .section = kCharacterInterface, .element = "SpeechHue", .attribute = "hue", .read = R::kULong, .write = W::kUInt, .defaultNumber = 52, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(interface.SpeechHue)},
    {.name = "LegacyChat", .section = kCharacterInterface, .element = "LegacyChat", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset | kLegacyFlavour, .ref = QM_CHARACTER_FIELD(interface.LegacyChat)},
    {.name = "LegacyContainers", .section = kCharacterInterface, .element = "LegacyContainers", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(interface.LegacyContainers)},
    {.name = "LegacyPaperdolls", .section = kCharacterInterface, .element = "LegacyPaperdolls", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(interface.LegacyPaperdolls)},
    {.name = "ShowChatWindow", .section = kCharacterInterface, .element = "ShowChatWindow", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 1, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(interface.ShowChatWindow)},
    {.name = "OverheadChat", .section = kCharacterInterface, .element = "OverheadChat", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 1, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(interface.OverheadChat)},
    {.name = "scannedLegacyMacros", .section = kCharacterInterface, .element = "ScannedLegacyMacros", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterInterfaceTable, .ref = QM_CHARACTER_FIELD(interface.scannedLegacyMacros)},
    {.name = "queriedLegacySettings", .section = kCharacterInterface, .element = "QueriedLegacySettings", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterInterfaceTable, .ref = QM_CHARACTER_FIELD(interface.queriedLegacySettings)},
    {.name = "chatChannel", .section = kCharacterInterface, .element = "ChatChannel", .attribute = "name", .read = R::kText, .write = W::kText, .defaultText = "", .maximum = kChatTextBytes, .ref = QM_CHARACTER_FIELD(interface.chatChannel), .live = &CurrentChatChannel},
    {.name = "cameraZoom", .section = kCharacterInterface, .element = "CameraZoom", .attribute = "Value", .read = R::kFloat, .write = W::kFixed4, .defaultNumber = 16, .flags = kCharacterReset | kSettingKeepWritten, .ref = QM_CHARACTER_FIELD(interface.cameraZoom), .live = &CurrentCameraZoom},
    {.name = "defaultContainerMode", .section = kCharacterInterface, .element = "Containers", .attribute = "otherView", .read = R::kNameExact, .write = W::kName, .defaultNumber = 1, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset | kSettingScriptName, .ref = QM_CHARACTER_FIELD(interface.defaultContainerMode), .names = kContainerViews},
    {.name = "defaultCorpseMode", .section = kCharacterInterface, .element = "Containers", .attribute = "corpseView", .read = R::kNameExact, .write = W::kName, .defaultNumber = 1, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset | kSettingScriptName, .ref = QM_CHARACTER_FIELD(interface.defaultCorpseMode), .names = kContainerViews},
    {.name = "ContainerViewModes", .section = kCharacterInterface, .element = "Containers", .readElement = &ReadContainerViewModes, .writeElement = &WriteContainerViewModes},
    {.name = "mapMode", .section = kCharacterInterface, .element = "MapState", .attribute = "mode", .read = R::kText, .write = W::kText, .defaultText = "hidden", .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset | kSettingWrittenFromScript | kSettingKeepWritten, .ref = QM_CHARACTER_FIELD(interface.mapMode), .readStart = "radar"},
    {.name = "menuMode", .section = kCharacterInterface, .element = "MenuBarState", .attribute = "mode", .read = R::kText, .write = W::kText, .defaultText = "maximized", .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset | kSettingWrittenFromScript, .ref = QM_CHARACTER_FIELD(interface.menuMode), .readStart = "maximized"},
    {.name = "openContainers", .section = kCharacterInterface, .element = "OpenContainers", .read = R::kText, .write = W::kText, .defaultText = "", .flags = kCharacterReset | kOnRead, .ref = QM_CHARACTER_FIELD(interface.openContainers), .changed = &ReopenSavedContainers},
    {.name = "openPaperdolls", .section = kCharacterInterface, .element = "OpenPaperdolls", .read = R::kText, .write = W::kText, .defaultText = "", .flags = kCharacterReset | kOnRead, .ref = QM_CHARACTER_FIELD(interface.openPaperdolls), .changed = &ReopenSavedPaperdoll},
    {.name = "openWindows", .section = kCharacterInterface, .element = "OpenWindows", .read = R::kText, .write = W::kText, .defaultText = "", .flags = kCharacterReset | kOnRead, .ref = QM_CHARACTER_FIELD(interface.openWindows), .changed = &ReopenSavedWindows},
    {.name = "SkillsWindowShowModified", .section = kCharacterInterface, .element = "SkillsWindow", .attribute = "ShowModified", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(interface.SkillsWindowShowModified)},
    {.name = "SkillsWindowShowCaps", .section = kCharacterInterface, .element = "SkillsWindow", .attribute = "ShowCaps", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterInterfaceTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(interface.SkillsWindowShowCaps)},
    {.name = "WindowPositions", .section = kCharacterInterface, .element = "WindowSettings", .readElement = &ReadWindowPositions, .writeElement = &WriteWindowPositions},
    // The macros are read before the hotbars, whose macro references look them up, and written after.
    {.name = "Macros", .section = kCharacterInterface, .element = "Macros", .readElement = &ReadMacrosElement},
    {.name = "Hotbars", .section = kCharacterInterface, .element = "Hotbars", .readElement = &ReadHotbarsElement, .writeElement = &WriteHotbarsElement},
    {.name = "Macros", .section = kCharacterInterface, .element = "Macros", .writeElement = &WriteMacrosElement},
    {.name = "KeyBindings", .section = kCharacterInterface, .element = "KeyBindings", .readElement = &ReadKeyBindingsElement, .writeElement = &WriteKeyBindingsElement},
    {.name = "mouseScrollUpAction", .section = kCharacterInterface, .element = "MouseOptions/MouseScrollWheelUp", .attribute = "action", .read = R::kNameAnyCase, .write = W::kName, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.mouseScrollUpAction), .names = kWheelActionNames},
    {.name = "mouseScrollDownAction", .section = kCharacterInterface, .element = "MouseOptions/MouseScrollWheelDown", .attribute = "action", .read = R::kNameAnyCase, .write = W::kName, .defaultNumber = 1, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.mouseScrollDownAction), .names = kWheelActionNames},
    {.name = "fadeText", .section = kCharacterInterface, .element = "Chat", .attribute = "fade", .read = R::kBoolAttribute, .write = W::kBool, .defaultNumber = 1, .scriptTable = kCharacterChatTable, .flags = kEveryReset | kChatScript, .ref = QM_CHARACTER_FIELD(chat.fadeText)},
    {.name = "enableChatLog", .section = kCharacterInterface, .element = "Chat", .attribute = "log", .read = R::kBoolAttribute, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kEveryReset, .ref = QM_CHARACTER_FIELD(gameOptions.enableChatLog), .changed = &ApplyChatLog},
    {.name = "visibleTime", .section = kCharacterInterface, .element = "Chat", .attribute = "visible_time", .read = R::kFloat, .write = W::kFixed2, .defaultNumber = 30, .range = L::kClamp, .minimum = 60, .maximum = 300, .scriptTable = kCharacterChatTable, .flags = kEveryReset | kChatScript, .ref = QM_CHARACTER_FIELD(chat.visibleTime)},
    {.name = "scrollLimit", .section = kCharacterInterface, .element = "Chat", .attribute = "scroll_limit", .read = R::kLong, .write = W::kInt32, .defaultNumber = 500, .scriptTable = kCharacterChatTable, .flags = kEveryReset | kChatScript, .ref = QM_CHARACTER_FIELD(chat.scrollLimit)},
    {.name = "Windows", .section = kCharacterInterface, .element = "Chat", .scriptTable = kCharacterChatTable, .flags = kChatScript, .ref = QM_CHARACTER_FIELD(chat.windows), .itemElement = "ChatWindow", .itemFields = kChatWindowFields, .countName = "numWindows"},
    {.name = "CustomSkills", .section = kCharacterInterface, .element = "CustomSkills", .readElement = &ReadCustomSkills, .writeElement = &WriteCustomSkills},
    // "Options"
    {.name = "alwaysRun", .section = kCharacterOptions, .element = "AlwaysRun", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.alwaysRun)},
    {.name = "enableAutorun", .section = kCharacterOptions, .element = "EnableAutorun", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 1, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.enableAutorun)},
    {.name = "enablePathfinding", .section = kCharacterOptions, .element = "EnablePathfinding", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 1, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.enablePathfinding)},
    {.name = "circleOfTransEnabled", .section = kCharacterOptions, .element = "CircleOfTranspareny", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset | kSettingChangedOnElement, .ref = QM_CHARACTER_FIELD(gameOptions.circleOfTransEnabled), .changed = &ApplyCircleOfTransparency},
    {.name = "queryBeforeCriminalAction", .section = kCharacterOptions, .element = "QueryBeforeCriminalAction", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 1, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.queryBeforeCriminalAction)},
    {.name = "noWarOnParty", .section = kCharacterOptions, .element = "NoWarOnParty", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.noWarOnParty)},
    {.name = "noWarOnPets", .section = kCharacterOptions, .element = "NoWarOnPets", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.noWarOnPets)},
    {.name = "noWarOnFriendly", .section = kCharacterOptions, .element = "NoWarOnFriendly", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.noWarOnFriendly)},
    {.name = "ignoreMouseActionsOnSelf", .section = kCharacterOptions, .element = "IgnoreMouseActionsOnSelf", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.ignoreMouseActionsOnSelf)},
    {.name = "showNames", .section = kCharacterOptions, .element = "ShowNames", .attribute = "Value", .read = R::kNameAnyCase, .write = W::kName, .defaultNumber = 1, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.showNames), .names = kNameDisplays, .changed = &RefreshShownNames},
    {.name = "alwaysAttack", .section = kCharacterOptions, .element = "AlwaysAttack", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.alwaysAttack)},
    {.name = "showCorpseNames", .section = kCharacterOptions, .element = "ShowCorpseNames", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.showCorpseNames), .changed = &RefreshShownNames},
    {.name = "showStrLabel", .section = kCharacterOptions, .element = "ShowStatusValues", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.showStrLabel)},
    {.name = "holdShiftToUnstack", .section = kCharacterOptions, .element = "HoldShiftToUnstack", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.holdShiftToUnstack)},
    {.name = "shiftRightClickContextMenus", .section = kCharacterOptions, .element = "ShiftRightClickContextMenus", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.shiftRightClickContextMenus)},
    {.name = "targetQueueing", .section = kCharacterOptions, .element = "targetQueueing", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.targetQueueing)},
    {.name = "legacyTargeting", .section = kCharacterOptions, .element = "LegacyTargeting", .attribute = "enabled", .read = R::kBoolText, .write = W::kBool, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset | kLegacyFlavour | kWindows, .ref = QM_CHARACTER_FIELD(gameOptions.legacyTargeting), .changed = &DropTargetOnTargetingChange},
    {.name = "objectHandleFilter", .section = kCharacterOptions, .element = "ObjectHandle", .attribute = "filter", .read = R::kNameAnyCase, .write = W::kName, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.objectHandleFilter), .names = kHandleFilterNames},
    {.name = "objectHandleSize", .section = kCharacterOptions, .element = "ObjectHandle", .attribute = "size", .read = R::kLong, .write = W::kInt32, .defaultNumber = -1, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.objectHandleSize)},
    {.name = "myLegacyBackpackType", .section = kCharacterOptions, .element = "MyLegacyBackpackType", .attribute = "Value", .read = R::kNameAnyCase, .write = W::kName, .defaultNumber = 0, .scriptTable = kCharacterGameOptionsTable, .flags = kCharacterReset, .ref = QM_CHARACTER_FIELD(gameOptions.myLegacyBackpackType), .names = kBackpackStyles},
    {.name = "UIVariables", .section = kCharacterOptions, .element = "UIVariables", .readElement = &ReadUiVariables, .writeElement = &WriteUiVariables},
    // Only in the mirror ("UserSettings.xml" keeps it).
    {.name = "useHardwareDeathEffect", .defaultNumber = 1, .scriptTable = kCharacterGameOptionsTable, .ref = QM_CHARACTER_FIELD(graphics.useHardwareDeathEffect), .changed = &ApplyDeathShader},
};

const SettingsSection kCharacterSections[] = {
    {.name = kCharacterInterface, .childrenAnyCase = false, .readFirstOnly = true, .readDone = &WriteInterfaceScriptTables},
    {.name = kCharacterOptions, .childrenAnyCase = false, .readFirstOnly = true, .readDone = &WriteUiVariableScriptTables},
};
// clang-format on

#undef QM_CHARACTER_FIELD
#undef QM_ITEM_FIELD

} // namespace

std::span<const SettingField> GetCharacterSettingFields()
{
    return kCharacterFields;
}

std::span<const SettingsSection> GetCharacterSettingsSections()
{
    return kCharacterSections;
}

void ResetCharacterSettingFields(UserSettings& settings, uint32_t required, bool legacy)
{
    for (const SettingField& field : kCharacterFields)
    {
        if (!field.ref || (field.flags & required) != required)
        {
            continue;
        }
        const SettingRef ref = field.ref(settings);
        if (field.Has(kSettingLegacyDefault))
        {
            ref.SetNumber(legacy ? 1.0 : 0.0);
        }
        else if (ref.IsList())
        {
            ref.Clear();
        }
        else
        {
            ref.Set(field.Default());
        }
    }
}
