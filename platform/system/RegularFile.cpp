// Non-blocking open with a type check before any read.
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
