// User-folder roots from the XDG variables, with the home folder as the fallback.
#include "platform/system/UserFolders.h"

#include <sys/stat.h>

#include <cerrno>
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

bool MakeDirectory(const std::string& path)
{
    if (path.empty())
    {
        return false;
    }
    if (::mkdir(path.c_str(), 0755) == 0)
    {
        return true;
    }
    struct stat info;
    return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace plat
