// The definitions a UI mod descriptor is read into: the mod's name, version and author, the
// mods it depends on, its files, the actions it runs when it starts, updates, stops and gets a
// message, its saved variables, hotkeys and option sections. Readers take TinyXML elements;
// names of elements and attributes are matched ignoring letter case.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LuaObject;
class TiXmlElement;

namespace CorvUi
{
class ModBaseDef
{
public:
    explicit ModBaseDef(int32_t tag) : m_tag(tag) {}
    virtual ~ModBaseDef() = default;
    int32_t GetTag() const { return m_tag; }

private:
    int32_t m_tag;
};

// A definition that holds only a name (dependency, file, saved variable, hotkey, option section).
template <int32_t Tag> class NamedModDef : public ModBaseDef
{
public:
    NamedModDef() : ModBaseDef(Tag) {}
    std::string name;
};

class AuthorDef final : public ModBaseDef
{
public:
    AuthorDef() : ModBaseDef(1) {}
    std::string name;
    std::string email;
};

class DescriptionDef final : public ModBaseDef
{
public:
    DescriptionDef() : ModBaseDef(2) {}
    std::string text;
};

using DependencyDef = NamedModDef<4>;
using FileDef = NamedModDef<6>;
using SavedVariableDef = NamedModDef<15>;
using HotkeyDef = NamedModDef<17>;
using OptionSectionDef = NamedModDef<19>;

class DependenciesDef final : public ModBaseDef
{
public:
    DependenciesDef() : ModBaseDef(3) {}
    std::vector<std::shared_ptr<DependencyDef>> dependencies;
};

class FilesDef final : public ModBaseDef
{
public:
    FilesDef() : ModBaseDef(5) {}
    std::vector<std::shared_ptr<FileDef>> files;
};

// A plain SystemAction does nothing; CreateWindow and CallFunction derive from it.
class SystemActionDef : public ModBaseDef
{
public:
    SystemActionDef() : ModBaseDef(7) {}

protected:
    explicit SystemActionDef(int32_t tag) : ModBaseDef(tag) {}
};

class CreateWindowDef final : public SystemActionDef
{
public:
    CreateWindowDef() : SystemActionDef(8) {}
    std::string name;
    bool show = true;
};

class CallFunctionDef final : public SystemActionDef
{
public:
    CallFunctionDef() : SystemActionDef(9) {}
    std::string name;
};

// The actions of one moment of the mod's life, in document order.
class ModActionsDef : public ModBaseDef
{
public:
    explicit ModActionsDef(int32_t tag) : ModBaseDef(tag) {}
    std::vector<std::shared_ptr<SystemActionDef>> actions;
};

template <int32_t Tag> class ModActionsDefOf final : public ModActionsDef
{
public:
    ModActionsDefOf() : ModActionsDef(Tag) {}
};
using OnInitializeDef = ModActionsDefOf<10>;
using OnUpdateDef = ModActionsDefOf<11>;
using OnShutdownDef = ModActionsDefOf<12>;
using OnMessageDef = ModActionsDefOf<13>;

class SavedVariablesDef final : public ModBaseDef
{
public:
    SavedVariablesDef() : ModBaseDef(14) {}
    std::vector<std::shared_ptr<SavedVariableDef>> variables;
};

class HotkeysDef final : public ModBaseDef
{
public:
    HotkeysDef() : ModBaseDef(16) {}
    std::vector<std::shared_ptr<HotkeyDef>> hotkeys;
};

class OptionsDef final : public ModBaseDef
{
public:
    OptionsDef() : ModBaseDef(18) {}
    std::vector<std::shared_ptr<OptionSectionDef>> sections;
};

class UiModDef final : public ModBaseDef
{
public:
    UiModDef() : ModBaseDef(20) {}
    std::string name;
    std::string version;
    std::string date;
    bool autoenabled = true;
    std::shared_ptr<AuthorDef> author;
    std::shared_ptr<DescriptionDef> description;
    std::shared_ptr<DependenciesDef> dependencies;
    std::shared_ptr<FilesDef> files;
    std::shared_ptr<OnInitializeDef> onInitialize;
    std::shared_ptr<OnUpdateDef> onUpdate;
    std::shared_ptr<OnShutdownDef> onShutdown;
    std::shared_ptr<OnMessageDef> onMessage;
    std::shared_ptr<SavedVariablesDef> savedVariables;
    std::shared_ptr<HotkeysDef> hotkeys;
    std::shared_ptr<OptionsDef> options;
};

class ModuleFileDef final : public ModBaseDef
{
public:
    ModuleFileDef() : ModBaseDef(21) {}
    std::shared_ptr<UiModDef> uiMod;
};

// The descriptor's first element (any name): its last UiMod child.
std::shared_ptr<ModuleFileDef> ReadModuleFile(const TiXmlElement& element);
std::shared_ptr<UiModDef> ReadUiMod(const TiXmlElement& element);

// The mod's entry of the ModulesGetData table, apart from the mod's own state: name, version,
// date, autoenabled and one sub-table per part (empty when the descriptor lacks it).
void WriteUiModTable(const UiModDef& def, const LuaObject& table);
} // namespace CorvUi
