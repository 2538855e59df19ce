// The installed settings services, or the quiet defaults.
#include "app/settings/SettingsServices.h"

namespace
{
ISettingsServices g_defaultServices;
ISettingsServices* g_services = nullptr;
} // namespace

void SetSettingsServices(ISettingsServices* services)
{
    g_services = services;
}

ISettingsServices& GetSettingsServices()
{
    return g_services != nullptr ? *g_services : g_defaultServices;
}
