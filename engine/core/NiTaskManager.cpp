// The calling-thread task manager: everything queued runs when Start is called.
#include "engine/core/NiTaskManager.h"

#include "engine/core/NiTask.h"

NiImplementRTTI(NiTaskManager, NiObject);

bool NiTaskManager::AddTask(NiTask* task, uint32_t priority)
{
    if (!task || priority >= NUM_PRIORITIES)
    {
        return false;
    }
    NiCriticalSectionGuard guard(m_lock);
    if (!m_queues[priority].Add(task))
    {
        return false;
    }
    task->SetStatus(NiTask::PENDING);
    return true;
}

int32_t NiTaskManager::Start()
{
    NiCriticalSectionGuard guard(m_lock);
    SetStatus(RUNNING);
    for (uint32_t priority = NUM_PRIORITIES; priority-- > 0;)
    {
        const uint32_t count = m_queues[priority].GetSize();
        for (uint32_t i = 0; i < count; ++i)
        {
            ExecuteNextTask(priority);
        }
    }
    SetStatus(IDLE);
    return GetStatus();
}

bool NiTaskManager::ExecuteNextTask(uint32_t priority)
{
    if (priority >= NUM_PRIORITIES)
    {
        return false;
    }
    m_lock.Lock();
    NiTask* task = m_queues[priority].Remove();
    if (!task)
    {
        m_lock.Unlock();
        return false;
    }
    if (!task->CanExecute())
    {
        m_queues[priority].Add(task);
        m_lock.Unlock();
        return false;
    }
    m_lock.Unlock();
    task->SetStatus(NiTask::RUNNING);
    task->DoTask();
    return true;
}

bool NiTaskManager::RemoveAllTasks()
{
    if (GetStatus() != STOPPING)
    {
        return false;
    }
    NiCriticalSectionGuard guard(m_lock);
    for (NiTaskQueue& queue : m_queues)
    {
        while (NiTask* task = queue.Remove())
        {
            task->SetStatus(NiTask::ABORTED);
        }
    }
    SetStatus(IDLE);
    return true;
}

int32_t NiTaskManager::Stop()
{
    NiCriticalSectionGuard guard(m_lock);
    SetStatus(IDLE);
    return GetStatus();
}

uint32_t NiTaskManager::GetTaskCount(uint32_t priority)
{
    if (priority >= NUM_PRIORITIES)
    {
        return 0;
    }
    NiCriticalSectionGuard guard(m_lock);
    return m_queues[priority].GetSize();
}
