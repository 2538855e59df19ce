// A unit of work a task manager runs: one operation, a status the manager moves through
// queued, running and completed or aborted, and a Finish hook that hands the task back.
#pragma once

#include "engine/core/NiObject.h"

#include <atomic>
#include <cstdint>

class NiTask : public NiObject
{
    NiDeclareRTTI;

public:
    enum TaskStatus : uint32_t
    {
        IDLE = 0,
        PENDING = 1,
        RUNNING = 2,
        COMPLETED = 3,
        ABORTED = 4,
    };

    NiTask() = default;

    virtual void DoTask() = 0;
    virtual bool CanExecute() { return true; }
    // Hands the task back once it ran or was dropped; the base only reports whether it is over.
    virtual bool Finish();

    uint32_t GetStatus() const { return m_status.load(std::memory_order_acquire); }
    void SetStatus(uint32_t status) { m_status.store(status, std::memory_order_release); }

private:
    // Written by the worker and read by the thread that queued the task.
    std::atomic<uint32_t> m_status{IDLE};
};

NiSmartPointer(NiTask);
