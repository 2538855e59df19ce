// The world manager: facet and centre, loading around the centre, the cell queries and the
// bookkeeping of the chunks' scene nodes.
#include "world/data/QMWorldManager.h"

#include "files/fs/FileLog.h"
#include "script/ScriptNumber.h"
#include "world/data/QMFacetDefinition.h"
#include "world/data/QMFacetDefinitionBinaryFactory.h"
#include "world/data/StaticChunkBuildRequest.h"
#include "world/data/TerrainChunkBuildRequest.h"
#include "world/data/WorldDataServices.h"
#include "world/objects/IQMRenderingServices.h"
#include "world/objects/QMObjectManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
QMWorldManager* g_worldManager = nullptr;

bool InsideFacet(int32_t x, int32_t y, int32_t facet)
{
    return x >= 0 && y >= 0 && IsValidFacet(facet) && x < kFacetTable[facet].width &&
           y < kFacetTable[facet].height;
}

void DetachFromLayer(int32_t layer, NiNode* node)
{
    IQMRenderingServices* rendering = ServiceSlot<IQMRenderingServices>::GetInstalled();
    if (rendering == nullptr || node == nullptr)
        return;
    rendering->LockLayerExclusive(layer);
    if (NiNode* root = rendering->GetLayerRoot(layer))
        root->DetachChild(node);
    rendering->UnlockLayer(layer);
}
} // namespace

QMWorldManager::QMWorldManager() : m_chunks(*this) {}

QMWorldManager::~QMWorldManager() = default;

bool QMWorldManager::Init()
{
    FileLogPrintf(FileLogLevel::Info, "WorldManager Init:");
    m_chunks.Init();
    m_houseContentsPending = true;
    GetService<WorldDataServices>().RegisterTerrainTypeFunction();
    return true;
}

bool QMWorldManager::Shutdown()
{
    FileLogPrintf(FileLogLevel::Info, "WorldManager Shutdown:\n");
    ClearChunks();
    m_chunks.Shutdown();
    return true;
}

bool QMWorldManager::Update()
{
    m_chunks.BuildDirtyChunks();
    WorldDataServices& services = GetService<WorldDataServices>();
    if (m_houseContentsPending)
    {
        // The setting as it stands now: several changes since the last update send one notice.
        services.SendGameMessage(
            BuildHouseContentsMessage(services.GetDisplayAllHouseContents() ? uint8_t{1} : uint8_t{0}));
        m_houseContentsPending = false;
    }
    bool drop = false;
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    {
        std::lock_guard<std::mutex> guard(m_dropLock);
        std::swap(drop, m_dropPending);
        x = m_dropX;
        y = m_dropY;
        z = m_dropZ;
    }
    if (drop)
        MovePlayerTo(x, y, z);
    return true;
}

void QMWorldManager::SetFacet(int32_t facet)
{
    if (facet == m_facet.load())
        return;
    WorldDataServices& services = GetService<WorldDataServices>();
    ClearChunks();
    services.WaitForMultiBuilderIdle();
    m_facet.store(facet);
    services.SetCursorOnFacet0(facet == 0);
    if (QMObjectManager* objects = GetObjectManager())
    {
        if (const QMObjectPtr player = objects->GetPlayer())
            player->SetFacet(static_cast<uint8_t>(facet));
    }
    services.DispatchFacetChange(facet);
    services.UpdateWaypointVisibility();
    const LastLocationRecord stored = SetLastFacet(facet);
    services.LastLocationStored(stored.x, stored.y, stored.z, stored.facet);
}

void QMWorldManager::SetCenter(int32_t x, int32_t y)
{
    const int32_t facet = m_facet.load();
    const uint32_t key = MakeChunkKey(x, y, facet);
    if (x == m_centreX.load() && y == m_centreY.load() && key == m_centreChunkKey.load())
        return;
    m_centreX.store(x);
    m_centreY.store(y);
    if (InsideFacet(x, y, facet) && key != m_centreChunkKey.load())
    {
        m_centreChunkKey.store(key);
        LoadAround();
    }
    WorldDataServices& services = GetService<WorldDataServices>();
    services.CloseDistantContainers();
    services.UpdatePlayerLocationMiniModel();
    services.DispatchEvent(kCentreMovedEvent);
    if (QMObjectManager* objects = GetObjectManager())
    {
        if (const QMObjectPtr player = objects->GetPlayer())
        {
            const LastLocationRecord stored = SetLastLocation(x, y, player->GetPosition().z);
            services.LastLocationStored(stored.x, stored.y, stored.z, stored.facet);
        }
    }
}

