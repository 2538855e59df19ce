// Reading and writing the per-character settings file and the agreement file through TinyXML.
#include "app/settings/CharacterSettingsFile.h"

#include "app/input/KeyBindings.h"
#include "app/settings/ScriptVar.h"
#include "app/settings/SettingsDefaults.h"
#include "app/settings/SettingsMirror.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/SettingsValueText.h"
#include "app/settings/SettingsXmlFile.h"
#include "app/settings/UserSettings.h"
#include "core/text/CLocale.h"
#include "core/text/SafePathComponent.h"
#include "core/text/StringCompare.h"
#include "files/assets/XmlValues.h"
#include "files/fs/FileSystem.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace
{
constexpr const char* kWindowPositions = "SystemData.Settings.Interface.WindowPositions";
constexpr const char* kContainerViewModes = "SystemData.Settings.Interface.ContainerViewModes";
constexpr const char* kUiVariables = "SystemData.Settings.Interface.UIVariables";
constexpr const char* kInterfaceTable = "SystemData.Settings.Interface";

constexpr const char* kViewNames[] = {"List", "Grid", "Freeform"};
constexpr const char* kShowNames[] = {"All", "Approaching", "None"};
constexpr const char* kHandleFilters[] = {"Dynamic", "Corpse",    "NPC",          "NPCVendor",
                                          "Mobile",  "ItemsOnly", "LostItemsOnly"};
constexpr const char* kBackpackNames[] = {"Default", "Suede", "Polar Bear", "Ghoul Skin"};
constexpr const char* kWheelActions[] = {"Zoom In",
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
constexpr size_t kChatTextChars = 127;
constexpr float kMinUiScale = 0.5f;
constexpr float kMaxUiScale = 1.0f;
constexpr float kMinGumpScale = 1.06f;
constexpr float kMaxGumpScale = 1.2f;
constexpr float kMinVisibleTime = 60.0f;
constexpr float kMaxVisibleTime = 300.0f;
constexpr const char* kContainerWindowTag = "ContainerWindow_";
constexpr const char* kPaperdollWindowTag = "PaperdollWindow";
constexpr size_t kPaperdollIdOffset = 15;

// Script paths ---------------------------------------------------------------------------------

LuaVariablePath PathOf(const char* table, const char* member)
{
    LuaVariablePath path;
    ScriptVarPathFromName(path, (std::string(table) + "." + member).c_str());
    return path;
}

template <typename T> std::vector<T> GetTable(const char* table, const char* member);

template <> std::vector<double> GetTable<double>(const char* table, const char* member)
{
    std::vector<double> values;
    ScriptVarGetNumberTable(PathOf(table, member), values);
    return values;
}

template <> std::vector<std::string> GetTable<std::string>(const char* table, const char* member)
{
    std::vector<std::string> values;
    ScriptVarGetStringTable(PathOf(table, member), values);
    return values;
}

template <> std::vector<std::u16string> GetTable<std::u16string>(const char* table, const char* member)
{
    std::vector<std::u16string> values;
    ScriptVarGetWStringTable(PathOf(table, member), values);
    return values;
}

template <> std::vector<bool> GetTable<bool>(const char* table, const char* member)
{
    std::vector<bool> values;
    ScriptVarGetBooleanTable(PathOf(table, member), values);
    return values;
}

void SetTable(const char* table, const char* member, const std::vector<double>& values)
{
    ScriptVarSetNumberTable(PathOf(table, member), values);
}

void SetTable(const char* table, const char* member, const std::vector<std::string>& values)
{
    ScriptVarSetStringTable(PathOf(table, member), values);
}

void SetTable(const char* table, const char* member, const std::vector<std::u16string>& values)
{
    ScriptVarSetWStringTable(PathOf(table, member), values);
}

void SetTable(const char* table, const char* member, const std::vector<bool>& values)
{
    ScriptVarSetBooleanTable(PathOf(table, member), values);
}

// Values -----------------------------------------------------------------------------------------

bool NameIs(const TiXmlElement& element, const char* name)
{
    return StrIEquals(element.Value(), name);
}

// bool-T: "true", "yes", "1" / "false", "no", "0"; anything else leaves the field.
void ReadBoolT(const TiXmlElement* element, const char* name, bool& field)
{
    if (element != nullptr)
    {
        ParseBoolText(element->Attribute(name), field);
    }
}

void ReadEnabled(const TiXmlElement& parent, const char* child, bool& field)
{
    ReadBoolT(parent.FirstChildElement(child), "enabled", field);
}

// bool-A: false for "false" in any case or "0", true for any other present text.
void ReadBoolA(const TiXmlElement& element, const char* name, bool& field)
{
    if (const char* text = element.Attribute(name))
    {
        field = ParseBoolAttribute(text);
    }
}

double AttributeNumber(const TiXmlElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    return text != nullptr ? ParseFloatText(text) : 0.0;
}

// The value of a name list, any letter case; -1 for none.
template <size_t N> int FindName(const char* const (&names)[N], const char* text)
{
    if (text == nullptr)
    {
        return -1;
    }
    for (size_t i = 0; i < N; ++i)
    {
        if (StrIEquals(text, names[i]))
        {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Only an exact view name is taken.
bool ReadViewName(const char* text, uint32_t& field)
{
    if (text == nullptr)
    {
        return false;
    }
    for (uint32_t i = 0; i < std::size(kViewNames); ++i)
    {
        if (StrEquals(text, kViewNames[i]))
        {
            field = i;
            return true;
        }
    }
    return false;
}

std::string CutChars(const std::string& text, size_t maxChars)
{
    if (text.size() <= maxChars)
    {
        return text;
    }
    // Cut on a UTF-8 boundary so a name never ends in half a character.
    size_t length = maxChars;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
    {
        --length;
    }
    return text.substr(0, length);
}

std::string FormatNumber(const char* format, double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

const char* BoolText(bool value)
{
    return value ? "true" : "false";
}

TiXmlElement* AddChild(TiXmlNode& parent, const char* name)
{
    return parent.InsertEndChild(TiXmlElement(name))->ToElement();
}

void AddEnabled(TiXmlNode& parent, const char* name, bool value)
{
    AddChild(parent, name)->SetAttribute("enabled", BoolText(value));
}

const char* ElementText(const TiXmlElement* element)
{
    return element != nullptr ? element->GetText() : nullptr;
}

std::vector<std::string> Split(const char* text)
{
    std::vector<std::string> pieces;
    std::string_view rest(text);
    while (true)
    {
        const size_t comma = rest.find(',');
        pieces.emplace_back(rest.substr(0, comma));
        if (comma == std::string_view::npos)
        {
            break;
        }
        rest.remove_prefix(comma + 1);
    }
    return pieces;
}

// Object ids separated by ","; pieces that are not numbers are passed over.
bool ReadIdList(const TiXmlElement* element, std::vector<uint64_t>& ids)
{
    const char* text = ElementText(element);
    if (text == nullptr)
    {
        return false;
    }
    ids.clear();
    for (const std::string& piece : Split(text))
    {
        uint64_t id = 0;
        if (ParseUInt64Text(piece.c_str(), id))
        {
            ids.push_back(id);
        }
    }
    return true;
}

template <typename T> std::string JoinIds(const std::vector<T>& ids)
{
    std::string text;
    for (size_t i = 0; i < ids.size(); ++i)
    {
        text += (i > 0 ? "," : "") + std::to_string(ids[i]);
    }
    return text;
}

// Reading -------------------------------------------------------------------------------------

void ReadChat(const TiXmlElement& element)
{
    UserSettings& settings = GetUserSettings();
    ChatSettings& chat = settings.chat;
    ReadBoolA(element, "fade", chat.fadeText);
    ReadBoolA(element, "log", settings.gameOptions.enableChatLog);
    if (const char* visible = element.Attribute("visible_time"))
    {
        chat.visibleTime =
            std::clamp(static_cast<float>(ParseFloatText(visible)), kMinVisibleTime, kMaxVisibleTime);
    }
    if (const char* limit = element.Attribute("scroll_limit"))
    {
        chat.scrollLimit = ParseLongText(limit);
    }
    chat.windows.clear();
    for (const TiXmlElement* window = element.FirstChildElement("ChatWindow"); window != nullptr;
         window = window->NextSiblingElement("ChatWindow"))
    {
        ChatWindowSettings entry;
        XmlGetStringAttribute(window, "ChatWindowName", entry.windowName);
        XmlGetStringAttribute(window, "ChatRootWindowName", entry.rootWindowName);
        XmlGetStringAttribute(window, "ChatTabName", entry.tabName);
        for (const TiXmlElement* tab = window->FirstChildElement("ChatTab"); tab != nullptr;
             tab = tab->NextSiblingElement("ChatTab"))
        {
            ChatTabSettings tabEntry;
            XmlGetStringAttribute(tab, "font", tabEntry.font);
            XmlGetStringAttribute(tab, "name", tabEntry.name);
            for (const TiXmlElement* filter = tab->FirstChildElement("Filter"); filter != nullptr;
                 filter = filter->NextSiblingElement("Filter"))
            {
                const char* value = filter->Attribute("filter");
                tabEntry.filters.push_back(
                    static_cast<uint32_t>(value != nullptr ? ParseLongText(value) : 0));
            }
            entry.tabs.push_back(std::move(tabEntry));
        }
        chat.windows.push_back(std::move(entry));
    }
}

void ReadInterfaceSection(const TiXmlElement& section)
{
    UserSettings& settings = GetUserSettings();
    InterfaceSettings& interface = settings.interface;
    CharacterScriptTables tables;

    double number = 0.0;
    if (ParseFullNumber(section.Attribute("custom_ui_scale"), number))
    {
        interface.customUiScale = std::clamp(static_cast<float>(number), kMinUiScale, kMaxUiScale);
    }
    if (ParseFullNumber(section.Attribute("custom_generic_gump_scale"), number))
    {
        interface.customGenericGumpScale =
            std::clamp(static_cast<float>(number), kMinGumpScale, kMaxGumpScale);
        GetService<ISettingsUiHost>().SetGenericGumpScale(interface.customGenericGumpScale);
    }

    ReadEnabled(section, "Tooltips", interface.showTooltips);
    ReadEnabled(section, "PartyInvitePopUp", interface.partyInvitePopUp);
    ReadEnabled(section, "TipoftheDay", interface.showTipoftheDay);
    if (const TiXmlElement* delay = section.FirstChildElement("OverheadChatFadeDelay"))
    {
        if (const char* index = delay->Attribute("index"))
        {
            interface.OverheadChatFadeDelay = static_cast<float>(ParseFloatText(index));
        }
    }
    if (const TiXmlElement* hue = section.FirstChildElement("SpeechHue"))
    {
        if (const char* value = hue->Attribute("hue"))
        {
            interface.SpeechHue = ParseULongText(value, 10);
        }
    }
    ReadEnabled(section, "LegacyChat", interface.LegacyChat);
    ReadEnabled(section, "LegacyContainers", interface.LegacyContainers);
    ReadEnabled(section, "LegacyPaperdolls", interface.LegacyPaperdolls);
    ReadEnabled(section, "ShowChatWindow", interface.ShowChatWindow);
    ReadEnabled(section, "OverheadChat", interface.OverheadChat);
    ReadEnabled(section, "ScannedLegacyMacros", interface.scannedLegacyMacros);
    ReadEnabled(section, "QueriedLegacySettings", interface.queriedLegacySettings);
    if (const TiXmlElement* channel = section.FirstChildElement("ChatChannel"))
    {
        XmlGetStringAttribute(channel, "name", interface.chatChannel);
    }
    if (const TiXmlElement* zoom = section.FirstChildElement("CameraZoom"))
    {
        if (const char* value = zoom->Attribute("Value"))
        {
            interface.cameraZoom = static_cast<float>(ParseFloatText(value));
        }
    }
    if (const TiXmlElement* containers = section.FirstChildElement("Containers"))
    {
        ReadViewName(containers->Attribute("otherView"), interface.defaultContainerMode);
        ReadViewName(containers->Attribute("corpseView"), interface.defaultCorpseMode);
        for (const TiXmlElement* container = containers->FirstChildElement("Container"); container != nullptr;
             container = container->NextSiblingElement("Container"))
        {
            const char* id = container->Attribute("id");
            const char* view = container->Attribute("view");
            tables.containerIds.push_back(id != nullptr ? static_cast<double>(ParseLongText(id)) : 0.0);
            tables.containerViewModes.emplace_back(view != nullptr ? view : "");
        }
    }
    interface.mapMode = "radar";
    if (const TiXmlElement* map = section.FirstChildElement("MapState"))
    {
        XmlGetStringAttribute(map, "mode", interface.mapMode);
    }
    interface.menuMode = "maximized";
    if (const TiXmlElement* menu = section.FirstChildElement("MenuBarState"))
    {
        XmlGetStringAttribute(menu, "mode", interface.menuMode);
    }
    if (ReadIdList(section.FirstChildElement("OpenContainers"), interface.openContainers))
    {
        GetService<ISettingsWorldObjects>().ReopenContainers(interface.openContainers);
    }
    if (ReadIdList(section.FirstChildElement("OpenPaperdolls"), interface.openPaperdolls) &&
        !interface.openPaperdolls.empty())
    {
        GetService<ISettingsUserActions>().SetPendingUseItem(interface.openPaperdolls.front());
    }
    if (const char* windows = ElementText(section.FirstChildElement("OpenWindows")))
    {
        interface.openWindows = Split(windows);
        GetService<ISettingsInterface>().ReopenWindows(interface.openWindows);
    }
    if (const TiXmlElement* skills = section.FirstChildElement("SkillsWindow"))
    {
        ReadBoolT(skills, "ShowModified", interface.SkillsWindowShowModified);
        ReadBoolT(skills, "ShowCaps", interface.SkillsWindowShowCaps);
    }
    if (const TiXmlElement* windows = section.FirstChildElement("WindowSettings"))
    {
        for (const TiXmlElement* window = windows->FirstChildElement("WindowPositions"); window != nullptr;
             window = window->NextSiblingElement("WindowPositions"))
        {
            const char* name = window->Attribute("name");
            tables.windowNames.emplace_back(name != nullptr ? name : "");
            tables.windowPosX.push_back(AttributeNumber(*window, "x"));
            tables.windowPosY.push_back(AttributeNumber(*window, "y"));
            tables.windowWidth.push_back(AttributeNumber(*window, "width"));
            tables.windowHeight.push_back(AttributeNumber(*window, "height"));
        }
    }
    if (const TiXmlElement* hotbars = section.FirstChildElement("Hotbars"))
    {
        GetService<ISettingsUserActions>().ReadHotbars(hotbars);
    }
    if (const TiXmlElement* macros = section.FirstChildElement("Macros"))
    {
        GetService<ISettingsUserActions>().ReadMacros(macros);
    }
    if (const TiXmlElement* bindings = section.FirstChildElement("KeyBindings"))
    {
        ReadKeyBindingsSection(*bindings);
        ApplyKeyBindings();
    }
    if (const TiXmlElement* mouse = section.FirstChildElement("MouseOptions"))
    {
        GameOptions& options = settings.gameOptions;
        if (const TiXmlElement* up = mouse->FirstChildElement("MouseScrollWheelUp"))
        {
            const int action = FindName(kWheelActions, up->Attribute("action"));
            options.mouseScrollUpAction =
                action >= 0 ? static_cast<uint32_t>(action) : options.mouseScrollUpAction;
        }
        if (const TiXmlElement* down = mouse->FirstChildElement("MouseScrollWheelDown"))
        {
            const int action = FindName(kWheelActions, down->Attribute("action"));
            options.mouseScrollDownAction =
                action >= 0 ? static_cast<uint32_t>(action) : options.mouseScrollDownAction;
        }
    }
    if (const TiXmlElement* skills = section.FirstChildElement("CustomSkills"))
    {
        for (const TiXmlElement* skill = skills->FirstChildElement("CustomSkill"); skill != nullptr;
             skill = skill->NextSiblingElement("CustomSkill"))
        {
            const char* value = skill->Attribute("value");
            tables.customSkills.push_back(value != nullptr ? static_cast<double>(ParseULongText(value, 10))
                                                           : 0.0);
        }
    }
    if (const TiXmlElement* chat = section.FirstChildElement("Chat"))
    {
        ReadChat(*chat);
    }
    WriteInterfaceScriptTables(tables);
}

void ReadUiVariables(const TiXmlElement& element, CharacterScriptTables& tables)
{
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        std::string name;
        if (!XmlGetStringAttribute(child, "name", name))
        {
            continue;
        }
        if (NameIs(*child, "StringVar"))
        {
            std::string value;
            XmlGetStringAttribute(child, "value", value);
            tables.stringNames.push_back(name);
            tables.stringValues.push_back(value);
        }
        else if (NameIs(*child, "WStringVar"))
        {
            std::u16string value;
            if (XmlGetElementTextW(child, value))
            {
                tables.wstringNames.push_back(name);
                tables.wstringValues.push_back(value);
            }
        }
        else if (NameIs(*child, "BoolVar"))
        {
            bool value = false;
            ReadBoolT(child, "value", value);
            tables.boolNames.push_back(name);
            tables.boolValues.push_back(value);
        }
        else if (NameIs(*child, "NumberVar"))
        {
            tables.numberNames.push_back(name);
            tables.numberValues.push_back(AttributeNumber(*child, "value"));
        }
        else if (NameIs(*child, "ColorVar"))
        {
            tables.colorNames.push_back(name);
            tables.colorRed.push_back(AttributeNumber(*child, "R"));
            tables.colorGreen.push_back(AttributeNumber(*child, "G"));
            tables.colorBlue.push_back(AttributeNumber(*child, "B"));
            tables.colorAlpha.push_back(AttributeNumber(*child, "A"));
        }
    }
}

void ReadOptionsSection(const TiXmlElement& section)
{
    GameOptions& options = GetUserSettings().gameOptions;
    ReadEnabled(section, "AlwaysRun", options.alwaysRun);
    ReadEnabled(section, "EnableAutorun", options.enableAutorun);
    ReadEnabled(section, "EnablePathfinding", options.enablePathfinding);
    if (section.FirstChildElement("CircleOfTranspareny") != nullptr)
    {
        ReadEnabled(section, "CircleOfTranspareny", options.circleOfTransEnabled);
        GetService<ISettingsWorldViewer>().SetCircleOfTransparency(options.circleOfTransEnabled);
    }
    ReadEnabled(section, "QueryBeforeCriminalAction", options.queryBeforeCriminalAction);
    ReadEnabled(section, "NoWarOnParty", options.noWarOnParty);
    ReadEnabled(section, "NoWarOnPets", options.noWarOnPets);
    ReadEnabled(section, "NoWarOnFriendly", options.noWarOnFriendly);
    ReadEnabled(section, "IgnoreMouseActionsOnSelf", options.ignoreMouseActionsOnSelf);
    if (const TiXmlElement* names = section.FirstChildElement("ShowNames"))
    {
        const int value = FindName(kShowNames, names->Attribute("Value"));
        options.showNames = value >= 0 ? static_cast<uint32_t>(value) : options.showNames;
    }
    ReadEnabled(section, "AlwaysAttack", options.alwaysAttack);
    ReadEnabled(section, "ShowCorpseNames", options.showCorpseNames);
    ReadEnabled(section, "ShowStatusValues", options.showStrLabel);
    ReadEnabled(section, "HoldShiftToUnstack", options.holdShiftToUnstack);
    ReadEnabled(section, "ShiftRightClickContextMenus", options.shiftRightClickContextMenus);
    ReadEnabled(section, "targetQueueing", options.targetQueueing);
    ReadEnabled(section, "LegacyTargeting", options.legacyTargeting);
    if (const TiXmlElement* handle = section.FirstChildElement("ObjectHandle"))
    {
        const int filter = FindName(kHandleFilters, handle->Attribute("filter"));
        options.objectHandleFilter = filter >= 0 ? static_cast<uint32_t>(filter) : options.objectHandleFilter;
        if (const char* size = handle->Attribute("size"))
        {
            options.objectHandleSize = ParseLongText(size);
        }
    }
    if (const TiXmlElement* backpack = section.FirstChildElement("MyLegacyBackpackType"))
    {
        const int value = FindName(kBackpackNames, backpack->Attribute("Value"));
        options.myLegacyBackpackType =
            value >= 0 ? static_cast<uint32_t>(value) : options.myLegacyBackpackType;
    }
    CharacterScriptTables tables;
    if (const TiXmlElement* variables = section.FirstChildElement("UIVariables"))
    {
        ReadUiVariables(*variables, tables);
    }
    WriteUiVariableScriptTables(tables);
}

// Writing -------------------------------------------------------------------------------------

// The number that follows a window name's tag: window names carry the object id of what they show.
bool WindowNameId(const std::string& name, size_t offset, uint64_t& id)
{
    if (offset > name.size())
    {
        return false;
    }
    const char* start = name.c_str() + offset;
    char* end = nullptr;
    id = std::strtoull(start, &end, 10);
    return end != start;
}

bool ShouldWriteWindow(const std::string& name)
{
    uint64_t id = 0;
    if (name.find(kContainerWindowTag) != std::string::npos)
    {
        const size_t underscore = name.find('_');
        return WindowNameId(name, underscore + 1, id) &&
               GetService<ISettingsWorldObjects>().IsInPlayerBackpack(id);
    }
    if (name.find(kPaperdollWindowTag) != std::string::npos)
    {
        return WindowNameId(name, kPaperdollIdOffset, id) &&
               id == GetService<ISettingsWorldObjects>().GetPlayerObjectId64();
    }
    return true;
}

void WriteChat(TiXmlElement& parent)
{
    const UserSettings& settings = GetUserSettings();
    const ChatSettings& chat = settings.chat;
    TiXmlElement* element = AddChild(parent, "Chat");
    element->SetAttribute("fade", BoolText(chat.fadeText));
    element->SetAttribute("log", BoolText(settings.gameOptions.enableChatLog));
    element->SetAttribute("visible_time", FormatNumber("%.2f", chat.visibleTime));
    element->SetAttribute("scroll_limit", std::to_string(chat.scrollLimit));
    for (const ChatWindowSettings& window : chat.windows)
    {
        TiXmlElement* windowElement = AddChild(*element, "ChatWindow");
        windowElement->SetAttribute("ChatWindowName", CutChars(window.windowName, kChatTextChars));
        windowElement->SetAttribute("ChatRootWindowName", CutChars(window.rootWindowName, kChatTextChars));
        windowElement->SetAttribute("ChatTabName", CutChars(window.tabName, kChatTextChars));
        for (const ChatTabSettings& tab : window.tabs)
        {
            TiXmlElement* tabElement = AddChild(*windowElement, "ChatTab");
            tabElement->SetAttribute("font", CutChars(tab.font, kChatTextChars));
            tabElement->SetAttribute("name", CutChars(tab.name, kChatTextChars));
            for (uint32_t filter : tab.filters)
            {
                AddChild(*tabElement, "Filter")
                    ->SetAttribute("filter", std::to_string(static_cast<int32_t>(filter)));
            }
        }
    }
}

std::string ScriptTextOr(const char* member, const std::string& fallback)
{
    std::string value;
    LuaVariablePath path = PathOf(kInterfaceTable, member);
    return ScriptVarGetString(path, value) ? value : fallback;
}

void WriteInterfaceSection(TiXmlElement& section, const CharacterScriptTables& tables)
{
    UserSettings& settings = GetUserSettings();
    InterfaceSettings& interface = settings.interface;

    section.SetAttribute("custom_ui_scale", FormatNumber("%f", interface.customUiScale));
    section.SetAttribute("custom_generic_gump_scale", FormatNumber("%f", interface.customGenericGumpScale));
    AddEnabled(section, "Tooltips", interface.showTooltips);
    AddEnabled(section, "PartyInvitePopUp", interface.partyInvitePopUp);
    AddEnabled(section, "TipoftheDay", interface.showTipoftheDay);
    AddChild(section, "OverheadChatFadeDelay")
        ->SetAttribute("index", std::to_string(static_cast<int32_t>(interface.OverheadChatFadeDelay)));
    AddChild(section, "SpeechHue")->SetAttribute("hue", std::to_string(interface.SpeechHue));
    AddEnabled(section, "LegacyChat", interface.LegacyChat);
    AddEnabled(section, "LegacyContainers", interface.LegacyContainers);
    AddEnabled(section, "LegacyPaperdolls", interface.LegacyPaperdolls);
    AddEnabled(section, "ShowChatWindow", interface.ShowChatWindow);
    AddEnabled(section, "OverheadChat", interface.OverheadChat);
    AddEnabled(section, "ScannedLegacyMacros", interface.scannedLegacyMacros);
    AddEnabled(section, "QueriedLegacySettings", interface.queriedLegacySettings);

    std::string channel;
    if (!GetService<ISettingsGameSystems>().GetCurrentChatChannel(channel))
    {
        channel = interface.chatChannel;
    }
    AddChild(section, "ChatChannel")->SetAttribute("name", CutChars(channel, kChatTextChars));

    float zoom = interface.cameraZoom;
    if (GetService<ISettingsWorldViewer>().GetCameraZoom(zoom))
    {
        interface.cameraZoom = zoom;
    }
    AddChild(section, "CameraZoom")->SetAttribute("Value", FormatNumber("%0.4f", zoom));

    TiXmlElement* containers = AddChild(section, "Containers");
    containers->SetAttribute("otherView", kViewNames[std::min<uint32_t>(interface.defaultContainerMode, 2)]);
    containers->SetAttribute("corpseView", kViewNames[std::min<uint32_t>(interface.defaultCorpseMode, 2)]);
    const size_t containerCount = std::min(tables.containerIds.size(), tables.containerViewModes.size());
    for (size_t i = 0; i < containerCount; ++i)
    {
        const double id = tables.containerIds[i];
        if (id < 0 || !GetService<ISettingsWorldObjects>().IsInPlayerBackpack(static_cast<uint64_t>(id)))
        {
            continue;
        }
        TiXmlElement* container = AddChild(*containers, "Container");
        container->SetAttribute("id", std::to_string(static_cast<int64_t>(id)));
        container->SetAttribute("view", tables.containerViewModes[i]);
    }

    interface.mapMode = ScriptTextOr("mapMode", interface.mapMode);
    AddChild(section, "MapState")->SetAttribute("mode", interface.mapMode);
    AddChild(section, "MenuBarState")->SetAttribute("mode", ScriptTextOr("menuMode", interface.menuMode));
    AddChild(section, "OpenContainers")
        ->LinkEndChild(new TiXmlText(JoinIds(interface.openContainers).c_str()));
    AddChild(section, "OpenPaperdolls")
        ->LinkEndChild(new TiXmlText(JoinIds(interface.openPaperdolls).c_str()));
    std::string windows;
    for (size_t i = 0; i < interface.openWindows.size(); ++i)
    {
        windows += (i > 0 ? "," : "") + interface.openWindows[i];
    }
    AddChild(section, "OpenWindows")->LinkEndChild(new TiXmlText(windows.c_str()));
    TiXmlElement* skills = AddChild(section, "SkillsWindow");
    skills->SetAttribute("ShowModified", BoolText(interface.SkillsWindowShowModified));
    skills->SetAttribute("ShowCaps", BoolText(interface.SkillsWindowShowCaps));

    TiXmlElement* windowSettings = AddChild(section, "WindowSettings");
    const size_t windowCount =
        std::min({tables.windowNames.size(), tables.windowPosX.size(), tables.windowPosY.size(),
                  tables.windowWidth.size(), tables.windowHeight.size()});
    for (size_t i = 0; i < windowCount; ++i)
    {
        if (!ShouldWriteWindow(tables.windowNames[i]))
        {
            continue;
        }
        TiXmlElement* window = AddChild(*windowSettings, "WindowPositions");
        window->SetAttribute("name", tables.windowNames[i]);
        window->SetAttribute("x", FormatNumber("%f", tables.windowPosX[i]));
        window->SetAttribute("y", FormatNumber("%f", tables.windowPosY[i]));
        if (tables.windowWidth[i] != 0.0)
        {
            window->SetAttribute("width", FormatNumber("%f", tables.windowWidth[i]));
        }
        if (tables.windowHeight[i] != 0.0)
        {
            window->SetAttribute("height", FormatNumber("%f", tables.windowHeight[i]));
        }
    }

    GetService<ISettingsUserActions>().WriteHotbars(*AddChild(section, "Hotbars"));
    GetService<ISettingsUserActions>().WriteMacros(*AddChild(section, "Macros"));
    WriteKeyBindingsSection(*AddChild(section, "KeyBindings"));

    const GameOptions& options = settings.gameOptions;
    TiXmlElement* mouse = AddChild(section, "MouseOptions");
    AddChild(*mouse, "MouseScrollWheelUp")
        ->SetAttribute("action", kWheelActions[std::min<uint32_t>(options.mouseScrollUpAction, 13)]);
    AddChild(*mouse, "MouseScrollWheelDown")
        ->SetAttribute("action", kWheelActions[std::min<uint32_t>(options.mouseScrollDownAction, 13)]);

    WriteChat(section);

    TiXmlElement* customSkills = AddChild(section, "CustomSkills");
    for (double skill : tables.customSkills)
    {
        AddChild(*customSkills, "CustomSkill")
            ->SetAttribute("value", std::to_string(static_cast<uint32_t>(std::max(skill, 0.0))));
    }
}

void WriteUiVariables(TiXmlElement& element, const CharacterScriptTables& tables)
{
    for (size_t i = 0; i < std::min(tables.stringNames.size(), tables.stringValues.size()); ++i)
    {
        TiXmlElement* child = AddChild(element, "StringVar");
        child->SetAttribute("name", tables.stringNames[i]);
        child->SetAttribute("value", tables.stringValues[i]);
    }
    for (size_t i = 0; i < std::min(tables.wstringNames.size(), tables.wstringValues.size()); ++i)
    {
        TiXmlElement* child = AddChild(element, "WStringVar");
        child->SetAttribute("name", tables.wstringNames[i]);
        XmlSetElementTextW(child, tables.wstringValues[i]);
    }
    for (size_t i = 0; i < std::min(tables.boolNames.size(), tables.boolValues.size()); ++i)
    {
        TiXmlElement* child = AddChild(element, "BoolVar");
        child->SetAttribute("name", tables.boolNames[i]);
        child->SetAttribute("value", BoolText(tables.boolValues[i]));
    }
    for (size_t i = 0; i < std::min(tables.numberNames.size(), tables.numberValues.size()); ++i)
    {
        TiXmlElement* child = AddChild(element, "NumberVar");
        child->SetAttribute("name", tables.numberNames[i]);
        child->SetAttribute("value", FormatNumber("%f", tables.numberValues[i]));
    }
    const size_t colors =
        std::min({tables.colorNames.size(), tables.colorRed.size(), tables.colorGreen.size(),
                  tables.colorBlue.size(), tables.colorAlpha.size()});
    for (size_t i = 0; i < colors; ++i)
    {
        TiXmlElement* child = AddChild(element, "ColorVar");
        child->SetAttribute("name", tables.colorNames[i]);
        child->SetAttribute("R", FormatNumber("%f", tables.colorRed[i]));
        child->SetAttribute("G", FormatNumber("%f", tables.colorGreen[i]));
        child->SetAttribute("B", FormatNumber("%f", tables.colorBlue[i]));
        child->SetAttribute("A", FormatNumber("%f", tables.colorAlpha[i]));
    }
}

void WriteOptionsSection(TiXmlElement& section, const CharacterScriptTables& tables)
{
    const GameOptions& options = GetUserSettings().gameOptions;
    AddEnabled(section, "AlwaysRun", options.alwaysRun);
    AddEnabled(section, "EnableAutorun", options.enableAutorun);
    AddEnabled(section, "EnablePathfinding", options.enablePathfinding);
    AddEnabled(section, "CircleOfTranspareny", options.circleOfTransEnabled);
    AddEnabled(section, "QueryBeforeCriminalAction", options.queryBeforeCriminalAction);
    AddEnabled(section, "NoWarOnParty", options.noWarOnParty);
    AddEnabled(section, "NoWarOnPets", options.noWarOnPets);
    AddEnabled(section, "NoWarOnFriendly", options.noWarOnFriendly);
    AddEnabled(section, "IgnoreMouseActionsOnSelf", options.ignoreMouseActionsOnSelf);
    AddChild(section, "ShowNames")
        ->SetAttribute("Value", kShowNames[std::min<uint32_t>(options.showNames, 2)]);
    AddEnabled(section, "AlwaysAttack", options.alwaysAttack);
    AddEnabled(section, "ShowCorpseNames", options.showCorpseNames);
    AddEnabled(section, "ShowStatusValues", options.showStrLabel);
    AddEnabled(section, "HoldShiftToUnstack", options.holdShiftToUnstack);
    AddEnabled(section, "ShiftRightClickContextMenus", options.shiftRightClickContextMenus);
    AddEnabled(section, "targetQueueing", options.targetQueueing);
    AddEnabled(section, "LegacyTargeting", options.legacyTargeting);
    TiXmlElement* handle = AddChild(section, "ObjectHandle");
    handle->SetAttribute("filter", kHandleFilters[std::min<uint32_t>(options.objectHandleFilter, 6)]);
    handle->SetAttribute("size", std::to_string(options.objectHandleSize));
    AddChild(section, "MyLegacyBackpackType")
        ->SetAttribute("Value", kBackpackNames[std::min<uint32_t>(options.myLegacyBackpackType, 3)]);
    WriteUiVariables(*AddChild(section, "UIVariables"), tables);
}

std::string SettingsFolder()
{
    return GetService<ISettingsShell>().GetSettingsFolder();
}

std::string CurrentAccount()
{
    std::string account;
    std::string shard;
    std::string character;
    GetService<ISettingsShell>().GetLoginNames(account, shard, character);
    return account;
}
} // namespace

std::string GetCharacterSettingsPath(const std::string& account, const std::string& shard,
                                     const std::string& character)
{
    const std::string folder = SettingsFolder();
    if (folder.empty())
    {
        return {};
    }
    return folder + "/" + MakeSafePathComponent(account) + "/" + MakeSafePathComponent(shard) + "/" +
           MakeSafePathComponent(character);
}

std::string GetAgreementPath(const std::string& account)
{
    const std::string folder = SettingsFolder();
    if (folder.empty())
    {
        return {};
    }
    return folder + "/" + MakeSafePathComponent(account) + "/" + kAgreementFileName;
}

CharacterScriptTables ReadCharacterScriptTables()
{
    CharacterScriptTables t;
    t.windowNames = GetTable<std::string>(kWindowPositions, "Names");
    t.windowPosX = GetTable<double>(kWindowPositions, "WindowPosX");
    t.windowPosY = GetTable<double>(kWindowPositions, "WindowPosY");
    t.windowWidth = GetTable<double>(kWindowPositions, "WindowWidth");
    t.windowHeight = GetTable<double>(kWindowPositions, "WindowHeight");
    t.containerIds = GetTable<double>(kContainerViewModes, "Ids");
    t.containerViewModes = GetTable<std::string>(kContainerViewModes, "ViewModes");
    ScriptVarGetNumberTable(PathOf(kInterfaceTable, "CustomSkills"), t.customSkills);
    t.stringNames = GetTable<std::string>(kUiVariables, "StringNames");
    t.stringValues = GetTable<std::string>(kUiVariables, "StringValues");
    t.wstringNames = GetTable<std::string>(kUiVariables, "WStringNames");
    t.wstringValues = GetTable<std::u16string>(kUiVariables, "WStringValues");
    t.boolNames = GetTable<std::string>(kUiVariables, "BoolNames");
    t.boolValues = GetTable<bool>(kUiVariables, "BoolValues");
    t.numberNames = GetTable<std::string>(kUiVariables, "NumberNames");
    t.numberValues = GetTable<double>(kUiVariables, "NumberValues");
    t.colorNames = GetTable<std::string>(kUiVariables, "ColorNames");
    t.colorRed = GetTable<double>(kUiVariables, "ColorRedValues");
    t.colorGreen = GetTable<double>(kUiVariables, "ColorGreenValues");
    t.colorBlue = GetTable<double>(kUiVariables, "ColorBlueValues");
    t.colorAlpha = GetTable<double>(kUiVariables, "ColorAlphaValues");
    return t;
}

void WriteInterfaceScriptTables(const CharacterScriptTables& t)
{
    SetTable(kWindowPositions, "Names", t.windowNames);
    SetTable(kWindowPositions, "WindowPosX", t.windowPosX);
    SetTable(kWindowPositions, "WindowPosY", t.windowPosY);
    SetTable(kWindowPositions, "WindowWidth", t.windowWidth);
    SetTable(kWindowPositions, "WindowHeight", t.windowHeight);
    SetTable(kContainerViewModes, "Ids", t.containerIds);
    SetTable(kContainerViewModes, "ViewModes", t.containerViewModes);
    SetTable(kInterfaceTable, "CustomSkills", t.customSkills);
}

void WriteUiVariableScriptTables(const CharacterScriptTables& t)
{
    SetTable(kUiVariables, "StringNames", t.stringNames);
    SetTable(kUiVariables, "StringValues", t.stringValues);
    SetTable(kUiVariables, "WStringNames", t.wstringNames);
    SetTable(kUiVariables, "WStringValues", t.wstringValues);
    SetTable(kUiVariables, "BoolNames", t.boolNames);
    SetTable(kUiVariables, "BoolValues", t.boolValues);
    SetTable(kUiVariables, "NumberNames", t.numberNames);
    SetTable(kUiVariables, "NumberValues", t.numberValues);
    SetTable(kUiVariables, "ColorNames", t.colorNames);
    SetTable(kUiVariables, "ColorRedValues", t.colorRed);
    SetTable(kUiVariables, "ColorGreenValues", t.colorGreen);
    SetTable(kUiVariables, "ColorBlueValues", t.colorBlue);
    SetTable(kUiVariables, "ColorAlphaValues", t.colorAlpha);
}

void CreateCharacterScriptTables()
{
    const CharacterScriptTables empty;
    WriteInterfaceScriptTables(empty);
    WriteUiVariableScriptTables(empty);
}

void ClearCharacterScriptVariables()
{
    CreateCharacterScriptTables();
    LuaVariablePath path;
    if (ScriptVarPathFromName(path, "GumpData"))
    {
        ScriptVarRemove(path);
    }
}

void CollectOpenWindows()
{
    InterfaceSettings& interface = GetUserSettings().interface;
    interface.openContainers = GetService<ISettingsWorldObjects>().GetOpenContainers();
    interface.openPaperdolls = GetService<ISettingsInterface>().GetOpenPaperdolls();
    interface.openWindows = GetService<ISettingsInterface>().GetOpenWindows();
}

bool ReadCharacterSettingsText(std::string_view text)
{
    TiXmlDocument document;
    if (!ParseSettingsDocument(text, document))
    {
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    const TiXmlElement* version = root->FirstChildElement("Version");
    const char* value = version != nullptr ? version->Attribute("Value") : nullptr;
    if (value == nullptr || !StrEquals(value, kCharacterSettingsVersion))
    {
        return false;
    }
    if (const TiXmlElement* interface = root->FirstChildElement("Interface"))
    {
        ReadInterfaceSection(*interface);
    }
    if (const TiXmlElement* options = root->FirstChildElement("Options"))
    {
        ReadOptionsSection(*options);
    }
    return true;
}

void LoadCharacterSettings(const std::string& account, const std::string& shard, const std::string& character)
{
    UserSettings& settings = GetUserSettings();
    const std::string path = GetCharacterSettingsPath(account, shard, character);
    std::string contents;
    bool valid = false;
    std::error_code error;
    if (!path.empty() && ReadSettingsFile(path, contents))
    {
        valid = ReadCharacterSettingsText(contents);
        // A file of another version is passed over quietly; one that does not parse is kept.
        if (!valid && !CanParseSettingsText(contents))
        {
            KeepDamagedSettingsFile(path);
        }
    }
    else if (!path.empty() && std::filesystem::exists(path, error))
    {
        KeepDamagedSettingsFile(path);
    }

    GetService<ISettingsWorldViewer>().SetLightingGamma(std::clamp(settings.graphics.gamma, 0.0f, 1.0f));
    if (!valid)
    {
        ResetCharacterSettingsToDefaults(false);
        GetService<ISettingsUserActions>().ResetHotbars();
        SetTable(kInterfaceTable, "CustomSkills", std::vector<double>());
        settings.interface.chatChannel = "Help";
        settings.interface.scannedLegacyMacros = false;
        settings.interface.queriedLegacySettings = false;
    }
    PushSettingsToScript(true);
    GetService<ISettingsShell>().PostEvent(kCharacterSettingsUpdatedEventId);
    GetService<ISettingsShell>().PostEvent(kWindowsSettingsUpdatedEventId);
}

std::string FormatCharacterSettingsText()
{
    const ScopedCLocale cLocale;
    const CharacterScriptTables tables = ReadCharacterScriptTables();
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", "yes"));
    TiXmlElement* root = AddChild(document, "CharacterSettings");
    AddChild(*root, "Version")->SetAttribute("Value", kCharacterSettingsVersion);
    WriteInterfaceSection(*AddChild(*root, "Interface"), tables);
    WriteOptionsSection(*AddChild(*root, "Options"), tables);
    return PrintSettingsDocument(document);
}

bool SaveCharacterSettings(const std::string& account, const std::string& shard, const std::string& character)
{
    if (GetService<ISettingsShell>().GetStartUpFailure() != 0)
    {
        return false;
    }
    const std::string path = GetCharacterSettingsPath(account, shard, character);
    if (path.empty())
    {
        return false;
    }
    const std::string text = FormatCharacterSettingsText();
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    const bool written = WriteSettingsFile(path, text);
    GetService<ISettingsShell>().PostEvent(kCharacterSettingsUpdatedEventId);
    return written;
}

bool IsAgreementAccepted(const std::string& account)
{
    if (account.empty())
    {
        return false;
    }
    const std::string path = GetAgreementPath(account);
    std::string contents;
    TiXmlDocument document;
    if (path.empty() || !ReadSettingsFile(path, contents) || !ParseSettingsDocument(contents, document))
    {
        return false;
    }
    for (const TiXmlElement* child = document.RootElement()->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement())
    {
        if (NameIs(*child, "LoginAgreement"))
        {
            const char* stamp = child->Attribute("lastAgreementStamp");
            return stamp != nullptr && ParseULongText(stamp, 10) == kAgreementStamp;
        }
    }
    return false;
}

bool IsAgreementAccepted()
{
    return IsAgreementAccepted(CurrentAccount());
}

bool WriteAgreementAccepted(const std::string& account)
{
    const std::string path = GetAgreementPath(account);
    if (account.empty() || path.empty())
    {
        return false;
    }
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", "yes"));
    TiXmlElement* root = AddChild(document, "Login");
    AddChild(*root, "LoginAgreement")
        ->SetAttribute("lastAgreementStamp", std::to_string(static_cast<int32_t>(kAgreementStamp)));
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    return WriteSettingsFile(path, PrintSettingsDocument(document));
}

bool WriteAgreementAccepted()
{
    return WriteAgreementAccepted(CurrentAccount());
}
