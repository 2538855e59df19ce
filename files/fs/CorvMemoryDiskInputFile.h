// A memory input file filled from a loose file on disk, read whole at construction.
#pragma once

#include "files/fs/CorvMemoryInputFile.h"

class CorvMemoryDiskInputFile final : public CorvMemoryInputFile
{
public:
    // Reads the file at `path` whole; a file that cannot be opened, sized or read completely
    // (or is 4 GiB or larger) leaves the file empty.
    explicit CorvMemoryDiskInputFile(const char* path);
    ~CorvMemoryDiskInputFile() override = default;

    bool IsDiskFile() const override { return true; }
};
