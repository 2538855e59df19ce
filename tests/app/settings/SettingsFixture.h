// A fresh settings record for each test, a temporary settings folder, and settings services that
// record what the settings asked of the rest of the client.
#pragma once

#include "app/settings/SettingsServices.h"
#include "app/settings/UserSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

class RecordingSettingsServices : public ISettingsServices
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
        // A recognisable first slot per flavour.
        slots[0].device = KeyBinding::kKeyboard;
        slots[0].keyCount = 1;
        slots[0].keys[0] = legacy ? 0x11 : 0x1E;
        return true;
    }
    void ApplyKeyBindings() override { ++keyBindingApplies; }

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
        SetSettingsServices(&services);
    }

    void TearDown() override
    {
        SetSettingsServices(nullptr);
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
};
