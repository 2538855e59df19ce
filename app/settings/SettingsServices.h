// What the settings need from the rest of the client, one interface per owning subsystem: the
// shell, the world viewer, the game interface, the UI host, the audio, the shader library, the
// caches, the world data, the world objects, the game systems and the user actions with the hotbars. Each
// owner installs its own (ServiceSlot); until then every operation answers its quiet default.
#pragma once

#include "app/settings/UserSettings.h"
#include "core/static/ServiceSlot.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class BaseProcessorObj;
class TiXmlElement;

// The application shell: folders, start-up result, language, events, the display mode, the script
// mirror, the key bindings and the login's names.
class ISettingsShell
{
public:
    virtual ~ISettingsShell() = default;

    // User folder 6, where "UserSettings.xml" lives; empty while the folders are not known.
    virtual std::string GetSettingsFolder() { return {}; }
    // Non-zero when the start-up failed (no renderer): the settings file is then not written.
    virtual int GetStartUpFailure() { return 0; }

    // The language the language settings hold (chosen from the system at start-up).
    virtual int32_t GetCurrentLanguage() { return 1; }
    virtual void SetLanguage(int32_t /*language*/, bool /*englishNames*/) {}

    // Posts an event on the application's event processor.
    virtual void PostEvent(uint32_t /*eventId*/) {}

    // The renderer's mode check: fits a display mode to what the display offers.
    virtual void AdjustDisplayMode(uint32_t& /*width*/, uint32_t& /*height*/, uint32_t& /*depth*/,
                                   bool /*fullScreen*/)
    {
    }
    virtual void ApplyDisplaySettings(bool /*force*/) {}
    virtual void PushSettingsToScript(bool /*initial*/) {}

    // The default key bindings of the modern or the legacy flavour, and their hand-over to the
    // action mapper. Without them the slots are left as they are.
    virtual bool GetDefaultKeyBindings(bool /*legacy*/,
                                       std::array<KeyBinding, UserSettings::kKeyBindingCount>& /*slots*/)
    {
        return false;
    }
    virtual void ApplyKeyBindings() {}

    // The login's names of the account, the selected shard and the selected character; empty
    // while there are none.
    virtual void GetLoginNames(std::string& account, std::string& shard, std::string& character)
    {
        account.clear();
        shard.clear();
        character.clear();
    }
    virtual bool IsInPlayState() { return false; }
};

// The world viewer: viewport, lighting gamma, shadows, the circle of transparency, the camera zoom
// and its handlers of the global and in-game key actions.
class ISettingsWorldViewer
{
public:
    virtual ~ISettingsWorldViewer() = default;

    virtual void ApplyViewport() {}
    virtual void SetLightingGamma(float /*gamma*/) {}
    virtual void SetCircleOfTransparency(bool /*enabled*/) {}
    virtual void SetShadows(bool /*enabled*/) {}
    // False while there is no world viewer.
    virtual bool GetCameraZoom(float& /*zoom*/) { return false; }
    // Subscribes the global key actions (screenshot, reload, full screen) and installs the
    // full-screen chord; the in-game actions join in play.
    virtual void RegisterGlobalActions() {}
    virtual void RegisterInGameActionHandlers() {}
};

// The game interface: its settings refresh, open paperdolls and windows, reopening them, and the
// current-target mini-model.
class ISettingsInterface
{
public:
    virtual ~ISettingsInterface() = default;

    virtual void RefreshInterfaceSettings() {}
    virtual std::vector<uint64_t> GetOpenPaperdolls() { return {}; }
    virtual std::vector<std::string> GetOpenWindows() { return {}; }
    virtual void ReopenWindows(const std::vector<std::string>& /*names*/) {}
    virtual void PublishEmptyCurrentTarget() {}
};

// The UI host: the generic gump scale, its queue of pending UI events and the chat log's file
// logging.
class ISettingsUiHost
{
public:
    virtual ~ISettingsUiHost() = default;

    virtual void SetGenericGumpScale(float /*scale*/) {}
    virtual void QueueInterfaceEvent(uint32_t /*eventId*/) {}
    virtual void SetChatLogToFile(bool /*enabled*/) {}
};

// The audio: takes the volumes and switches of the settings record.
class ISettingsSound
{
public:
    virtual ~ISettingsSound() = default;

    virtual void ApplySoundSettings() {}
};

// The shader library: the hardware or the fixed-function death shader.
class ISettingsShaders
{
public:
    virtual ~ISettingsShaders() = default;

    virtual void SelectDeathShader(bool /*hardware*/) {}
};

// The asset cache's budget and the animation texture cache's, in bytes.
class ISettingsCaches
{
public:
    virtual ~ISettingsCaches() = default;

    virtual void SetCacheBudgets(uint32_t /*assetCacheBytes*/, uint32_t /*textureCacheBytes*/) {}
};

// World data: the world manager tells the game server again whether all house contents are shown.
class ISettingsWorldData
{
public:
    virtual ~ISettingsWorldData() = default;

    virtual void RaiseHouseContentsNotice() {}
};

// World objects: the player, the containers in the player's backpack and the open containers.
class ISettingsWorldObjects
{
public:
    virtual ~ISettingsWorldObjects() = default;

    virtual uint32_t GetPlayerObjectId() { return 0; }
    virtual uint64_t GetPlayerObjectId64() { return GetPlayerObjectId(); }
    virtual bool IsInPlayerBackpack(uint64_t /*objectId*/) { return false; }
    virtual std::vector<uint64_t> GetOpenContainers() { return {}; }
    virtual void ReopenContainers(const std::vector<uint64_t>& /*ids*/) {}
};

// The game systems: the party and pet list, and the chat system's current channel.
class ISettingsGameSystems
{
public:
    virtual ~ISettingsGameSystems() = default;

    virtual bool IsInPartyOrPets(uint32_t /*objectId*/) { return false; }
    // Narrow text; false when there is no chat system.
    virtual bool GetCurrentChatChannel(std::string& /*channel*/) { return false; }
};

// The user actions and the hotbar and macro systems: the current target, name requests, the
// legacy macros, the pending use-item action of a reopened paperdoll, and their sections of the
// character file with their key bindings.
class ISettingsUserActions
{
public:
    virtual ~ISettingsUserActions() = default;

    virtual uint32_t GetCurrentTargetId() { return 0; }
    virtual bool HasCurrentTarget() { return false; }
    virtual void ClearCurrentTarget() {}
    virtual void RequestAllNames() {}
    virtual void ImportLegacyMacros() {}
    virtual void SetPendingUseItem(uint64_t /*objectId*/) {}

    virtual void ReadHotbars(const TiXmlElement* /*element*/) {}
    virtual void WriteHotbars(TiXmlElement& /*element*/) {}
    virtual void ReadMacros(const TiXmlElement* /*element*/) {}
    virtual void WriteMacros(TiXmlElement& /*element*/) {}
    // A character without valid settings: the hotbars take their default bindings and publish
    // their ids.
    virtual void ResetHotbars() {}
    virtual bool FindHotbarKeyBinding(const KeyBinding& /*binding*/, int32_t& /*hotbarId*/,
                                      int32_t& /*itemIndex*/)
    {
        return false;
    }
    virtual bool FindMacroKeyBinding(const KeyBinding& /*binding*/, int32_t& /*macroId*/) { return false; }
};
