// What the login road needs from the application above the network layer: events, the state
// change into play, the window title, the run flag, the user settings, the language, the
// packages, the world's player object and the script variables of the login screens. The
// application installs one host; every operation has a harmless default so that a host can
// supply only what exists.
#pragma once

#include "core/static/ServiceSlot.h"

#include <cstdint>
#include <functional>
#include <string>

class LuaScriptHost;

struct PlayerCreateInfo
{
    uint64_t serial = 0;
    uint32_t amountLike = 0;
    uint32_t typeId = 0;
    uint32_t amount = 0;
    uint32_t hue = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    uint8_t direction = 0;
    uint32_t flagA = 0;
    uint32_t flagB = 0;
};

class ILoginHost
{
public:
    // One finished line of the application's info log.
    virtual void WriteLog(const char* /*line*/) {}
    virtual void DispatchEvent(uint32_t /*eventId*/) {}
    virtual void ChangeToPlayState() {}
    virtual void SetWindowTitle(const std::string& /*title*/) {}
    virtual std::string BuildWindowTitle() { return std::string(); }
    virtual void ClearRunFlag() {}
    virtual bool IsGoInternal() { return false; }
    virtual void PushSettingsToScript(bool /*raiseEvent*/) {}
    virtual void LoadCharacterSettings(const std::string& /*account*/, const std::string& /*shard*/,
                                       const std::string& /*character*/)
    {
    }
    virtual void SaveUserSettings() {}
    virtual void StopMusic() {}
    virtual std::string GetLanguageCode() { return "ENU"; }
    virtual bool HasAssetManager() { return false; }
    virtual void SelectFacetVariants(bool /*alternative*/) {}
    // Creates the player (replacing any earlier one) and applies the direction; false when no
    // player exists afterwards.
    virtual bool CreatePlayer(const PlayerCreateInfo& /*info*/) { return false; }
    virtual bool IsLoginAgreementAccepted() { return false; }
    // The client is in the play state (the login-server choice is closed then).
    virtual bool IsInPlayState() { return false; }
    virtual bool IsSystemCountryInEU();
    // The account and character names the crash report sends.
    virtual void SetCrashReportNames(const std::string& /*account*/, const std::string& /*character*/) {}

    // Script variables of the login screens, by dotted name.
    virtual void RegisterNumber(const std::string& /*name*/, double /*value*/) {}
    virtual void RegisterString(const std::string& /*name*/, const std::string& /*value*/) {}
    virtual void SetNumber(const std::string& /*name*/, double /*value*/) {}
    virtual void SetString(const std::string& /*name*/, const std::string& /*value*/) {}
    // Only a variable that exists as a boolean takes the value.
    virtual void SetBooleanIfBound(const std::string& /*name*/, bool /*value*/) {}
    // A script function taking no argument and returning one boolean.
    virtual void RegisterBooleanFunction(const char* /*name*/, std::function<bool()> /*query*/) {}
    // The script host the login screens' functions go on; null when there is none.
    virtual LuaScriptHost* GetLoginScriptHost() { return nullptr; }

protected:
    ~ILoginHost() = default;
};

// The installed host is `GetService<ILoginHost>()`; with none the defaults above apply.
template <> ILoginHost& DefaultService<ILoginHost>();

// The ISO 3166 country of the system locale (from LC_ALL, LC_CTYPE or LANG); false when
// none is known.
bool IsCountryInEU(const char* countryCode);
bool IsSystemCountryInEUDefault();
