// An engine file that reads a whole file through the game's file system (the package archives,
// loose files first while its switch is on) and serves the engine's reads from memory. Nothing
// is ever written through it.
#pragma once

#include "engine/core/NiFile.h"

#include <cstdint>
#include <memory>

class NDLCorvelFile : public NiFile
{
public:
    // Looks the name up loose first when GetLooseFilesFirst() holds, else in the archives.
    explicit NDLCorvelFile(const char* path);
    ~NDLCorvelFile() override;

    explicit operator bool() const override { return m_bGood; }
    void Seek(int32_t offset) override { Seek(offset, SEEK_CURRENT); }
    // Mode 1 counts from the position, mode 2 back from the size, any other from the start. A
    // target below 0 or at or beyond the size makes the file unusable for good (the position
    // stays).
    void Seek(int32_t offset, int whence) override;
    void SetEndianSwap(bool swap) override;
    // The length of the bytes held.
    uint32_t GetFileSize() const override { return m_uiSize; }

    // The engine's access hook for these files: the engine's own test for writing, the file
    // system's default lookup for reading.
    static bool FileAccess(const char* path, OpenMode mode, bool forWriting);

    // Process-wide, off at start.
    static void SetLooseFilesFirst(bool on);
    static bool GetLooseFilesFirst();

protected:
    // lookupMode: one of the file system's lookup modes.
    NDLCorvelFile(const char* path, int lookupMode);

private:
    static uint32_t PlainRead(NiBinaryStream* stream, void* buffer, uint32_t bytes, const uint32_t* sizes,
                              uint32_t count);
    static uint32_t SwappingRead(NiBinaryStream* stream, void* buffer, uint32_t bytes, const uint32_t* sizes,
                                 uint32_t count);
    static uint32_t NoWrite(NiBinaryStream* stream, const void* buffer, uint32_t bytes, const uint32_t* sizes,
                            uint32_t count);

    bool m_bGood = false;
    // The whole file; left uninitialised before the read, which fills all of it.
    std::unique_ptr<uint8_t[]> m_kContent;
    uint32_t m_uiSize = 0;
};
