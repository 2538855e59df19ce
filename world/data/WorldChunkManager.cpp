// The chunk store's buffer management, eviction order and chunk requests.
#include "world/data/WorldChunkManager.h"

#include "files/fs/FileLog.h"
#include "world/data/ChunkLoadRequest.h"
#include "world/data/QMWorldManager.h"
#include "world/objects/QMObjectManager.h"

#include <algorithm>
#include <cstdlib>

WorldChunkManager::~WorldChunkManager() = default;

bool WorldChunkManager::Init()
{
    FileLogPrintf(FileLogLevel::Info, "WorldChunkManager Init:");
    for (size_t i = 0; i < kBufferCount; ++i)
        m_pool.push_back(std::make_unique<WorldChunk>());
    return true;
}

bool WorldChunkManager::Shutdown()
{
    FileLogPrintf(FileLogLevel::Info, "WorldChunkManager Shutdown:\n");
    for (auto& chunk : m_pool)
    {
        chunk->lock.lock();
        chunk->lock.unlock();
    }
    m_pool.clear();
    std::lock_guard<std::mutex> guard(m_requestLock);
    m_requestList.clear();
    return true;
}

WorldChunk* WorldChunkManager::FindChunk(uint32_t key, ChunkLockToken& token)
{
    for (auto& chunk : m_pool)
    {
        if (chunk->key.load() != key)
            continue;
        token.Lock(chunk->lock, token.IsExclusive());
        // The buffer may have been taken over for another chunk while this thread waited.
        if (chunk->key.load() == key)
            return chunk.get();
        token.Release();
    }
    return nullptr;
}

bool WorldChunkManager::IsChunkLoaded(uint32_t key) const
{
    for (const auto& chunk : m_pool)
    {
        if (chunk->key.load() == key)
            return chunk->ready.load();
    }
    return false;
}

WorldChunk* WorldChunkManager::PickVictim(int32_t px, int32_t py, int32_t facet) const
{
    std::vector<WorldChunk*> order;
    for (const auto& chunk : m_pool)
        order.push_back(chunk.get());
    auto before = [&](const WorldChunk* a, const WorldChunk* b)
    {
        const uint32_t keyA = a->key.load();
        const uint32_t keyB = b->key.load();
        if (keyA != keyB && (keyA == kNoChunk || keyB == kNoChunk))
            return keyA == kNoChunk;
        if (a->facet != b->facet)
        {
            if (a->facet != facet && b->facet != facet)
                return a->facet < b->facet;
            return a->facet != facet;
        }
        const int32_t distanceA = std::abs(a->centreX - px) + std::abs(a->centreY - py);
        const int32_t distanceB = std::abs(b->centreX - px) + std::abs(b->centreY - py);
        if (distanceA != distanceB)
            return distanceA > distanceB;
        return a > b;
    };
    return *std::min_element(order.begin(), order.end(), before);
}

WorldChunk* WorldChunkManager::AcquireChunk(uint32_t key, ChunkLockToken& token)
{
    if (WorldChunk* found = FindChunk(key, token))
        return found;
    std::lock_guard<std::mutex> guard(m_removeLock);
    // Another thread may have taken a buffer for the key while this one waited.
    for (auto& chunk : m_pool)
    {
        if (chunk->key.load() == key)
        {
            token.Lock(chunk->lock, true);
            return chunk.get();
        }
    }
    int32_t px = 0;
    int32_t py = 0;
    m_world.GetPlayerCell(px, py);
    WorldChunk* victim = PickVictim(px, py, m_world.GetFacet());
    token.Lock(victim->lock, true);
    m_world.RemoveChunkNodes(victim->key.load());
    int32_t facet = 0;
    int32_t cornerX = 0;
    int32_t cornerY = 0;
    UnpackChunkKey(key, facet, cornerX, cornerY);
    victim->ready.store(false);
    victim->facet = facet;
    victim->centreX = cornerX + kChunkSize / 2;
    victim->centreY = cornerY + kChunkSize / 2;
    victim->key.store(key);
    return victim;
}

void WorldChunkManager::RemoveChunk(uint32_t key)
{
    for (auto& chunk : m_pool)
    {
        if (chunk->key.load() != key)
            continue;
        std::unique_lock<std::shared_mutex> guard(chunk->lock);
        if (chunk->key.load() == key)
        {
            chunk->key.store(kNoChunk);
            chunk->dirty.store(false);
        }
    }
}

