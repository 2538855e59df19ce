// Fuzzes the reader of the per-character settings file and the key-binding texts it carries, over
// a fresh settings record and empty hotbars each time; what was read is applied and formatted
// again, and the hotbars read come back from their saved form.
#include "app/input/KeyBindingText.h"
#include "app/input/KeyBindings.h"
#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/UserSettings.h"
#include "app/shell/AppHotbarServices.h"
#include "app/shell/AppSettingsUserActions.h"
#include "fuzz/HotbarFuzz.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static const bool installed = []
    {
        // The hotbars are read through the settings' user actions, their keys by the input layer.
        InstallAppSettingsUserActions();
        InstallAppHotbarServices();
        return true;
    }();
    (void)installed;
    qm_hotbar::HotbarSystem& hotbars = FreshFuzzHotbars();
    GetUserSettings() = UserSettings{};
    KeyBinding binding;
    input::ParseKeyBindingText(text, binding);
    input::KeyBindingToText(binding);
    if (ReadCharacterSettingsText(text))
    {
        ApplyKeyBindings();
        FormatCharacterSettingsText();
        CheckHotbarsReadBack(hotbars);
    }
    return 0;
}
