// A fresh settings record for each test, a temporary settings folder, and settings services that
// record what the settings asked of the rest of the client.
#pragma once

#include "app/input/KeyBindingSlots.h"
#include "app/input/KeyBindings.h"
#include "app/settings/ScriptVar.h"
#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"
#include "app/shell/AppKeyActions.h"
#include "script/LuaScriptHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

class RecordingSettingsServices : public ISettingsShell,
                                  public ISettingsWorldViewer,
                                  public ISettingsInterface,
                                  public ISettingsUiHost,
                                  public ISettingsSound,
                                  public ISettingsShaders,
                                  public ISettingsCaches,
                                  public ISettingsWorldData,
                                  public ISettingsWorldObjects,
                                  public ISettingsGameSystems,
                                  public ISettingsUserActions
{
public:
    std::string GetSettingsFolder() override { return folder; }
    int GetStartUpFailure() override { return startUpFailure; }
    int32_t GetCurrentLanguage() override { return currentLanguage; }
    void SetLanguage(int32_t language, bool englishNames) override
    {
        languages.emplace_back(language, englishNames);
    }
    void PostEvent(uint32_t eventId) override { events.push_back(eventId); }
    void AdjustDisplayMode(uint32_t& width, uint32_t& height, uint32_t& depth, bool fullScreen) override
    {
        ++modeChecks;
        if (fitModes)
        {
            width = fullScreen ? 1280 : 1024;
            height = fullScreen ? 1024 : 768;
            depth = 16;
        }
    }
    void SelectDeathShader(bool hardware) override { deathShaders.push_back(hardware); }
    void SetCacheBudgets(uint32_t assetCacheBytes, uint32_t textureCacheBytes) override
    {
        budgets.push_back({assetCacheBytes, textureCacheBytes});
    }
    void RaiseHouseContentsNotice() override { ++houseContentsNotices; }
    uint32_t GetPlayerObjectId() override { return playerId; }
    uint32_t GetCurrentTargetId() override { return targetId; }
    bool IsInPartyOrPets(uint32_t objectId) override { return objectId == partyMemberId; }
    void PushSettingsToScript(bool) override { ++scriptPushes; }
    void ApplyDisplaySettings(bool) override { ++displayApplies; }
    void ApplyViewport() override { ++viewportApplies; }
    void ApplySoundSettings() override { ++soundApplies; }
    void RefreshInterfaceSettings() override { ++interfaceRefreshes; }
    void SetLightingGamma(float gamma) override { gammas.push_back(gamma); }
    void SetCircleOfTransparency(bool enabled) override { circles.push_back(enabled); }
    bool GetDefaultKeyBindings(bool legacy,
                               std::array<KeyBinding, UserSettings::kKeyBindingCount>& slots) override
    {
        if (realKeyBindings)
        {
            input::CopyDefaultKeyBindings(legacy, slots);
            return true;
        }
        // A recognisable first slot per flavour.
        slots[0].device = KeyBinding::kKeyboard;
        slots[0].keyCount = 1;
        slots[0].keys[0] = legacy ? 0x11 : 0x1E;
        return true;
    }
    void ApplyKeyBindings() override
    {
        ++keyBindingApplies;
        if (realKeyBindings)
        {
            ::ApplyKeyBindings();
        }
    }
    void GetLoginNames(std::string& a, std::string& s, std::string& c) override
    {
        a = account;
        s = shard;
        c = character;
    }
    bool IsInPlayerBackpack(uint64_t objectId) override { return backpack.count(objectId) != 0; }
    uint64_t GetPlayerObjectId64() override { return playerId; }
    bool GetCurrentChatChannel(std::string& channel) override
    {
        channel = chatChannel;
        return !chatChannel.empty();
    }
    bool GetCameraZoom(float& zoom) override
    {
        zoom = cameraZoom;
        return cameraZoom > 0.0f;
    }
    void SetShadows(bool enabled) override { shadows.push_back(enabled); }
    std::vector<uint64_t> GetOpenContainers() override { return openContainers; }
    void ReopenContainers(const std::vector<uint64_t>& ids) override { reopenedContainers = ids; }
    std::vector<uint64_t> GetOpenPaperdolls() override { return openPaperdolls; }
    std::vector<std::string> GetOpenWindows() override { return openWindows; }
    void ReopenWindows(const std::vector<std::string>& names) override { reopenedWindows = names; }
    void PublishEmptyCurrentTarget() override { ++emptyTargetPublishes; }
    void SetGenericGumpScale(float scale) override { gumpScales.push_back(scale); }
    void QueueInterfaceEvent(uint32_t eventId) override { queuedEvents.push_back(eventId); }
    void RequestAllNames() override { ++nameRequests; }
    bool HasCurrentTarget() override { return hasTarget; }
    void ClearCurrentTarget() override { hasTarget = false; }
    void ImportLegacyMacros() override { ++macroImports; }
    void SetPendingUseItem(uint64_t objectId) override { pendingUseItems.push_back(objectId); }
    void ResetHotbars() override { ++hotbarResets; }
    bool FindHotbarKeyBinding(const KeyBinding& binding, int32_t& hotbarId, int32_t& itemIndex) override
    {
        if (!hotbarBinding || binding.keys[0] != hotbarBinding->keys[0] ||
            binding.keyCount != hotbarBinding->keyCount)
        {
            return false;
        }
        hotbarId = 3;
        itemIndex = 7;
        return true;
    }
    bool FindMacroKeyBinding(const KeyBinding& binding, int32_t& macroId) override
    {
        if (!macroBinding || binding.keys[0] != macroBinding->keys[0] ||
            binding.keyCount != macroBinding->keyCount)
        {
            return false;
        }
        macroId = 12;
        return true;
    }
    void RegisterGlobalActions() override
    {
        ++globalRegistrations;
        if (realGlobalActions)
        {
            RegisterAppGlobalActions();
        }
    }
    bool IsInPlayState() override { return inPlay; }
    void RegisterInGameActionHandlers() override { ++inGameRegistrations; }

    bool realKeyBindings = false;
    std::string account;
    std::string shard;
    std::string character;
    std::set<uint64_t> backpack;
    std::string chatChannel;
    float cameraZoom = 0.0f;
    std::vector<bool> shadows;
    std::vector<uint64_t> openContainers;
    std::vector<uint64_t> reopenedContainers;
    std::vector<uint64_t> openPaperdolls;
    std::vector<std::string> openWindows;
    std::vector<std::string> reopenedWindows;
    int emptyTargetPublishes = 0;
    std::vector<float> gumpScales;
    std::vector<uint32_t> queuedEvents;
    int nameRequests = 0;
    bool hasTarget = false;
    int macroImports = 0;
    std::vector<uint64_t> pendingUseItems;
    int hotbarResets = 0;
    const KeyBinding* hotbarBinding = nullptr;
    const KeyBinding* macroBinding = nullptr;
    // The shell's own registration of the global key actions with the input system.
    bool realGlobalActions = false;
    int globalRegistrations = 0;
    bool inPlay = false;
    int inGameRegistrations = 0;

    std::string folder;
    int startUpFailure = 0;
    int32_t currentLanguage = 1;
    bool fitModes = false;
    uint32_t playerId = 100;
    uint32_t targetId = 200;
    uint32_t partyMemberId = 300;

    std::vector<std::pair<int32_t, bool>> languages;
    std::vector<uint32_t> events;
    int modeChecks = 0;
    std::vector<bool> deathShaders;
    std::vector<CacheBudgets> budgets;
    int scriptPushes = 0;
    int displayApplies = 0;
    int viewportApplies = 0;
    int soundApplies = 0;
    int interfaceRefreshes = 0;
    std::vector<float> gammas;
    std::vector<bool> circles;
    int keyBindingApplies = 0;
    int houseContentsNotices = 0;
};

