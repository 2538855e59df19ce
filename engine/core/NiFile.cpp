// Buffered engine files, their hooks, and the mapping of engine paths onto Linux paths.
#include "engine/core/NiFile.h"

#include "engine/core/NiEndian.h"
#include "engine/core/NiMemory.h"
#include "engine/core/NiPath.h"
#include "platform/system/CaselessPath.h"
#include "platform/system/RegularFile.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::atomic<NiFile::FileCreateFunction> s_create{&NiFile::DefaultFileCreate};
std::atomic<NiFile::FileAccessFunction> s_access{&NiFile::DefaultFileAccess};
std::atomic<NiFile::CreateDirectoryFunction> s_createDirectory{&NiFile::DefaultCreateDirectory};
std::atomic<NiFile::DirectoryExistsFunction> s_directoryExists{&NiFile::DefaultDirectoryExists};

bool Exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Engine path to Linux path: either separator, a drive letter dropped (its path taken from the
// root), and each component found regardless of case when the exact name does not exist.
std::string MakeNativePath(const char* enginePath)
{
    std::string path(enginePath ? enginePath : "");
    if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':')
    {
        path.erase(0, 2);
    }
    for (char& c : path)
    {
        if (c == '\\')
        {
            c = '/';
        }
    }
    if (path.empty() || Exists(path))
    {
        return path;
    }
    std::string resolved;
    plat::ResolveCaselessPath(path, resolved, true);
    return resolved;
}
} // namespace

NiFile::NiFile(const char* path, OpenMode mode, uint32_t bufferSize) : m_bufferSize(bufferSize), m_mode(mode)
{
    static constexpr const char* kModes[] = {"rb", "wb", "ab"};
    m_read = &FileRead;
    m_write = &FileWrite;
    if (path == nullptr || mode > APPEND_ONLY)
    {
        return;
    }
    const std::string native = MakeNativePath(path);
    if (mode == READ_ONLY)
    {
        const char* refusedKind = nullptr;
        const int fd = plat::OpenRegularFile(native.c_str(), O_RDONLY, 0, &refusedKind);
        if (fd < 0 && refusedKind != nullptr)
        {
            std::fprintf(stderr, "NiFile: '%s' is %s, not a regular file: it is not read.\n", native.c_str(),
                         refusedKind);
        }
        m_file = fd >= 0 ? ::fdopen(fd, kModes[mode]) : nullptr;
        if (m_file == nullptr && fd >= 0)
        {
            ::close(fd);
        }
    }
    else
    {
        m_file = std::fopen(native.c_str(), kModes[mode]);
    }
    m_good = m_file != nullptr;
    if (m_good && m_bufferSize != 0)
    {
        m_buffer = static_cast<char*>(NiMalloc(m_bufferSize));
        if (m_buffer == nullptr)
        {
            m_bufferSize = 0;
        }
    }
    else
    {
        m_bufferSize = 0;
    }
}

NiFile::~NiFile()
{
    if (m_file != nullptr)
    {
        if (m_good)
        {
            Flush();
        }
        std::fclose(m_file);
    }
    NiFree(m_buffer);
}

bool NiFile::Flush()
{
    if (m_mode == READ_ONLY)
    {
        m_bufferValid = 0;
        m_bufferPos = 0;
        return true;
    }
    bool complete = true;
    if (m_file != nullptr)
    {
        if (m_bufferPos != 0)
        {
            complete = std::fwrite(m_buffer, 1, m_bufferPos, m_file) == m_bufferPos;
        }
        // Flushed through the C library too, so that a full disk shows here and not at close.
        complete = std::fflush(m_file) == 0 && complete;
        if (!complete)
        {
            m_good = false;
        }
    }
    m_bufferPos = 0;
    return complete;
}

