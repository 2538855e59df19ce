// One of the chunk store's buffers: the 1024 cells of a 32 x 32 chunk with their heights,
// terrain, neighbourhoods and statics, its state flags and its reader/writer lock; and the lock
// token through which every chunk read and write takes that lock.
#pragma once

#include "world/data/WorldCoordinates.h"
#include "world/objects/IQMObject.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <list>
#include <shared_mutex>
#include <vector>

struct WorldCell
{
    // Ordered by ascending draw-order key; equal keys keep their insertion order.
    std::list<QMObjectPtr> statics;
    int8_t z0 = 0;
    int8_t z1 = 0;
    int8_t z2 = 0;
    int8_t z3 = 0;
    uint64_t tileFlags = 0;
    uint32_t terrainType = 0;
    uint32_t terrainVariant = 0;
    uint32_t terrainTileId = 0;
    std::array<uint32_t, 9> neighbourTypes{};
    std::array<int8_t, 9> neighbourZ{};
};

struct WorldChunk
{
    WorldChunk() : cells(kChunkCells) {}

    WorldCell& CellAt(int32_t x, int32_t y)
    {
        int32_t facetUnused = 0;
        int32_t cornerX = 0;
        int32_t cornerY = 0;
        UnpackChunkKey(key.load(), facetUnused, cornerX, cornerY);
        return cells[static_cast<size_t>((y - cornerY) * kChunkSize + (x - cornerX))];
    }

    std::atomic<uint32_t> key{kNoChunk};
    std::vector<WorldCell> cells;
    std::vector<uint32_t> terrainTypes;
    // Read without the lock by the per-frame passes, so atomic.
    std::atomic<bool> ready{true};
    std::atomic<bool> dirty{false};
    int32_t centreX = 0;
    int32_t centreY = 0;
    int32_t facet = 0;
    std::shared_mutex lock;
};

// A held chunk lock, released when the token is released or destroyed.
class ChunkLockToken
{
public:
    explicit ChunkLockToken(bool exclusive = false) : m_exclusive(exclusive) {}
    ~ChunkLockToken() { Release(); }
    ChunkLockToken(const ChunkLockToken&) = delete;
    ChunkLockToken& operator=(const ChunkLockToken&) = delete;

    void Release();
    bool IsExclusive() const { return m_exclusive; }
    void MakeExclusive() { m_exclusive = true; }
    bool Holds() const { return m_held != nullptr; }

    // Takes the lock for the token: a token holding nothing locks (exclusive when asked or when
    // it is already exclusive); a shared token asked for exclusive access unlocks and locks
    // again for writing, so the caller must check what it read before the upgrade.
    void Lock(std::shared_mutex& lock, bool exclusive);

private:
    bool m_exclusive;
    std::shared_mutex* m_held = nullptr;
    bool m_heldExclusive = false;
};

// Inserts before the first object whose draw-order key is greater.
void InsertSortedByDrawOrder(std::list<QMObjectPtr>& statics, const QMObjectPtr& object);
