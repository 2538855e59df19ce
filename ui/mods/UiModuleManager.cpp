// Loading UI mods from descriptors, directories and list files; their initialization, update,
// settings root and unloading.
#include "ui/mods/UiModuleManager.h"

#include "core/text/HashString.h"
#include "core/text/XmlParse.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"
#include "files/fs/TextBuffer.h"
#include "script/LuaScriptHost.h"
#include "script/LuaTextConvert.h"
#include "ui/core/CorvelInterface.h"
#include "ui/mods/ModDefs.h"
#include "ui/mods/UiModule.h"

#include <tinyxml.h>

#include <vector>

namespace CorvUi
{
namespace
{
std::unique_ptr<UiModuleManager> g_modManager;
// Shutdown functions may load mods again; unloading gives up running them after this many rounds.
constexpr int kMaxUnloadRounds = 8;

LuaScriptHost* ManagerLuaHost()
{
    CorvelInterface* ui = CorvelInterface::Get();
    return ui ? ui->GetLuaHost() : nullptr;
}

template <class... Args> void PostModMessage(int kind, const char* format, Args... args)
{
    if (LuaScriptHost* host = ManagerLuaHost())
        host->PostMessage(kind, format, args...);
}

// The descriptor's folder: up to its last backslash, else its last slash; empty with neither.
std::string DescriptorDirectory(const std::string& path)
{
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos)
        cut = path.rfind('/');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}
} // namespace

UiModuleManager* UiModuleManager::Get()
{
    return g_modManager.get();
}

bool UiModuleManager::CreateIfAbsent()
{
    if (!g_modManager)
        g_modManager = std::make_unique<UiModuleManager>();
    return g_modManager != nullptr;
}

void UiModuleManager::Destroy()
{
    // Moved out first, so that nothing the unloading runs finds a half-destroyed manager.
    std::unique_ptr<UiModuleManager> manager = std::move(g_modManager);
    manager.reset();
}

UiModuleManager::~UiModuleManager()
{
    UnloadAll();
}

std::vector<UiModule*> UiModuleManager::Snapshot(const ModuleMap& map)
{
    std::vector<UiModule*> mods;
    mods.reserve(map.size());
    for (const auto& [hash, mod] : map)
        mods.push_back(mod.get());
    return mods;
}

std::vector<UiModule*> UiModuleManager::GetModules() const
{
    return Snapshot(m_modules);
}

std::vector<UiModule*> UiModuleManager::GetRestrictedModules() const
{
    return Snapshot(m_restrictedModules);
}

// ---- Loading -----------------------------------------------------------------------------------

