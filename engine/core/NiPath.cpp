// Engine path rules: separators, prefixes, dot-dots and absolute/relative conversion.
#include "engine/core/NiPath.h"

#include <cctype>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace
{
bool IsDrivePrefix(const char* path)
{
    return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

bool CopyOut(char* out, size_t capacity, const std::string& text)
{
    if (out == nullptr || capacity == 0)
    {
        return false;
    }
    if (text.size() + 1 > capacity || text.size() >= kNiMaxPath)
    {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

std::vector<std::string> SplitFolders(const char* text)
{
    std::vector<std::string> parts;
    std::string current;
    for (const char* c = text; *c; ++c)
    {
        if (*c == '\\')
        {
            if (!current.empty())
            {
                parts.push_back(current);
            }
            current.clear();
        }
        else
        {
            current += *c;
        }
    }
    if (!current.empty())
    {
        parts.push_back(current);
    }
    return parts;
}
} // namespace

bool NiPath::Standardize(char* path)
{
    if (path == nullptr)
    {
        return false;
    }
    bool changed = false;
    size_t out = 0;
    for (size_t in = 0; path[in]; ++in)
    {
        char c = path[in];
        if (c == '/')
        {
            c = '\\';
            changed = true;
        }
        if (c == '\\' && out >= 2 && path[out - 1] == '\\')
        {
            changed = true;
            continue;
        }
        path[out++] = c;
    }
    path[out] = '\0';
    return changed;
}

size_t NiPath::PrefixLength(const char* path)
{
    if (path[0] == '\\' && path[1] == '\\')
    {
        const char* end = std::strchr(path + 2, '\\');
        return end ? static_cast<size_t>(end - path) + 1 : std::strlen(path);
    }
    if (IsDrivePrefix(path))
    {
        return path[2] == '\\' ? 3 : 2;
    }
    if (path[0] == '\\')
    {
        return 1;
    }
    size_t length = 0;
    while (path[length] == '.' || path[length] == '\\')
    {
        ++length;
    }
    return length;
}

void NiPath::RemoveDotDots(char* path)
{
    if (path == nullptr)
    {
        return;
    }
    Standardize(path);
    std::string text(path);
    for (size_t at = text.find("\\.\\"); at != std::string::npos; at = text.find("\\.\\"))
    {
        text.erase(at, 2);
    }
    const size_t prefix = PrefixLength(text.c_str());
    const bool trailing = !text.empty() && text.back() == '\\' && text.size() > prefix;
    std::vector<std::string> kept;
    for (const std::string& part : SplitFolders(text.c_str() + prefix))
    {
        if (part == ".." && !kept.empty() && kept.back() != "..")
        {
            kept.pop_back();
        }
        else
        {
            kept.push_back(part);
        }
    }
    std::string result = text.substr(0, prefix);
    for (size_t i = 0; i < kept.size(); ++i)
    {
        if (i != 0)
        {
            result += '\\';
        }
        result += kept[i];
    }
    if (trailing && !kept.empty())
    {
        result += '\\';
    }
    std::memcpy(path, result.c_str(), result.size() + 1);
}

const char* NiPath::GetPathWithoutPrefix(const char* path)
{
    if (path == nullptr)
    {
        return nullptr;
    }
    if (path[0] == '\\' && path[1] == '\\')
    {
        const char* end = std::strchr(path + 2, '\\');
        return end ? end + 1 : path;
    }
    if (IsDrivePrefix(path))
    {
        return path[2] == '\\' ? path + 3 : path + 2;
    }
    if (path[0] == '\\')
    {
        return path + 1;
    }
    return path;
}

bool NiPath::IsRelative(const char* path)
{
    if (path == nullptr || path[0] == '\0' || path[1] == '\0')
    {
        return true;
    }
    if (path[0] == '\\' || path[0] == '/')
    {
        return false;
    }
    return !IsDrivePrefix(path);
}

bool NiPath::IsUniqueAbsolute(const char* path)
{
    if (IsRelative(path) || std::strstr(path, "..") != nullptr)
    {
        return false;
    }
    std::string copy(path);
    return !Standardize(copy.data());
}

bool NiPath::GetCurrentWorkingDirectory(char* buffer, size_t capacity)
{
    char native[4096];
    if (buffer == nullptr || capacity == 0 || ::getcwd(native, sizeof(native)) == nullptr)
    {
        return false;
    }
    std::string text(native);
    Standardize(text.data());
    return CopyOut(buffer, capacity, text.c_str());
}

bool NiPath::GetExecutableDirectory(char* buffer, size_t capacity)
{
    char native[4096];
    const ssize_t length = ::readlink("/proc/self/exe", native, sizeof(native) - 1);
    if (buffer == nullptr || capacity == 0 || length <= 0)
    {
        return false;
    }
    native[length] = '\0';
    char* last = std::strrchr(native, '/');
    if (last == nullptr)
    {
        return false;
    }
    last[1] = '\0';
    std::string text(native);
    Standardize(text.data());
    return CopyOut(buffer, capacity, text.c_str());
}

size_t NiPath::MakeAbsolute(char* out, size_t capacity, const char* relative, const char* base)
{
    if (out == nullptr || capacity == 0)
    {
        return 0;
    }
    char working[kNiMaxPath];
    if (base == nullptr || base[0] == '\0')
    {
        if (!GetCurrentWorkingDirectory(working, sizeof(working)))
        {
            out[0] = '\0';
            return 0;
        }
        base = working;
    }
    std::string text(base);
    if (text.empty() || (text.back() != '\\' && text.back() != '/'))
    {
        text += '\\';
    }
    text += relative ? relative : "";
    if (text.size() >= 4096)
    {
        out[0] = '\0';
        return 0;
    }
    RemoveDotDots(text.data());
    text.resize(std::strlen(text.c_str()));
    if (!CopyOut(out, capacity, text))
    {
        return 0;
    }
    return text.size();
}

size_t NiPath::ConvertToAbsolute(char* path, size_t capacity, const char* base)
{
    if (path == nullptr || capacity == 0)
    {
        return 0;
    }
    char result[kNiMaxPath];
    const std::string relative(path);
    const size_t length = MakeAbsolute(result, sizeof(result), relative.c_str(), base);
    if (length == 0 || length + 1 > capacity)
    {
        path[0] = '\0';
        return 0;
    }
    std::memcpy(path, result, length + 1);
    return length;
}

size_t NiPath::ConvertToAbsolute(char* path, size_t capacity)
{
    return ConvertToAbsolute(path, capacity, nullptr);
}

size_t NiPath::ConvertToRelative(char* out, size_t capacity, const char* absolute, const char* relativeTo)
{
    if (out == nullptr || capacity == 0 || absolute == nullptr || relativeTo == nullptr ||
        std::strlen(absolute) >= kNiMaxPath || std::strlen(relativeTo) >= kNiMaxPath)
    {
        return 0;
    }
    std::string path(absolute);
    std::string base(relativeTo);
    Standardize(path.data());
    Standardize(base.data());
    path.resize(std::strlen(path.c_str()));
    base.resize(std::strlen(base.c_str()));
    const size_t pathPrefix = PrefixLength(path.c_str());
    const size_t basePrefix = PrefixLength(base.c_str());
    if (pathPrefix != basePrefix || ::strncasecmp(path.c_str(), base.c_str(), pathPrefix) != 0)
    {
        return 0;
    }
    const std::vector<std::string> pathParts = SplitFolders(path.c_str() + pathPrefix);
    const std::vector<std::string> baseParts = SplitFolders(base.c_str() + basePrefix);
    size_t common = 0;
    // The last part of the path is its file (or last folder) and is always kept.
    while (common < baseParts.size() && common + 1 < pathParts.size() &&
           ::strcasecmp(baseParts[common].c_str(), pathParts[common].c_str()) == 0)
    {
        ++common;
    }
    std::string result = ".\\";
    for (size_t i = common; i < baseParts.size(); ++i)
    {
        result += "..\\";
    }
    for (size_t i = common; i < pathParts.size(); ++i)
    {
        result += pathParts[i];
        if (i + 1 < pathParts.size())
        {
            result += '\\';
        }
    }
    if (!path.empty() && path.back() == '\\' && !pathParts.empty())
    {
        result += '\\';
    }
    if (!CopyOut(out, capacity, result))
    {
        return 0;
    }
    return result.size();
}

void NiPath::ReplaceInvalidFilenameChars(char* name, char replacement)
{
    if (name == nullptr)
    {
        return;
    }
    static constexpr char kInvalid[] = "\"*/:<>?\\|";
    for (char* c = name; *c; ++c)
    {
        if (std::strchr(kInvalid, *c) != nullptr)
        {
            *c = replacement;
        }
    }
}
