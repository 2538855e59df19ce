// The update task and its pool: blocks of tasks that double in size, a free array taken from
// the front, and one recursive lock shared by the scene thread and the manager's worker.
#include "engine/particles/NiPSysUpdateTask.h"

#include "engine/core/NiCriticalSection.h"
#include "engine/particles/NiParticleSystem.h"

#include <new>
#include <vector>

NiImplementRTTI(NiPSysUpdateTask, NiTask);

namespace
{
constexpr uint32_t kInitialBlockSize = 8;

struct Block
{
    NiPSysUpdateTask* m_tasks = nullptr;
    uint32_t m_count = 0;
    Block* m_next = nullptr;
};

struct Pool
{
    std::vector<NiPSysUpdateTask*> m_free;
    Block* m_blocks = nullptr;
    uint32_t m_taskCount = 0;
    uint32_t m_nextBlockSize = kInitialBlockSize;
};

NiCriticalSection& PoolLock()
{
    static NiCriticalSection lock;
    return lock;
}

Pool* s_pool = nullptr;

void AllocateBlock(Pool& pool)
{
    auto* block = new Block;
    block->m_count = pool.m_nextBlockSize;
    block->m_tasks =
        static_cast<NiPSysUpdateTask*>(::operator new(sizeof(NiPSysUpdateTask) * block->m_count));
    // Doubling up front keeps appending below free of allocation.
    pool.m_free.reserve(pool.m_taskCount + block->m_count);
    for (uint32_t i = 0; i < block->m_count; ++i)
    {
        NiPSysUpdateTask* task = new (&block->m_tasks[i]) NiPSysUpdateTask;
        // The pool's own reference: no counted pointer may ever delete a pooled task.
        task->IncRefCount();
        pool.m_free.push_back(task);
    }
    pool.m_taskCount += block->m_count;
    block->m_next = pool.m_blocks;
    pool.m_blocks = block;
    pool.m_nextBlockSize *= 2;
}

void EmptyPool(Pool& pool)
{
    pool.m_free.clear();
    for (Block* block = pool.m_blocks; block != nullptr;)
    {
        Block* next = block->m_next;
        for (uint32_t i = 0; i < block->m_count; ++i)
        {
            block->m_tasks[i].~NiPSysUpdateTask();
        }
        ::operator delete(block->m_tasks);
        delete block;
        block = next;
    }
    pool.m_blocks = nullptr;
    pool.m_taskCount = 0;
    pool.m_nextBlockSize = kInitialBlockSize;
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
    NiCriticalSectionGuard guard(PoolLock());
    if (s_pool == nullptr)
    {
        return nullptr;
    }
    Pool& pool = *s_pool;
    if (pool.m_free.empty())
    {
        AllocateBlock(pool);
    }
    NiPSysUpdateTask* task = pool.m_free.front();
    pool.m_free.front() = pool.m_free.back();
    pool.m_free.pop_back();
    return task;
}

void NiPSysUpdateTask::ReturnToPool(NiPSysUpdateTask* task)
{
    NiCriticalSectionGuard guard(PoolLock());
    if (s_pool == nullptr || task == nullptr)
    {
        return;
    }
    for (NiPSysUpdateTask* idle : s_pool->m_free)
    {
        if (idle == task)
        {
            return;
        }
    }
    s_pool->m_free.push_back(task);
}

void NiPSysUpdateTask::CreatePool()
{
    NiCriticalSectionGuard guard(PoolLock());
    if (s_pool == nullptr)
    {
        s_pool = new Pool;
    }
}

void NiPSysUpdateTask::DestroyPool()
{
    NiCriticalSectionGuard guard(PoolLock());
    if (s_pool != nullptr)
    {
        EmptyPool(*s_pool);
        delete s_pool;
        s_pool = nullptr;
    }
}

bool NiPSysUpdateTask::HasPool()
{
    NiCriticalSectionGuard guard(PoolLock());
    return s_pool != nullptr;
}

uint32_t NiPSysUpdateTask::GetPoolFreeCount()
{
    NiCriticalSectionGuard guard(PoolLock());
    return s_pool != nullptr ? static_cast<uint32_t>(s_pool->m_free.size()) : 0;
}

uint32_t NiPSysUpdateTask::GetPoolTaskCount()
{
    NiCriticalSectionGuard guard(PoolLock());
    return s_pool != nullptr ? s_pool->m_taskCount : 0;
}

uint32_t NiPSysUpdateTask::GetPoolNextBlockSize()
{
    NiCriticalSectionGuard guard(PoolLock());
    return s_pool != nullptr ? s_pool->m_nextBlockSize : 0;
}

NiPSysUpdateTask* NiPSysUpdateTask::GetPoolFreeAt(uint32_t index)
{
    NiCriticalSectionGuard guard(PoolLock());
    return s_pool != nullptr && index < s_pool->m_free.size() ? s_pool->m_free[index] : nullptr;
}
