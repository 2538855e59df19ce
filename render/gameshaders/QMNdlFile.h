// An engine file read through the game's file system (loose files and package archives): the
// whole file is read at open and served from memory. Mode and buffer size do not apply; such a
// file is never written.
#pragma once

#include "engine/core/NiFile.h"

#include <cstdint>
#include <vector>

class QMNdlFile : public NiFile
{
public:
    explicit QMNdlFile(const char* path);
    ~QMNdlFile() override = default;

    explicit operator bool() const override { return m_good; }
    void Seek(int32_t offset) override { Seek(offset, SEEK_CURRENT); }
    void Seek(int32_t offset, int whence) override;
    void SetEndianSwap(bool swap) override { m_swap = swap; }
    uint32_t GetFileSize() const override { return static_cast<uint32_t>(m_bytes.size()); }

    // The engine's file-access hook: reading succeeds when the file system finds the file;
    // writing is never possible through it.
    static bool EngineFileAccess(const char* path, OpenMode mode, bool disk);

private:
    static uint32_t ReadFromMemory(NiBinaryStream* stream, void* buffer, uint32_t bytes,
                                   const uint32_t* sizes, uint32_t count);
    static uint32_t WriteNothing(NiBinaryStream* stream, const void* buffer, uint32_t bytes,
                                 const uint32_t* sizes, uint32_t count);

    std::vector<uint8_t> m_bytes;
    bool m_swap = false;
};
