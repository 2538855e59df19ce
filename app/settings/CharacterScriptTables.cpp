// The character's script tables under SystemData.Settings.Interface and their elements in the
// character file: window positions (only the player's own containers and paperdoll), container
// view modes, custom skills and the UI's saved variables.
#include "app/settings/CharacterScriptTables.h"

#include "app/settings/ScriptVar.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/SettingsValueText.h"
#include "core/text/StringCompare.h"
#include "files/assets/XmlValues.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr const char* kWindowPositions = "SystemData.Settings.Interface.WindowPositions";
constexpr const char* kContainerViewModes = "SystemData.Settings.Interface.ContainerViewModes";
constexpr const char* kUiVariables = "SystemData.Settings.Interface.UIVariables";
constexpr const char* kTablesInterface = "SystemData.Settings.Interface";

constexpr const char* kContainerWindowTag = "ContainerWindow_";
constexpr const char* kPaperdollWindowTag = "PaperdollWindow";
constexpr size_t kPaperdollIdOffset = 15;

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

bool NameIs(const TiXmlElement& element, const char* name)
{
    return StrIEquals(element.Value(), name);
}

double AttributeNumber(const TiXmlElement& element, const char* name)
{
    const char* text = element.Attribute(name);
    return text != nullptr ? ParseFloatText(text) : 0.0;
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
} // namespace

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
    ScriptVarGetNumberTable(PathOf(kTablesInterface, "CustomSkills"), t.customSkills);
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
    SetTable(kTablesInterface, "CustomSkills", t.customSkills);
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

void ClearCustomSkillsScriptTable()
{
    SetTable(kTablesInterface, "CustomSkills", std::vector<double>());
}

void ReadWindowPositions(const TiXmlElement& element, CharacterScriptTables& tables)
{
    for (const TiXmlElement* window = element.FirstChildElement("WindowPositions"); window != nullptr;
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

void WriteWindowPositions(TiXmlElement& element, const CharacterScriptTables& tables)
{
    const size_t windowCount =
        std::min({tables.windowNames.size(), tables.windowPosX.size(), tables.windowPosY.size(),
                  tables.windowWidth.size(), tables.windowHeight.size()});
    for (size_t i = 0; i < windowCount; ++i)
    {
        if (!ShouldWriteWindow(tables.windowNames[i]))
        {
            continue;
        }
        TiXmlElement* window = AddChild(element, "WindowPositions");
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
}

void ReadContainerViewModes(const TiXmlElement& element, CharacterScriptTables& tables)
{
    for (const TiXmlElement* container = element.FirstChildElement("Container"); container != nullptr;
         container = container->NextSiblingElement("Container"))
    {
        const char* id = container->Attribute("id");
        const char* view = container->Attribute("view");
        tables.containerIds.push_back(id != nullptr ? static_cast<double>(ParseLongText(id)) : 0.0);
        tables.containerViewModes.emplace_back(view != nullptr ? view : "");
    }
}

void WriteContainerViewModes(TiXmlElement& element, const CharacterScriptTables& tables)
{
    // Only the containers in the player's backpack: others may be gone at the next login.
    const size_t containerCount = std::min(tables.containerIds.size(), tables.containerViewModes.size());
    for (size_t i = 0; i < containerCount; ++i)
    {
        const double id = tables.containerIds[i];
        if (id < 0 || !GetService<ISettingsWorldObjects>().IsInPlayerBackpack(static_cast<uint64_t>(id)))
        {
            continue;
        }
        TiXmlElement* container = AddChild(element, "Container");
        container->SetAttribute("id", std::to_string(static_cast<int64_t>(id)));
        container->SetAttribute("view", tables.containerViewModes[i]);
    }
}

void ReadCustomSkills(const TiXmlElement& element, CharacterScriptTables& tables)
{
    for (const TiXmlElement* skill = element.FirstChildElement("CustomSkill"); skill != nullptr;
         skill = skill->NextSiblingElement("CustomSkill"))
    {
        const char* value = skill->Attribute("value");
        tables.customSkills.push_back(value != nullptr ? static_cast<double>(ParseULongText(value, 10))
                                                       : 0.0);
    }
}

void WriteCustomSkills(TiXmlElement& element, const CharacterScriptTables& tables)
{
    for (double skill : tables.customSkills)
    {
        AddChild(element, "CustomSkill")
            ->SetAttribute("value", std::to_string(static_cast<uint32_t>(std::max(skill, 0.0))));
    }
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
            ParseBoolText(child->Attribute("value"), value);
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
