// The application's side of the network and login layers: connection and login events go to
// the application's event processor, connection resets go through the login manager, and the
// login screens' script variables and functions live on the game interface's script host.
#pragma once

#include "net/core/NetworkHost.h"
#include "net/login/LoginHost.h"
#include "net/login/LoginSettings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class LuaScriptHost;

class AppLoginHost final : public INetworkHost, public ILoginHost, public ILoginSettings
{
public:
    static constexpr size_t kMaxBooleanFunctions = 8;

    AppLoginHost();
    ~AppLoginHost();
    AppLoginHost(const AppLoginHost&) = delete;
    AppLoginHost& operator=(const AppLoginHost&) = delete;

    // INetworkHost
    void DispatchEvent(uint32_t eventId) override;
    void SetScriptBoolean(const char* name, bool value) override;
    void ResetConnections(bool clearLogin) override;

    // ILoginHost
    void WriteLog(const char* line) override;
    void ChangeToPlayState() override;
    void SetWindowTitle(const std::string& title) override;
    std::string BuildWindowTitle() override;
    void ClearRunFlag() override;
    bool IsGoInternal() override;
    bool IsInPlayState() override;
    LuaScriptHost* GetLoginScriptHost() override { return GetScriptHost(); }
    void PushSettingsToScript(bool raiseEvent) override;
    std::string GetLanguageCode() override;
    // The facet package variants are the asset manager's; without one the swap is skipped.
    bool HasAssetManager() override;
    void SelectFacetVariants(bool alternative) override;
    void LoadCharacterSettings(const std::string& account, const std::string& shard,
                               const std::string& character) override;
    void SaveUserSettings() override;
    // The login music fades out once the shard confirmed the login.
    void StopMusic() override;
    bool IsLoginAgreementAccepted() override;
    bool CreatePlayer(const PlayerCreateInfo& info) override;
    void SetCrashReportNames(const std::string& account, const std::string& character) override;
    void RegisterNumber(const std::string& name, double value) override;
    void RegisterString(const std::string& name, const std::string& value) override;
    void SetNumber(const std::string& name, double value) override;
    void SetString(const std::string& name, const std::string& value) override;
    void SetBooleanIfBound(const std::string& name, bool value) override;
    void RegisterBooleanFunction(const char* name, std::function<bool()> query) override;

    // ILoginSettings: the endpoints and remembered choices live in the user settings record.
    LoginEndpoints GetLoginEndpoints() override;
    void SetLastUserName(const std::string& account) override;
    void SetLastShard(int32_t shard) override;
    void SetLastCharacter(int32_t slot) override;

    // The game interface's script host; null while the interface does not run.
    static LuaScriptHost* GetScriptHost();
    // The player the login confirm created, kept until the world-object model takes it.
    bool HasPlayer() const { return m_hasPlayer; }
    const PlayerCreateInfo& GetPlayer() const { return m_player; }
    const std::string& GetCrashReportAccount() const { return m_crashAccount; }
    const std::string& GetCrashReportCharacter() const { return m_crashCharacter; }

    // Calls the boolean function in slot index; used by the script trampolines.
    bool QueryFunction(size_t index) const;

private:
    std::array<std::function<bool()>, kMaxBooleanFunctions> m_functions;
    size_t m_functionCount = 0;
    bool m_hasPlayer = false;
    PlayerCreateInfo m_player;
    std::string m_crashAccount;
    std::string m_crashCharacter;
};

// Makes the host and installs it for the network and login layers and as their settings (the start-up's
// network step); the shutdown uninstalls and deletes it.
AppLoginHost* CreateAppLoginHost();
AppLoginHost* GetAppLoginHost();
void DestroyAppLoginHost();
