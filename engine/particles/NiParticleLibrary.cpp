// The particle library's class registrations and its update-task pool.
#include "engine/particles/NiParticleLibrary.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiParallelUpdateTaskManager.h"
#include "engine/core/NiStream.h"
#include "engine/particles/NiMeshParticleSystem.h"
#include "engine/particles/NiPSysAppearanceModifiers.h"
#include "engine/particles/NiPSysColliders.h"
#include "engine/particles/NiPSysEmitter.h"
#include "engine/particles/NiPSysEmitterCtlr.h"
#include "engine/particles/NiPSysFieldModifiers.h"
#include "engine/particles/NiPSysForceModifiers.h"
#include "engine/particles/NiPSysLifeCycleModifiers.h"
#include "engine/particles/NiPSysMeshEmitter.h"
#include "engine/particles/NiPSysModifierCtlr.h"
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
    {"NiMeshParticleSystem", &CreateObject<NiMeshParticleSystem>},
    {"NiMeshPSysData", &CreateObject<NiMeshPSysData>},
    {"NiParticleSystem", &CreateObject<NiParticleSystem>},
    {"NiPSysAirFieldAirFrictionCtlr", &CreateObject<NiPSysAirFieldAirFrictionCtlr>},
    {"NiPSysAirFieldInheritVelocityCtlr", &CreateObject<NiPSysAirFieldInheritVelocityCtlr>},
    {"NiPSysAirFieldModifier", &CreateObject<NiPSysAirFieldModifier>},
    {"NiPSysAirFieldSpreadCtlr", &CreateObject<NiPSysAirFieldSpreadCtlr>},
    {"NiPSysAgeDeathModifier", &CreateObject<NiPSysAgeDeathModifier>},
    {"NiPSysBombModifier", &CreateObject<NiPSysBombModifier>},
    {"NiPSysBoundUpdateModifier", &CreateObject<NiPSysBoundUpdateModifier>},
    {"NiPSysBoxEmitter", &CreateObject<NiPSysBoxEmitter>},
    {"NiPSysColliderManager", &CreateObject<NiPSysColliderManager>},
    {"NiPSysColorModifier", &CreateObject<NiPSysColorModifier>},
    {"NiPSysCylinderEmitter", &CreateObject<NiPSysCylinderEmitter>},
    {"NiPSysData", &CreateObject<NiPSysData>},
    {"NiPSysDragFieldModifier", &CreateObject<NiPSysDragFieldModifier>},
    {"NiPSysDragModifier", &CreateObject<NiPSysDragModifier>},
    {"NiPSysEmitterCtlr", &CreateObject<NiPSysEmitterCtlr>},
    {"NiPSysEmitterCtlrData", &CreateObject<NiPSysEmitterCtlrData>},
    {"NiPSysEmitterDeclinationCtlr", &CreateObject<NiPSysEmitterDeclinationCtlr>},
    {"NiPSysEmitterDeclinationVarCtlr", &CreateObject<NiPSysEmitterDeclinationVarCtlr>},
    {"NiPSysEmitterInitialRadiusCtlr", &CreateObject<NiPSysEmitterInitialRadiusCtlr>},
    {"NiPSysEmitterLifeSpanCtlr", &CreateObject<NiPSysEmitterLifeSpanCtlr>},
    {"NiPSysEmitterPlanarAngleCtlr", &CreateObject<NiPSysEmitterPlanarAngleCtlr>},
    {"NiPSysEmitterPlanarAngleVarCtlr", &CreateObject<NiPSysEmitterPlanarAngleVarCtlr>},
    {"NiPSysEmitterSpeedCtlr", &CreateObject<NiPSysEmitterSpeedCtlr>},
    {"NiPSysFieldAttenuationCtlr", &CreateObject<NiPSysFieldAttenuationCtlr>},
    {"NiPSysFieldMagnitudeCtlr", &CreateObject<NiPSysFieldMagnitudeCtlr>},
    {"NiPSysFieldMaxDistanceCtlr", &CreateObject<NiPSysFieldMaxDistanceCtlr>},
    {"NiPSysGravityModifier", &CreateObject<NiPSysGravityModifier>},
    {"NiPSysGravityFieldModifier", &CreateObject<NiPSysGravityFieldModifier>},
    {"NiPSysGravityStrengthCtlr", &CreateObject<NiPSysGravityStrengthCtlr>},
    {"NiPSysGrowFadeModifier", &CreateObject<NiPSysGrowFadeModifier>},
    {"NiPSysInitialRotAngleCtlr", &CreateObject<NiPSysInitialRotAngleCtlr>},
    {"NiPSysInitialRotAngleVarCtlr", &CreateObject<NiPSysInitialRotAngleVarCtlr>},
    {"NiPSysInitialRotSpeedCtlr", &CreateObject<NiPSysInitialRotSpeedCtlr>},
    {"NiPSysInitialRotSpeedVarCtlr", &CreateObject<NiPSysInitialRotSpeedVarCtlr>},
    {"NiPSysMeshEmitter", &CreateObject<NiPSysMeshEmitter>},
    {"NiPSysMeshUpdateModifier", &CreateObject<NiPSysMeshUpdateModifier>},
    {"NiPSysModifierActiveCtlr", &CreateObject<NiPSysModifierActiveCtlr>},
    {"NiPSysPlanarCollider", &CreateObject<NiPSysPlanarCollider>},
    {"NiPSysPositionModifier", &CreateObject<NiPSysPositionModifier>},
    {"NiPSysRadialFieldModifier", &CreateObject<NiPSysRadialFieldModifier>},
    {"NiPSysResetOnLoopCtlr", &CreateObject<NiPSysResetOnLoopCtlr>},
    {"NiPSysRotationModifier", &CreateObject<NiPSysRotationModifier>},
    {"NiPSysSpawnModifier", &CreateObject<NiPSysSpawnModifier>},
    {"NiPSysSphereEmitter", &CreateObject<NiPSysSphereEmitter>},
    {"NiPSysSphericalCollider", &CreateObject<NiPSysSphericalCollider>},
    {"NiPSysTurbulenceFieldModifier", &CreateObject<NiPSysTurbulenceFieldModifier>},
    {"NiPSysUpdateCtlr", &CreateObject<NiPSysUpdateCtlr>},
    {"NiPSysVortexFieldModifier", &CreateObject<NiPSysVortexFieldModifier>},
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
