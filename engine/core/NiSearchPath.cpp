// Search-path candidates for files named inside scene files.
#include "engine/core/NiSearchPath.h"

#include "engine/core/NiPath.h"

#include <cstring>
#include <string>

namespace
{
// Length of the drive and folder part: up to and including the last separator.
size_t FolderLength(const char* path)
{
    const char* slash = std::strrchr(path, '\\');
    const char* forward = std::strrchr(path, '/');
    if (forward != nullptr && (slash == nullptr || forward > slash))
    {
        slash = forward;
    }
    if (slash != nullptr)
    {
        return static_cast<size_t>(slash - path) + 1;
    }
    return path[0] != '\0' && path[1] == ':' ? 2 : 0;
}

size_t DriveLength(const char* path)
{
    return path[0] != '\0' && path[1] == ':' ? 2 : 0;
}

void AppendFolder(std::string& out, const std::string& folder)
{
    if (folder.empty())
    {
        return;
    }
    out += folder;
    if (out.back() != '\\' && out.back() != '/')
    {
        out += '\\';
    }
}
} // namespace

void NiSearchPath::SetFilePath(const char* path)
{
    m_nextPath = 0;
    if (path == nullptr || path[0] == '\0')
    {
        m_filePath[0] = '\0';
        return;
    }
    std::strncpy(m_filePath, path, kMaxPath - 1);
    m_filePath[kMaxPath - 1] = '\0';
    NiPath::Standardize(m_filePath);
}

void NiSearchPath::SetReferencePath(const char* fileName)
{
    if (fileName == nullptr || fileName[0] == '\0')
    {
        m_referencePath[0] = '\0';
        return;
    }
    const size_t length = FolderLength(fileName);
    const size_t kept = length < kMaxPath ? length : kMaxPath - 1;
    std::memcpy(m_referencePath, fileName, kept);
    m_referencePath[kept] = '\0';
    NiPath::Standardize(m_referencePath);
}

bool NiSearchPath::GetNextSearchPath(char* buffer, size_t capacity)
{
    if (buffer == nullptr || capacity == 0 || m_filePath[0] == '\0')
    {
        return false;
    }
    const size_t folderLength = FolderLength(m_filePath);
    const size_t driveLength = DriveLength(m_filePath);
    const std::string name(m_filePath + folderLength);
    const std::string folder(m_filePath + driveLength, folderLength - driveLength);
    std::string candidate;
    switch (m_nextPath)
    {
    case 0:
        candidate = m_filePath;
        break;
    case 1:
        candidate = name;
        break;
    case 2:
    case 3:
        if (m_referencePath[0] == '\0')
        {
            return false;
        }
        AppendFolder(candidate, m_referencePath);
        if (m_nextPath == 2)
        {
            AppendFolder(candidate, folder);
        }
        candidate += name;
        break;
    default:
        return false;
    }
    ++m_nextPath;
    if (candidate.size() + 1 > capacity || candidate.size() + 1 > kMaxPath)
    {
        return false;
    }
    std::memcpy(buffer, candidate.c_str(), candidate.size() + 1);
    NiPath::Standardize(buffer);
    return true;
}
