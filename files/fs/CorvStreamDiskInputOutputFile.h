// A read-write streamed disk file over an existing file.
#pragma once

#include "files/fs/CorvStreamDiskInputFile.h"

class CorvStreamDiskInputOutputFile final : public CorvStreamDiskInputFile
{
public:
    // Opens an existing file for reading and writing; a missing file is not created.
    explicit CorvStreamDiskInputOutputFile(const char* path) : CorvStreamDiskInputFile(path, true) {}
    ~CorvStreamDiskInputOutputFile() override = default;

    bool IsOpen() const { return IsValid(); }
    // Answers true when every byte was written; the third argument is ignored.
    bool Write(const void* buffer, size_t byteCount, int unused = 0);
    bool Flush();
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void WPrintf(const char16_t* format, ...);
    bool AlwaysFalse(int, int) const { return false; }
};
