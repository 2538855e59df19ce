// Loading a chunk on a job thread. Every early end gives the buffer back and forgets the key,
// so that the chunk can be requested again later (a player crossing back into a region, data
// arriving with a patch).
#include "world/data/ChunkLoadRequest.h"

#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "files/assets/QMResourceRequest.h"
#include "files/gamedata/GameData.h"
#include "world/data/QMSectorClientInstance.h"
#include "world/data/QMWorldManager.h"
#include "world/data/WorldChunkManager.h"
#include "world/data/WorldDataServices.h"
#include "world/definitions/QMTerrainDefinitionBase.h"
#include "world/objects/QMObjectManager.h"

#include <algorithm>
#include <mutex>

namespace
{
// Guards the client object id counter together with the creation of the object.
std::mutex g_staticIdLock;

std::shared_ptr<QMSectorClientInstance> GetSectorInstance(int32_t sector, int32_t facet)
{
    AssetManager* const assets = GetAssetManager();
    if (assets == nullptr)
        return nullptr;
    auto request = std::make_shared<ResourceRequest>();
    request->AddKey(
        AssetKey::Make((static_cast<uint32_t>(sector) << 6) | (static_cast<uint32_t>(facet) & 0x3F),
                       kResourceSectorTerrainStatic));
    assets->FulfillRequests(request);
    const auto& results = request->GetResults();
    if (results.empty() || results.front().status != 0)
        return nullptr;
    return std::dynamic_pointer_cast<QMSectorClientInstance>(results.front().asset);
}

struct LegacyTerrain
{
    bool found = false;
    uint32_t type = 0;
    uint32_t variant = 0;
};

LegacyTerrain LookupLegacyTerrain(uint32_t tileId)
{
    LegacyTerrain result;
    if (const LegacyTerrainRecord* row = FindLegacyTerrainRecord(tileId))
    {
        result.found = true;
        result.type = static_cast<uint32_t>(row->value1);
        result.variant = static_cast<uint32_t>(row->value2);
    }
    return result;
}

uint64_t TerrainTileFlags(uint32_t terrainType, uint32_t variant)
{
    const auto definition = std::dynamic_pointer_cast<QMTerrainDefinitionBase>(
        QMResourceRequest::GetTerrainDefinition(terrainType));
    if (definition == nullptr)
        return 0;
    const QMTerrainVariant* found = definition->FindVariant(variant);
    return found != nullptr ? found->tileFlags : 0;
}
} // namespace

ChunkLoadRequest::ChunkLoadRequest(uint32_t key, WorldChunkManager& store, int32_t priority)
    : JobRequest(WorldChunkManager::kLoadJobType, priority, kGeneral), m_key(key), m_store(store)
{
}

int ChunkLoadRequest::OnComplete()
{
    Run();
    return JobRequest::OnComplete();
}

