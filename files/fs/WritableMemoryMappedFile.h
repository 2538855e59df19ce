// A disk file mapped read-write, opened exclusively; a missing file is created empty and
// cannot be mapped until its creator gives it a size.
#pragma once

#include "files/fs/MemoryMappedFile.h"

#include <cstddef>

class WritableMemoryMappedFile : public MemoryMappedFile
{
public:
    using MemoryMappedFile::MemoryMappedFile;
    ~WritableMemoryMappedFile() override;

    uint8_t* Open() override;
    void Close() override;

protected:
    // Writes the given bytes of the view back to the file.
    void FlushRange(size_t offset, size_t length);
};
