// Building the statics of a chunk on a job thread: stack indexes, grouping by type, rendering
// components, graphics and lights, and the chunk's static pick root, all under the chunk's shared lock.
#include "world/data/StaticChunkBuildRequest.h"

#include "engine/core/NiNode.h"
#include "engine/core/NiPointer.h"
#include "world/data/QMWorldManager.h"
#include "world/data/WorldChunkManager.h"
#include "world/data/WorldDataServices.h"
#include "world/objects/IQMObjectGraphics.h"
#include "world/objects/QMObjectManager.h"

void StaticChunkBuildRequest::StaticChunkBuildDeleter::OnRequestComplete(JobRequest* request)
{
    if (m_world.GetChunks().IsChunkLoaded(m_key))
        GetService<WorldDataServices>().RevalidateDrawList(m_key);
    else
        m_world.DiscardStaticDrawList(m_key);
    request->Release();
}

StaticChunkBuildRequest::StaticChunkBuildRequest(uint32_t key, QMWorldManager& world, int32_t priority)
    : JobRequest(WorldChunkManager::kBuildJobType, priority, kGeneral), m_key(key), m_world(world)
{
}

int StaticChunkBuildRequest::OnComplete()
{
    ChunkLockToken token(false);
    WorldChunk* chunk = m_world.GetChunks().FindChunk(m_key, token);
    if (chunk != nullptr && chunk->ready.load())
    {
        int32_t playerX = 0;
        int32_t playerY = 0;
        m_world.GetPlayerCell(playerX, playerY);
        int32_t facet = 0;
        int32_t cornerX = 0;
        int32_t cornerY = 0;
        UnpackChunkKey(m_key, facet, cornerX, cornerY);
        if (IsInPlayerRegion(chunk->facet, cornerX, playerX))
        {
            m_groups.clear();
            for (WorldCell& cell : chunk->cells)
            {
                int32_t stackIndex = 1;
                for (const QMObjectPtr& object : cell.statics)
                {
                    object->SetStackIndex(stackIndex++);
                    m_groups[static_cast<uint16_t>(object->GetType())].push_back(object);
                }
            }
            // The shared lock stays held while the components are made: a request that takes the
            // buffer over must wait before it detaches these statics on the main thread.
            GetService<WorldDataServices>().ClearDrawListRemovalMark(m_key);
            QMObjectManager* const objects = GetObjectManager();
            NiPointer<NiNode> pickRoot;
            for (const auto& [type, group] : m_groups)
            {
                if (objects == nullptr)
                    break;
                const auto definition = objects->GetObjectDefinition(type);
                for (const QMObjectPtr& object : group)
                {
                    objects->AttachRenderingComponents(0, 0, object, definition);
                    if (auto graphics = std::dynamic_pointer_cast<IQMObjectGraphics>(
                            object->GetComponent(kComponentGraphics)))
                    {
                        graphics->Build();
                        if (graphics->IsBuilt())
                        {
                            if (pickRoot == nullptr)
                                pickRoot = new NiNode();
                            graphics->AttachToNode(pickRoot, false);
                        }
                    }
                    if (auto lighting = std::dynamic_pointer_cast<IQMObjectLighting>(
                            object->GetComponent(kComponentLighting)))
                        lighting->CreateLightNode();
                }
            }
            if (pickRoot != nullptr)
                m_world.AttachPickNode(pickRoot);
        }
    }
    token.Release();
    return JobRequest::OnComplete();
}
