// The login road's settings, held until the user settings record takes them over.
#include "net/login/LoginSettings.h"

LoginSettings& GetLoginSettings()
{
    static LoginSettings settings;
    return settings;
}
