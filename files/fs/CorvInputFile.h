// The read interface of every file the program opens: the whole content sits in memory (or,
// for an archive's own stream, on disk) and is read by position.
#pragma once

#include <cstddef>
#include <cstdint>

// Seek anchors shared by every file class (not the runtime library's numbering).
enum CorvSeekAnchor : int
{
    kSeekCurrent = 0,
    kSeekEnd = 1,
    kSeekStart = 2,
};

class CorvInputFile
{
public:
    virtual ~CorvInputFile() = default;
    virtual bool IsDiskFile() const = 0;
    virtual bool IsArchiveFile() const = 0;
    virtual void SetArchiveFile(bool /*flag*/) {}
    virtual void Close() = 0;
    virtual bool IsEOF() const = 0;
    virtual bool Seek(uint32_t offsetLow, uint32_t offsetHigh, int anchor) = 0;
    virtual uint32_t Tell() const = 0;
    virtual int64_t Tell64() const = 0;
    virtual void Read(void* buffer, size_t elementSize, size_t elementCount) = 0;
    virtual uint32_t GetSize() const = 0;
    virtual uint64_t GetSize64() const = 0;
};
