// One loaded UI mod: its descriptor, its per-user settings and saved variables, its state on the
// way from loaded to initialized, the Lua functions it has called every frame, and the windows it
// made that keep their layout. Owned by the mod manager; main thread only.
#pragma once

#include "script/LuaData.h"
#include "ui/core/WindowCreationInfo.h"
#include "ui/mods/UiModuleSettings.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

class LuaObject;
class LuaScript;

namespace CorvUi
{
class UiModDef;
class UiModuleManager;
class Window;

enum class UiModuleState : int32_t
{
    NotInitialized = 0,
    Initializing = 1,
    Initialized = 2,
    Failed = 3,
};

class UiModule final : public IWindowOwner
{
public:
    static constexpr const char* kSettingsFileName = "ModSettings.xml";
    static constexpr const char* kSavedVariablesFileName = "SavedVariables.lua";
    // SavedVariables.lua runs at most this many Lua instructions (it holds data, not a program).
    static constexpr int32_t kSavedVariablesInstructionLimit = 50'000'000;
    // Tables of a saved variable nest at most this deep; a deeper value is not loaded.
    static constexpr int kMaxSavedValueDepth = 64;
    // Where a SavedVariables.lua that could not be loaded is kept (beside it).
    static constexpr const char* kUnloadableSuffix = ".bak";

    UiModule(UiModuleManager& manager, std::shared_ptr<UiModDef> definition, std::string directory,
             std::u16string setName, bool restricted);
    ~UiModule() override;
    UiModule(const UiModule&) = delete;
    UiModule& operator=(const UiModule&) = delete;

    uint32_t GetNameHash() const { return m_nameHash; }
    const UiModDef& GetDefinition() const { return *m_definition; }
    const std::string& GetName() const;
    UiModuleSettings& GetSettings() { return m_settings; }
    const UiModuleSettings& GetSettings() const { return m_settings; }
    const std::string& GetDirectory() const { return m_directory; }
    const std::u16string& GetSetName() const { return m_setName; }
    bool IsRestricted() const { return m_restricted; }
    UiModuleState GetState() const { return m_state; }
    bool IsVersionChanged() const { return m_versionChanged; }
    size_t GetUpdateHandlerCount() const { return m_updateHandlers.size(); }
    size_t GetMessageHandlerCount() const { return m_messageHandlers.size(); }
    size_t GetWindowCount() const { return m_windows.size(); }
    // The descriptor was read from a loose file: the mod's templates are looked for among the
    // loose files too.
    void SetFromLooseFile(bool loose) { m_fromLooseFile = loose; }
    bool IsFromLooseFile() const { return m_fromLooseFile; }

    // The mod's per-user files under the settings root: "<root>/<mod>/" with the mod's name made
    // safe as one path component.
    std::string GetUserFolder(const std::string& settingsRoot) const;
    std::string GetSettingsPath(const std::string& settingsRoot) const;
    std::string GetSavedVariablesPath(const std::string& settingsRoot) const;

    // Dependencies first (depth first, document order), then the mod's settings, files, saved
    // variables, start-up actions and update functions. True when the mod is initialized.
    bool Initialize(const std::string& settingsRoot, std::vector<UiModule*>* loadOrder);
    // Saves the settings; an initialized mod also runs its OnShutdown functions, saves its
    // variables and lets its windows go.
    void Shutdown(const std::string& settingsRoot);
    // Calls each update function with the elapsed seconds, each call with a budget of its own. A
    // failing function is posted with the mod's name through the host's error counts (the same
    // error again is summarised at most once a minute). A disabled mod is not updated.
    // Calls the update functions with the arguments (the elapsed seconds), made once for all mods.
    void Update(std::span<const LuaData> arguments);
    // The mod's entry of the ModulesGetData table.
    void FillLuaTable(const LuaObject& table) const;

    void LoadSettings(const std::string& settingsRoot);
    void SaveSettings(const std::string& settingsRoot) const;
    void LoadSavedVariables(const std::string& settingsRoot);
    void SaveSavedVariables(const std::string& settingsRoot) const;

    // Window layouts.
    void RegisterWindow(Window& window) override;
    void UnregisterWindow(Window& window) override;
    bool ApplyWindowSettings(Window& window) override;
    void CaptureWindowSettings(const Window& window);
    // The mod as an owner of script code in the UI's Lua host (its name's), 0 without a host.
    int GetScriptOwner() const override;
    // Past its budget or the memory limit the host disables the mod until the client starts again.
    bool IsDisabled() const;

private:
    struct UpdateHandler;

    void LoadFiles();
    void RunActions(const class ModActionsDef* actions);
    void ReleaseWindows();
    // Keeps a SavedVariables.lua that could not be loaded beside it, before a save replaces it.
    void KeepUnloadableSavedVariables(const std::string& path, const std::string& text,
                                      const std::string& reason) const;

    UiModuleManager& m_manager;
    uint32_t m_nameHash = 0;
    std::shared_ptr<UiModDef> m_definition;
    UiModuleSettings m_settings;
    std::string m_directory;
    std::u16string m_setName;
    bool m_restricted = false;
    UiModuleState m_state = UiModuleState::NotInitialized;
    bool m_versionChanged = false;
    bool m_fromLooseFile = false;
    std::vector<std::unique_ptr<UpdateHandler>> m_updateHandlers;
    std::vector<std::unique_ptr<LuaScript>> m_messageHandlers;
    std::map<uint32_t, Window*> m_windows;
    // Every window that names this mod as its owner (also one whose name another window of the
    // mod holds in m_windows), so that none keeps pointing at the mod once it let them go.
    std::set<Window*> m_ownedWindows;
    // The owner id in the host it was taken from.
    mutable const void* m_ownerHost = nullptr;
    mutable int m_scriptOwner = 0;
};

// The path of a file a descriptor names, inside the mod's folder: every part of the name made
// safe as one path component and joined with '\'. False (nothing written) for a name that is
// empty, absolute, has a drive, or has an empty, "." or ".." part.
bool MakeModFilePath(const std::string& directory, const std::string& fileName, std::string& path);
} // namespace CorvUi
