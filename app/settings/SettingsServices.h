// What the settings need from the rest of the client: the settings folder, the language settings,
// the renderer's mode check, the caches, the effect sources and the places settings are applied.
// The application installs its implementation; until then every operation is a quiet default.
#pragma once

#include "app/settings/UserSettings.h"

#include <array>
#include <cstdint>
#include <string>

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
};

// Null restores the quiet defaults. The services object must outlive its installation.
void SetSettingsServices(ISettingsServices* services);
ISettingsServices& GetSettingsServices();
