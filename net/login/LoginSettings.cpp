// The login settings used while the application has installed none: plain values.
#include "net/login/LoginSettings.h"

template <> ILoginSettings& DefaultService<ILoginSettings>()
{
    static LoginSettingsValues settings;
    return settings;
}
