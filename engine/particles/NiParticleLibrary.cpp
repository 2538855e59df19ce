// The particle library's class registrations and its update-task pool.
#include "engine/particles/NiParticleLibrary.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiParallelUpdateTaskManager.h"
#include "engine/core/NiStream.h"
#include "engine/particles/NiPSysAppearanceModifiers.h"
#include "engine/particles/NiPSysColliders.h"
#include "engine/particles/NiPSysEmitter.h"
#include "engine/particles/NiPSysFieldModifiers.h"
#include "engine/particles/NiPSysForceModifiers.h"
#include "engine/particles/NiPSysLifeCycleModifiers.h"
#include "engine/particles/NiPSysSystemControllers.h"
#include "engine/particles/NiPSysUpdateTask.h"
#include "engine/particles/NiParticleSystem.h"

namespace
{
bool s_added = false;
bool s_started = false;

template <class T> NiObject* CreateObject()
{
    return new T;
}

struct Loader
{
    const char* m_name;
    NiStream::CreateFunction m_create;
};

// In the library's registration order.
constexpr Loader kLoaders[] = {
    {"NiParticleSystem", &CreateObject<NiParticleSystem>},
    {"NiPSysAgeDeathModifier", &CreateObject<NiPSysAgeDeathModifier>},
    {"NiPSysBoundUpdateModifier", &CreateObject<NiPSysBoundUpdateModifier>},
    {"NiPSysBoxEmitter", &CreateObject<NiPSysBoxEmitter>},
    {"NiPSysCylinderEmitter", &CreateObject<NiPSysCylinderEmitter>},
    {"NiPSysData", &CreateObject<NiPSysData>},
    {"NiPSysPositionModifier", &CreateObject<NiPSysPositionModifier>},
    {"NiPSysResetOnLoopCtlr", &CreateObject<NiPSysResetOnLoopCtlr>},
    {"NiPSysSpawnModifier", &CreateObject<NiPSysSpawnModifier>},
    {"NiPSysSphereEmitter", &CreateObject<NiPSysSphereEmitter>},
    {"NiPSysUpdateCtlr", &CreateObject<NiPSysUpdateCtlr>},
    {"NiPSysGravityModifier", &CreateObject<NiPSysGravityModifier>},
    {"NiPSysDragModifier", &CreateObject<NiPSysDragModifier>},
    {"NiPSysBombModifier", &CreateObject<NiPSysBombModifier>},
    {"NiPSysGravityFieldModifier", &CreateObject<NiPSysGravityFieldModifier>},
    {"NiPSysDragFieldModifier", &CreateObject<NiPSysDragFieldModifier>},
    {"NiPSysRadialFieldModifier", &CreateObject<NiPSysRadialFieldModifier>},
    {"NiPSysTurbulenceFieldModifier", &CreateObject<NiPSysTurbulenceFieldModifier>},
    {"NiPSysVortexFieldModifier", &CreateObject<NiPSysVortexFieldModifier>},
    {"NiPSysAirFieldModifier", &CreateObject<NiPSysAirFieldModifier>},
    {"NiPSysPlanarCollider", &CreateObject<NiPSysPlanarCollider>},
    {"NiPSysSphericalCollider", &CreateObject<NiPSysSphericalCollider>},
    {"NiPSysColliderManager", &CreateObject<NiPSysColliderManager>},
    {"NiPSysColorModifier", &CreateObject<NiPSysColorModifier>},
    {"NiPSysGrowFadeModifier", &CreateObject<NiPSysGrowFadeModifier>},
    {"NiPSysRotationModifier", &CreateObject<NiPSysRotationModifier>},
};
} // namespace

void NiParticleLibrary::StaticSetup()
{
    if (!s_added)
    {
        s_added = NiAddLibrary(&NiParticleLibrary::Startup, &NiParticleLibrary::Shutdown);
    }
}

void NiParticleLibrary::Startup()
{
    if (s_started)
    {
        return;
    }
    s_started = true;
    for (const Loader& loader : kLoaders)
    {
        NiStream::RegisterLoader(loader.m_name, loader.m_create);
    }
    NiPSysUpdateTask::CreatePool();
}

void NiParticleLibrary::Shutdown()
{
    if (!s_started)
    {
        return;
    }
    s_started = false;
    for (const Loader& loader : kLoaders)
    {
        NiStream::UnregisterLoader(loader.m_name);
    }
    // A queued or running task would otherwise come back into a freed pool.
    if (NiParallelUpdateTaskManager* manager = NiParallelUpdateTaskManager::Get())
    {
        manager->Stop();
    }
    NiPSysUpdateTask::DestroyPool();
}
