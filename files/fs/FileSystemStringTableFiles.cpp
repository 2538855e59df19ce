// String-table files through the file system's front end.
#include "files/fs/FileSystemStringTableFiles.h"

#include "files/fs/CorvDiskOutputFile.h"
#include "files/fs/CorvInputFile.h"
#include "files/fs/FileSystem.h"

#include <cstdint>
#include <memory>

bool FileSystemStringTableFiles::FileExists(const std::string& name, int mode)
{
    return FileSystem::FileExists(name.c_str(), mode);
}

uint32_t FileSystemStringTableFiles::GetArchivedStamp(const std::string& name)
{
    return FileSystem::GetArchivedStamp(name.c_str());
}

bool FileSystemStringTableFiles::ReadWholeFile(const std::string& name, int mode, std::vector<uint8_t>& bytes)
{
    const std::unique_ptr<CorvInputFile> file = FileSystem::OpenInputFile(name.c_str(), mode);
    if (!file)
        return false;
    const uint64_t size = file->GetSize64();
    if (size == 0 || size > SIZE_MAX)
        return false;
    bytes.assign(static_cast<size_t>(size), 0);
    file->Read(bytes.data(), 1, bytes.size());
    return true;
}

bool FileSystemStringTableFiles::WriteLooseFile(const std::string& name, const void* bytes, size_t size)
{
    const std::unique_ptr<CorvDiskOutputFile> file(FileSystem::CreateOutputFile(name.c_str(), false, true));
    if (!file)
        return false;
    const size_t written = size > 0 ? file->Write(bytes, 1, size) : 0;
    const bool closed = file->Close() == 0;
    return written == size && closed;
}
