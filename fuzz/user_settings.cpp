// Fuzzes the reader of "UserSettings.xml" on arbitrary text, over a fresh settings record each time.
#include "app/settings/UserSettings.h"
#include "app/settings/UserSettingsFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GetUserSettings() = UserSettings{};
    ReadUserSettingsText(std::string_view(reinterpret_cast<const char*>(data), size));
    // Whatever was read must format again.
    if (!GetUserSettings().firstRun)
    {
        FormatUserSettingsText();
    }
    return 0;
}
