// The one place where multi objects become their tiles: the built multis in use (by serial), the
// registry of every multi component, the per-shard disk cache of house designs, and the range
// pass that builds multis the player comes near and drops far ones nobody holds. Called on the
// main thread and on the multi-builder thread; one reader/writer lock guards the maps and the
// cache. The manager's lock may be held while a built multi's lock is taken, never the reverse.
#pragma once

#include "core/events/BaseProcessorObj.h"
#include "net/core/QMNetMessage.h"
#include "world/objects/IQMObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

class CircularPoolMemoryMappedFile;
class QMMultiStatics;
class QMObjectComponentMulti;

class QMMultiManager
{
public:
    static constexpr uint32_t kMultiCacheFileSize = 52428800;
    static constexpr uint32_t kEventShardChange = 0x30003;

    QMMultiManager();
    ~QMMultiManager();
    QMMultiManager(const QMMultiManager&) = delete;
    QMMultiManager& operator=(const QMMultiManager&) = delete;

    // Lifecycle.
    void Initialize();
    void Reset();
    void OnShardChange();
    void OnCustomHouseMessage(QMNetMessageReceivePtr message);

    // Registry and lookups.
    void RegisterMultiComponent(uint32_t serial, const std::shared_ptr<QMObjectComponentMulti>& component);
    void RemoveMulti(uint32_t serialLow, uint32_t serialHigh);
    // Null only for a null component; ok is cleared when the disk cache could not be used.
    std::shared_ptr<QMMultiStatics> GetOrBuildMulti(const std::shared_ptr<QMObjectComponentMulti>& component,
                                                    bool& ok);
    std::shared_ptr<QMMultiStatics> FindMultiForObject(uint64_t objectId);
    // The lowest serial whose bounds hold the cell; 0 when none.
    uint32_t FindMultiAt(int32_t x, int32_t y);
    uint32_t FindMultiAtObject(const IQMObject* object);
    // Appends the tiles of every multi near the cell; the last such serial, 0 when none.
    uint32_t CollectMultiObjectsAt(int32_t x, int32_t y, std::vector<QMObjectPtr>& list);
    // Adds the visible serials the list lacks, with false, keeping it ascending by serial; present
    // entries keep their value.
    void CollectVisibleMultiIds(std::vector<std::pair<uint32_t, bool>>& ids);
    void UpdateVisibleMultis(int32_t x, int32_t y);

    // Building and the disk cache.
    bool OpenDiskCache();
    bool ArchiveMulti(uint32_t serial, const QMMultiStatics& multi);
    void OnTemplateApplied(uint32_t serial, const std::shared_ptr<QMMultiStatics>& multi);
    void RebuildMultiForObject(bool rebuild, const QMObjectPtr& object,
                               const std::shared_ptr<QMMultiStatics>& multi);

    // State, for the radar, the housing system and tests.
    std::shared_ptr<QMMultiStatics> FindVisibleMulti(uint32_t serial);
    size_t GetVisibleMultiCount();
    size_t GetRegisteredComponentCount();
    std::string GetShardName();
    bool IsDiskCacheOpen();
    // The cache file of the stored shard: "<folder>/multiData<safe shard name>.qmd"; empty
    // without a folder.
    std::string GetDiskCachePath();

private:
    class ShardChangeEventHandler final : public BaseProcessorObj
    {
    public:
        explicit ShardChangeEventHandler(QMMultiManager& owner) : m_owner(owner) {}
        void HandleEvent(Event& event) override;

    private:
        QMMultiManager& m_owner;
    };

    // Copies the payload of a serial's record under the reader side; false when the cache
    // reports itself unusable (damage is reset by the pool), true with found false on a miss.
    bool ReadCachedDesign(uint32_t serial, bool& found, std::vector<uint8_t>& payload);
    std::string MakeDiskCachePath(const std::string& shardName) const;
    void CloseDiskCacheLocked();

    std::map<uint32_t, std::shared_ptr<QMMultiStatics>> m_visibleMultis;
    std::map<uint32_t, std::weak_ptr<QMObjectComponentMulti>> m_componentRegistry;
    std::string m_shardName;
    std::unique_ptr<CircularPoolMemoryMappedFile> m_diskCache;
    ShardChangeEventHandler m_shardChangeHandler;
    bool m_subscribed = false;
    std::shared_mutex m_lock;
};

// The process-wide manager: created if absent (and Initialize'd by the caller), looked up from
// any thread (the shared form keeps it alive for the caller), and reset and deleted.
QMMultiManager* CreateMultiManager();
QMMultiManager* GetMultiManager();
std::shared_ptr<QMMultiManager> GetMultiManagerShared();
void DestroyMultiManager();
