// Case-insensitive path resolution over POSIX directory listings.
#include "platform/system/CaselessPath.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace
{

// Finds `part` in `folder` ignoring letter case; answers the name as it is on disk.
bool FindInFolder(const std::string& folder, const std::string& part, std::string& found)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return false;
    bool ok = false;
    while (const dirent* entry = ::readdir(dir))
    {
        if (::strcasecmp(entry->d_name, part.c_str()) == 0)
        {
            found = entry->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

std::string Join(const std::string& folder, const std::string& part)
{
    return folder.empty() || folder.back() == '/' ? folder + part : folder + "/" + part;
}

} // namespace

namespace plat
{

bool ResolveCaselessPath(const std::string& path, std::string& resolved, bool partial)
{
    resolved.clear();
    size_t start = 0;
    if (!path.empty() && path[0] == '/')
    {
        resolved = "/";
        start = 1;
    }
    bool missing = false;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (!part.empty())
        {
            std::string candidate = Join(resolved, part);
            struct stat info
            {
            };
            if (!missing && ::stat(candidate.c_str(), &info) != 0)
            {
                std::string onDisk;
                if (part != "." && part != ".." && FindInFolder(resolved, part, onDisk))
                    candidate = Join(resolved, onDisk);
                else if (partial)
                    missing = true;
                else
                    return false;
            }
            resolved = candidate;
        }
        if (end == path.size())
            break;
        start = end + 1;
    }
    return !resolved.empty();
}

} // namespace plat