void QMWorldManager::LoadAround()
{
    const int32_t facet = m_facet.load();
    m_chunks.RequestChunk(m_centreChunkKey.load());
    for (int32_t dx = -kChunkSize; dx <= kChunkSize; dx += kChunkSize)
    {
        for (int32_t dy = -kChunkSize; dy <= kChunkSize; dy += kChunkSize)
        {
            if (dx == 0 && dy == 0)
                continue;
            const int32_t x = m_centreX.load() + dx;
            const int32_t y = m_centreY.load() + dy;
            if (InsideFacet(x, y, facet))
                m_chunks.RequestChunk(MakeChunkKey(x, y, facet));
        }
    }
}

bool QMWorldManager::ClearChunks()
{
    m_centreChunkKey.store(kNoChunk);
    m_chunks.ClearFacetChunks(m_facet.load());
    std::lock_guard<std::mutex> guard(m_worldLock);
    m_terrainNodes.clear();
    m_pickNodes.clear();
    return true;
}

void QMWorldManager::MovePlayerTo(int32_t x, int32_t y, int32_t z)
{
    QMObjectManager* objects = GetObjectManager();
    const QMObjectPtr player = objects != nullptr ? objects->GetPlayer() : nullptr;
    if (player == nullptr)
        return;
    player->SetPosition(QMCellPosition{x, y, z});
    objects->MoveInGrid(player);
    SetCenter(x, y);
}

void QMWorldManager::GetPlayerCell(int32_t& x, int32_t& y) const
{
    x = m_centreX.load();
    y = m_centreY.load();
    if (QMObjectManager* objects = GetObjectManager())
    {
        if (const QMObjectPtr player = objects->GetPlayer())
        {
            const QMCellPosition position = player->GetPosition();
            x = position.x;
            y = position.y;
        }
    }
}

int32_t QMWorldManager::GetChunkDistance(uint32_t key) const
{
    int32_t px = 0;
    int32_t py = 0;
    GetPlayerCell(px, py);
    return GetChunkJobPriority(key, true, px, py);
}

template <typename Read> bool QMWorldManager::ReadCell(int32_t x, int32_t y, Read&& read)
{
    const int32_t facet = m_facet.load();
    if (facet == -1 || static_cast<uint32_t>(x) > kMaxCellCoordinate ||
        static_cast<uint32_t>(y) > kMaxCellCoordinate)
        return false;
    const uint32_t key = MakeChunkKey(x, y, facet);
    if (!m_chunks.IsChunkLoaded(key))
        return false;
    ChunkLockToken token(false);
    WorldChunk* chunk = m_chunks.FindChunk(key, token);
    if (chunk == nullptr || !chunk->ready.load())
        return false;
    read(chunk->CellAt(x, y));
    return true;
}

int32_t QMWorldManager::GetTerrainZ(int32_t x, int32_t y)
{
    int32_t z = kNoHeight;
    ReadCell(x, y, [&](const WorldCell& cell) { z = cell.z0; });
    return z;
}

int32_t QMWorldManager::GetTerrainAverageZ(int32_t x, int32_t y)
{
    int32_t z = kNoHeight;
    ReadCell(x, y,
             [&](const WorldCell& cell)
             {
                 if (std::abs(cell.z3 - cell.z1) < std::abs(cell.z0 - cell.z2))
                     z = (cell.z1 + cell.z3) >> 1;
                 else
                     z = (cell.z0 + cell.z2) >> 1;
             });
    return z;
}

int32_t QMWorldManager::GetTerrainMinZ(int32_t x, int32_t y)
{
    int32_t z = kNoHeight;
    ReadCell(x, y, [&](const WorldCell& cell) { z = std::min({cell.z0, cell.z1, cell.z2, cell.z3}); });
    return z;
}

