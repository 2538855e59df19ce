// A UI mod's life: initialization with its dependency walk, shutdown, the per-frame update with
// its contained errors, and the ModulesGetData entry.
#include "ui/mods/UiModule.h"

#include "core/text/HashString.h"
#include "core/text/SafePathComponent.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "script/LuaData.h"
#include "script/LuaObject.h"
#include "script/LuaScript.h"
#include "script/LuaScriptHost.h"
#include "script/LuaVariablePath.h"
#include "ui/core/CorvelInterface.h"
#include "ui/core/Window.h"
#include "ui/mods/ModDefs.h"
#include "ui/mods/UiModuleManager.h"

#include <optional>
#include <span>
#include <string_view>

namespace CorvUi
{
namespace
{
LuaScriptHost* ModLuaHost()
{
    CorvelInterface* ui = CorvelInterface::Get();
    return ui ? ui->GetLuaHost() : nullptr;
}

// The extension after the name's last '.', empty without one.
std::string_view ModFileExtension(std::string_view name)
{
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

bool ModExtensionIs(std::string_view extension, std::string_view wanted)
{
    if (extension.size() != wanted.size())
        return false;
    for (size_t i = 0; i < extension.size(); ++i)
    {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != wanted[i])
            return false;
    }
    return true;
}
// Runs one of the mod's script files. Its name stays inside the mod's folder; what it leads to
// on disk (links followed) must lie inside the interface's folders too, else it counts as missing.
void RunModScript(LuaScriptHost& host, const std::string& modName, const std::string& path)
{
    int mode = FileSystem::kLookupLooseThenArchives;
    std::string name;
    if (!host.CheckDataPath("Error Loading UiMod " + modName, path, false, mode, name))
        return;
    if (mode == FileSystem::kLookupLooseThenArchives)
    {
        host.RunFile(path.c_str());
        return;
    }
    std::string contents;
    const std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(name.c_str(), mode);
    if (!file)
    {
        host.PostMessage(LuaScriptHost::kMessageError, "Error opening Lua file %s", path.c_str());
        return;
    }
    contents.resize(static_cast<size_t>(file->GetSize64()));
    if (!contents.empty())
        file->Read(contents.data(), 1, contents.size());
    host.RunOpenFile(contents, path.c_str());
}
} // namespace

struct UiModule::UpdateHandler
{
    explicit UpdateHandler(std::string name) : script(std::move(name))
    {
        // The name is read once; the function itself is still looked up at every call.
        if (LuaScriptHost* host = ModLuaHost())
            pathValid = host->MakeVariablePath(0, path, script.GetName().c_str());
    }
    LuaScript script;
    LuaVariablePath path;
    bool pathValid = false;
};

bool MakeModFilePath(const std::string& directory, const std::string& fileName, std::string& path)
{
    if (fileName.empty() || fileName.front() == '/' || fileName.front() == '\\' ||
        fileName.find(':') != std::string::npos)
        return false;
    std::string joined = directory;
    size_t at = 0;
    while (at <= fileName.size())
    {
        size_t end = fileName.find_first_of("/\\", at);
        if (end == std::string::npos)
            end = fileName.size();
        const std::string_view part(fileName.data() + at, end - at);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (!joined.empty())
            joined += '\\';
        joined += MakeSafePathComponent(part);
        at = end + 1;
    }
    path = std::move(joined);
    return true;
}

UiModule::UiModule(UiModuleManager& manager, std::shared_ptr<UiModDef> definition, std::string directory,
                   std::u16string setName, bool restricted)
    : m_manager(manager), m_definition(std::move(definition)), m_directory(std::move(directory)),
      m_setName(std::move(setName)), m_restricted(restricted)
{
    m_nameHash = HashString(m_definition->name.c_str());
    m_settings.enabled = m_definition->autoenabled;
}

UiModule::~UiModule()
{
    // Windows that outlive their mod must not call back into it.
    ReleaseWindows();
    CorvelInterface* ui = CorvelInterface::Get();
    if (ui && ui->GetCurrentMod() == this)
        ui->SetCurrentMod(nullptr);
}

const std::string& UiModule::GetName() const
{
    return m_definition->name;
}

int UiModule::GetScriptOwner() const
{
    LuaScriptHost* host = ModLuaHost();
    if (host == nullptr)
        return 0;
    if (m_ownerHost != host)
    {
        m_scriptOwner = host->RegisterOwner(m_definition->name);
        m_ownerHost = host;
    }
    return m_scriptOwner;
}

bool UiModule::IsDisabled() const
{
    const LuaScriptHost* host = ModLuaHost();
    return host != nullptr && host->IsOwnerDisabled(GetScriptOwner());
}

std::string UiModule::GetUserFolder(const std::string& settingsRoot) const
{
    return settingsRoot + "/" + MakeSafePathComponent(m_definition->name) + "/";
}

std::string UiModule::GetSettingsPath(const std::string& settingsRoot) const
{
    return GetUserFolder(settingsRoot) + kSettingsFileName;
}

std::string UiModule::GetSavedVariablesPath(const std::string& settingsRoot) const
{
    return GetUserFolder(settingsRoot) + kSavedVariablesFileName;
}

// ---- Initialization ----------------------------------------------------------------------------

bool UiModule::Initialize(const std::string& settingsRoot, std::vector<UiModule*>* loadOrder)
{
    if (m_state == UiModuleState::Initialized)
        return true;
    if (m_state == UiModuleState::Failed)
        return false;
    if (!m_settings.enabled)
        return false;
    LuaScriptHost* host = ModLuaHost();
    const char* const name = m_definition->name.c_str();
    if (IsDisabled())
    {
        host->PostMessage(LuaScriptHost::kMessageError,
                          "Error Loading UiMod %s: it is disabled until the client starts again.", name);
        m_state = UiModuleState::Failed;
        return false;
    }
    if (loadOrder)
        loadOrder->push_back(this);
    const auto fail = [&]()
    {
        m_state = UiModuleState::Failed;
        if (loadOrder && !loadOrder->empty())
            loadOrder->pop_back();
        return false;
    };
    if (m_definition->dependencies)
    {
        m_state = UiModuleState::Initializing;
        for (const auto& dependency : m_definition->dependencies->dependencies)
        {
            const std::string& needed = dependency->name;
            UiModule* found =
                m_restricted ? m_manager.FindRestrictedModule(needed) : m_manager.FindModule(needed);
            if (found == nullptr)
            {
                if (host)
                    host->RaiseError("Error Loading UiMod %s: Dependency %s not found.", name,
                                     needed.c_str());
                return fail();
            }
            if (found->m_state == UiModuleState::Initializing)
            {
                std::string order;
                if (loadOrder)
                {
                    order = "(";
                    for (const UiModule* entry : *loadOrder)
                        order += entry->GetName() + "->";
                    order += needed + ")";
                }
                else
                {
                    order = "Not Tracked";
                }
                if (host)
                    host->RaiseError(
                        "Error Loading UiMod %s: Circular Dependency detected with %s. Load Order = %s", name,
                        needed.c_str(), order.c_str());
                return fail();
            }
            if (!found->Initialize(settingsRoot, loadOrder))
            {
                if (host)
                    host->RaiseError("Error Loading UiMod %s: Dependency %s failed to Initialize.", name,
                                     needed.c_str());
                return fail();
            }
        }
    }
    m_state = UiModuleState::Initialized;
    LoadSettings(settingsRoot);
    m_settings.lastLoadedVersion = m_definition->version;

    CorvelInterface* ui = CorvelInterface::Get();
    // A mod's script may initialize another mod while its own files load: give the current mod
    // back afterwards rather than leaving none.
    IWindowOwner* const previousMod = ui ? ui->GetCurrentMod() : nullptr;
    if (ui)
        ui->SetCurrentMod(this);
    LoadFiles();
    LoadSavedVariables(settingsRoot);
    RunActions(m_definition->onInitialize.get());
    if (m_definition->onUpdate)
    {
        for (const auto& action : m_definition->onUpdate->actions)
        {
            if (const auto* call = dynamic_cast<const CallFunctionDef*>(action.get()))
                m_updateHandlers.push_back(std::make_unique<UpdateHandler>(call->name));
        }
    }
    if (m_definition->onMessage)
    {
        for (const auto& action : m_definition->onMessage->actions)
        {
            if (const auto* call = dynamic_cast<const CallFunctionDef*>(action.get()))
                m_messageHandlers.push_back(std::make_unique<LuaScript>(call->name));
        }
    }
    if (host)
        host->PostMessage(LuaScriptHost::kMessageLoading, "UiMod %s Initialized.", name);
    if (ui && ui->GetCurrentMod() == this)
        ui->SetCurrentMod(previousMod);
    if (loadOrder && !loadOrder->empty())
        loadOrder->pop_back();
    return true;
}

void UiModule::LoadFiles()
{
    if (!m_definition->files)
        return;
    CorvelInterface* ui = CorvelInterface::Get();
    LuaScriptHost* host = ModLuaHost();
    for (const auto& file : m_definition->files->files)
    {
        const std::string_view extension = ModFileExtension(file->name);
        const bool isXml = ModExtensionIs(extension, "xml");
        const bool isLua = ModExtensionIs(extension, "lua");
        if (!isXml && !isLua)
            continue;
        std::string path;
        if (!MakeModFilePath(isXml ? std::string() : m_directory, file->name, path))
        {
            if (host)
                host->PostMessage(LuaScriptHost::kMessageError,
                                  "Error Loading UiMod %s: File %s is not inside the mod's folder.",
                                  GetName().c_str(), file->name.c_str());
            continue;
        }
        if (IsDisabled())
            return;
        // Each file is a call into the mod, with a budget of its own.
        std::optional<LuaScriptHost::OwnerScope> scope;
        if (host)
            scope.emplace(*host, GetScriptOwner());
        if (isXml)
        {
            // Templates of a mod installed as loose files are loose files too; with no override
            // folder the factory would look in the package archives only.
            if (ui)
                ui->LoadResources(m_directory, m_fromLooseFile ? m_directory : std::string(), path);
        }
        else if (host)
        {
            RunModScript(*host, GetName(), path);
        }
    }
}

void UiModule::RunActions(const ModActionsDef* actions)
{
    if (actions == nullptr)
        return;
    CorvelInterface* ui = CorvelInterface::Get();
    LuaScriptHost* host = ModLuaHost();
    for (const auto& action : actions->actions)
    {
        if (const auto* window = dynamic_cast<const CreateWindowDef*>(action.get()))
        {
            if (ui)
                ui->CreateWindow(window->name, window->show);
        }
        else if (const auto* call = dynamic_cast<const CallFunctionDef*>(action.get()))
        {
            if (host && !IsDisabled())
            {
                const LuaScriptHost::OwnerScope scope(*host, GetScriptOwner());
                const LuaScript script(call->name);
                LuaScript::CallIfValid(&script, *host, true, {});
            }
        }
    }
}

// ---- Shutdown and update -----------------------------------------------------------------------

void UiModule::Shutdown(const std::string& settingsRoot)
{
    if (m_state == UiModuleState::Initialized)
    {
        // Windows still open hand in their layouts first, so that saving does not lose them.
        for (const auto& [hash, window] : m_windows)
            CaptureWindowSettings(*window);
    }
    SaveSettings(settingsRoot);
    if (m_state != UiModuleState::Initialized)
        return;
    // A disabled mod's code runs no more; its variables are data and are saved.
    if (!IsDisabled())
        RunActions(m_definition->onShutdown.get());
    SaveSavedVariables(settingsRoot);
    ReleaseWindows();
    m_state = UiModuleState::NotInitialized;
}

void UiModule::ReleaseWindows()
{
    m_windows.clear();
    const std::set<Window*> windows = std::move(m_ownedWindows);
    m_ownedWindows.clear();
    for (Window* window : windows)
        window->ReleaseOwner(*this);
}

void UiModule::Update(std::span<const LuaData> arguments)
{
    if (m_updateHandlers.empty())
        return;
    LuaScriptHost* host = ModLuaHost();
    if (host == nullptr)
        return;
    const LuaScriptHost::OwnerId owner = GetScriptOwner();
    // Handlers are held by pointer: a handler's script may not remove them, but stay safe if the
    // list is read again after a call.
    for (size_t i = 0; i < m_updateHandlers.size(); ++i)
    {
        // Disabled by one of its own functions: the rest of them are not called either.
        if (host->IsOwnerDisabled(owner))
            return;
        UpdateHandler& handler = *m_updateHandlers[i];
        std::string error;
        LuaScriptHost::OwnerId failed = owner;
        bool called = false;
        if (handler.pathValid)
        {
            called = host->CallFunctionAs(owner, handler.path, arguments, &error);
        }
        else
        {
            const LuaScriptHost::OwnerScope scope(*host, owner);
            called = host->CallFunction(handler.script.GetName().c_str(), arguments, &error);
        }
        if (!called && host->GetLastFailedOwner() != 0)
            failed = host->GetLastFailedOwner();
        if (called)
            continue;
        if (error.empty())
            error = "the function does not exist";
        host->PostScriptError(failed, "Error in UiMod %s: OnUpdate function %s: %s", GetName().c_str(),
                              handler.script.GetName().c_str(), error.c_str());
    }
}

void UiModule::FillLuaTable(const LuaObject& table) const
{
    table.SetWString("setName", m_setName);
    table.SetBoolean("isLoaded", m_state == UiModuleState::Initialized);
    table.SetBoolean("isEnabled", m_settings.enabled);
    WriteUiModTable(*m_definition, table);
}
} // namespace CorvUi