bool WorldChunkManager::AddRequest(uint32_t key)
{
    std::lock_guard<std::mutex> guard(m_requestLock);
    if (std::find(m_requestList.begin(), m_requestList.end(), key) != m_requestList.end())
        return true;
    m_requestList.push_back(key);
    return false;
}

void WorldChunkManager::ForgetRequest(uint32_t key)
{
    std::lock_guard<std::mutex> guard(m_requestLock);
    m_requestList.remove(key);
}

bool WorldChunkManager::IsRequested(uint32_t key)
{
    std::lock_guard<std::mutex> guard(m_requestLock);
    return std::find(m_requestList.begin(), m_requestList.end(), key) != m_requestList.end();
}

void WorldChunkManager::RequestChunk(uint32_t key)
{
    for (auto& chunk : m_pool)
    {
        if (chunk->key.load() == key)
        {
            if (chunk->ready.load())
                return;
            break;
        }
    }
    if (AddRequest(key))
        return;

    std::vector<QMObjectPtr> removed;
    {
        ChunkLockToken token(true);
        WorldChunk* chunk = AcquireChunk(key, token);
        // Emptied under the writer lock: a static build of the old chunk may still read the cells.
        chunk->terrainTypes.clear();
        for (WorldCell& cell : chunk->cells)
        {
            removed.insert(removed.end(), cell.statics.begin(), cell.statics.end());
            cell.statics.clear();
        }
    }
    if (!removed.empty())
    {
        if (QMObjectManager* objects = GetObjectManager())
        {
            objects->RemoveObjects(removed);
            for (const QMObjectPtr& object : removed)
                objects->DetachObject(object);
        }
    }
    removed.clear();

    const int32_t distance = m_world.GetChunkDistance(key);
    auto* request = new ChunkLoadRequest(key, *this, 255 - distance);
    request->SetCompletionCallback(new JobRequest::CompletionDeleter());
    request->Submit();
}

void WorldChunkManager::MarkChunkDirty(uint32_t key, ChunkLockToken& token)
{
    for (auto& chunk : m_pool)
    {
        if (chunk->key.load() == key)
        {
            token.Lock(chunk->lock, token.IsExclusive());
            chunk->dirty.store(true);
        }
    }
}

void WorldChunkManager::BuildDirtyChunks()
{
    for (auto& chunk : m_pool)
    {
        if (chunk->dirty.load() && chunk->ready.load())
        {
            m_world.StartTerrainBuild(chunk->key.load());
            chunk->dirty.store(false);
        }
    }
}

void WorldChunkManager::ClearFacetChunks(int32_t facet)
{
    std::vector<uint32_t> keys;
    {
        std::lock_guard<std::mutex> guard(m_removeLock);
        for (auto& chunk : m_pool)
        {
            const uint32_t key = chunk->key.load();
            if (chunk->facet == facet && chunk->ready.load() && key != kNoChunk)
                keys.push_back(key);
        }
    }
    for (uint32_t key : keys)
    {
        m_world.RemoveChunkNodes(key);
        m_world.DiscardStaticDrawList(key);
        RemoveChunk(key);
    }
}

void WorldChunkManager::InsertIntoCell(uint32_t key, ChunkLockToken& token, int32_t x, int32_t y,
                                       const QMObjectPtr& object)
{
    WorldChunk* chunk = FindChunk(key, token);
    if (chunk == nullptr)
    {
        token.MakeExclusive();
        chunk = FindChunk(key, token);
    }
    if (chunk == nullptr || !chunk->ready.load() || chunk->key.load() != key)
        return;
    token.Lock(chunk->lock, true);
    InsertSortedByDrawOrder(chunk->CellAt(x, y).statics, object);
}

void WorldChunkManager::AbandonLoad(uint32_t key)
{
    {
        std::lock_guard<std::mutex> guard(m_removeLock);
        for (auto& chunk : m_pool)
        {
            if (chunk->key.load() != key)
                continue;
            std::unique_lock<std::shared_mutex> lock(chunk->lock);
            if (chunk->key.load() == key && !chunk->ready.load())
            {
                chunk->key.store(kNoChunk);
                chunk->dirty.store(false);
            }
        }
    }
    ForgetRequest(key);
}
