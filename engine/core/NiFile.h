// Buffered engine file over the C library's files, with per-component byte swapping, and the
// process-wide hooks through which the engine creates files, tests them and makes folders, so
// that the game can substitute its own file classes. Engine paths ('\' separators, drive
// letters, the current folder) are mapped onto the Linux file system here.
#pragma once

#include "engine/core/NiBinaryStream.h"
#include "engine/core/NiMemObject.h"

#include <cstdint>
#include <cstdio>

class NiFile : public NiBinaryStream, public NiMemObject
{
public:
    enum OpenMode : uint32_t
    {
        READ_ONLY = 0,
        WRITE_ONLY = 1,
        APPEND_ONLY = 2,
    };

    using FileCreateFunction = NiFile* (*)(const char* path, OpenMode mode, uint32_t bufferSize, bool flag);
    using FileAccessFunction = bool (*)(const char* path, OpenMode mode, bool flag);
    using CreateDirectoryFunction = bool (*)(const char* path);
    using DirectoryExistsFunction = bool (*)(const char* path);

    static constexpr uint32_t kDefaultBufferSize = 32768;

    NiFile(const char* path, OpenMode mode, uint32_t bufferSize = kDefaultBufferSize);
    ~NiFile() override;

    explicit operator bool() const override { return m_good; }
    void Seek(int32_t offset) override { Seek(offset, SEEK_CURRENT); }
    void SetEndianSwap(bool swap) override;

    static constexpr int SEEK_BEGIN = 0;
    static constexpr int SEEK_CURRENT = 1;
    static constexpr int SEEK_END_OF_FILE = 2;
    // whence: 0 from the start, 1 from the current position, 2 from the end.
    virtual void Seek(int32_t offset, int whence);
    // The file's size, 0 on failure.
    virtual uint32_t GetFileSize() const;

    // Writes buffered bytes (write modes) or drops them (read mode); false when a write fell short.
    bool Flush();
    OpenMode GetOpenMode() const { return m_mode; }
    uint32_t GetBufferSize() const { return m_bufferSize; }

    // Opens through the file-create hook (buffer size kDefaultBufferSize, flag false).
    static NiFile* GetFile(const char* path, OpenMode mode);
    static bool Access(const char* path, OpenMode mode, bool flag = false);
    static bool CreateDirectory(const char* path);
    static bool DirectoryExists(const char* path);
    // Creates every missing folder of a path; false for paths of kNiMaxPath characters or more.
    static bool CreateDirectoryRecursive(const char* path);
    // The size of a file on disk, 0 when it cannot be examined.
    static uint32_t GetFileSize(const char* path);

    // Each setter installs the default when given null.
    static void SetFileCreateFunc(FileCreateFunction function);
    static void SetFileAccessFunc(FileAccessFunction function);
    static void SetCreateDirectoryFunc(CreateDirectoryFunction function);
    static void SetDirectoryExistsFunc(DirectoryExistsFunction function);

    static NiFile* DefaultFileCreate(const char* path, OpenMode mode, uint32_t bufferSize, bool flag);
    static bool DefaultFileAccess(const char* path, OpenMode mode, bool flag);
    static bool DefaultCreateDirectory(const char* path);
    static bool DefaultDirectoryExists(const char* path);

protected:
    // For file classes that bring their own storage: not good, no buffer, no handle.
    NiFile() = default;

    static uint32_t FileRead(NiBinaryStream* stream, void* buffer, uint32_t bytes, const uint32_t* sizes,
                             uint32_t count);
    static uint32_t FileWrite(NiBinaryStream* stream, const void* buffer, uint32_t bytes,
                              const uint32_t* sizes, uint32_t count);
    static uint32_t FileReadAndSwap(NiBinaryStream* stream, void* buffer, uint32_t bytes,
                                    const uint32_t* sizes, uint32_t count);
    static uint32_t FileWriteAndSwap(NiBinaryStream* stream, const void* buffer, uint32_t bytes,
                                     const uint32_t* sizes, uint32_t count);

    uint32_t m_bufferSize = 0;
    uint32_t m_bufferValid = 0;
    uint32_t m_bufferPos = 0;
    char* m_buffer = nullptr;
    std::FILE* m_file = nullptr;
    OpenMode m_mode = READ_ONLY;
    bool m_good = false;
};