uint32_t NiFile::FileRead(NiBinaryStream* stream, void* buffer, uint32_t bytes, const uint32_t*, uint32_t)
{
    NiFile* file = static_cast<NiFile*>(stream);
    if (!file->m_good || file->m_mode != READ_ONLY || buffer == nullptr || bytes == 0)
    {
        return 0;
    }
    char* out = static_cast<char*>(buffer);
    const uint32_t available = file->m_bufferValid - file->m_bufferPos;
    if (bytes <= available)
    {
        std::memcpy(out, file->m_buffer + file->m_bufferPos, bytes);
        file->m_bufferPos += bytes;
        return bytes;
    }
    if (available != 0)
    {
        std::memcpy(out, file->m_buffer + file->m_bufferPos, available);
    }
    file->Flush();
    const uint32_t remainder = bytes - available;
    if (remainder >= file->m_bufferSize)
    {
        return available + static_cast<uint32_t>(std::fread(out + available, 1, remainder, file->m_file));
    }
    file->m_bufferValid =
        static_cast<uint32_t>(std::fread(file->m_buffer, 1, file->m_bufferSize, file->m_file));
    const uint32_t copied = remainder < file->m_bufferValid ? remainder : file->m_bufferValid;
    std::memcpy(out + available, file->m_buffer, copied);
    file->m_bufferPos = copied;
    return available + copied;
}

uint32_t NiFile::FileWrite(NiBinaryStream* stream, const void* buffer, uint32_t bytes, const uint32_t*,
                           uint32_t)
{
    NiFile* file = static_cast<NiFile*>(stream);
    if (!file->m_good || file->m_mode == READ_ONLY || buffer == nullptr || bytes == 0)
    {
        return 0;
    }
    const char* in = static_cast<const char*>(buffer);
    const uint32_t space = file->m_bufferSize - file->m_bufferPos;
    if (bytes <= space && file->m_bufferSize != 0)
    {
        std::memcpy(file->m_buffer + file->m_bufferPos, in, bytes);
        file->m_bufferPos += bytes;
        return bytes;
    }
    if (space != 0)
    {
        std::memcpy(file->m_buffer + file->m_bufferPos, in, space);
        file->m_bufferPos += space;
    }
    if (!file->Flush())
    {
        return 0;
    }
    const uint32_t remainder = bytes - space;
    if (remainder >= file->m_bufferSize)
    {
        const uint32_t written = static_cast<uint32_t>(std::fwrite(in + space, 1, remainder, file->m_file));
        if (written != remainder)
        {
            file->m_good = false;
        }
        return space + written;
    }
    std::memcpy(file->m_buffer, in + space, remainder);
    file->m_bufferPos = remainder;
    return bytes;
}

uint32_t NiFile::FileReadAndSwap(NiBinaryStream* stream, void* buffer, uint32_t bytes, const uint32_t* sizes,
                                 uint32_t count)
{
    const uint32_t read = FileRead(stream, buffer, bytes, sizes, count);
    NiEndian::SwapComponents(buffer, read, sizes, count);
    return read;
}

uint32_t NiFile::FileWriteAndSwap(NiBinaryStream* stream, const void* buffer, uint32_t bytes,
                                  const uint32_t* sizes, uint32_t count)
{
    if (bytes == 0)
    {
        return 0;
    }
    void* swapped = NiMalloc(bytes);
    if (swapped == nullptr)
    {
        return 0;
    }
    std::memcpy(swapped, buffer, bytes);
    NiEndian::SwapComponents(swapped, bytes, sizes, count);
    const uint32_t written = FileWrite(stream, swapped, bytes, sizes, count);
    NiFree(swapped);
    return written;
}

void NiFile::SetEndianSwap(bool swap)
{
    m_read = swap ? &FileReadAndSwap : &FileRead;
    m_write = swap ? &FileWriteAndSwap : &FileWrite;
}

void NiFile::Seek(int32_t offset, int whence)
{
    if (!m_good || whence < SEEK_BEGIN || whence > SEEK_END_OF_FILE)
    {
        return;
    }
    if (whence == SEEK_CURRENT && m_mode == READ_ONLY)
    {
        const int64_t target = int64_t{m_bufferPos} + offset;
        if (target >= 0 && target <= int64_t{m_bufferValid})
        {
            m_bufferPos = static_cast<uint32_t>(target);
            m_absolutePosition += offset;
            return;
        }
        // The C library's position is ahead of ours by what is still buffered.
        offset -= static_cast<int32_t>(m_bufferValid - m_bufferPos);
    }
    Flush();
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    m_good = m_good && std::fseek(m_file, offset, kWhence[whence]) == 0;
    const long position = std::ftell(m_file);
    m_absolutePosition = position >= 0 ? static_cast<uint32_t>(position) : 0;
}