int32_t QMWorldManager::GetTerrainMaxZ(int32_t x, int32_t y)
{
    int32_t z = kNoHeight;
    ReadCell(x, y, [&](const WorldCell& cell) { z = std::max({cell.z0, cell.z1, cell.z2, cell.z3}); });
    return z;
}

uint64_t QMWorldManager::GetCellTileFlags(int32_t x, int32_t y)
{
    uint64_t flags = 0;
    ReadCell(x, y, [&](const WorldCell& cell) { flags = cell.tileFlags; });
    return flags;
}

uint32_t QMWorldManager::GetTerrainType(int32_t x, int32_t y)
{
    uint32_t type = 0;
    ReadCell(x, y, [&](const WorldCell& cell) { type = cell.terrainType; });
    return type;
}

bool QMWorldManager::GetTileContents(int32_t x, int32_t y, std::vector<QMObjectPtr>& list)
{
    std::vector<QMObjectPtr> statics;
    if (!ReadCell(x, y,
                  [&](const WorldCell& cell) { statics.assign(cell.statics.begin(), cell.statics.end()); }))
        return false;
    list = std::move(statics);
    if (QMObjectManager* objects = GetObjectManager())
    {
        std::vector<QMObjectPtr> dynamic;
        objects->GetObjectsAt(x, y, dynamic);
        list.insert(list.end(), dynamic.begin(), dynamic.end());
    }
    GetService<WorldDataServices>().CollectMultiObjectsAt(x, y, list);
    return true;
}

int32_t QMWorldManager::GetSurfaceZ(int32_t x, int32_t y, int32_t limitZ)
{
    int32_t result = std::min(GetTerrainAverageZ(x, y), limitZ);
    std::vector<QMObjectPtr> contents;
    GetTileContents(x, y, contents);
    for (const QMObjectPtr& object : contents)
    {
        if (!object->HasFlagBit9() && !object->HasFlagBit10())
            continue;
        const int32_t top = object->GetPosition().z + object->GetHeight();
        if (top > result && top <= limitZ + 4)
            result = top;
    }
    return result;
}

bool QMWorldManager::HasLineOfSight(int32_t x0, int32_t y0, int32_t z0, int32_t x1, int32_t y1, int32_t z1)
{
    if (x0 == x1 && y0 == y1 && z0 == z1)
        return true;
    const int64_t n = std::max(std::abs(int64_t{x1} - x0), std::abs(int64_t{y1} - y0));
    if (n <= 1)
        return true;
    // 16.16 fixed point in 64 bits: far or negative points cannot overflow.
    const int64_t dx = (int64_t{x1} - x0) * 65536 / n;
    const int64_t dy = (int64_t{y1} - y0) * 65536 / n;
    const int64_t dz = (int64_t{z1} - z0) * 65536 / n;
    int64_t px = int64_t{x0} * 65536;
    int64_t py = int64_t{y0} * 65536;
    int64_t pz = int64_t{z0} * 65536;
    std::vector<QMObjectPtr> contents;
    for (int64_t i = 1; i < n; ++i)
    {
        px += dx;
        py += dy;
        pz += dz;
        const auto h = static_cast<int32_t>(pz >> 16);
        contents.clear();
        if (!GetTileContents(static_cast<int32_t>(px >> 16), static_cast<int32_t>(py >> 16), contents))
            continue;
        for (const QMObjectPtr& object : contents)
        {
            const int32_t bottom = object->GetPosition().z;
            if ((object->GetFlags() & 0x40) != 0 && bottom <= h && h < bottom + object->GetHeight())
                return false;
        }
    }
    return true;
}

void QMWorldManager::AddObjectToCell(uint32_t key, int32_t x, int32_t y, ChunkLockToken& token,
                                     const QMObjectPtr& object)
{
    m_chunks.InsertIntoCell(key, token, x, y, object);
}

bool QMWorldManager::GetFacetSize(int32_t facet, uint32_t& width, uint32_t& height)
{
    const std::shared_ptr<QMFacetDefinition> definition = GetFacetDefinition(static_cast<uint32_t>(facet));
    if (definition == nullptr)
        return false;
    width = definition->GetWidth();
    height = definition->GetHeight();
    return true;
}