// Installs every settings service of one object that implements them all, for a scope.
class ScopedSettingsServices
{
public:
    explicit ScopedSettingsServices(RecordingSettingsServices& services)
        : m_shell(&services), m_worldViewer(&services), m_interface(&services), m_uiHost(&services),
          m_sound(&services), m_shaders(&services), m_caches(&services), m_worldData(&services),
          m_worldObjects(&services), m_gameSystems(&services), m_userActions(&services)
    {
    }

private:
    ScopedService<ISettingsShell> m_shell;
    ScopedService<ISettingsWorldViewer> m_worldViewer;
    ScopedService<ISettingsInterface> m_interface;
    ScopedService<ISettingsUiHost> m_uiHost;
    ScopedService<ISettingsSound> m_sound;
    ScopedService<ISettingsShaders> m_shaders;
    ScopedService<ISettingsCaches> m_caches;
    ScopedService<ISettingsWorldData> m_worldData;
    ScopedService<ISettingsWorldObjects> m_worldObjects;
    ScopedService<ISettingsGameSystems> m_gameSystems;
    ScopedService<ISettingsUserActions> m_userActions;
};

class SettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetUserSettings() = UserSettings{};
        char pattern[] = "/tmp/qm-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        services.folder = (root / "Settings").string();
        installed.emplace(services);
    }

    void TearDown() override
    {
        installed.reset();
        GetUserSettings() = UserSettings{};
        std::error_code error;
        std::filesystem::remove_all(root, error);
    }

    std::filesystem::path SettingsPath() const
    {
        return std::filesystem::path(services.folder) / "UserSettings.xml";
    }

    void WriteSettingsFile(const std::string& text) const
    {
        std::filesystem::create_directories(services.folder);
        std::ofstream(SettingsPath(), std::ios::binary) << text;
    }

    // A settings file of the current version with the given sections inside the root.
    static std::string Document(const std::string& sections)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
               "<UserSettings><Version Value=\"1.3\" />" +
               sections + "</UserSettings>\n";
    }

    std::filesystem::path root;
    RecordingSettingsServices services;
    std::optional<ScopedSettingsServices> installed;
};

