// Files the data-build mode writes: folders along a path, and whole files with a given
// last-write time (so a rebuilt file carries its source's time).
#include "assetdb/database/Database.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace CorvAssets
{
namespace
{
constexpr int64_t kFileTimeEpochOffsetSeconds = 11644473600ll;

// The disk path of a backslash path; the existing folders along it are found ignoring case.
std::string DiskPathFor(const char* path)
{
    const std::string disk = FileSystem::MakeDiskPath(path, false);
    std::string resolved;
    if (FileSystem::ResolveDiskPath(disk, resolved))
        return resolved;
    const size_t slash = disk.find_last_of('/');
    if (slash != std::string::npos && slash > 0 &&
        FileSystem::ResolveDiskPath(disk.substr(0, slash), resolved))
        return resolved + disk.substr(slash);
    return disk;
}

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}
} // namespace

void CreateFolders(const char* path)
{
    if (path == nullptr || path[0] == 0)
        return;
    FileSystem::CreateDirectoryPath(FileSystem::MakeDiskPath(path, false).c_str());
}

bool WriteFileWithTime(const void* data, int size, const char* path, uint64_t lastWrite)
{
    if (path == nullptr || size < 0 || (data == nullptr && size > 0))
        return false;
    const std::string disk = DiskPathFor(path);
    const int fd = ::open(disk.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), static_cast<size_t>(size));
    if (ok)
    {
        timespec times[2];
        times[0].tv_sec = 0;
        times[0].tv_nsec = UTIME_OMIT;
        times[1].tv_sec =
            static_cast<time_t>(static_cast<int64_t>(lastWrite / 10000000ull) - kFileTimeEpochOffsetSeconds);
        times[1].tv_nsec = static_cast<long>(lastWrite % 10000000ull) * 100;
        ok = ::futimens(fd, times) == 0;
    }
    if (::close(fd) != 0)
        ok = false;
    if (!ok)
        ::unlink(disk.c_str());
    return ok;
}

bool SaveLoadedFile(std::unique_ptr<CorvInputFile> file, const char* path, uint64_t lastWrite)
{
    if (file == nullptr)
        return false;
    const auto* memory = dynamic_cast<const CorvMemoryInputFile*>(file.get());
    if (memory != nullptr && (memory->GetData() != nullptr || memory->GetSize() == 0))
        return WriteFileWithTime(memory->GetData(), static_cast<int>(memory->GetSize()), path, lastWrite);
    // A file without its content in memory is read out first.
    std::vector<uint8_t> bytes(file->GetSize());
    file->Seek(0, 0, kSeekStart);
    file->Read(bytes.data(), 1, bytes.size());
    if (file->Tell() != bytes.size())
        return false;
    return WriteFileWithTime(bytes.data(), static_cast<int>(bytes.size()), path, lastWrite);
}

void PadToMultiple(std::string& bytes, int n)
{
    if (n <= 1)
        return;
    const size_t mask = static_cast<size_t>(n) - 1;
    bytes.append(((bytes.size() + mask) & ~mask) - bytes.size(), '\0');
}
} // namespace CorvAssets
