// A read-only streamed disk file: the descriptor stays open and each read goes to the disk.
#pragma once

#include "files/fs/CorvStreamDiskBase.h"

class CorvStreamDiskInputFile : public CorvStreamDiskBase
{
public:
    // Opens an existing file for reading; a missing file leaves the handle invalid.
    explicit CorvStreamDiskInputFile(const char* path);
    virtual ~CorvStreamDiskInputFile();
    CorvStreamDiskInputFile(const CorvStreamDiskInputFile&) = delete;
    CorvStreamDiskInputFile& operator=(const CorvStreamDiskInputFile&) = delete;

    void Close() override;
    bool Seek(uint32_t offsetLow, uint32_t offsetHigh, int anchor) override;
    uint32_t Tell() const override { return static_cast<uint32_t>(Tell64()); }
    int64_t Tell64() const override;
    bool Read(void* buffer, size_t elementSize, size_t elementCount) override;
    uint32_t GetSize() const override { return static_cast<uint32_t>(m_size); }
    uint64_t GetSize64() const override { return m_size; }
    bool IsDiskFile() const override { return true; }
    bool IsArchiveFile() const override { return false; }
    void SetHandle(int fd) override { m_fd = fd; }
    virtual bool IsEOF() const;

    bool IsValid() const { return m_fd >= 0; }
    // The open descriptor (-1 when invalid), for mapping the file; it stays owned here.
    int GetHandle() const { return m_fd; }

protected:
    CorvStreamDiskInputFile(const char* path, bool writable);

    int m_fd = -1;
    uint64_t m_size = 0;
};
