// Fuzzes the reader of the per-character settings file and the key-binding texts it carries, over
// a fresh settings record each time; what was read is applied and formatted again.
#include "app/input/KeyBindingText.h"
#include "app/input/KeyBindings.h"
#include "app/settings/CharacterSettingsFile.h"
#include "app/settings/UserSettings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    GetUserSettings() = UserSettings{};
    KeyBinding binding;
    input::ParseKeyBindingText(text, binding);
    input::KeyBindingToText(binding);
    if (ReadCharacterSettingsText(text))
    {
        ApplyKeyBindings();
        FormatCharacterSettingsText();
    }
    return 0;
}
