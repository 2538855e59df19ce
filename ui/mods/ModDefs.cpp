// Reading mod descriptors into their definitions, and their mirror in the ModulesGetData table.
#include "ui/mods/ModDefs.h"

#include "core/text/StringCompare.h"
#include "script/LuaObject.h"

#include <tinyxml.h>

namespace CorvUi
{
namespace
{
bool ModNameIs(const char* name, const char* wanted)
{
    return name != nullptr && StrIEquals(name, wanted);
}

// The value of the attribute named (any case); the last such attribute counts. Null when absent.
const char* ModAttribute(const TiXmlElement& element, const char* name)
{
    const char* value = nullptr;
    for (const TiXmlAttribute* at = element.FirstAttribute(); at; at = at->Next())
    {
        if (ModNameIs(at->Name(), name))
            value = at->Value();
    }
    return value;
}

void ReadModText(const TiXmlElement& element, const char* name, std::string& out)
{
    if (const char* value = ModAttribute(element, name))
        out = value;
}

void ReadModBool(const TiXmlElement& element, const char* name, bool& out)
{
    if (const char* value = ModAttribute(element, name))
        out = StrIEquals(value, "true");
}

template <class Def> std::shared_ptr<Def> ReadNamedModDef(const TiXmlElement& element)
{
    auto def = std::make_shared<Def>();
    ReadModText(element, "name", def->name);
    return def;
}

// Appends one named entry per child element called childName.
template <class Def>
void ReadNamedModList(const TiXmlElement& element, const char* childName,
                      std::vector<std::shared_ptr<Def>>& out)
{
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (ModNameIs(child->Value(), childName))
            out.push_back(ReadNamedModDef<Def>(*child));
    }
}

template <class Def> std::shared_ptr<Def> ReadModActionList(const TiXmlElement& element)
{
    auto def = std::make_shared<Def>();
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const char* name = child->Value();
        if (ModNameIs(name, "SystemAction"))
        {
            def->actions.push_back(std::make_shared<SystemActionDef>());
        }
        else if (ModNameIs(name, "CreateWindow"))
        {
            auto action = std::make_shared<CreateWindowDef>();
            ReadModText(*child, "name", action->name);
            ReadModBool(*child, "show", action->show);
            def->actions.push_back(std::move(action));
        }
        else if (ModNameIs(name, "CallFunction"))
        {
            auto action = std::make_shared<CallFunctionDef>();
            ReadModText(*child, "name", action->name);
            def->actions.push_back(std::move(action));
        }
    }
    return def;
}

// A sub-table at keys 1, 2 ... holding the name of each entry.
template <class Def>
void WriteNamedModList(const LuaObject& table, const char* key, const std::vector<std::shared_ptr<Def>>* list)
{
    const LuaObject sub = table.CreateSubTable(key);
    if (list == nullptr)
        return;
    int32_t index = 1;
    for (const auto& entry : *list)
        sub.CreateSubTable(index++).SetString("name", entry->name);
}

void WriteModActions(const LuaObject& table, const char* key, const ModActionsDef* def)
{
    const LuaObject sub = table.CreateSubTable(key);
    if (def == nullptr)
        return;
    int32_t index = 1;
    for (const auto& action : def->actions)
    {
        const LuaObject entry = sub.CreateSubTable(index++);
        if (const auto* window = dynamic_cast<const CreateWindowDef*>(action.get()))
        {
            entry.SetString("name", window->name);
            entry.SetBoolean("show", window->show);
        }
        else if (const auto* call = dynamic_cast<const CallFunctionDef*>(action.get()))
        {
            entry.SetString("name", call->name);
        }
    }
}
} // namespace

std::shared_ptr<ModuleFileDef> ReadModuleFile(const TiXmlElement& element)
{
    auto def = std::make_shared<ModuleFileDef>();
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (ModNameIs(child->Value(), "UiMod"))
            def->uiMod = ReadUiMod(*child);
    }
    return def;
}

