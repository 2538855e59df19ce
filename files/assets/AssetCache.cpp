// The asset cache, its eviction pass and its logs.
#include "files/assets/AssetCache.h"

#include "core/threads/Timer.h"
#include "files/assets/AllocationCounterHooks.h"
#include "files/assets/IAsset.h"

#include <array>
#include <string>

namespace
{
int64_t Now()
{
    return static_cast<int64_t>(GetTime100us());
}
} // namespace

AssetCache::AssetCache() = default;

AssetCache::~AssetCache()
{
    Clear();
}

bool AssetCache::Lookup(const AssetKey& key, std::shared_ptr<IAsset>& out)
{
    CriticalSectionLock lock(m_lock);
    const auto it = m_entries.find(key.GetAssetId());
    if (it == m_entries.end())
        return false;
    AssetCacheEntry& entry = *it->second;
    out = entry.asset;
    ++entry.accessCount;
    entry.lastAccessTime = Now();
    m_recency.splice(m_recency.end(), m_recency, it->second);
    return true;
}

void AssetCache::Insert(const AssetKey& key, std::shared_ptr<IAsset> asset)
{
    CriticalSectionLock lock(m_lock);
    const uint64_t id = key.GetAssetId();
    const auto it = m_entries.find(id);
    if (it == m_entries.end())
    {
        AssetCacheEntry entry;
        entry.key = key;
        entry.asset = std::move(asset);
        entry.lastAccessTime = Now();
        entry.accessCount = 1;
        m_recency.push_back(std::move(entry));
        m_entries.emplace(id, std::prev(m_recency.end()));
        return;
    }
    AssetCacheEntry& entry = *it->second;
    entry.asset = std::move(asset);
    entry.lastAccessTime = Now();
    entry.accessCount = 1;
    m_recency.splice(m_recency.end(), m_recency, it->second);
}

uint32_t AssetCache::GetTotalBytes() const
{
    CriticalSectionLock lock(m_lock);
    return m_totalBytes;
}

