// An input file whose whole content is one owned buffer; reading copies out of it.
#pragma once

#include "files/fs/CorvInputFile.h"

class CorvMemoryInputFile : public CorvInputFile
{
public:
    CorvMemoryInputFile() = default;
    // Takes the buffer over; it is released through FileSystem::FreeBuffer.
    CorvMemoryInputFile(uint8_t* buffer, uint64_t size);
    ~CorvMemoryInputFile() override;
    CorvMemoryInputFile(const CorvMemoryInputFile&) = delete;
    CorvMemoryInputFile& operator=(const CorvMemoryInputFile&) = delete;

    bool IsDiskFile() const override { return m_diskFile; }
    bool IsArchiveFile() const override { return m_archiveFile; }
    void SetArchiveFile(bool flag) override { m_archiveFile = flag; }
    void Close() override;
    bool IsEOF() const override;
    // Anchors 0 and 1 both move from the current position; the position stays inside the data.
    bool Seek(uint32_t offsetLow, uint32_t offsetHigh, int anchor) override;
    uint32_t Tell() const override { return static_cast<uint32_t>(m_position); }
    int64_t Tell64() const override { return static_cast<int64_t>(m_position); }
    // Copies at most the bytes left; callers learn how many from Tell.
    void Read(void* buffer, size_t elementSize, size_t elementCount) override;
    uint32_t GetSize() const override { return static_cast<uint32_t>(m_size); }
    uint64_t GetSize64() const override { return m_size; }

    virtual void SetDiskFile(bool flag) { m_diskFile = flag; }
    virtual const uint8_t* GetData() const { return m_data; }
    // Gives up the buffer: the caller now frees it through FileSystem::FreeBuffer.
    virtual uint8_t* Detach();

protected:
    void Attach(uint8_t* buffer, uint64_t size);

private:
    uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
    uint64_t m_position = 0;
    bool m_archiveFile = false;
    bool m_diskFile = false;
};
