// The sound library's file callbacks over the package archives, with their open-file map under
// one lock; the file system's read itself runs outside that lock.
#include "audio/system/ArchiveFileAccess.h"

#include "audio/system/SoundFileTables.h"
#include "core/threads/CriticalSection.h"
#include "files/fs/FileSystem.h"
#include "platform/sound/SoundCalls.h"

#include <algorithm>
#include <map>

namespace CorvAudio
{

namespace
{
struct OpenArchiveFile
{
    char name[kSoundNameSize] = {};
    int32_t position = 0;
    int32_t size = 0;
};

struct ArchiveFiles
{
    CriticalSection lock;
    uint32_t lastHandle = 0;
    std::map<uint32_t, OpenArchiveFile> open;
};

ArchiveFiles& Files()
{
    static ArchiveFiles files;
    return files;
}
} // namespace

void ResetArchiveFiles()
{
    ArchiveFiles& files = Files();
    CorvScopeThreadLock lock(&files.lock);
    files.lastHandle = 0;
    files.open.clear();
}

void InstallArchiveFileCallbacks()
{
    plat::sound::AIL_set_file_callbacks(&ArchiveFileOpen, &ArchiveFileClose, &ArchiveFileSeek,
                                        &ArchiveFileRead, &ArchiveFileSpare);
}

uint32_t ArchiveFileOpen(const char* name, uint32_t* handle)
{
    if (name == nullptr || handle == nullptr || !FileSystem::FileExists(name, FileSystem::kLookupDefault))
    {
        return 0;
    }
    const uint32_t size = FileSystem::GetArchivedSize(name);
    ArchiveFiles& files = Files();
    CorvScopeThreadLock lock(&files.lock);
    *handle = ++files.lastHandle;
    OpenArchiveFile& record = files.open[*handle];
    CopySoundName(record.name, name);
    record.position = 0;
    record.size = static_cast<int32_t>(std::min<uint32_t>(size, INT32_MAX));
    return 1;
}

void ArchiveFileClose(uint32_t handle)
{
    ArchiveFiles& files = Files();
    CorvScopeThreadLock lock(&files.lock);
    files.open.erase(handle);
}

int32_t ArchiveFileSeek(uint32_t handle, int32_t offset, uint32_t mode)
{
    ArchiveFiles& files = Files();
    CorvScopeThreadLock lock(&files.lock);
    const auto found = files.open.find(handle);
    if (found == files.open.end())
    {
        return 0;
    }
    OpenArchiveFile& record = found->second;
    int64_t position = record.position;
    if (mode == plat::sound::kFileSeekBegin)
    {
        position = offset;
    }
    else if (mode == plat::sound::kFileSeekCurrent)
    {
        position += offset;
    }
    else if (mode == plat::sound::kFileSeekEnd)
    {
        position = int64_t{record.size} + offset;
    }
    record.position = static_cast<int32_t>(std::clamp<int64_t>(position, 0, record.size));
    return record.position;
}

uint32_t ArchiveFileRead(uint32_t handle, void* buffer, uint32_t count)
{
    ArchiveFiles& files = Files();
    OpenArchiveFile copy;
    {
        CorvScopeThreadLock lock(&files.lock);
        const auto found = files.open.find(handle);
        if (found == files.open.end())
        {
            return 0;
        }
        copy = found->second;
    }
    // A read near the end gets the bytes that are left, so the tail of a file is never lost.
    const uint32_t left = static_cast<uint32_t>(std::max(copy.size - copy.position, 0));
    const uint32_t wanted = std::min(count, left);
    if (wanted == 0 || buffer == nullptr ||
        !FileSystem::ReadFileRange(copy.name, static_cast<uint64_t>(copy.position), wanted,
                                   FileSystem::kLookupDefault, buffer))
    {
        return 0;
    }
    CorvScopeThreadLock lock(&files.lock);
    const auto found = files.open.find(handle);
    if (found == files.open.end())
    {
        return 0; // closed meanwhile
    }
    found->second.position =
        std::min(found->second.position + static_cast<int32_t>(wanted), found->second.size);
    return wanted;
}

void ArchiveFileSpare() {}

size_t OpenArchiveFileCount()
{
    ArchiveFiles& files = Files();
    CorvScopeThreadLock lock(&files.lock);
    return files.open.size();
}

} // namespace CorvAudio
