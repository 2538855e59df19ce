// The generated demo world as the client's assets, for tests that stream real chunks: the
// archive written into the working folder, the asset manager over it with the world-data
// factories, the terrain map table, and the chunk and sprite job kinds.
#pragma once

#include "core/threads/ThreadManager.h"
#include "files/assets/AssetManager.h"
#include "files/gamedata/GameData.h"
#include "tools/datalib/WorldDataWriter.h"
#include "world/data/QMFacetDefinitionBinaryFactory.h"
#include "world/data/QMSectorInstanceBinaryFactory.h"
#include "world/data/WorldChunkManager.h"
#include "world/definitions/QMTerrainDefinitionBinaryFactory.h"
#include "world/objects/QMObjectManager.h"

#include <filesystem>
#include <memory>

// False when the archive cannot be written or the asset manager cannot be made.
inline bool MountDemoWorld(const std::filesystem::path& folder, WorldDataSet& data)
{
    data = MakeDemoWorldData();
    if (!data.WriteArchive(folder / "MainMisc.qmp") || !CreateAssetManager())
    {
        return false;
    }
    AssetManager* assets = GetAssetManager();
    assets->MountPackages();
    assets->LoadStringDictionary();
    assets->InitAssetMap();
    assets->GetRegistry().Register(kResourceSectorTerrainStatic,
                                   std::make_shared<QMSectorInstanceBinaryFactory>());
    assets->GetRegistry().Register(kResourceFacetDefinition,
                                   std::make_shared<QMFacetDefinitionBinaryFactory>());
    assets->GetRegistry().Register(kResourceTerrainDefinition,
                                   std::make_shared<QMTerrainDefinitionBinaryFactory>());
    return LoadLegacyTerrainMapTable();
}

// The job kinds the world's chunks and sprites run as, with the game's priority ranges.
inline void RegisterWorldJobTypes(thread_monitor::ThreadManager& threads)
{
    threads.RegisterJobType(WorldChunkManager::kLoadJobType, 240, 255, 0, 255);
    threads.RegisterJobType(WorldChunkManager::kBuildJobType, 240, 255, 0, 255);
    threads.RegisterJobType(QMObjectManager::kSpriteJobType, 244, 245, 32767, 32768);
}
