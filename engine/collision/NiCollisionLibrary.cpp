// The collision library's entry in the engine's library table.
#include "engine/collision/NiCollisionLibrary.h"

#include "engine/collision/NiBoundingVolume.h"
#include "engine/collision/NiBoundingVolumeTests.h"
#include "engine/collision/NiCollisionData.h"
#include "engine/core/NiInit.h"

void NiCollisionLibrary::StaticSetup()
{
    static const bool added = NiAddLibrary(&NiCollisionLibrary::Startup, &NiCollisionLibrary::Shutdown);
    (void)added;
}

void NiCollisionLibrary::Startup()
{
    NiBoundingVolume::InstallReaders();
    NiBoundingVolume::CreateSharedSphere();
    NiBoundingVolumeTests::CreateTables();
    NiCollisionData::RegisterLoader();
}

void NiCollisionLibrary::Shutdown()
{
    NiCollisionData::UnregisterLoader();
    NiBoundingVolumeTests::DestroyTables();
    NiBoundingVolume::DestroySharedSphere();
    NiBoundingVolume::RemoveReaders();
}
