// A memory input file holding one unpacked package-archive entry.
#pragma once

#include "files/fs/CorvMemoryInputFile.h"

class CorvCvpInputFile final : public CorvMemoryInputFile
{
public:
    // Takes over a buffer of `size` bytes (from CvpArchive::ReadEntryAlloc).
    CorvCvpInputFile(uint8_t* buffer, uint64_t size) : CorvMemoryInputFile(buffer, size) {}
    ~CorvCvpInputFile() override = default;

    bool IsArchiveFile() const override { return true; }
};