std::unique_ptr<UiModule> UiModuleManager::ReadDescriptor(const std::string& path,
                                                          const std::u16string& setName, bool allowLooseFiles,
                                                          bool restricted, const char* function)
{
    int mode = allowLooseFiles ? FileSystem::kLookupLooseThenArchives : FileSystem::kLookupArchives;
    std::string name = path;
    LuaScriptHost* host = ManagerLuaHost();
    if (host != nullptr && !host->CheckScriptPath(function, path, false, mode, name))
    {
        // Answered as a missing file.
        PostModMessage(LuaScriptHost::kMessageError, "Unable to load '%s'", path.c_str());
        return nullptr;
    }
    const bool looseAllowed =
        mode == FileSystem::kLookupLoose || mode == FileSystem::kLookupLooseThenArchives;
    std::unique_ptr<CorvInputFile> file;
    if (looseAllowed)
        file = FileSystem::OpenInputFile(name.c_str(), FileSystem::kLookupLoose);
    const bool loose = file != nullptr;
    if (!file && mode != FileSystem::kLookupLoose)
        file = FileSystem::OpenInputFile(name.c_str(), FileSystem::kLookupArchives);
    // The file system opens no empty loose file: such a file is there but holds nothing.
    const bool emptyLoose =
        !file && looseAllowed && FileSystem::FileExists(name.c_str(), FileSystem::kLookupLoose);
    if (!file && !emptyLoose)
    {
        PostModMessage(LuaScriptHost::kMessageError, "Unable to load '%s'", path.c_str());
        return nullptr;
    }
    const uint64_t size = file ? file->GetSize64() : 0;
    if (size == 0)
    {
        PostModMessage(LuaScriptHost::kMessageError, "File '%s' contains no data", path.c_str());
        return nullptr;
    }
    TiXmlDocument document;
    const XmlParseLimits limits{.detectEncoding = true};
    XmlParseStatus status = XmlParseStatus::kTooLarge;
    if (size <= limits.maxBytes)
    {
        std::vector<char> buffer(static_cast<size_t>(size) + kXmlParsePadding, '\0');
        file->Read(buffer.data(), 1, static_cast<size_t>(size));
        file.reset();
        PostModMessage(LuaScriptHost::kMessageLoading, " Loading XML mod definition for '%s'...",
                       path.c_str());
        status = ParseXmlBuffer(buffer, document, limits);
    }
    file.reset();
    if (document.Error())
    {
        PostModMessage(LuaScriptHost::kMessageError,
                       "%s: unable to load '%s' due to error at line %d, column %d", document.ErrorDesc(),
                       path.c_str(), document.ErrorRow(), document.ErrorCol());
        return nullptr;
    }
    if (status != XmlParseStatus::kOk && status != XmlParseStatus::kMalformed)
    {
        // Refused before the parser saw it: too large, too deep, or nothing before a zero byte.
        PostModMessage(LuaScriptHost::kMessageError,
                       "%s: unable to load '%s' due to error at line %d, column %d",
                       XmlParseStatusName(status), path.c_str(), 1, 1);
        return nullptr;
    }
    const TiXmlElement* root = document.FirstChildElement();
    if (root == nullptr)
    {
        PostModMessage(LuaScriptHost::kMessageError, "Unable to load '%s', your mod may be corrupted.",
                       path.c_str());
        return nullptr;
    }
    std::shared_ptr<ModuleFileDef> moduleFile = ReadModuleFile(*root);
    if (!moduleFile->uiMod)
        return nullptr;
    auto mod = std::make_unique<UiModule>(*this, std::move(moduleFile->uiMod), DescriptorDirectory(path),
                                          setName, restricted);
    mod->SetFromLooseFile(loose);
    return mod;
}

void UiModuleManager::LoadModule(const std::string& path, const std::u16string& setName, bool allowLooseFiles,
                                 const char* function)
{
    std::unique_ptr<UiModule> mod = ReadDescriptor(path, setName, allowLooseFiles, false, function);
    if (!mod)
        return;
    if (m_modules.count(mod->GetNameHash()) != 0)
    {
        PostModMessage(LuaScriptHost::kMessageError,
                       "Error loading '%s' from '%s, your are already using a mod with this name.",
                       mod->GetName().c_str(), path.c_str());
        return;
    }
    UiModule& loaded = *mod;
    m_modules.emplace(mod->GetNameHash(), std::move(mod));
    loaded.LoadSettings(m_settingsRoot);
}

void UiModuleManager::LoadRestrictedModule(const std::string& path, bool allowLooseFiles)
{
    std::unique_ptr<UiModule> mod =
        ReadDescriptor(path, u"Restricted", allowLooseFiles, true, "ModuleRestrictedLoad");
    if (!mod)
        return;
    if (m_restrictedModules.count(mod->GetNameHash()) != 0)
    {
        PostModMessage(LuaScriptHost::kMessageError,
                       "Error loading '%s' from '%s, your are already using a mod with this name.",
                       mod->GetName().c_str(), path.c_str());
        return;
    }
    m_restrictedModules.emplace(mod->GetNameHash(), std::move(mod));
}

void UiModuleManager::LoadFromDirectory(const std::string& directory, const std::u16string& setName)
{
    std::vector<std::string> paths;
    FileSystem::FindFilesByExtension(directory.c_str(), "mod", paths);
    for (const std::string& path : paths)
        LoadModule(path, setName, true, "ModulesLoadFromDirectory");
}

