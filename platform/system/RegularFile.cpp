// Non-blocking open with a type check before any read, and whole-file reads over it.
#include "platform/system/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat
{

int OpenRegularFile(const char* path, int flags, mode_t mode, const char** refusedKind)
{
    if (refusedKind != nullptr)
    {
        *refusedKind = nullptr;
    }
    if (path == nullptr)
    {
        errno = EINVAL;
        return -1;
    }
    int fd = -1;
    do
    {
        // O_NONBLOCK: opening a FIFO with no writer (or a device) would otherwise wait here.
        fd = ::open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
    {
        if (errno == EISDIR && refusedKind != nullptr)
        {
            *refusedKind = "a directory";
        }
        return -1;
    }
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        if (refusedKind != nullptr)
        {
            *refusedKind = FileKindName(info.st_mode);
        }
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0)
    {
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    }
    return fd;
}

namespace
{
template <class Bytes>
bool ReadRegularFileInto(const char* path, size_t maxBytes, Bytes& contents, const char** refusedKind)
{
    contents.clear();
    const int fd = OpenRegularFile(path, O_RDONLY, 0, refusedKind);
    if (fd < 0)
    {
        return false;
    }
    struct stat info
    {
    };
    bool ok = ::fstat(fd, &info) == 0 && info.st_size >= 0 && static_cast<uint64_t>(info.st_size) <= maxBytes;
    if (ok)
    {
        contents.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < contents.size())
        {
            const ssize_t got = ::read(fd, contents.data() + done, contents.size() - done);
            if (got < 0 && errno == EINTR)
            {
                continue;
            }
            if (got <= 0)
            {
                break;
            }
            done += static_cast<size_t>(got);
        }
        ok = done == contents.size();
    }
    ::close(fd);
    if (!ok)
    {
        contents.clear();
    }
    return ok;
}
} // namespace

bool ReadRegularFile(const char* path, size_t maxBytes, std::string& contents, const char** refusedKind)
{
    return ReadRegularFileInto(path, maxBytes, contents, refusedKind);
}

bool ReadRegularFile(const char* path, size_t maxBytes, std::vector<uint8_t>& contents,
                     const char** refusedKind)
{
    return ReadRegularFileInto(path, maxBytes, contents, refusedKind);
}

const char* FileKindName(mode_t mode)
{
    if (S_ISREG(mode))
    {
        return "a regular file";
    }
    if (S_ISDIR(mode))
    {
        return "a directory";
    }
    if (S_ISFIFO(mode))
    {
        return "a FIFO";
    }
    if (S_ISCHR(mode))
    {
        return "a character device";
    }
    if (S_ISBLK(mode))
    {
        return "a block device";
    }
    if (S_ISSOCK(mode))
    {
        return "a socket";
    }
    return "not a regular file";
}

} // namespace plat
