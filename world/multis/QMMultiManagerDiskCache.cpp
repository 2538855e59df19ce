// The multi manager's disk cache: one fixed-size pool file of house designs per shard, opened on
// first use, created or recreated at its exact size, and read and written under the manager's
// writer side (a find may reset a damaged pool, and a store may evict what a find returned).
#include "world/multis/QMMultiManager.h"

#include "core/text/SafePathComponent.h"
#include "files/fs/CircularPoolMemoryMappedFile.h"
#include "world/multis/MultiManagerHost.h"
#include "world/multis/MultiTemplates.h"
#include "world/multis/QMMultiStatics.h"
#include "world/objects/ObjectServices.h"

#include <cstdio>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
enum class CacheFileKind
{
    kMissing,
    kRegular,
    kOther,
};

CacheFileKind InspectCacheFile(const std::string& path, uint64_t& size)
{
    struct stat info
    {
    };
    if (lstat(path.c_str(), &info) != 0)
    {
        return CacheFileKind::kMissing;
    }
    size = static_cast<uint64_t>(info.st_size);
    return S_ISREG(info.st_mode) ? CacheFileKind::kRegular : CacheFileKind::kOther;
}

// A file of the full size that reads as zeros.
bool CreateCacheFile(const std::string& path, uint32_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    const bool written = std::fseek(file, static_cast<long>(size) - 1, SEEK_SET) == 0 &&
                         std::fputc(0, file) == 0 && std::fflush(file) == 0;
    return std::fclose(file) == 0 && written;
}

} // namespace

std::string QMMultiManager::MakeDiskCachePath(const std::string& shardName) const
{
    const std::string folder = GetService<IMultiManagerHost>().GetCacheFolder();
    if (folder.empty())
    {
        return {};
    }
    return folder + "/" + "multiData" + MakeSafePathComponent(shardName) + ".qmd";
}

std::string QMMultiManager::GetDiskCachePath()
{
    return MakeDiskCachePath(GetShardName());
}

bool QMMultiManager::IsDiskCacheOpen()
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_diskCache != nullptr;
}

void QMMultiManager::CloseDiskCacheLocked()
{
    if (m_diskCache != nullptr)
    {
        m_diskCache->Close();
        m_diskCache.reset();
    }
}

bool QMMultiManager::OpenDiskCache()
{
    const std::string current = GetService<IMultiManagerHost>().GetCurrentShardName();
    std::unique_lock<std::shared_mutex> lock(m_lock);
    if (current != m_shardName)
    {
        return false;
    }
    if (m_diskCache != nullptr)
    {
        return true;
    }
    const std::string path = MakeDiskCachePath(m_shardName);
    if (path.empty())
    {
        return false;
    }
    WorldDebugPrintf("MULTI: Opening on disk cache file %s\n", path.c_str());
    uint64_t size = 0;
    const CacheFileKind kind = InspectCacheFile(path, size);
    if (kind == CacheFileKind::kOther)
    {
        // Only a regular file of ours is ever replaced.
        return false;
    }
    if (kind == CacheFileKind::kRegular && size == kMultiCacheFileSize)
    {
        auto pool = std::make_unique<CircularPoolMemoryMappedFile>(path.c_str());
        if (pool->Open() == nullptr)
        {
            // In use by another client, or unreadable: left as it is.
            return false;
        }
        m_diskCache = std::move(pool);
        return true;
    }
    if (kind == CacheFileKind::kRegular && unlink(path.c_str()) != 0)
    {
        return false;
    }
    WorldDebugPrintf("MULTI:    creating new version\n");
    if (!CreateCacheFile(path, kMultiCacheFileSize))
    {
        return false;
    }
    auto pool = std::make_unique<CircularPoolMemoryMappedFile>(path.c_str());
    if (pool->Open() == nullptr)
    {
        return false;
    }
    m_diskCache = std::move(pool);
    return true;
}

bool QMMultiManager::ReadCachedDesign(uint32_t serial, bool& found, std::vector<uint8_t>& payload)
{
    found = false;
    payload.clear();
    std::unique_lock<std::shared_mutex> lock(m_lock);
    if (m_diskCache == nullptr || !m_diskCache->IsOpen() ||
        static_cast<int32_t>(serial) == CircularPoolMemoryMappedFile::kDeletedKey)
    {
        return false;
    }
    int32_t length = 0;
    bool damaged = false;
    const uint8_t* record = m_diskCache->GetRecord(static_cast<int32_t>(serial), &length, &damaged);
    if (damaged)
    {
        return false;
    }
    if (record != nullptr && length >= 0)
    {
        payload.assign(record, record + length);
        found = true;
    }
    return true;
}

bool QMMultiManager::ArchiveMulti(uint32_t serial, const QMMultiStatics& multi)
{
    if (!IsDiskCacheOpen() && !OpenDiskCache())
    {
        return false;
    }
    const std::vector<uint8_t> payload = EncodeCachedMultiDesign(multi.GetVersion(), multi.GetComponents());
    bool stored = false;
    {
        std::unique_lock<std::shared_mutex> lock(m_lock);
        stored =
            m_diskCache != nullptr && m_diskCache->PutRecord(static_cast<int32_t>(serial), payload.data(),
                                                             static_cast<int32_t>(payload.size()));
    }
    WorldDebugPrintf("MULTI: archiving %u, size %u: %s\n", serial, static_cast<uint32_t>(payload.size()),
                     stored ? "" : "error");
    return stored;
}