// The settings fixture with a script host as the script-variable host, real key bindings and a
// logged-in character.
class ScriptSettingsFixture : public SettingsFixture
{
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        host.SetMessageSink([](int, std::string_view) {});
        ASSERT_TRUE(host.OpenState());
        SetScriptVarHost(&host);
        services.realKeyBindings = true;
        services.account = "account";
        services.shard = "Shard One";
        services.character = "Hero";
        input::CopyDefaultKeyBindings(false, GetUserSettings().keyBindings);
    }

    void TearDown() override
    {
        SetScriptVarHost(nullptr);
        SettingsFixture::TearDown();
    }

    bool Run(const std::string& code) { return host.RunString(code.data(), code.size(), "test"); }

    // The value of a Lua expression, through a global.
    LuaData Eval(const std::string& expression, LuaData::Type type)
    {
        EXPECT_TRUE(Run("Probe = " + expression)) << expression;
        LuaVariablePath path;
        host.MakeVariablePath(0, path, "Probe");
        LuaData value;
        host.ReadAtPath(path, type, value);
        return value;
    }
    double Number(const std::string& expression) { return Eval(expression, LuaData::kNumber).GetNumber(); }
    bool Boolean(const std::string& expression) { return Eval(expression, LuaData::kBoolean).GetBoolean(); }
    std::string String(const std::string& expression)
    {
        return std::string(Eval(expression, LuaData::kString).GetString());
    }

    int Count(uint32_t eventId) const
    {
        return static_cast<int>(std::count(services.events.begin(), services.events.end(), eventId));
    }

    LuaScriptHost host;
};
