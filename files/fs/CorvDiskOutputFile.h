// The output file the front end creates: a thin layer over a runtime-library stream.
#pragma once

#include "files/fs/CorvOutputFile.h"

#include <cstdio>

class CorvDiskOutputFile final : public CorvOutputFile
{
public:
    // Opens `path` for appending (writing after the current contents) or truncating.
    CorvDiskOutputFile(const char* path, bool append);
    ~CorvDiskOutputFile() override;
    CorvDiskOutputFile(const CorvDiskOutputFile&) = delete;
    CorvDiskOutputFile& operator=(const CorvDiskOutputFile&) = delete;

    int Close() override;
    bool IsOpen() const override { return m_stream != nullptr; }
    bool Seek(uint32_t offsetLow, uint32_t offsetHigh, int anchor) override;
    uint32_t Tell() const override { return static_cast<uint32_t>(Tell64()); }
    int64_t Tell64() const override;
    size_t Write(const void* buffer, size_t elementSize, size_t elementCount) override;
    int Flush() override;
    void Printf(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void WPrintf(const char16_t* format, ...) override;

private:
    std::FILE* m_stream = nullptr;
};
