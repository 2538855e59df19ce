// Views of whole files: a private mapping of an archive's bytes, or a buffer of their own.
#include "files/fs/FileView.h"

#include "files/fs/FileSystem.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

FileView::FileView(uint8_t* buffer, uint32_t size, bool diskFile, bool archiveFile)
    : m_data(buffer), m_size(buffer != nullptr ? size : 0), m_diskFile(diskFile), m_archiveFile(archiveFile)
{
}

FileView::~FileView()
{
    Reset();
}

FileView::FileView(FileView&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapping(std::exchange(other.m_mapping, nullptr)),
      m_mappingSize(std::exchange(other.m_mappingSize, 0)),
      m_diskFile(std::exchange(other.m_diskFile, false)),
      m_archiveFile(std::exchange(other.m_archiveFile, false))
{
}

FileView& FileView::operator=(FileView&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapping = std::exchange(other.m_mapping, nullptr);
        m_mappingSize = std::exchange(other.m_mappingSize, 0);
        m_diskFile = std::exchange(other.m_diskFile, false);
        m_archiveFile = std::exchange(other.m_archiveFile, false);
    }
    return *this;
}

void FileView::Reset()
{
    if (m_mapping != nullptr)
        ::munmap(m_mapping, m_mappingSize);
    else
        FileSystem::FreeBuffer(m_data);
    m_data = nullptr;
    m_size = 0;
    m_mapping = nullptr;
    m_mappingSize = 0;
    m_diskFile = false;
    m_archiveFile = false;
}

bool FileView::MapRange(int fd, uint64_t offset, uint32_t size, bool archiveFile)
{
    // A mapping past the file's end would fault on first touch instead of failing here.
    struct stat info = {};
    if (fd < 0 || size == 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<uint64_t>(info.st_size) < offset + size)
        return false;
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0)
        return false;
    const uint64_t start = offset - offset % static_cast<uint64_t>(page);
    const size_t length = static_cast<size_t>(offset - start) + size;
    // Mapped read-only so that populating it maps the file's pages in one call instead of one
    // fault at a time (a writable private mapping would be populated by copying every page);
    // writing is allowed afterwards, each written page then becoming a private copy.
    void* mapping =
        ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, static_cast<off_t>(start));
    if (mapping == MAP_FAILED)
        return false;
    if (::mprotect(mapping, length, PROT_READ | PROT_WRITE) != 0)
    {
        ::munmap(mapping, length);
        return false;
    }
    Reset();
    m_mapping = mapping;
    m_mappingSize = length;
    m_data = static_cast<uint8_t*>(mapping) + (offset - start);
    m_size = size;
    m_archiveFile = archiveFile;
    return true;
}
