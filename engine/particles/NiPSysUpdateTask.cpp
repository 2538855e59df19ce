// The particle-system update task and its pool.
#include "engine/particles/NiPSysUpdateTask.h"

#include "engine/core/NiTaskPool.h"
#include "engine/particles/NiParticleSystem.h"

NiImplementRTTI(NiPSysUpdateTask, NiTask);

namespace
{
NiTaskPool<NiPSysUpdateTask>& Pool()
{
    static NiTaskPool<NiPSysUpdateTask> pool;
    return pool;
}
} // namespace

NiPSysUpdateTask::~NiPSysUpdateTask()
{
    if (m_pkSystem != nullptr)
    {
        m_pkSystem->DecRefCount();
    }
}

NiParticleSystem* NiPSysUpdateTask::GetSystem() const
{
    return static_cast<NiParticleSystem*>(m_pkSystem);
}

void NiPSysUpdateTask::SetSystem(NiPSysUpdateTask* task, NiParticleSystem* system, float time)
{
    if (system != nullptr)
    {
        system->IncRefCount();
    }
    if (task->m_pkSystem != nullptr)
    {
        task->m_pkSystem->DecRefCount();
    }
    task->m_pkSystem = system;
    task->m_fTime = time;
}

void NiPSysUpdateTask::DoTask()
{
    if (m_pkSystem != nullptr)
    {
        static_cast<NiParticleSystem*>(m_pkSystem)->DoUpdate(m_fTime);
    }
    SetStatus(COMPLETED);
    Finish();
}

bool NiPSysUpdateTask::Finish()
{
    NiObject* system = m_pkSystem;
    m_pkSystem = nullptr;
    if (system != nullptr)
    {
        // The last reference may go here, on the worker.
        system->DecRefCount();
    }
    ReturnToPool(this);
    return true;
}

NiPSysUpdateTask* NiPSysUpdateTask::GetFromPool()
{
    return Pool().Take();
}

void NiPSysUpdateTask::ReturnToPool(NiPSysUpdateTask* task)
{
    Pool().Give(task);
}

void NiPSysUpdateTask::CreatePool()
{
    Pool().Create();
}

void NiPSysUpdateTask::DestroyPool()
{
    Pool().Destroy();
}

bool NiPSysUpdateTask::HasPool()
{
    return Pool().Exists();
}

uint32_t NiPSysUpdateTask::GetPoolFreeCount()
{
    return Pool().FreeCount();
}

uint32_t NiPSysUpdateTask::GetPoolTaskCount()
{
    return Pool().TaskCount();
}

uint32_t NiPSysUpdateTask::GetPoolNextBlockSize()
{
    return Pool().NextBlockSize();
}

NiPSysUpdateTask* NiPSysUpdateTask::GetPoolFreeAt(uint32_t index)
{
    return Pool().FreeAt(index);
}
