// The write interface of the files the program writes (logs, caches, saved settings).
#pragma once

#include <cstddef>
#include <cstdint>

class CorvOutputFile
{
public:
    virtual ~CorvOutputFile() = default;
    // Answers the runtime library's close result, 0 when the file was not open.
    virtual int Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual bool Seek(uint32_t offsetLow, uint32_t offsetHigh, int anchor) = 0;
    virtual uint32_t Tell() const = 0;
    virtual int64_t Tell64() const = 0;
    // Answers the number of elements written.
    virtual size_t Write(const void* buffer, size_t elementSize, size_t elementCount) = 0;
    virtual int Flush() = 0;
    virtual void Printf(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
    // Wide text (UTF-16) formatted and written as UTF-8; %s takes a UTF-16 text, %hs a narrow one.
    virtual void WPrintf(const char16_t* format, ...) = 0;
};
