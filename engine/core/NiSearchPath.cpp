// Search-path candidates for files named inside scene files.
#include "engine/core/NiSearchPath.h"

#include "engine/core/NiFilename.h"
#include "engine/core/NiPath.h"

#include <cstring>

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
    const NiFilename file(m_filePath);
    NiFilename candidate(m_filePath);
    switch (m_nextPath)
    {
    case 0:
        break;
    case 1:
        candidate.SetDrive("");
        candidate.SetDir("");
        break;
    case 2:
    case 3:
    {
        if (m_referencePath[0] == '\0')
        {
            return false;
        }
        const NiFilename reference(m_referencePath);
        candidate.SetDrive(reference.GetDrive());
        candidate.SetDir(reference.GetDir());
        candidate.SetSubDir(m_nextPath == 2 ? file.GetDir() : "");
        break;
    }
    default:
        return false;
    }
    ++m_nextPath;
    const size_t limit = capacity < kMaxPath ? capacity : kMaxPath;
    if (!candidate.GetFullPath(buffer, limit))
    {
        return false;
    }
    NiPath::Standardize(buffer);
    return true;
}
