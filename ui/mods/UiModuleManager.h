// The single owner of the loaded UI mods: it reads their descriptors, keeps ordinary and
// restricted mods in two maps keyed by the hash of their names, initializes them on the
// scripts' request, updates the initialized ones every frame, keeps their per-user files under a
// settings root and unloads them with the interface. The interface scripts drive it through nine
// Lua functions. Main thread only.
#pragma once

#include "ui/core/InterfaceServices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class LuaScriptHost;

namespace CorvUi
{
class UiModule;

class UiModuleManager final : public IUiModManager
{
public:
    // Lines of a list file are cut to this many characters.
    static constexpr size_t kMaxListLineLength = 511;
    // ALL_MODULES_INITIALIZED, raised after ModulesInitializeAllEnabled.
    static constexpr uint32_t kEventAllModulesInitialized = 0x40010;

    // The manager, or null before CreateIfAbsent.
    static UiModuleManager* Get();
    // True when a manager exists afterwards.
    static bool CreateIfAbsent();
    // Unloads every mod and deletes the manager.
    static void Destroy();

    UiModuleManager() = default;
    ~UiModuleManager() override;
    UiModuleManager(const UiModuleManager&) = delete;
    UiModuleManager& operator=(const UiModuleManager&) = delete;

    // The nine Lua functions, on the running UI host's Lua host (nothing without one).
    void RegisterLuaFunctions();

    const std::string& GetSettingsPath() const { return m_settingsRoot; }
    // Saves every ordinary mod's settings under the old root and reads them under the new one.
    void SetSettingsPath(const std::string& path);
    void Update(float elapsedSeconds) override;

    // Every descriptor path is checked against the interface's folders (links followed) as a path
    // the named script function was given; a refused one is posted and loads nothing.
    void LoadFromDirectory(const std::string& directory, const std::u16string& setName);
    void LoadFromListFile(const std::string& path, const std::u16string& setName, bool allowLooseFiles);
    void LoadModule(const std::string& path, const std::u16string& setName, bool allowLooseFiles,
                    const char* function = "ModuleLoad");
    void LoadRestrictedModule(const std::string& path, bool allowLooseFiles);
    // A new mod from the descriptor, or null (posted).
    std::unique_ptr<UiModule> ReadDescriptor(const std::string& path, const std::u16string& setName,
                                             bool allowLooseFiles, bool restricted = false,
                                             const char* function = "ModuleLoad");

    UiModule* FindModule(const std::string& name) const;
    UiModule* FindRestrictedModule(const std::string& name) const;
    void InitializeAll();
    void InitializeAllRestricted();
    void InitializeModule(const std::string& name);
    void UnloadAll() override;

    // The mods of each map (in map order), for the ModulesGetData table and tests.
    std::vector<UiModule*> GetModules() const;
    std::vector<UiModule*> GetRestrictedModules() const;

private:
    using ModuleMap = std::unordered_map<uint32_t, std::unique_ptr<UiModule>>;
    static std::vector<UiModule*> Snapshot(const ModuleMap& map);
    std::vector<UiModule*>* LoadOrderIfTracked();

    std::string m_settingsRoot;
    ModuleMap m_modules;
    ModuleMap m_restrictedModules;
    std::vector<UiModule*> m_loadOrder;
    // The mods of one update, kept to spare an allocation each frame.
    std::vector<UiModule*> m_updating;
};
} // namespace CorvUi
