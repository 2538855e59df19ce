// The chunk store: a fixed pool of fifteen chunk buffers, the keys whose loads are under way,
// the choice of the buffer to take over for a new chunk, and the start of chunk loads.
#pragma once

#include "world/data/WorldChunk.h"

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

class QMWorldManager;

class WorldChunkManager
{
public:
    static constexpr size_t kBufferCount = 15;
    static constexpr int32_t kLoadJobType = 11;
    static constexpr int32_t kBuildJobType = 12;

    explicit WorldChunkManager(QMWorldManager& world) : m_world(world) {}
    ~WorldChunkManager();
    WorldChunkManager(const WorldChunkManager&) = delete;
    WorldChunkManager& operator=(const WorldChunkManager&) = delete;

    bool Init();
    bool Shutdown();

    // The buffer holding key, locked through the token; null (nothing locked) when none does.
    WorldChunk* FindChunk(uint32_t key, ChunkLockToken& token);
    bool IsChunkLoaded(uint32_t key) const;
    // The buffer holding key, or a buffer taken over for it (the token must be exclusive).
    WorldChunk* AcquireChunk(uint32_t key, ChunkLockToken& token);
    void RemoveChunk(uint32_t key);
    // True when the key was already requested; otherwise records it.
    bool AddRequest(uint32_t key);
    void ForgetRequest(uint32_t key);
    bool IsRequested(uint32_t key);
    void RequestChunk(uint32_t key);
    void MarkChunkDirty(uint32_t key, ChunkLockToken& token);
    void BuildDirtyChunks();
    void ClearFacetChunks(int32_t facet);
    void InsertIntoCell(uint32_t key, ChunkLockToken& token, int32_t x, int32_t y, const QMObjectPtr& object);
    // A load that ended without loading gives its buffer back and forgets its key, so that the
    // chunk can be asked for again.
    void AbandonLoad(uint32_t key);

    // The victim ordering: empty buffers, then other facets, then the farthest from (px, py).
    WorldChunk* PickVictim(int32_t px, int32_t py, int32_t facet) const;
    const std::vector<std::unique_ptr<WorldChunk>>& GetPool() const { return m_pool; }
    QMWorldManager& GetWorld() { return m_world; }

private:
    QMWorldManager& m_world;
    std::vector<std::unique_ptr<WorldChunk>> m_pool;
    std::list<uint32_t> m_requestList;
    std::mutex m_requestLock;
    std::mutex m_removeLock;
};
