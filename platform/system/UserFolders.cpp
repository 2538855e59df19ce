// User-folder roots from the XDG variables, with the home folder as the fallback.
#include "platform/system/UserFolders.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>

namespace plat
{
namespace
{

std::string FromEnvironment(const char* variable, const char* underHome)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0')
    {
        return value;
    }
    const char* home = std::getenv("HOME");
    std::string root = (home != nullptr && home[0] != '\0') ? home : ".";
    return root + "/" + underHome;
}

} // namespace

std::string GetDocumentsFolder()
{
    return FromEnvironment("XDG_DOCUMENTS_DIR", "Documents");
}

std::string GetCommonAppDataFolder()
{
    return FromEnvironment("XDG_DATA_HOME", ".local/share");
}

bool PathExists(const std::string& path)
{
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool CreateFolder(const std::string& path)
{
    return !path.empty() && ::mkdir(path.c_str(), 0755) == 0;
}

std::string NativePathFromWide(const std::u16string& path)
{
    std::string native;
    native.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i)
    {
        uint32_t code = path[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 &&
            path[i + 1] <= 0xDFFF)
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (path[i + 1] - 0xDC00);
            ++i;
        }
        else if (code >= 0xD800 && code <= 0xDFFF)
        {
            code = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        if (code == '\\')
        {
            native.push_back('/');
        }
        else if (code < 0x80)
        {
            native.push_back(static_cast<char>(code));
        }
        else if (code < 0x800)
        {
            native.push_back(static_cast<char>(0xC0 | (code >> 6)));
            native.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else if (code < 0x10000)
        {
            native.push_back(static_cast<char>(0xE0 | (code >> 12)));
            native.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            native.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        else
        {
            native.push_back(static_cast<char>(0xF0 | (code >> 18)));
            native.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            native.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            native.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return native;
}

bool PathExists(const std::u16string& path)
{
    return PathExists(NativePathFromWide(path));
}

bool CreateFolder(const std::u16string& path)
{
    return CreateFolder(NativePathFromWide(path));
}

} // namespace plat
