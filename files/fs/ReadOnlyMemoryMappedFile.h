// A disk file mapped read-only (the facet map images).
#pragma once

#include "files/fs/MemoryMappedFile.h"

class ReadOnlyMemoryMappedFile final : public MemoryMappedFile
{
public:
    using MemoryMappedFile::MemoryMappedFile;
    ~ReadOnlyMemoryMappedFile() override;

    uint8_t* Open() override;
    void Close() override;
};
