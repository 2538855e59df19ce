// The file-system front end. The archive list is guarded by a reader/writer lock so that
// existence and size queries never see it change under them; every read through an archive's
// stream is serialised by the file-system lock.
#include "files/fs/FileSystem.h"

#include "core/text/Lookup3.h"
#include "core/text/StringCompare.h"
#include "files/fs/CorvCvpInputFile.h"
#include "files/fs/CorvDiskOutputFile.h"
#include "files/fs/CorvMemoryDiskInputFile.h"
#include "files/fs/CorvMemoryInputFile.h"
#include "files/fs/CvpArchive.h"
#include "files/fs/DiskFileOpen.h"
#include "files/fs/FileView.h"
#include "files/fs/RawEntryRequest.h"
#include "platform/system/CaselessPath.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Serialises opens and ranged reads: each archive reads through one shared file position.
// A recursive mutex until the core critical section is available.
std::recursive_mutex s_diskCriticalSection;
std::shared_mutex s_archiveListLock;
struct MountedArchive
{
    std::unique_ptr<CvpArchive> archive;
    std::string path; // as the caller named it, normalised; unmounting compares with it
};
std::vector<MountedArchive> s_archives;
std::string s_rootPath;
FileSystem::AllocateHook s_allocateHook = nullptr;
FileSystem::FreeHook s_freeHook = nullptr;
void* s_userPointer = nullptr;

// Seconds between 1601-01-01 and 1970-01-01.
constexpr uint64_t kFileTimeEpochOffset = 11644473600ull;

std::string BackslashesToSlashes(const char* path)
{
    std::string s = path != nullptr ? path : "";
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

bool ResolveParts(const std::string& path, std::string& resolved, bool partial)
{
    return plat::ResolveCaselessPath(path, resolved, partial);
}

bool StatResolved(const char* path, struct stat& info)
{
    std::string resolved;
    return FileSystem::ResolveDiskPath(BackslashesToSlashes(path), resolved) &&
           ::stat(resolved.c_str(), &info) == 0;
}

int32_t FindInArchives(uint64_t hash, CvpArchive** outArchive)
{
    for (auto it = s_archives.rbegin(); it != s_archives.rend(); ++it)
    {
        const int32_t index = it->archive->FindEntry(hash);
        if (index >= 0)
        {
            *outArchive = it->archive.get();
            return index;
        }
    }
    return -1;
}

CorvInputFile* OpenFromArchives(const char* name, RawEntryRequest* request)
{
    const std::string archiveName = FileSystem::MakeArchiveName(name);
    const uint64_t hash = HashLittle64(archiveName.data(), archiveName.size());
    std::shared_lock listLock(s_archiveListLock);
    CvpArchive* archive = nullptr;
    const int32_t index = FindInArchives(hash, &archive);
    if (index < 0)
        return nullptr;
    const uint16_t compression = archive->GetCompressionMode(index);
    if (request != nullptr && (compression == 1 || compression == 3))
    {
        const uint32_t storedSize = archive->GetStoredSize(index);
        uint8_t* raw = request->PrepareRawEntry(archive->GetUnpackedSize(index), storedSize, compression);
        if (raw != nullptr && !archive->ReadStored(index, raw, storedSize))
            request->RawEntryFailed();
        return nullptr;
    }
    const uint32_t size = archive->GetUnpackedSize(index);
    if (size == 0)
    {
        auto* empty = new CorvCvpInputFile(nullptr, 0);
        return empty;
    }
    uint8_t* buffer = archive->ReadEntryAlloc(index, archiveName.c_str());
    if (buffer == nullptr)
        return nullptr; // the archive has reported the damage
    return new CorvCvpInputFile(buffer, size);
}

// The loose file of that name read whole, or null when there is none or it is empty.
CorvInputFile* OpenLooseFile(const char* name)
{
    std::string resolved;
    if (!FileSystem::ResolveDiskPath(FileSystem::MakeDiskPath(name, false), resolved))
        return nullptr;
    auto file = std::make_unique<CorvMemoryDiskInputFile>(resolved.c_str());
    return file->IsEOF() ? nullptr : file.release();
}

// Maps the newest archive entry of that name when it is stored unpacked; false otherwise,
// and whenever the mapping cannot be made (the caller then reads the entry).
bool MapArchiveEntry(const char* name, FileView& view)
{
    std::shared_lock listLock(s_archiveListLock);
    CvpArchive* archive = nullptr;
    const int32_t index = FindInArchives(FileSystem::MakeNameHash(name), &archive);
    return index >= 0 && archive->MapStoredEntry(index, view);
}

// Static result buffers of the path-piece functions, one set per thread.
thread_local char t_folderPart[260];
thread_local char t_parentFolder[260];
thread_local char t_fileNamePart[260];
thread_local char t_stripped[260];

const char* CopyPiece(char* buffer, const char* from, size_t length)
{
    std::memset(buffer, 0, 260);
    std::memcpy(buffer, from, std::min<size_t>(length, 259));
    return buffer;
}
} // namespace

