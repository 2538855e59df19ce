// Loose-file access for string tables when no package file system is attached.
#include "core/text/StringTableFiles.h"

#include "platform/system/RegularFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

LooseStringTableFiles::LooseStringTableFiles(std::string root) : m_root(std::move(root)) {}

std::string LooseStringTableFiles::PathOf(const std::string& name) const
{
    std::string path = name;
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }
    return (fs::path(m_root) / path).string();
}

bool LooseStringTableFiles::FileExists(const std::string& name, int mode)
{
    if (mode == 0 || mode == 2)
        return false;
    std::error_code ec;
    return fs::exists(PathOf(name), ec);
}

uint32_t LooseStringTableFiles::GetArchivedStamp(const std::string&)
{
    return 0;
}

bool LooseStringTableFiles::ReadWholeFile(const std::string& name, int mode, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    if (mode == 0 || mode == 2)
        return false;
    const std::string path = PathOf(name);
    const char* refusedKind = nullptr;
    const int fd = plat::OpenRegularFile(path.c_str(), O_RDONLY, 0, &refusedKind);
    if (fd < 0)
    {
        if (refusedKind != nullptr)
            std::fprintf(stderr, "String table file '%s' is %s, not a regular file: it is not read.\n",
                         path.c_str(), refusedKind);
        return false;
    }
    struct stat info
    {
    };
    const off_t size = ::fstat(fd, &info) == 0 ? info.st_size : 0;
    bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
    size_t done = 0;
    while (done < bytes.size())
    {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<size_t>(got);
    }
    ::close(fd);
    if (bytes.empty() || done != bytes.size())
    {
        bytes.clear();
        return false;
    }
    return true;
}

bool LooseStringTableFiles::WriteLooseFile(const std::string& name, const void* bytes, size_t size)
{
    const fs::path path = PathOf(name);
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    if (size)
        out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    out.close();
    return !out.fail();
}
