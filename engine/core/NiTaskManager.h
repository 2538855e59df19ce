// Keeps tasks in four priority queues (3 served first) and runs them on the calling thread.
#pragma once

#include "engine/core/NiCriticalSection.h"
#include "engine/core/NiObject.h"
#include "engine/core/NiTaskQueue.h"

#include <atomic>
#include <cstdint>

class NiTask;

class NiTaskManager : public NiObject
{
    NiDeclareRTTI;

public:
    enum ManagerStatus : int32_t
    {
        IDLE = 0,
        STOPPING = 1,
        RUNNING = 2,
    };
    enum TaskPriority : uint32_t
    {
        LOW = 0,
        MEDIUM = 1,
        HIGH = 2,
        IMMEDIATE = 3,
        NUM_PRIORITIES = 4,
    };

    NiTaskManager() = default;

    virtual bool AddTask(NiTask* task, uint32_t priority);
    virtual int32_t Start();
    virtual bool ExecuteNextTask(uint32_t priority);
    virtual bool RemoveAllTasks();
    virtual int32_t Stop();

    uint32_t GetTaskCount(uint32_t priority);
    int32_t GetStatus() const { return m_status.load(std::memory_order_acquire); }

protected:
    void SetStatus(int32_t status) { m_status.store(status, std::memory_order_release); }

    NiTaskQueue m_queues[NUM_PRIORITIES];
    NiCriticalSection m_lock;

private:
    // Read by other threads without the lock.
    std::atomic<int32_t> m_status{IDLE};
};

NiSmartPointer(NiTaskManager);