void ChunkLoadRequest::Run()
{
    QMWorldManager& world = m_store.GetWorld();
    WorldDataServices& services = GetService<WorldDataServices>();
    int32_t facet = 0;
    int32_t cornerX = 0;
    int32_t cornerY = 0;
    UnpackChunkKey(m_key, facet, cornerX, cornerY);
    int32_t offX = 0;
    int32_t offY = 0;
    const int32_t sectorNumber = GetSectorNumber(facet, cornerX, cornerY, offX, offY);

    int32_t playerX = 0;
    int32_t playerY = 0;
    world.GetPlayerCell(playerX, playerY);
    if (!IsInPlayerRegion(facet, cornerX, playerX))
    {
        m_store.AbandonLoad(m_key);
        return;
    }
    const std::shared_ptr<QMSectorClientInstance> sector = GetSectorInstance(sectorNumber, facet);
    if (sector == nullptr || sector->GetSectorId() != sectorNumber || sector->GetFacet() != facet)
    {
        m_store.AbandonLoad(m_key);
        return;
    }

    ChunkLockToken token(true);
    WorldChunk* chunk = m_store.AcquireChunk(m_key, token);
    if (chunk->ready.load())
    {
        m_store.ForgetRequest(m_key);
        return;
    }

    QMObjectManager* const objects = GetObjectManager();
    for (int32_t y = cornerY; y < cornerY + kChunkSize; ++y)
    {
        for (int32_t x = cornerX; x < cornerX + kChunkSize; ++x)
        {
            const int32_t sx = offX + (x - cornerX);
            const int32_t sy = offY + (y - cornerY);
            WorldCell& cell = chunk->cells[static_cast<size_t>((y - cornerY) * kChunkSize + (x - cornerX))];
            const QMSectorClientInstanceSquare* square = sector->GetSquare(sx, sy);
            if (square != nullptr)
            {
                cell.z0 = square->GetZ();
                const uint32_t tile = static_cast<uint32_t>(square->GetTileId());
                const LegacyTerrain row = LookupLegacyTerrain(tile);
                cell.terrainType = services.SeasonalTerrainType(row.type, x, y, 0);
                cell.terrainVariant = services.SeasonalTerrainVariant(row.type, row.variant, x, y, 0);
                cell.terrainTileId = tile;
                cell.tileFlags = TerrainTileFlags(cell.terrainType, cell.terrainVariant);
                chunk->terrainTypes.push_back(services.SeasonalTerrainType(row.type & 0xFF, x, y, 0));
            }
            else
            {
                cell.z0 = cell.z1 = cell.z2 = cell.z3 = 0;
                cell.terrainType = 0;
                cell.terrainVariant = 0;
                cell.terrainTileId = 1;
                cell.tileFlags = 0;
                chunk->terrainTypes.push_back(0);
            }
            for (int32_t dy = -1; dy <= 1; ++dy)
            {
                for (int32_t dx = -1; dx <= 1; ++dx)
                {
                    const size_t i = static_cast<size_t>((dy + 1) * 3 + (dx + 1));
                    int8_t h = 0;
                    uint32_t t = 0;
                    sector->GetSquareData(sx + dx, sy + dy, h, t);
                    cell.neighbourZ[i] = h;
                    cell.neighbourTypes[i] =
                        services.SeasonalTerrainType(LookupLegacyTerrain(t).type, cornerX, cornerY, 0);
                }
            }
            cell.z1 = cell.neighbourZ[5];
            cell.z2 = cell.neighbourZ[8];
            cell.z3 = cell.neighbourZ[7];

            if (square == nullptr || objects == nullptr)
                continue;
            for (size_t s = 0; s < square->GetStaticCount(); ++s)
            {
                const auto& instance = square->GetStatic(s);
                const int32_t z = instance->GetZ();
                const uint32_t type = services.SeasonalStaticGraphic(instance->GetGraphic(), x, y, z);
                QMObjectPtr object;
                {
                    std::lock_guard<std::mutex> guard(g_staticIdLock);
                    const uint64_t id = QMObjectManager::MakeClientObjectId();
                    QMObjectCreateInfo info(static_cast<uint32_t>(id), static_cast<uint32_t>(id >> 32), type,
                                            true, instance->GetHue(), x, y, z, 8, true, false);
                    info.graphicsSteps[0] = 0;
                    object = objects->CreateOrReplace(info);
                }
                if (object != nullptr)
                    InsertSortedByDrawOrder(cell.statics, object);
            }
        }
    }
    std::sort(chunk->terrainTypes.begin(), chunk->terrainTypes.end());
    chunk->terrainTypes.erase(std::unique(chunk->terrainTypes.begin(), chunk->terrainTypes.end()),
                              chunk->terrainTypes.end());
    chunk->ready.store(true);
    m_store.ForgetRequest(m_key);
    m_store.MarkChunkDirty(m_key, token);
    int32_t dropX = 0;
    int32_t dropY = 0;
    int32_t dropZ = 0;
    const bool drop = FindDropHeight(*chunk, dropX, dropY, dropZ);
    token.Release();
    if (drop)
        world.SetDrop(dropX, dropY, dropZ);
    services.QueueLoadedChunk(m_key);
    if (objects != nullptr)
        objects->QueueChunkObjects(cornerX, cornerY);
    world.StartStaticBuild(m_key);
}

bool ChunkLoadRequest::FindDropHeight(WorldChunk& chunk, int32_t& x, int32_t& y, int32_t& z) const
{
    if (m_key != m_store.GetWorld().GetCentreChunkKey())
        return false;
    QMObjectManager* const objects = GetObjectManager();
    const QMObjectPtr player = objects != nullptr ? objects->GetPlayer() : nullptr;
    if (player == nullptr)
        return false;
    const QMCellPosition position = player->GetPosition();
    if (position.z != -128)
        return false;
    int32_t facet = 0;
    int32_t cornerX = 0;
    int32_t cornerY = 0;
    UnpackChunkKey(m_key, facet, cornerX, cornerY);
    if (position.x < cornerX || position.x >= cornerX + kChunkSize || position.y < cornerY ||
        position.y >= cornerY + kChunkSize)
        return false;
    WorldCell& cell =
        chunk.cells[static_cast<size_t>((position.y - cornerY) * kChunkSize + (position.x - cornerX))];
    int32_t h = cell.z0;
    for (const QMObjectPtr& object : cell.statics)
    {
        if (object->GetId() == player->GetId() || (object->GetFlags() & 0x600) == 0)
            continue;
        const int32_t top = object->GetPosition().z + object->GetHeight();
        if (top < h)
            h = top;
    }
    x = position.x;
    y = position.y;
    z = h;
    return true;
}
