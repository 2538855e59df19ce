// POSIX locale names mapped to Windows-style locale identifiers.
#include "platform/system/SystemLocale.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace plat
{
namespace
{
struct LocaleRow
{
    const char* language; // ISO 639-1, lower case
    const char* region;   // ISO 3166-1, upper case; null matches any region
    uint32_t id;
};

// The first row that matches wins, so a language's regional rows stand before its default.
constexpr LocaleRow kLocales[] = {
    {"en", "GB", 0x0809},    {"en", "AU", 0x0C09},    {"en", "CA", 0x1009},    {"en", nullptr, 0x0409},
    {"ja", nullptr, 0x0411}, {"ko", nullptr, 0x0412}, {"de", "AT", 0x0C07},    {"de", "CH", 0x0807},
    {"de", nullptr, 0x0407}, {"fr", "CA", 0x0C0C},    {"fr", "BE", 0x080C},    {"fr", "CH", 0x100C},
    {"fr", nullptr, 0x040C}, {"es", "MX", 0x080A},    {"es", nullptr, 0x0C0A}, {"zh", "TW", 0x0404},
    {"zh", "HK", 0x0C04},    {"zh", "MO", 0x1404},    {"zh", "SG", 0x1004},    {"zh", nullptr, 0x0804},
    {"it", nullptr, 0x0410}, {"pt", "BR", 0x0416},    {"pt", nullptr, 0x0816}, {"ru", nullptr, 0x0419},
    {"nl", nullptr, 0x0413}, {"pl", nullptr, 0x0415}, {"sv", nullptr, 0x041D},
};
} // namespace

uint32_t LocaleNameToLocaleId(std::string_view name)
{
    if (name == "C" || name == "POSIX" || name.starts_with("C."))
        return 0x0409;
    // language[_REGION][.codeset][@modifier]
    const size_t end = name.find_first_of(".@");
    const std::string_view base = name.substr(0, end);
    const size_t separator = base.find_first_of("_-");
    std::string language(base.substr(0, separator));
    std::string region(separator == std::string_view::npos ? std::string_view() : base.substr(separator + 1));
    for (char& c : language)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (char& c : region)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Chinese written in the traditional script, whatever the region.
    if (language == "zh" && name.find("@Hant") != std::string_view::npos)
        return 0x0404;
    for (const LocaleRow& row : kLocales)
    {
        if (language == row.language && (row.region == nullptr || region == row.region))
            return row.id;
    }
    return 0;
}

uint32_t GetSystemDefaultLocaleId()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != 0)
            return LocaleNameToLocaleId(value);
    }
    return LocaleNameToLocaleId("C");
}

} // namespace plat
