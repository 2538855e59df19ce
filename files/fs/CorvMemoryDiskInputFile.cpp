// Loose-file reader: 64-bit size, read until every byte is in, a short read is a failure.
#include "files/fs/CorvMemoryDiskInputFile.h"

#include "files/fs/DiskFileOpen.h"
#include "files/fs/FileLog.h"
#include "files/fs/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CorvMemoryDiskInputFile::CorvMemoryDiskInputFile(const char* path)
{
    SetDiskFile(true);
    if (path == nullptr)
        return;
    const int fd = OpenDiskFile(path, O_RDONLY);
    if (fd < 0)
        return;
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0)
    {
        ::close(fd);
        return;
    }
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    if (size >= (uint64_t{1} << 32))
    {
        FileLogPrintf(FileLogLevel::Error, "File '%s' is too large to read (%llu bytes).\n", path,
                      static_cast<unsigned long long>(size));
        ::close(fd);
        return;
    }
    uint8_t* buffer = static_cast<uint8_t*>(FileSystem::AllocateBuffer(size, path));
    if (buffer == nullptr)
    {
        ::close(fd);
        return;
    }
    uint64_t done = 0;
    while (done < size)
    {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<uint64_t>(got);
    }
    ::close(fd);
    if (done != size)
    {
        FileLogPrintf(FileLogLevel::Error, "File '%s' was read short (%llu of %llu bytes).\n", path,
                      static_cast<unsigned long long>(done), static_cast<unsigned long long>(size));
        FileSystem::FreeBuffer(buffer);
        return;
    }
    Attach(buffer, size);
}
