// The login host's defaults and the European Union test of the login screens.
#include "net/login/LoginHost.h"

#include <cstdlib>
#include <cstring>

namespace
{
class DefaultLoginHost final : public ILoginHost
{
};

constexpr const char* kEuCountries[] = {"AT", "BE", "BG", "HR", "CY", "CZ", "DK", "EE", "FI", "FR",
                                        "DE", "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT", "NL",
                                        "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB"};
} // namespace

template <> ILoginHost& DefaultService<ILoginHost>()
{
    static DefaultLoginHost host;
    return host;
}

bool ILoginHost::IsSystemCountryInEU()
{
    return IsSystemCountryInEUDefault();
}

bool IsCountryInEU(const char* countryCode)
{
    if (countryCode == nullptr || std::strlen(countryCode) < 2)
    {
        return false;
    }
    for (const char* code : kEuCountries)
    {
        if (code[0] == countryCode[0] && code[1] == countryCode[1])
        {
            return true;
        }
    }
    return false;
}

bool IsSystemCountryInEUDefault()
{
    // A locale name looks like "de_DE.UTF-8": the country follows the underscore.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0')
        {
            continue;
        }
        const char* underscore = std::strchr(value, '_');
        return underscore != nullptr && IsCountryInEU(underscore + 1);
    }
    return false;
}