void UiModuleManager::LoadFromListFile(const std::string& path, const std::u16string& setName,
                                       bool allowLooseFiles)
{
    int mode = allowLooseFiles ? FileSystem::kLookupLooseThenArchives : FileSystem::kLookupArchives;
    std::string name = path;
    LuaScriptHost* host = ManagerLuaHost();
    if (host != nullptr && !host->CheckScriptPath("ModulesLoadFromListFile", path, false, mode, name))
        return;
    std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(name.c_str(), mode);
    if (!file)
        return;
    const uint64_t size = file->GetSize64();
    std::vector<char> text(static_cast<size_t>(size));
    if (!text.empty())
        file->Read(text.data(), 1, text.size());
    file.reset();
    TextBuffer reader(text.data(), static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX)));
    std::vector<std::string> lines;
    char line[kMaxListLineLength + 1];
    while (reader.HasData() && reader.ReadLine(line, sizeof(line)))
        lines.emplace_back(line);
    for (const std::string& entry : lines)
        LoadModule(entry, setName, allowLooseFiles, "ModulesLoadFromListFile");
}

UiModule* UiModuleManager::FindModule(const std::string& name) const
{
    const auto found = m_modules.find(HashString(name.c_str()));
    return found == m_modules.end() ? nullptr : found->second.get();
}

UiModule* UiModuleManager::FindRestrictedModule(const std::string& name) const
{
    const auto found = m_restrictedModules.find(HashString(name.c_str()));
    return found == m_restrictedModules.end() ? nullptr : found->second.get();
}

// ---- Initialization, update, settings root, unloading -------------------------------------------

std::vector<UiModule*>* UiModuleManager::LoadOrderIfTracked()
{
    CorvelInterface* ui = CorvelInterface::Get();
    if (ui == nullptr || !ui->GetCheckForCircularDependencies())
        return nullptr;
    m_loadOrder.clear();
    return &m_loadOrder;
}

// The mods' scripts may load more mods while these walks run, so each walks a snapshot; mods
// are deleted only by UnloadAll, which no script reaches.
void UiModuleManager::InitializeAll()
{
    for (UiModule* mod : Snapshot(m_modules))
        mod->Initialize(m_settingsRoot, LoadOrderIfTracked());
}

void UiModuleManager::InitializeAllRestricted()
{
    for (UiModule* mod : Snapshot(m_restrictedModules))
        mod->Initialize(m_settingsRoot, LoadOrderIfTracked());
}

void UiModuleManager::InitializeModule(const std::string& name)
{
    if (UiModule* mod = FindModule(name))
        mod->Initialize(m_settingsRoot, LoadOrderIfTracked());
}

void UiModuleManager::Update(float elapsedSeconds)
{
    // A script that loads a mod while the update runs changes the maps: walk a copy. An update
    // reached again from inside one works on a copy of its own.
    std::vector<UiModule*> updating = std::move(m_updating);
    updating.clear();
    for (const ModuleMap* map : {&m_restrictedModules, &m_modules})
    {
        for (const auto& [hash, mod] : *map)
        {
            if (mod->GetState() == UiModuleState::Initialized)
                updating.push_back(mod.get());
        }
    }
    LuaData elapsed;
    elapsed.SetNumber(elapsedSeconds);
    const std::span<const LuaData> arguments(&elapsed, 1);
    for (UiModule* mod : updating)
    {
        if (mod->GetState() == UiModuleState::Initialized)
            mod->Update(arguments);
    }
    m_updating = std::move(updating);
}

void UiModuleManager::SetSettingsPath(const std::string& path)
{
    if (path == m_settingsRoot)
        return;
    const std::vector<UiModule*> mods = Snapshot(m_modules);
    for (UiModule* mod : mods)
        mod->SaveSettings(m_settingsRoot);
    m_settingsRoot = path;
    for (UiModule* mod : mods)
        mod->LoadSettings(m_settingsRoot);
}

void UiModuleManager::UnloadAll()
{
    for (int round = 0; round < kMaxUnloadRounds; ++round)
    {
        if (m_modules.empty() && m_restrictedModules.empty())
            return;
        // Taken out of the maps first: a shutdown function that loads a mod adds it to fresh maps,
        // and the next round unloads it.
        ModuleMap restricted = std::move(m_restrictedModules);
        ModuleMap ordinary = std::move(m_modules);
        m_restrictedModules.clear();
        m_modules.clear();
        for (ModuleMap* map : {&restricted, &ordinary})
        {
            for (auto& [hash, mod] : *map)
                mod->Shutdown(m_settingsRoot);
            map->clear();
        }
    }
    for (UiModule* mod : Snapshot(m_modules))
        mod->SaveSettings(m_settingsRoot);
    m_modules.clear();
    m_restrictedModules.clear();
}
} // namespace CorvUi
