// The folder check of the paths scripts give: a lexical normalisation first, then the real path
// of what exists on disk (letter case as the file system finds it, symbolic links resolved).
#include "script/ScriptPathPolicy.h"

#include "files/fs/FileSystem.h"
#include "platform/system/CaselessPath.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr const char* kDefaultInterfaceData = "Data/Interface";
constexpr const char* kDefaultUserInterface = "UserInterface";

// The parts of a '/'-separated path without empty and "." parts, ".." taking the part before it
// away; false when ".." would climb above the start.
bool NormalParts(std::string_view path, std::vector<std::string>& parts)
{
    parts.clear();
    size_t at = 0;
    while (at <= path.size())
    {
        size_t end = path.find('/', at);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view part = path.substr(at, end - at);
        if (part == "..")
        {
            if (parts.empty())
                return false;
            parts.pop_back();
        }
        else if (!part.empty() && part != ".")
        {
            parts.emplace_back(part);
        }
        at = end + 1;
    }
    return true;
}

std::string JoinParts(const std::vector<std::string>& parts, bool absolute)
{
    std::string joined = absolute ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i > 0)
            joined += '/';
        joined += parts[i];
    }
    return joined;
}

std::string WorkingFolder()
{
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof(buffer)) != nullptr ? std::string(buffer) : std::string();
}

// The name as a normalised absolute path, the way the file system's loose lookup sees it.
bool AbsoluteParts(const std::string& name, std::vector<std::string>& parts)
{
    std::string disk = FileSystem::MakeDiskPath(name.c_str(), false);
    if (disk.empty() || disk[0] != '/')
        disk = WorkingFolder() + "/" + disk;
    return NormalParts(disk, parts);
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The real path of a path that need not exist: the real path of its longest existing start, then
// the rest as given. False when a missing part is a dangling link (a write would follow it).
bool RealPath(const std::string& path, std::string& real)
{
    std::string resolved;
    if (!plat::ResolveCaselessPath(path, resolved, true))
        return false;
    std::string head = resolved;
    std::string rest;
    for (;;)
    {
        char buffer[PATH_MAX];
        if (::realpath(head.c_str(), buffer) != nullptr)
        {
            real = buffer;
            if (!rest.empty())
                real += (real == "/" ? "" : "/") + rest;
            return true;
        }
        struct stat info
        {
        };
        if (::lstat(head.c_str(), &info) == 0)
            return false; // there, but not resolvable: a dangling or looping link
        const size_t slash = head.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return false;
        rest = head.substr(slash + 1) + (rest.empty() ? "" : "/" + rest);
        head.resize(slash);
    }
}

bool StartsWithFolder(const std::string& path, const std::string& folder)
{
    if (path.size() < folder.size() || path.compare(0, folder.size(), folder) != 0)
        return false;
    return path.size() == folder.size() || folder == "/" || path[folder.size()] == '/';
}
} // namespace

int ScriptPathPolicy::Decision::Narrow(int mode) const
{
    switch (mode)
    {
    case FileSystem::kLookupLoose:
        return loose ? mode : -1;
    case FileSystem::kLookupLooseThenArchives:
        if (loose && archives)
            return mode;
        if (loose)
            return FileSystem::kLookupLoose;
        return archives ? FileSystem::kLookupArchives : -1;
    default:
        return archives ? mode : -1;
    }
}

ScriptPathPolicy::ScriptPathPolicy()
    : m_interfaceData(kDefaultInterfaceData), m_userInterface(kDefaultUserInterface)
{
}

bool ScriptPathPolicy::IsInside(const std::string& name, const std::string& folder) const
{
    if (folder.empty())
        return false;
    std::vector<std::string> nameParts;
    std::vector<std::string> folderParts;
    if (!AbsoluteParts(name, nameParts) || !AbsoluteParts(folder, folderParts) ||
        nameParts.size() < folderParts.size())
        return false;
    for (size_t i = 0; i < folderParts.size(); ++i)
    {
        if (!SameIgnoringCase(nameParts[i], folderParts[i]))
            return false;
    }
    // Links may lead elsewhere: what the file system would open must lie in the folder's real path.
    std::string realName;
    std::string realFolder;
    // A part that does not exist yet is no link: both are resolved as far as they exist, alike.
    if (!RealPath(JoinParts(nameParts, true), realName) ||
        !RealPath(JoinParts(folderParts, true), realFolder))
        return false;
    return StartsWithFolder(realName, realFolder);
}

ScriptPathPolicy::Decision ScriptPathPolicy::Check(std::string_view path, Access access) const
{
    Decision decision;
    std::string text(path);
    for (char& c : text)
    {
        if (c == '\\')
            c = '/';
    }
    decision.name = text;
    if (text.empty() || text.find('\0') != std::string::npos)
        return decision;
    const bool absolute = text[0] == '/';
    std::vector<std::string> parts;
    if (!NormalParts(text, parts) || parts.empty())
        return decision;
    decision.name = JoinParts(parts, absolute);
    decision.archives = access == Access::kRead && !absolute;
    const std::string* folders[] = {&m_userInterface, &m_settings, &m_interfaceData};
    const size_t count = access == Access::kRead ? 3 : 2;
    for (size_t i = 0; i < count && !decision.loose; ++i)
        decision.loose = IsInside(decision.name, *folders[i]);
    if (!decision.loose && access == Access::kRead)
        decision.outsideFileExists = FileSystem::FileExists(decision.name.c_str(), FileSystem::kLookupLoose);
    return decision;
}
