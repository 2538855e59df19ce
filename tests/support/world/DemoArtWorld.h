// The demonstration data set mounted for the sprite-art tests: its archive written into a
// temporary folder and mounted, the asset manager's dictionary and asset map loaded, and object
// definitions registered, over the engine of SpriteArtEngine.
#pragma once

#include "files/assets/AssetKey.h"
#include "files/assets/AssetManager.h"
#include "files/fs/FileSystem.h"
#include "tests/support/ScopedTempFolder.h"
#include "tests/support/world/SpriteArtEngine.h"
#include "tools/datalib/WorldDataWriter.h"
#include "world/definitions/QMObjectDefinitionBinaryFactory.h"

#include <memory>
#include <string>

namespace qm::test
{
class DemoArtWorld
{
public:
    // False when the archive cannot be written or mounted.
    bool Mount()
    {
        const std::string path = m_folder.Path() + "/demo.qmp";
        if (!MakeDemoWorldData().WriteArchive(path) || !FileSystem::MountArchive(path.c_str()))
            return false;
        AssetManager* assets = GetAssetManager();
        if (assets == nullptr)
            return false;
        assets->LoadStringDictionary();
        assets->InitAssetMap();
        assets->GetRegistry().Register(kResourceStaticDataResource,
                                       std::make_shared<QMObjectDefinitionBinaryFactory>());
        return true;
    }
    ~DemoArtWorld() { FileSystem::UnmountAllArchives(); }

private:
    SpriteArtEngine m_engine;
    ScopedTempFolder m_folder;
};
} // namespace qm::test
