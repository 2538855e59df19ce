// Opening disk files through the platform's regular-file check, with the refusal logged.
#include "files/fs/DiskFileOpen.h"

#include "files/fs/FileLog.h"
#include "platform/system/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenDiskFile(const char* path, int flags, mode_t mode)
{
    const char* refusedKind = nullptr;
    const int fd = plat::OpenRegularFile(path, flags, mode, &refusedKind);
    if (fd < 0 && refusedKind != nullptr)
    {
        FileLogPrintf(FileLogLevel::Error, "File '%s' is %s, not a regular file: it is not read.\n", path,
                      refusedKind);
    }
    return fd;
}

bool ReadDiskFile(const char* path, std::string& bytes, size_t maxBytes)
{
    bytes.clear();
    const int fd = OpenDiskFile(path, O_RDONLY);
    if (fd < 0)
    {
        return false;
    }
    struct stat info
    {
    };
    bool good = ::fstat(fd, &info) == 0 && static_cast<uint64_t>(info.st_size) <= maxBytes;
    if (good)
    {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (done < bytes.size())
        {
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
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
        // A file that shrank while read gives what it had.
        bytes.resize(done);
        good = done == static_cast<size_t>(info.st_size);
    }
    ::close(fd);
    if (!good)
    {
        bytes.clear();
    }
    return good;
}