void QMWorldManager::StartTerrainBuild(uint32_t key)
{
    RemoveChunkNodes(key);
    {
        // Checked before the world lock: chunk locks come first in the lock order.
        ChunkLockToken token(false);
        WorldChunk* chunk = m_chunks.FindChunk(key, token);
        if (chunk == nullptr || !chunk->ready.load() || chunk->terrainTypes.empty())
            return;
    }
    std::lock_guard<std::mutex> guard(m_worldLock);
    m_terrainNodes.erase(key);
    auto* request = new TerrainChunkBuildRequest(key, *this, 255 - GetChunkDistance(key));
    request->SetCompletionCallback(new JobRequest::CompletionDeleter());
    request->Submit();
}

void QMWorldManager::RemoveChunkNodes(uint32_t key)
{
    std::lock_guard<std::mutex> guard(m_worldLock);
    auto terrain = m_terrainNodes.find(key);
    if (terrain == m_terrainNodes.end())
        return;
    DetachFromLayer(kSceneLayerTerrain, terrain->second);
    auto pick = m_pickNodes.find(key);
    if (pick != m_pickNodes.end())
        DetachFromLayer(kSceneLayerPick, pick->second);
    m_terrainNodes.erase(key);
    m_pickNodes.erase(key);
}

void QMWorldManager::StoreChunkNodes(uint32_t key, NiNode* terrainNode, NiNode* pickNode)
{
    std::lock_guard<std::mutex> guard(m_worldLock);
    m_terrainNodes[key] = terrainNode;
    m_pickNodes[key] = pickNode;
}

void QMWorldManager::StartStaticBuild(uint32_t key)
{
    auto* request = new StaticChunkBuildRequest(key, *this, 255 - GetChunkDistance(key));
    request->SetCompletionCallback(new StaticChunkBuildRequest::StaticChunkBuildDeleter(key, *this));
    request->Submit();
}

void QMWorldManager::DiscardStaticDrawList(uint32_t key)
{
    GetService<WorldDataServices>().DiscardStaticDrawList(key);
}

void QMWorldManager::AttachPickNode(NiNode* node)
{
    IQMRenderingServices* rendering = ServiceSlot<IQMRenderingServices>::GetInstalled();
    if (rendering == nullptr || node == nullptr)
        return;
    rendering->LockLayerExclusive(kSceneLayerPick);
    if (NiNode* root = rendering->GetLayerRoot(kSceneLayerPick))
    {
        root->AttachChild(node);
        // The layer's bound must take the new cells in, or picking passes them by.
        node->Update(0.0f, true);
    }
    rendering->UnlockLayer(kSceneLayerPick);
}

void QMWorldManager::SetDrop(int32_t x, int32_t y, int32_t z)
{
    std::lock_guard<std::mutex> guard(m_dropLock);
    m_dropPending = true;
    m_dropX = x;
    m_dropY = y;
    m_dropZ = z;
}

size_t QMWorldManager::GetTerrainNodeCount()
{
    std::lock_guard<std::mutex> guard(m_worldLock);
    return m_terrainNodes.size();
}

QMWorldManager* CreateWorldManager()
{
    if (g_worldManager == nullptr)
    {
        g_worldManager = new QMWorldManager();
        g_worldManager->Init();
    }
    return g_worldManager;
}

QMWorldManager* GetWorldManager()
{
    return g_worldManager;
}

void DestroyWorldManager()
{
    if (g_worldManager == nullptr)
        return;
    g_worldManager->Shutdown();
    delete g_worldManager;
    g_worldManager = nullptr;
}

bool LuaGetTerrainType(double x, double y, uint32_t& type)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    QMWorldManager* world = GetWorldManager();
    const int32_t cellX = ScriptNumberClamped<int32_t>(x);
    const int32_t cellY = ScriptNumberClamped<int32_t>(y);
    type = world != nullptr ? world->GetTerrainType(cellX, cellY) : 0;
    return true;
}

void ShutDownWorldManager()
{
    if (QMWorldManager* const world = GetWorldManager())
    {
        world->Shutdown();
        DestroyWorldManager();
    }
}