uint32_t NiFile::GetFileSize() const
{
    if (m_file == nullptr)
    {
        return 0;
    }
    const long current = std::ftell(m_file);
    if (current < 0 || std::fseek(m_file, 0, SEEK_END) != 0)
    {
        return 0;
    }
    const long end = std::ftell(m_file);
    std::fseek(m_file, current, SEEK_SET);
    if (end < 0)
    {
        return 0;
    }
    uint64_t size = static_cast<uint64_t>(end);
    // Bytes still waiting in the write buffer belong to the file too.
    if (m_mode != READ_ONLY && static_cast<uint64_t>(current) + m_bufferPos > size)
    {
        size = static_cast<uint64_t>(current) + m_bufferPos;
    }
    return static_cast<uint32_t>(size);
}

NiFile* NiFile::GetFile(const char* path, OpenMode mode)
{
    return s_create.load()(path, mode, kDefaultBufferSize, false);
}

bool NiFile::Access(const char* path, OpenMode mode, bool flag)
{
    return s_access.load()(path, mode, flag);
}

bool NiFile::CreateDirectory(const char* path)
{
    return s_createDirectory.load()(path);
}

bool NiFile::DirectoryExists(const char* path)
{
    return s_directoryExists.load()(path);
}

bool NiFile::CreateDirectoryRecursive(const char* path)
{
    if (path == nullptr || path[0] == '\0')
    {
        return false;
    }
    if (DirectoryExists(path))
    {
        return true;
    }
    const size_t length = std::strlen(path);
    if (length >= kNiMaxPath)
    {
        return false;
    }
    char copy[kNiMaxPath];
    std::memcpy(copy, path, length + 1);
    NiPath::Standardize(copy);
    size_t at = 0;
    if (std::isalpha(static_cast<unsigned char>(copy[0])) && copy[1] == ':')
    {
        at = 2;
    }
    while (copy[at] == '\\')
    {
        ++at;
    }
    for (; copy[at]; ++at)
    {
        if (copy[at] != '\\')
        {
            continue;
        }
        copy[at] = '\0';
        const bool ok = DirectoryExists(copy) || CreateDirectory(copy);
        copy[at] = '\\';
        if (!ok)
        {
            return false;
        }
    }
    return DirectoryExists(copy) || CreateDirectory(copy);
}

uint32_t NiFile::GetFileSize(const char* path)
{
    struct stat info;
    if (path == nullptr || ::stat(MakeNativePath(path).c_str(), &info) != 0)
    {
        return 0;
    }
    return static_cast<uint32_t>(info.st_size);
}

void NiFile::SetFileCreateFunc(FileCreateFunction function)
{
    s_create.store(function ? function : &DefaultFileCreate);
}

void NiFile::SetFileAccessFunc(FileAccessFunction function)
{
    s_access.store(function ? function : &DefaultFileAccess);
}

void NiFile::SetCreateDirectoryFunc(CreateDirectoryFunction function)
{
    s_createDirectory.store(function ? function : &DefaultCreateDirectory);
}

void NiFile::SetDirectoryExistsFunc(DirectoryExistsFunction function)
{
    s_directoryExists.store(function ? function : &DefaultDirectoryExists);
}

NiFile* NiFile::DefaultFileCreate(const char* path, OpenMode mode, uint32_t bufferSize, bool)
{
    try
    {
        return new NiFile(path, mode, bufferSize);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

bool NiFile::DefaultFileAccess(const char* path, OpenMode mode, bool)
{
    if (path == nullptr)
    {
        return false;
    }
    if (mode != READ_ONLY)
    {
        // Opening for writing to find out would empty an existing file; ask the system instead.
        const std::string native = MakeNativePath(path);
        if (Exists(native))
        {
            return ::access(native.c_str(), W_OK) == 0;
        }
        const size_t slash = native.rfind('/');
        const std::string folder =
            slash == std::string::npos ? "." : native.substr(0, slash == 0 ? 1 : slash);
        return ::access(folder.c_str(), W_OK) == 0;
    }
    try
    {
        const NiFile file(path, mode, 0);
        return static_cast<bool>(file);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

bool NiFile::DefaultCreateDirectory(const char* path)
{
    return path != nullptr && ::mkdir(MakeNativePath(path).c_str(), 0777) == 0;
}

bool NiFile::DefaultDirectoryExists(const char* path)
{
    struct stat info;
    return path != nullptr && ::stat(MakeNativePath(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
