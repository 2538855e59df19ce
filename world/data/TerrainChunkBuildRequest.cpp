// Building the terrain of a chunk on a job thread; a chunk evicted meanwhile builds nothing.
#include "world/data/TerrainChunkBuildRequest.h"

#include "engine/core/NiNode.h"
#include "engine/core/NiPointer.h"
#include "world/data/QMWorldManager.h"
#include "world/data/WorldChunkManager.h"
#include "world/data/WorldDataServices.h"
#include "world/objects/IQMRenderingServices.h"

TerrainChunkBuildRequest::TerrainChunkBuildRequest(uint32_t key, QMWorldManager& world, int32_t priority)
    : JobRequest(WorldChunkManager::kBuildJobType, priority, kGeneral), m_key(key), m_world(world)
{
}

int TerrainChunkBuildRequest::OnComplete()
{
    NiPointer<NiNode> terrainRoot = new NiNode();
    NiPointer<NiNode> pickRoot = new NiNode();
    ChunkLockToken token(false);
    WorldChunk* chunk = m_world.GetChunks().FindChunk(m_key, token);
    if (chunk != nullptr && chunk->ready.load())
    {
        int32_t facet = 0;
        int32_t cornerX = 0;
        int32_t cornerY = 0;
        UnpackChunkKey(m_key, facet, cornerX, cornerY);
        GetService<WorldDataServices>().BuildTerrainGeometry(cornerX, cornerY, *chunk, pickRoot, terrainRoot);
        token.Release();
        if (IQMRenderingServices* rendering = ServiceSlot<IQMRenderingServices>::GetInstalled())
        {
            rendering->LockLayerExclusive(kSceneLayerTerrain);
            if (NiNode* root = rendering->GetLayerRoot(kSceneLayerTerrain))
            {
                root->AttachChild(terrainRoot);
                // The layer's bound must take the new ground in, or culling drops it.
                terrainRoot->Update(0.0f, true);
            }
            rendering->UnlockLayer(kSceneLayerTerrain);
        }
        m_world.AttachPickNode(pickRoot);
        m_world.StoreChunkNodes(m_key, terrainRoot, pickRoot);
    }
    token.Release();
    return JobRequest::OnComplete();
}
