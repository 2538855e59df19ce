// Every asset the asset manager has built, failures included, keyed by asset id; counts the
// memory the assets hold, evicts the least recently used ones that nobody else holds when that
// memory passes the budget (at most once a second), and writes the statistics and entries logs.
#pragma once

#include "core/threads/CriticalSection.h"
#include "files/assets/AssetKey.h"

#include <cstdint>
#include <fstream>
#include <list>
#include <memory>
#include <unordered_map>

class IAsset;

struct AssetCacheEntry
{
    AssetKey key;
    std::shared_ptr<IAsset> asset;
    int64_t lastAccessTime = 0;
    uint32_t accessCount = 0;
    uint32_t size = 0;
};

class AssetCache
{
public:
    enum EntryStatus : int
    {
        kStatusEmpty = 0,
        kStatusInUse = 1,
        kStatusInactive = 2,
        kStatusReleasable = 3,
    };
    static constexpr int64_t kMinimumIdleTime = 10000; // GetTime100us units: one second
    static constexpr const char* kStatsLogName = "AssetCacheStatsLog.csv";

    AssetCache();
    ~AssetCache();
    AssetCache(const AssetCache&) = delete;
    AssetCache& operator=(const AssetCache&) = delete;

    // True on a hit, also when the cached asset is empty (a failed load).
    bool Lookup(const AssetKey& key, std::shared_ptr<IAsset>& out);
    void Insert(const AssetKey& key, std::shared_ptr<IAsset> asset);
    uint32_t GetTotalBytes() const;
    // Charges a load's measured net bytes to the total and records them as the entry's size.
    void AddLoadCost(const AssetKey& key, int64_t bytes);
    void Clear();
    // Per frame: at most once a second, one eviction pass and a statistics row.
    void Maintain();

    void StartStatsLog();
    void StopStatsLog();
    // "AssetCacheEntriesLog<n>.csv", n counting from 0.
    void WriteEntriesLog();

    void SetByteBudget(uint32_t bytes);
    uint32_t GetByteBudget() const;
    size_t GetEntryCount() const;
    uint64_t GetPassCount() const;
    bool IsStatsLogOn() const;

    static const char* GetStatusLabel(int status);
    int GetEntryStatus(const AssetCacheEntry& entry) const;
    bool ShouldEvict(const AssetCacheEntry& entry, int64_t now) const;

private:
    using EntryList = std::list<AssetCacheEntry>;

    void EvictionPass(int64_t now);
    void WriteStatsHeader(std::ostream& out) const;
    void WriteStatsRow(std::ostream& out, uint64_t pass) const;

    EntryList m_recency; // least recently used first
    std::unordered_map<uint64_t, EntryList::iterator> m_entries;
    uint32_t m_totalBytes = 0;
    uint32_t m_byteBudget = 0;
    int64_t m_minimumIdleTime = kMinimumIdleTime;
    int64_t m_lastMaintenanceTime = 0;
    uint64_t m_passCount = 0;
    uint32_t m_entriesLogCount = 0;
    bool m_statsLogOn = false;
    std::ofstream m_statsLog;
    mutable CriticalSection m_lock;
};
