// Streamed disk files over POSIX descriptors.
#include "files/fs/CorvStreamDiskInputFile.h"

#include "files/fs/CorvInputFile.h"
#include "files/fs/CorvStreamDiskInputOutputFile.h"
#include "files/fs/DiskFileOpen.h"
#include "files/fs/WideFormat.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CorvStreamDiskInputFile::CorvStreamDiskInputFile(const char* path) : CorvStreamDiskInputFile(path, false) {}

CorvStreamDiskInputFile::CorvStreamDiskInputFile(const char* path, bool writable)
{
    if (path == nullptr)
        return;
    m_fd = OpenDiskFile(path, writable ? O_RDWR : O_RDONLY);
    if (m_fd < 0)
        return;
    struct stat info
    {
    };
    if (::fstat(m_fd, &info) == 0 && S_ISREG(info.st_mode))
        m_size = static_cast<uint64_t>(info.st_size);
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

CorvStreamDiskInputFile::~CorvStreamDiskInputFile()
{
    CorvStreamDiskInputFile::Close();
}

void CorvStreamDiskInputFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool CorvStreamDiskInputFile::Seek(uint32_t offsetLow, uint32_t offsetHigh, int anchor)
{
    if (m_fd < 0)
        return false;
    const off_t offset = static_cast<off_t>((uint64_t{offsetHigh} << 32) | offsetLow);
    const int whence = anchor == kSeekEnd ? SEEK_END : anchor == kSeekStart ? SEEK_SET : SEEK_CUR;
    return ::lseek(m_fd, offset, whence) >= 0;
}

int64_t CorvStreamDiskInputFile::Tell64() const
{
    if (m_fd < 0)
        return 0;
    const off_t position = ::lseek(m_fd, 0, SEEK_CUR);
    return position < 0 ? 0 : static_cast<int64_t>(position);
}

bool CorvStreamDiskInputFile::Read(void* buffer, size_t elementSize, size_t elementCount)
{
    if (m_fd < 0 || buffer == nullptr)
        return false;
    const size_t total = elementSize * elementCount;
    if (elementCount != 0 && total / elementCount != elementSize)
        return false;
    size_t done = 0;
    while (done < total)
    {
        const ssize_t got = ::read(m_fd, static_cast<uint8_t*>(buffer) + done, total - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

bool CorvStreamDiskInputFile::IsEOF() const
{
    return static_cast<uint64_t>(Tell64()) >= m_size;
}

bool CorvStreamDiskInputOutputFile::Write(const void* buffer, size_t byteCount, int /*unused*/)
{
    if (m_fd < 0 || buffer == nullptr)
        return false;
    size_t done = 0;
    while (done < byteCount)
    {
        const ssize_t put = ::write(m_fd, static_cast<const uint8_t*>(buffer) + done, byteCount - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

bool CorvStreamDiskInputOutputFile::Flush()
{
    return m_fd >= 0 && ::fsync(m_fd) == 0;
}

void CorvStreamDiskInputOutputFile::Printf(const char* format, ...)
{
    if (m_fd < 0 || format == nullptr)
        return;
    char text[1000];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (length > 0)
        Write(text,
              static_cast<size_t>(length) < sizeof(text) ? static_cast<size_t>(length) : sizeof(text) - 1);
}

void CorvStreamDiskInputOutputFile::WPrintf(const char16_t* format, ...)
{
    if (m_fd < 0 || format == nullptr)
        return;
    va_list args;
    va_start(args, format);
    const std::u16string text = FormatWide(format, args, 999);
    va_end(args);
    // Two bytes a character, little-endian.
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text)
    {
        bytes.push_back(static_cast<char>(unit & 0xff));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    Write(bytes.data(), bytes.size());
}
