// Memory-mapped files over mmap.
#include "files/fs/MemoryMappedFile.h"
#include "files/fs/DiskFileOpen.h"

#include "files/fs/FileLog.h"
#include "files/fs/ReadOnlyMemoryMappedFile.h"
#include "files/fs/WritableMemoryMappedFile.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

MemoryMappedFile::MemoryMappedFile()
{
    FileLogPrintf(FileLogLevel::Info, "MemoryMappedFile::MemoryMappedFile: begin.\n");
}

MemoryMappedFile::MemoryMappedFile(const char* name)
{
    FileLogPrintf(FileLogLevel::Info, "MemoryMappedFile::MemoryMappedFile: begin. file '%s'\n",
                  name != nullptr ? name : "(null)");
    SetFilename(name);
}

MemoryMappedFile::~MemoryMappedFile()
{
    Unmap();
}

void MemoryMappedFile::SetFilename(const char* name)
{
    if (name == nullptr)
    {
        FileLogPrintf(FileLogLevel::Info, "MemoryMappedFile::SetFilename: filename == NULL\n");
        return;
    }
    m_name = name;
    m_hasName = true;
}

uint32_t MemoryMappedFile::QueryFileSize(const char* name)
{
    const int fd = OpenDiskFile(name, O_RDONLY);
    if (fd < 0)
        return 0;
    struct stat info
    {
    };
    const long long size = ::fstat(fd, &info) == 0 ? static_cast<long long>(info.st_size) : 0;
    ::close(fd);
    return size > 0 && size <= 0xffffffffll ? static_cast<uint32_t>(size) : 0;
}

void MemoryMappedFile::Unmap()
{
    if (m_view != nullptr)
        ::munmap(m_view, m_size);
    m_view = nullptr;
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

ReadOnlyMemoryMappedFile::~ReadOnlyMemoryMappedFile()
{
    ReadOnlyMemoryMappedFile::Close();
}

uint8_t* ReadOnlyMemoryMappedFile::Open()
{
    const char* name = GetFilename();
    if (name == nullptr || *name == 0 || m_view != nullptr)
        return m_view;
    m_size = QueryFileSize(name);
    m_fd = OpenDiskFile(name, O_RDONLY);
    if (m_fd < 0 || m_size == 0)
    {
        Close();
        return nullptr;
    }
    void* view = ::mmap(nullptr, m_size, PROT_READ, MAP_SHARED, m_fd, 0);
    if (view == MAP_FAILED)
    {
        Close();
        return nullptr;
    }
    m_view = static_cast<uint8_t*>(view);
    return m_view;
}

void ReadOnlyMemoryMappedFile::Close()
{
    Unmap();
    m_size = 0;
}

WritableMemoryMappedFile::~WritableMemoryMappedFile()
{
    WritableMemoryMappedFile::Close();
}

uint8_t* WritableMemoryMappedFile::Open()
{
    const char* name = GetFilename();
    if (name == nullptr || *name == 0 || m_view != nullptr)
        return m_view;
    m_size = QueryFileSize(name);
    m_fd = OpenDiskFile(name, O_RDWR | O_CREAT, 0644);
    // No sharing: a second writer (another client on the same cache) is refused.
    if (m_fd < 0 || ::flock(m_fd, LOCK_EX | LOCK_NB) != 0 || m_size == 0)
    {
        Unmap();
        return nullptr;
    }
    void* view = ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (view == MAP_FAILED)
    {
        Unmap();
        return nullptr;
    }
    m_view = static_cast<uint8_t*>(view);
    return m_view;
}

void WritableMemoryMappedFile::Close()
{
    if (m_view != nullptr)
        ::msync(m_view, m_size, MS_SYNC);
    Unmap();
}

void WritableMemoryMappedFile::FlushRange(size_t offset, size_t length)
{
    if (m_view == nullptr || offset >= m_size || length == 0)
        return;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t start = offset / page * page;
    const size_t end = std::min<size_t>(offset + length, m_size);
    ::msync(m_view + start, end - start, MS_ASYNC);
}
