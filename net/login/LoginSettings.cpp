// The installed login settings, or plain values.
#include "net/login/LoginSettings.h"

namespace
{
ILoginSettings* g_settings = nullptr;

LoginSettingsValues& DefaultSettings()
{
    static LoginSettingsValues settings;
    return settings;
}
} // namespace

void SetLoginSettings(ILoginSettings* settings)
{
    g_settings = settings;
}

ILoginSettings& GetLoginSettings()
{
    return g_settings != nullptr ? *g_settings : DefaultSettings();
}