std::shared_ptr<UiModDef> ReadUiMod(const TiXmlElement& element)
{
    auto def = std::make_shared<UiModDef>();
    ReadModText(element, "name", def->name);
    ReadModText(element, "version", def->version);
    ReadModText(element, "date", def->date);
    ReadModBool(element, "autoenabled", def->autoenabled);
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const char* name = child->Value();
        if (ModNameIs(name, "Author"))
        {
            auto author = std::make_shared<AuthorDef>();
            ReadModText(*child, "name", author->name);
            ReadModText(*child, "email", author->email);
            def->author = std::move(author);
        }
        else if (ModNameIs(name, "Description"))
        {
            auto description = std::make_shared<DescriptionDef>();
            ReadModText(*child, "text", description->text);
            def->description = std::move(description);
        }
        else if (ModNameIs(name, "Dependencies"))
        {
            auto dependencies = std::make_shared<DependenciesDef>();
            ReadNamedModList(*child, "Dependency", dependencies->dependencies);
            def->dependencies = std::move(dependencies);
        }
        else if (ModNameIs(name, "Files"))
        {
            auto files = std::make_shared<FilesDef>();
            ReadNamedModList(*child, "File", files->files);
            def->files = std::move(files);
        }
        else if (ModNameIs(name, "OnInitialize"))
            def->onInitialize = ReadModActionList<OnInitializeDef>(*child);
        else if (ModNameIs(name, "OnUpdate"))
            def->onUpdate = ReadModActionList<OnUpdateDef>(*child);
        else if (ModNameIs(name, "OnShutdown"))
            def->onShutdown = ReadModActionList<OnShutdownDef>(*child);
        else if (ModNameIs(name, "OnMessage"))
            def->onMessage = ReadModActionList<OnMessageDef>(*child);
        else if (ModNameIs(name, "SavedVariables"))
        {
            auto variables = std::make_shared<SavedVariablesDef>();
            ReadNamedModList(*child, "SavedVariable", variables->variables);
            def->savedVariables = std::move(variables);
        }
        else if (ModNameIs(name, "Hotkeys"))
        {
            auto hotkeys = std::make_shared<HotkeysDef>();
            ReadNamedModList(*child, "Hotkey", hotkeys->hotkeys);
            def->hotkeys = std::move(hotkeys);
        }
        else if (ModNameIs(name, "Options"))
        {
            auto options = std::make_shared<OptionsDef>();
            ReadNamedModList(*child, "OptionSection", options->sections);
            def->options = std::move(options);
        }
    }
    return def;
}

void WriteUiModTable(const UiModDef& def, const LuaObject& table)
{
    table.SetString("name", def.name);
    table.SetString("version", def.version);
    table.SetString("date", def.date);
    table.SetBoolean("autoenabled", def.autoenabled);
    const LuaObject author = table.CreateSubTable("author");
    if (def.author)
    {
        author.SetString("name", def.author->name);
        author.SetString("email", def.author->email);
    }
    const LuaObject description = table.CreateSubTable("description");
    if (def.description)
        description.SetString("text", def.description->text);
    WriteNamedModList(table, "dependencies", def.dependencies ? &def.dependencies->dependencies : nullptr);
    WriteNamedModList(table, "files", def.files ? &def.files->files : nullptr);
    WriteModActions(table, "oninitialize", def.onInitialize.get());
    WriteModActions(table, "onupdate", def.onUpdate.get());
    WriteModActions(table, "onshutdown", def.onShutdown.get());
    WriteModActions(table, "onmessage", def.onMessage.get());
    WriteNamedModList(table, "savedvariables", def.savedVariables ? &def.savedVariables->variables : nullptr);
    WriteNamedModList(table, "hotkeys", def.hotkeys ? &def.hotkeys->hotkeys : nullptr);
    WriteNamedModList(table, "options", def.options ? &def.options->sections : nullptr);
}
} // namespace CorvUi