void AssetCache::AddLoadCost(const AssetKey& key, int64_t bytes)
{
    CriticalSectionLock lock(m_lock);
    const int64_t total = static_cast<int64_t>(m_totalBytes) + bytes;
    m_totalBytes = total <= 0 ? 0u : total >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
    const auto it = m_entries.find(key.GetAssetId());
    if (it != m_entries.end())
        it->second->size = bytes <= 0 ? 0u : bytes >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

void AssetCache::Clear()
{
    CriticalSectionLock lock(m_lock);
    StopStatsLog();
    m_entries.clear();
    m_recency.clear();
    m_totalBytes = 0;
}

void AssetCache::Maintain()
{
    CriticalSectionLock lock(m_lock);
    const int64_t now = Now();
    if (now - m_lastMaintenanceTime < kMinimumIdleTime)
        return;
    ++m_passCount;
    EvictionPass(now);
    if (m_statsLogOn && m_statsLog.is_open() && m_statsLog.good())
    {
        WriteStatsRow(m_statsLog, m_passCount);
        m_statsLog.flush();
    }
    m_lastMaintenanceTime = now;
}

void AssetCache::EvictionPass(int64_t now)
{
    for (auto it = m_recency.begin(); it != m_recency.end();)
    {
        if (GetEntryStatus(*it) != kStatusReleasable)
        {
            ++it;
            continue;
        }
        if (!ShouldEvict(*it, now))
            break;
        const auto next = std::next(it);
        {
            ScopedAllocationCounter counter(m_totalBytes);
            // Unlink first: the asset's destructor may come back into the cache.
            m_entries.erase(it->key.GetAssetId());
            EntryList doomed;
            doomed.splice(doomed.end(), m_recency, it);
            doomed.clear();
            const int64_t freed = -counter.GetNetBytes();
            const int64_t total = static_cast<int64_t>(m_totalBytes) - freed;
            m_totalBytes = total <= 0 ? 0u : total >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
        }
        it = next;
    }
}

bool AssetCache::ShouldEvict(const AssetCacheEntry& entry, int64_t now) const
{
    if (now - entry.lastAccessTime <= m_minimumIdleTime)
        return false;
    return m_byteBudget > 0 && m_totalBytes > m_byteBudget;
}

int AssetCache::GetEntryStatus(const AssetCacheEntry& entry) const
{
    if (!entry.asset)
        return kStatusEmpty;
    if (entry.asset.use_count() != 1)
        return kStatusInUse;
    return entry.asset->CanRelease() ? kStatusReleasable : kStatusInactive;
}

const char* AssetCache::GetStatusLabel(int status)
{
    static constexpr const char* kLabels[] = {"Empty", "InUse", "Inactive", "Releasable"};
    return status >= 0 && status < 4 ? kLabels[status] : "";
}

void AssetCache::StartStatsLog()
{
    CriticalSectionLock lock(m_lock);
    if (m_statsLogOn)
        return;
    m_statsLogOn = true;
    if (!m_statsLog.is_open())
    {
        m_statsLog.clear();
        m_statsLog.open(kStatsLogName, std::ios::out | std::ios::trunc);
        if (m_statsLog.is_open())
            WriteStatsHeader(m_statsLog);
    }
}

void AssetCache::StopStatsLog()
{
    CriticalSectionLock lock(m_lock);
    if (!m_statsLogOn)
        return;
    m_statsLogOn = false;
    if (m_statsLog.is_open())
        m_statsLog.close();
}

void AssetCache::WriteStatsHeader(std::ostream& out) const
{
    out << "iter,count,bytes,";
    for (int status = 0; status < 4; ++status)
    {
        if (status > 0)
            out << ',';
        out << "# " << GetStatusLabel(status) << ',' << GetStatusLabel(status) << " bytes";
    }
    out << '\n';
}

void AssetCache::WriteStatsRow(std::ostream& out, uint64_t pass) const
{
    std::array<uint64_t, 4> counts{};
    std::array<uint64_t, 4> bytes{};
    for (const AssetCacheEntry& entry : m_recency)
    {
        const int status = GetEntryStatus(entry);
        ++counts[static_cast<size_t>(status)];
        bytes[static_cast<size_t>(status)] += entry.size;
    }
    out << pass << ',' << m_entries.size() << ',' << m_totalBytes << ',';
    for (size_t status = 0; status < 4; ++status)
    {
        if (status > 0)
            out << ',';
        out << counts[status] << ',' << bytes[status];
    }
    out << '\n';
}

void AssetCache::WriteEntriesLog()
{
    CriticalSectionLock lock(m_lock);
    const std::string name = "AssetCacheEntriesLog" + std::to_string(m_entriesLogCount) + ".csv";
    ++m_entriesLogCount;
    std::ofstream out(name, std::ios::out | std::ios::trunc);
    if (!out.is_open())
        return;
    WriteStatsHeader(out);
    WriteStatsRow(out, m_passCount);
    out << "asset id,res type,res id,size,num accesses,ref count,status,last access time,time since\n";
    const int64_t now = Now();
    for (const auto& [id, it] : m_entries)
    {
        const AssetCacheEntry& entry = *it;
        const char* typeName = GetResourceTypeName(entry.key.GetTypeId());
        out << id << ',' << (typeName != nullptr ? typeName : "") << ',' << entry.key.number << ','
            << entry.size << ',' << entry.accessCount << ',' << (entry.asset ? entry.asset.use_count() : 0)
            << ',' << GetStatusLabel(GetEntryStatus(entry)) << ',' << entry.lastAccessTime << ','
            << (now - entry.lastAccessTime) << ",\n";
    }
}

void AssetCache::SetByteBudget(uint32_t bytes)
{
    CriticalSectionLock lock(m_lock);
    m_byteBudget = bytes;
}

uint32_t AssetCache::GetByteBudget() const
{
    CriticalSectionLock lock(m_lock);
    return m_byteBudget;
}

size_t AssetCache::GetEntryCount() const
{
    CriticalSectionLock lock(m_lock);
    return m_entries.size();
}

uint64_t AssetCache::GetPassCount() const
{
    CriticalSectionLock lock(m_lock);
    return m_passCount;
}

bool AssetCache::IsStatsLogOn() const
{
    CriticalSectionLock lock(m_lock);
    return m_statsLogOn;
}
