// A file's whole content held in memory for use in place, without the copy that an input file
// makes when it can be avoided: an archive entry stored unpacked is mapped privately from the
// archive (copy on write: writes through the view stay in this process and never reach the
// file); any other file is read into a buffer exactly as FileSystem::OpenInputFile reads it.
#pragma once

#include <cstddef>
#include <cstdint>

class FileView
{
public:
    FileView() = default;
    // Takes over a buffer from FileSystem::AllocateBuffer (null with size 0: an empty file).
    FileView(uint8_t* buffer, uint32_t size, bool diskFile, bool archiveFile);
    ~FileView();
    FileView(FileView&& other) noexcept;
    FileView& operator=(FileView&& other) noexcept;
    FileView(const FileView&) = delete;
    FileView& operator=(const FileView&) = delete;

    uint8_t* GetData() const { return m_data; }
    uint32_t GetSize() const { return m_size; }
    bool IsDiskFile() const { return m_diskFile; }
    bool IsArchiveFile() const { return m_archiveFile; }
    // The bytes are a mapping of the archive rather than a buffer of their own.
    bool IsMapped() const { return m_mapping != nullptr; }
    // Releases the bytes (unmapped or freed through FileSystem::FreeBuffer); the view is empty.
    void Reset();

    // A private mapping of `size` bytes at `offset` of the open file `fd`, which must hold them;
    // false (the view unchanged) when the system refuses the mapping or the file is shorter.
    bool MapRange(int fd, uint64_t offset, uint32_t size, bool archiveFile);

private:
    uint8_t* m_data = nullptr;
    uint32_t m_size = 0;
    void* m_mapping = nullptr; // the page-aligned start of the mapping, null for a buffer
    size_t m_mappingSize = 0;
    bool m_diskFile = false;
    bool m_archiveFile = false;
};

namespace FileSystem
{
// Finds `name` as OpenInputFile does (same lookup modes and order, same lock) and holds its
// content in `view`; false, with the view empty, when OpenInputFile would answer no file. An
// archive entry is mapped when it is stored unpacked and no allocation hook is installed (the
// hook sees every whole-file buffer); otherwise, or when the mapping is refused, it is read.
bool OpenFileView(const char* name, int mode, FileView& view);
} // namespace FileSystem
