// Reads go through the regular-file check so that a FIFO or device named like a shader file cannot
// stall the load; a file written is replaced in one rename, so that a reader never sees half of it.
#include "render/shaderlib/ShaderDirectorySearch.h"

#include "files/fs/FileLog.h"
#include "platform/system/CaselessPath.h"
#include "platform/system/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string WithSlashes(std::string path)
{
    for (char& c : path)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    return path;
}

bool ReadWhole(const std::string& path, size_t maxBytes, std::vector<uint8_t>& bytes)
{
    std::string resolved;
    if (!plat::ResolveCaselessPath(WithSlashes(path), resolved, false))
    {
        bytes.clear();
        return false;
    }
    const char* refusedKind = nullptr;
    if (plat::ReadRegularFile(resolved.c_str(), maxBytes, bytes, &refusedKind))
        return true;
    if (refusedKind != nullptr)
        FileLogPrintf(FileLogLevel::Error, "Shader file '%s' is %s, not a regular file: it is not read.\n",
                      resolved.c_str(), refusedKind);
    return false;
}

bool WriteWhole(const std::string& path, const void* data, size_t size)
{
    const std::string temporary = path + ".partial";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
    {
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size)
    {
        const ssize_t put = ::write(fd, bytes + done, size - done);
        if (put < 0 && errno == EINTR)
        {
            continue;
        }
        if (put <= 0)
        {
            break;
        }
        done += static_cast<size_t>(put);
    }
    const bool written = ::close(fd) == 0 && done == size;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace

ShaderDirectorySearch::ShaderDirectorySearch(std::vector<std::string> directories)
    : m_directories(std::move(directories))
{
}

bool ShaderDirectorySearch::ReadShaderInputFile(const std::string& name, size_t maxBytes,
                                                std::vector<uint8_t>& bytes)
{
    bytes.clear();
    for (const std::string& directory : m_directories)
    {
        if (ReadWhole(directory + "\\" + name, maxBytes, bytes))
        {
            return true;
        }
    }
    return ReadWhole(name, maxBytes, bytes);
}

bool ShaderDirectorySearch::WriteShaderOutputFile(const std::string& name, const void* data, size_t size)
{
    for (const std::string& directory : m_directories)
    {
        // The folders must exist (in any letter case); the file keeps an existing file's case.
        std::string resolved;
        if (plat::ResolveCaselessPath(WithSlashes(directory + "\\" + name), resolved, true) &&
            WriteWhole(resolved, data, size))
        {
            return true;
        }
    }
    return false;
}
