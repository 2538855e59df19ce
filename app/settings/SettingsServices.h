// What the settings need from the rest of the client: the settings folder, the language settings,
// the renderer's mode check, the caches, the effect sources and the places settings are applied.
// The application installs its implementation; until then every operation is a quiet default.
#pragma once

#include "app/settings/UserSettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class BaseProcessorObj;
class TiXmlElement;

class ISettingsServices
{
public:
    virtual ~ISettingsServices() = default;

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
    // Picks the hardware or the fixed-function death shader.
    virtual void SelectDeathShader(bool /*hardware*/) {}

    // The asset manager's budget and the animation texture cache's, in bytes.
    virtual void SetCacheBudgets(uint32_t /*assetCacheBytes*/, uint32_t /*textureCacheBytes*/) {}

    // Effect sources, for IsEffectFiltered.
    virtual uint32_t GetPlayerObjectId() { return 0; }
    virtual uint32_t GetCurrentTargetId() { return 0; }
    virtual bool IsInPartyOrPets(uint32_t /*objectId*/) { return false; }

    // Where changed settings take effect.
    virtual void PushSettingsToScript(bool /*initial*/) {}
    virtual void ApplyDisplaySettings(bool /*force*/) {}
    virtual void ApplyViewport() {}
    virtual void ApplySoundSettings() {}
    virtual void RefreshInterfaceSettings() {}
    virtual void SetLightingGamma(float /*gamma*/) {}
    virtual void SetCircleOfTransparency(bool /*enabled*/) {}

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

    // The chat system's current channel, UTF-8; false when there is no chat system.
    virtual bool GetCurrentChatChannel(std::string& /*channel*/) { return false; }

    // World objects: containers in the player's backpack, the open containers, the player's id.
    virtual bool IsInPlayerBackpack(uint64_t /*objectId*/) { return false; }
    virtual std::vector<uint64_t> GetOpenContainers() { return {}; }
    virtual void ReopenContainers(const std::vector<uint64_t>& /*ids*/) {}
    virtual uint64_t GetPlayerObjectId64() { return GetPlayerObjectId(); }

    // World viewer: the camera zoom (false while there is no world viewer) and the shadows.
    virtual bool GetCameraZoom(float& /*zoom*/) { return false; }
    virtual void SetShadows(bool /*enabled*/) {}

    // Game interface: open paperdolls and windows, reopening, the current-target mini-model.
    virtual std::vector<uint64_t> GetOpenPaperdolls() { return {}; }
    virtual std::vector<std::string> GetOpenWindows() { return {}; }
    virtual void ReopenWindows(const std::vector<std::string>& /*names*/) {}
    virtual void PublishEmptyCurrentTarget() {}

    // UI host: the generic gump scale, its queue of pending UI events and the chat log's file
    // logging.
    virtual void SetGenericGumpScale(float /*scale*/) {}
    virtual void QueueInterfaceEvent(uint32_t /*eventId*/) {}
    virtual void SetChatLogToFile(bool /*enabled*/) {}

    // User actions: names of visible mobiles, the current target, the legacy macros, the
    // pending use-item action of a reopened paperdoll.
    virtual void RequestAllNames() {}
    virtual bool HasCurrentTarget() { return false; }
    virtual void ClearCurrentTarget() {}
    virtual void ImportLegacyMacros() {}
    virtual void SetPendingUseItem(uint64_t /*objectId*/) {}

    // Hotbars and macros: their sections of the character file and their key bindings.
    virtual void ReadHotbars(const TiXmlElement* /*element*/) {}
    virtual void WriteHotbars(TiXmlElement& /*element*/) {}
    virtual void ReadMacros(const TiXmlElement* /*element*/) {}
    virtual void WriteMacros(TiXmlElement& /*element*/) {}
    // A character without a file: the hotbars lose their bindings and publish their ids.
    virtual void ResetHotbars() {}
    virtual bool FindHotbarKeyBinding(const KeyBinding& /*binding*/, int32_t& /*hotbarId*/,
                                      int32_t& /*itemIndex*/)
    {
        return false;
    }
    virtual bool FindMacroKeyBinding(const KeyBinding& /*binding*/, int32_t& /*macroId*/) { return false; }

    // The world viewer's handler of the global key actions (screenshot, reload, full screen) and
    // the key it registers under; null while there is none. Its in-game handlers join in play.
    virtual BaseProcessorObj* GetGlobalActionHandler() { return nullptr; }
    virtual const void* GetGlobalActionKey() { return nullptr; }
    virtual void RegisterInGameActionHandlers() {}
};

// Null restores the quiet defaults. The services object must outlive its installation.
void SetSettingsServices(ISettingsServices* services);
ISettingsServices& GetSettingsServices();
