// One scheduler step per loop turn; pausing is re-checked so a kick that races it is not lost.
#include "core/threads/JobSchedThread.h"

#include "core/threads/JobScheduler.h"
#include "core/threads/LocalBackend.h"
#include "core/threads/ThreadManager.h"

JobSchedThread::JobSchedThread(uint32_t id, uint32_t schedulerKind, const char* name, int32_t mode)
    : CorvThread(id, name, mode), m_schedulerKind(schedulerKind)
{
}

JobSchedThread::~JobSchedThread()
{
    Stop();
}

bool JobSchedThread::Run()
{
    QN::Jobs::JobScheduler* scheduler = thread_monitor::ThreadManager::GetScheduler();
    QN::Jobs::LocalBackend* backend = scheduler ? scheduler->GetBackend(m_schedulerKind) : nullptr;
    if (backend == nullptr)
    {
        Pause();
        return false;
    }
    if (!backend->RunJob(63))
    {
        // Pause first, then count as asleep, then look once more: a job readied before a kick
        // skipped this thread is found by the second look, and a kick after the count wakes it.
        Pause();
        if (thread_monitor::ThreadManager* manager = thread_monitor::ThreadManager::Get())
        {
            manager->NoteJobThreadIdle(m_schedulerKind);
        }
        if (backend->RunJob(63))
        {
            Resume();
        }
    }
    return false;
}
