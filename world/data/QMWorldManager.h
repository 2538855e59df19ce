// The client's handle on the static world around the player: the current facet and centre
// cell, the chunks loaded around that centre, and the terrain and tile queries of the cells.
// One process-wide instance, created at login and deleted when the play state is left.
#pragma once

#include "engine/core/NiNode.h"
#include "engine/core/NiPointer.h"
#include "world/data/HouseContentsMessage.h"
#include "world/data/WorldChunkManager.h"
#include "world/objects/IQMObject.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class QMWorldManager
{
public:
    static constexpr int32_t kNoHeight = -128;
    static constexpr uint32_t kCentreMovedEvent = 0x20020;

    QMWorldManager();
    ~QMWorldManager();
    QMWorldManager(const QMWorldManager&) = delete;
    QMWorldManager& operator=(const QMWorldManager&) = delete;

    bool Init();
    bool Shutdown();
    bool Update();
    void SetFacet(int32_t facet);
    void SetCenter(int32_t x, int32_t y);
    bool ClearChunks();
    void MovePlayerTo(int32_t x, int32_t y, int32_t z);
    void SetHouseContentsPending() { m_houseContentsPending = true; }

    int32_t GetFacet() const { return m_facet.load(); }
    int32_t GetCentreX() const { return m_centreX.load(); }
    int32_t GetCentreY() const { return m_centreY.load(); }
    uint32_t GetCentreChunkKey() const { return m_centreChunkKey.load(); }
    // The player's cell, or the centre when there is no player.
    void GetPlayerCell(int32_t& x, int32_t& y) const;
    int32_t GetChunkDistance(uint32_t key) const;
    WorldChunkManager& GetChunks() { return m_chunks; }

    // Cell queries: -128 (heights) or 0 when the cell is not loaded.
    int32_t GetTerrainZ(int32_t x, int32_t y);
    int32_t GetTerrainAverageZ(int32_t x, int32_t y);
    int32_t GetTerrainMinZ(int32_t x, int32_t y);
    int32_t GetTerrainMaxZ(int32_t x, int32_t y);
    uint64_t GetCellTileFlags(int32_t x, int32_t y);
    uint32_t GetTerrainType(int32_t x, int32_t y);
    bool GetTileContents(int32_t x, int32_t y, std::vector<QMObjectPtr>& list);
    int32_t GetSurfaceZ(int32_t x, int32_t y, int32_t limitZ);
    bool HasLineOfSight(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1);
    bool IsChunkReady(uint32_t key) const { return m_chunks.IsChunkLoaded(key); }
    void AddObjectToCell(uint32_t key, int32_t x, int32_t y, ChunkLockToken& token,
                         const QMObjectPtr& object);
    bool GetFacetSize(int32_t facet, uint32_t& width, uint32_t& height);

    // The chunk jobs' side.
    void StartTerrainBuild(uint32_t key);
    void RemoveChunkNodes(uint32_t key);
    void StoreChunkNodes(uint32_t key, NiNode* terrainNode, NiNode* pickNode);
    void StartStaticBuild(uint32_t key);
    void DiscardStaticDrawList(uint32_t key);
    void AttachPickNode(NiNode* node);
    // Written by a load job that found the player without a height; read by the next update.
    void SetDrop(int32_t x, int32_t y, int32_t z);
    size_t GetTerrainNodeCount();

private:
    // The cell of a loaded chunk, read under the chunk's shared lock; false when unavailable.
    template <typename Read> bool ReadCell(int32_t x, int32_t y, Read&& read);
    void LoadAround();

    std::atomic<int32_t> m_centreX{0};
    std::atomic<int32_t> m_centreY{0};
    std::atomic<int32_t> m_facet{-1};
    std::atomic<uint32_t> m_centreChunkKey{kNoChunk};
    std::mutex m_dropLock;
    bool m_dropPending = false;
    int32_t m_dropX = 0;
    int32_t m_dropY = 0;
    int32_t m_dropZ = 0;
    bool m_houseContentsPending = false;
    WorldChunkManager m_chunks;
    std::map<uint32_t, NiPointer<NiNode>> m_terrainNodes;
    std::map<uint32_t, NiPointer<NiNode>> m_pickNodes;
    std::mutex m_worldLock;
};

// Create-if-absent (running Init for a new manager), lookup and deletion after Shutdown.
QMWorldManager* CreateWorldManager();
QMWorldManager* GetWorldManager();
void DestroyWorldManager();
// "WorldManager Shutdown:\n", chunks cleared, chunk manager shut down, manager deleted; nothing
// without a manager.
void ShutDownWorldManager();

// The script function: the terrain type of the cell at two truncated numbers; no value when the
// parameters cannot be read.
bool LuaGetTerrainType(double x, double y, uint32_t& type);
