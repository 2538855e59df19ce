// The interface of the streamed disk files, which keep the operating-system file open and read
// on demand (the package archives read through one).
#pragma once

#include <cstddef>
#include <cstdint>

class CorvStreamDiskBase
{
public:
    virtual void Close() = 0;
    virtual bool Seek(uint32_t offsetLow, uint32_t offsetHigh, int anchor) = 0;
    virtual uint32_t Tell() const = 0;
    virtual int64_t Tell64() const = 0;
    // True only when every requested byte was read.
    virtual bool Read(void* buffer, size_t elementSize, size_t elementCount) = 0;
    virtual uint32_t GetSize() const = 0;
    virtual uint64_t GetSize64() const = 0;
    virtual bool IsDiskFile() const = 0;
    virtual bool IsArchiveFile() const = 0;
    virtual void SetArchiveFile(bool /*flag*/) {}
    // Replaces the file descriptor without closing the old one.
    virtual void SetHandle(int fd) = 0;

protected:
    // Owners delete a streamed file through its own class.
    ~CorvStreamDiskBase() = default;
};