namespace FileSystem
{
void SetRootPath(const char* root)
{
    s_rootPath = root != nullptr ? root : "";
}

std::string NormalizePath(const char* name, char from, char to)
{
    std::string s = s_rootPath + (name != nullptr ? name : "");
    const size_t keep = s.compare(0, 2, "\\\\") == 0 ? 2 : 0;
    for (size_t pos; (pos = s.find("\\\\", keep)) != std::string::npos;)
        s.replace(pos, 2, 1, to);
    for (size_t pos; (pos = s.find("//")) != std::string::npos;)
        s.replace(pos, 2, 1, to);
    std::replace(s.begin(), s.end(), from, to);
    return s;
}

std::string MakeArchiveName(const char* name)
{
    std::string s = NormalizePath(name, '\\', '/');
    std::transform(s.begin(), s.end(), s.begin(), AsciiLower);
    return s;
}

uint64_t MakeNameHash(const char* name)
{
    // Most names are already in archive form apart from letter case: hash them from a stack
    // copy, and take the full normalisation only for names with a backslash or a doubled slash.
    if (name != nullptr && s_rootPath.empty())
    {
        char lowered[512];
        size_t length = 0;
        bool plain = true;
        for (; name[length] != 0 && length < sizeof(lowered); ++length)
        {
            const char c = name[length];
            if (c == '\\' || (c == '/' && length > 0 && name[length - 1] == '/'))
            {
                plain = false;
                break;
            }
            lowered[length] = AsciiLower(c);
        }
        if (plain && name[length] == 0)
            return HashLittle64(lowered, length);
    }
    const std::string s = MakeArchiveName(name);
    return HashLittle64(s.data(), s.size());
}

std::string MakeDiskPath(const char* name, bool createFolders)
{
    std::string s = NormalizePath(name, '\\', '/');
    if (createFolders)
    {
        std::string resolved;
        ResolveParts(s, resolved, true);
        s = resolved;
        for (size_t pos = s.find('/', 1); pos != std::string::npos; pos = s.find('/', pos + 1))
            ::mkdir(s.substr(0, pos).c_str(), 0755);
    }
    return s;
}

bool ResolveDiskPath(const std::string& diskPath, std::string& resolved)
{
    struct stat info
    {
    };
    if (!diskPath.empty() && ::stat(diskPath.c_str(), &info) == 0)
    {
        resolved = diskPath;
        return true;
    }
    return ResolveParts(diskPath, resolved, false);
}

bool DiskFileExists(const char* path)
{
    struct stat info
    {
    };
    return StatResolved(path, info);
}

uint64_t GetDiskFileSize64(const char* path)
{
    struct stat info
    {
    };
    return StatResolved(path, info) && S_ISREG(info.st_mode) ? static_cast<uint64_t>(info.st_size) : 0;
}

uint32_t GetDiskFileSize(const char* path)
{
    return static_cast<uint32_t>(GetDiskFileSize64(path));
}

uint64_t GetDiskFileTime(const char* path)
{
    struct stat info
    {
    };
    if (!StatResolved(path, info) || info.st_mtim.tv_sec < 0)
        return 0;
    return (static_cast<uint64_t>(info.st_mtim.tv_sec) + kFileTimeEpochOffset) * 10000000ull +
           static_cast<uint64_t>(info.st_mtim.tv_nsec) / 100;
}

bool CreateDirectoryPath(const char* path)
{
    if (path == nullptr || *path == 0)
        return false;
    std::string resolved;
    ResolveParts(BackslashesToSlashes(path), resolved, true);
    for (size_t pos = resolved.find('/', 1); pos != std::string::npos; pos = resolved.find('/', pos + 1))
        ::mkdir(resolved.substr(0, pos).c_str(), 0755);
    ::mkdir(resolved.c_str(), 0755);
    struct stat info
    {
    };
    return ::stat(resolved.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void ListFolder(const char* folder, std::vector<std::string>& out)
{
    out.clear();
    std::string resolved;
    if (!ResolveDiskPath(BackslashesToSlashes(folder), resolved))
        return;
    DIR* dir = ::opendir(resolved.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir))
    {
        if (entry->d_name[0] != '.')
            out.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(out.begin(), out.end());
}

namespace
{
void FindFilesIn(const std::string& folder, const char* extension, std::vector<std::string>& out, int depth)
{
    // Symbolic links are not followed and the depth is bounded, so a link loop cannot trap the walk.
    if (depth > 64)
        return;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
    {
        if (entry->d_name[0] != '.')
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
    {
        const std::string path = folder + "/" + name;
        struct stat info
        {
        };
        if (::lstat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
        {
            FindFilesIn(path, extension, out, depth + 1);
            continue;
        }
        const size_t dot = name.rfind('.');
        if (S_ISREG(info.st_mode) && dot != std::string::npos &&
            ::strcasecmp(name.c_str() + dot + 1, extension) == 0)
            out.push_back(path);
    }
}
} // namespace

void FindFilesByExtension(const char* folder, const char* extension, std::vector<std::string>& out)
{
    if (folder == nullptr || extension == nullptr)
        return;
    std::string resolved;
    if (ResolveDiskPath(BackslashesToSlashes(folder), resolved))
        FindFilesIn(resolved, extension, out, 0);
}

const char* GetFolderPart(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* last = std::max(std::strrchr(path, '/'), std::strrchr(path, '\\'));
    return CopyPiece(t_folderPart, path, last != nullptr ? static_cast<size_t>(last - path + 1) : 0);
}

const char* GetParentFolder(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* last = std::strrchr(path, '\\');
    if (last == nullptr)
        last = std::strrchr(path, '/');
    return CopyPiece(t_parentFolder, path, last != nullptr ? static_cast<size_t>(last - path) : 0);
}

const char* GetFileNamePart(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* last = std::strrchr(path, '\\');
    if (last == nullptr)
        last = std::strrchr(path, '/');
    const char* name = last != nullptr ? last + 1 : path;
    return CopyPiece(t_fileNamePart, name, std::strlen(name));
}

const char* StripExtension(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* dot = std::strrchr(path, '.');
    return CopyPiece(t_stripped, path, dot != nullptr ? static_cast<size_t>(dot - path) : std::strlen(path));
}

const char* GetExtension(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const char* dot = std::strrchr(path, '.');
    return dot != nullptr ? dot + 1 : nullptr;
}

void SetAllocationHooks(AllocateHook allocate, FreeHook free)
{
    s_allocateHook = allocate;
    s_freeHook = free;
}

void* AllocateBuffer(size_t bytes, const char* tag)
{
    if (s_allocateHook != nullptr)
        return s_allocateHook(bytes, tag != nullptr ? tag : "");
    return new (std::nothrow) uint8_t[bytes > 0 ? bytes : 1];
}

void FreeBuffer(void* pointer)
{
    if (s_freeHook != nullptr)
    {
        if (pointer != nullptr)
            s_freeHook(pointer);
        return;
    }
    delete[] static_cast<uint8_t*>(pointer);
}

void SetUserPointer(void* pointer)
{
    s_userPointer = pointer;
}

void* GetUserPointer()
{
    return s_userPointer;
}

CorvInputFile* OpenFile(const char* name, int mode, RawEntryRequest* request)
{
    if (name == nullptr)
        return nullptr;
    std::lock_guard lock(s_diskCriticalSection);
    if (mode == kLookupDefault)
        mode = kLookupArchives;
    if (mode != kLookupArchives)
    {
        if (CorvInputFile* file = OpenLooseFile(name))
            return file;
        if (mode == kLookupLoose)
            return nullptr;
    }
    return OpenFromArchives(name, request);
}

bool OpenFileView(const char* name, int mode, FileView& view)
{
    view.Reset();
    if (name == nullptr)
        return false;
    std::lock_guard lock(s_diskCriticalSection);
    if (mode == kLookupDefault)
        mode = kLookupArchives;
    std::unique_ptr<CorvInputFile> file;
    if (mode != kLookupArchives)
    {
        file.reset(OpenLooseFile(name));
        if (file == nullptr && mode == kLookupLoose)
            return false;
    }
    if (file == nullptr)
    {
        if (s_allocateHook == nullptr && MapArchiveEntry(name, view))
            return true;
        file.reset(OpenFromArchives(name, nullptr));
    }
    // Every file the front end opens holds its content in one buffer.
    auto* memory = dynamic_cast<CorvMemoryInputFile*>(file.get());
    if (memory == nullptr)
        return false;
    const uint32_t size = memory->GetSize();
    const bool diskFile = memory->IsDiskFile();
    const bool archiveFile = memory->IsArchiveFile();
    view = FileView(memory->Detach(), size, diskFile, archiveFile);
    return true;
}

std::unique_ptr<CorvInputFile> OpenInputFile(const char* name, int mode)
{
    return std::unique_ptr<CorvInputFile>(OpenFile(name, mode));
}

bool OpenArchivedFile(const char* name, RawEntryRequest* request, CorvInputFile** out)
{
    if (out != nullptr)
        *out = nullptr;
    if (name == nullptr)
        return false;
    std::lock_guard lock(s_diskCriticalSection);
    CvpArchive* archive = nullptr;
    {
        std::shared_lock listLock(s_archiveListLock);
        if (FindInArchives(MakeNameHash(name), &archive) < 0)
            return false;
    }
    CorvInputFile* file = OpenFromArchives(name, request);
    if (out != nullptr)
        *out = file;
    else
        delete file;
    return true;
}

bool FileExists(const char* name, int mode)
{
    if (name == nullptr)
        return false;
    if (mode == kLookupDefault)
        mode = kLookupArchives;
    if (mode != kLookupLoose)
    {
        std::shared_lock listLock(s_archiveListLock);
        CvpArchive* archive = nullptr;
        if (FindInArchives(MakeNameHash(name), &archive) >= 0)
            return true;
    }
    return mode != kLookupArchives && DiskFileExists(MakeDiskPath(name, false).c_str());
}

uint64_t GetFileTime(const char* name, int mode)
{
    if (name == nullptr)
        return 0;
    if (mode == kLookupDefault)
        mode = kLookupArchives;
    if (mode != kLookupArchives)
    {
        const uint64_t time = GetDiskFileTime(MakeDiskPath(name, false).c_str());
        if (time != 0)
            return time;
    }
    if (mode == kLookupLoose)
        return 0;
    std::lock_guard lock(s_diskCriticalSection);
    std::shared_lock listLock(s_archiveListLock);
    CvpArchive* archive = nullptr;
    const int32_t index = FindInArchives(MakeNameHash(name), &archive);
    return index >= 0 ? archive->GetEntryTime(index) : 0;
}

uint32_t GetArchivedSize(const char* name)
{
    std::shared_lock listLock(s_archiveListLock);
    CvpArchive* archive = nullptr;
    const int32_t index = name != nullptr ? FindInArchives(MakeNameHash(name), &archive) : -1;
    return index >= 0 ? archive->GetUnpackedSize(index) : 0;
}

uint32_t GetArchivedStamp(const char* name)
{
    std::shared_lock listLock(s_archiveListLock);
    CvpArchive* archive = nullptr;
    const int32_t index = name != nullptr ? FindInArchives(MakeNameHash(name), &archive) : -1;
    return index >= 0 ? archive->GetContentStamp(index) : 0;
}

bool FindArchiveEntry(const char* name, CvpArchive** outArchive, int32_t* outIndex)
{
    if (name == nullptr)
        return false;
    std::shared_lock listLock(s_archiveListLock);
    CvpArchive* archive = nullptr;
    const int32_t index = FindInArchives(MakeNameHash(name), &archive);
    if (index < 0)
        return false;
    if (outArchive != nullptr)
        *outArchive = archive;
    if (outIndex != nullptr)
        *outIndex = index;
    return true;
}

bool ReadFileRange(const char* name, uint64_t offset, uint32_t count, int mode, void* buffer)
{
    if (name == nullptr || buffer == nullptr)
        return false;
    std::lock_guard lock(s_diskCriticalSection);
    if (mode == kLookupDefault)
        mode = kLookupArchives;
    if (mode != kLookupArchives)
    {
        std::string resolved;
        if (ResolveDiskPath(MakeDiskPath(name, false), resolved))
        {
            const int fd = OpenDiskFile(resolved.c_str(), O_RDONLY);
            if (fd >= 0)
            {
                uint32_t done = 0;
                while (done < count)
                {
                    const ssize_t got = ::pread(fd, static_cast<uint8_t*>(buffer) + done, count - done,
                                                static_cast<off_t>(offset + done));
                    if (got < 0 && errno == EINTR)
                        continue;
                    if (got <= 0)
                        break;
                    done += static_cast<uint32_t>(got);
                }
                ::close(fd);
                if (done == count)
                    return true;
            }
        }
    }
    if (mode == kLookupLoose)
        return false;
    const uint64_t hash = MakeNameHash(name);
    std::shared_lock listLock(s_archiveListLock);
    for (auto it = s_archives.rbegin(); it != s_archives.rend(); ++it)
    {
        const int32_t index = it->archive->FindEntry(hash);
        if (index >= 0 && it->archive->ReadStoredRange(index, offset, count, static_cast<uint8_t*>(buffer)))
            return true;
    }
    return false;
}

int OpenFileHandle(const char* name, int mode)
{
    if (name == nullptr)
        return -1;
    if (mode == kLookupDefault)
        mode = kLookupArchives;
    if (mode != kLookupArchives)
    {
        std::string resolved;
        if (ResolveDiskPath(MakeDiskPath(name, false), resolved))
            return OpenDiskFile(resolved.c_str(), O_RDONLY);
    }
    std::shared_lock listLock(s_archiveListLock);
    CvpArchive* archive = nullptr;
    const int32_t index = FindInArchives(MakeNameHash(name), &archive);
    if (index < 0)
        return -1;
    const int fd = OpenDiskFile(archive->GetPath().c_str(), O_RDONLY);
    std::string resolved;
    const int handle = fd >= 0 ? fd
                       : ResolveDiskPath(archive->GetPath(), resolved)
                           ? OpenDiskFile(resolved.c_str(), O_RDONLY)
                           : -1;
    if (handle >= 0 && ::lseek(handle, static_cast<off_t>(archive->GetDataOffset(index)), SEEK_SET) < 0)
    {
        ::close(handle);
        return -1;
    }
    return handle;
}

CorvDiskOutputFile* CreateOutputFile(const char* path, bool append, bool createFolders)
{
    if (path == nullptr)
        return nullptr;
    std::string resolved;
    ResolveParts(MakeDiskPath(path, createFolders), resolved, true);
    auto file = std::make_unique<CorvDiskOutputFile>(resolved.c_str(), append);
    return file->IsOpen() ? file.release() : nullptr;
}

bool MountArchive(const char* path)
{
    if (path == nullptr)
        return false;
    const std::string stored = NormalizePath(path, '\\', '/');
    std::string resolved;
    if (!ResolveDiskPath(stored, resolved))
        return false;
    auto archive = std::make_unique<CvpArchive>(resolved.c_str());
    if (!archive->IsOpen())
        return false;
    std::lock_guard lock(s_diskCriticalSection);
    std::unique_lock listLock(s_archiveListLock);
    s_archives.push_back(MountedArchive{std::move(archive), stored});
    return true;
}

bool AddArchive(std::unique_ptr<CvpArchive> archive)
{
    if (!archive)
        return false;
    std::lock_guard lock(s_diskCriticalSection);
    std::unique_lock listLock(s_archiveListLock);
    std::string path = archive->GetPath();
    s_archives.push_back(MountedArchive{std::move(archive), std::move(path)});
    return true;
}

void UnmountArchive(const char* path)
{
    if (path == nullptr)
        return;
    const std::string stored = NormalizePath(path, '\\', '/');
    std::lock_guard lock(s_diskCriticalSection);
    std::unique_lock listLock(s_archiveListLock);
    for (auto it = s_archives.begin(); it != s_archives.end(); ++it)
    {
        if (it->path == stored)
        {
            s_archives.erase(it);
            return;
        }
    }
}

void UnmountAllArchives()
{
    std::lock_guard lock(s_diskCriticalSection);
    std::unique_lock listLock(s_archiveListLock);
    s_archives.clear();
}

size_t GetMountedArchiveCount()
{
    std::shared_lock listLock(s_archiveListLock);
    return s_archives.size();
}
} // namespace FileSystem
