// The world side's default: the world manager and the object manager themselves.
#include "render/world/WorldViewerServices.h"

#include "game/handlers/MultiPreview.h"
#include "world/data/QMWorldManager.h"
#include "world/data/WorldCoordinates.h"
#include "world/objects/ObjectServices.h"
#include "world/objects/QMObjectManager.h"

std::shared_ptr<IQMObject> IWorldViewerWorld::GetPlayer()
{
    return GetWorldPlayer();
}

bool IWorldViewerWorld::IsPlayerChunkLoaded(int32_t x, int32_t y)
{
    const QMWorldManager* const world = GetWorldManager();
    if (world == nullptr || world->GetCentreChunkKey() == kNoChunk)
    {
        return false;
    }
    return world->IsChunkReady(MakeChunkKey(x, y, world->GetFacet()));
}

int32_t IWorldViewerWorld::GetTerrainAverageZ(int32_t x, int32_t y)
{
    QMWorldManager* const world = GetWorldManager();
    return world != nullptr ? world->GetTerrainAverageZ(x, y) : QMWorldManager::kNoHeight;
}

void IWorldViewerWorld::UnloadFacetChunks(int32_t /*facet*/)
{
    // The world manager unloads the old facet's chunks itself when it changes facet, before it
    // raises the event.
}

bool IWorldViewerWorld::HasObjectManager()
{
    return GetObjectManager() != nullptr;
}

int32_t IWorldViewerWorld::GetTerrainZ(int32_t x, int32_t y)
{
    QMWorldManager* const world = GetWorldManager();
    return world != nullptr ? world->GetTerrainZ(x, y) : QMWorldManager::kNoHeight;
}

int32_t IWorldViewerWorld::GetStandingHeight(int32_t x, int32_t y, int32_t z)
{
    QMWorldManager* const world = GetWorldManager();
    return world != nullptr ? world->GetSurfaceZ(x, y, z) : z;
}

bool IWorldViewerWorld::GetTileContents(int32_t x, int32_t y, std::vector<std::shared_ptr<IQMObject>>& list)
{
    QMWorldManager* const world = GetWorldManager();
    return world != nullptr && world->GetTileContents(x, y, list);
}

bool IWorldViewerWorld::IsHouseCustomising()
{
    IHousingAccess* const housing = ServiceSlot<IHousingAccess>::GetInstalled();
    return housing != nullptr && housing->IsCustomizing();
}

void IWorldViewerWorld::MoveMultiPreview(int32_t x, int32_t y, int32_t z)
{
    GetMultiPreview().MoveTo(x, y, z);
}

void IWorldViewerWorld::ClearMultiPreview()
{
    ::ClearMultiPreview();
}
