// The one front end through which every file is found and read: loose files under the working
// folder (found ignoring letter case, '\' and '/' both accepted) and the mounted package
// archives, newest first; plus output files, folder functions and path pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CorvInputFile;
class CorvDiskOutputFile;
class CvpArchive;
class RawEntryRequest;

namespace FileSystem
{
// Lookup modes.
constexpr int kLookupDefault = 0; // same as kLookupArchives
constexpr int kLookupLoose = 1;
constexpr int kLookupArchives = 2;
constexpr int kLookupLooseThenArchives = 3;

using AllocateHook = void* (*)(size_t bytes, const char* tag);
using FreeHook = void (*)(void* pointer);

// Lookup and open. Results are owned by the caller. With a request, an archive entry of mode 1
// or 3 is handed to it raw instead (the result is then null).
CorvInputFile* OpenFile(const char* name, int mode, RawEntryRequest* request = nullptr);
std::unique_ptr<CorvInputFile> OpenInputFile(const char* name, int mode);
bool OpenArchivedFile(const char* name, RawEntryRequest* request, CorvInputFile** out);
bool FileExists(const char* name, int mode);
uint64_t GetFileTime(const char* name, int mode);
uint32_t GetArchivedSize(const char* name);
uint32_t GetArchivedStamp(const char* name);
bool FindArchiveEntry(const char* name, CvpArchive** outArchive, int32_t* outIndex);
bool ReadFileRange(const char* name, uint64_t offset, uint32_t count, int mode, void* buffer);
// An open file descriptor positioned at the file's data, or -1.
int OpenFileHandle(const char* name, int mode);
CorvDiskOutputFile* CreateOutputFile(const char* path, bool append, bool createFolders);

// Archive list.
bool MountArchive(const char* path);
bool AddArchive(std::unique_ptr<CvpArchive> archive);
void UnmountArchive(const char* path);
void UnmountAllArchives();
size_t GetMountedArchiveCount();

// Paths and folders.
void SetRootPath(const char* root);
std::string NormalizePath(const char* name, char from, char to);
std::string MakeArchiveName(const char* name);
uint64_t MakeNameHash(const char* name);
std::string MakeDiskPath(const char* name, bool createFolders);
// The existing path that a disk-form name denotes, matching each part ignoring letter case;
// false when there is none.
bool ResolveDiskPath(const std::string& diskPath, std::string& resolved);
bool DiskFileExists(const char* path);
uint32_t GetDiskFileSize(const char* path);
uint64_t GetDiskFileSize64(const char* path);
// Last-write time in 100 ns units since 1601-01-01 (the archives' time format); 0 when absent.
uint64_t GetDiskFileTime(const char* path);
bool CreateDirectoryPath(const char* path);
void ListFolder(const char* folder, std::vector<std::string>& out);
void FindFilesByExtension(const char* folder, const char* extension, std::vector<std::string>& out);
const char* GetFolderPart(const char* path);
const char* GetParentFolder(const char* path);
const char* GetFileNamePart(const char* path);
const char* StripExtension(const char* path);
const char* GetExtension(const char* path);

// Buffers that become file data.
void SetAllocationHooks(AllocateHook allocate, FreeHook free);
void* AllocateBuffer(size_t bytes, const char* tag);
void FreeBuffer(void* pointer);

void SetUserPointer(void* pointer);
void* GetUserPointer();
} // namespace FileSystem
