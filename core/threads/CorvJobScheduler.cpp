// Kicks go to the thread manager's threads of the kind.
#include "core/threads/CorvJobScheduler.h"

#include "core/threads/ThreadManager.h"

void CorvJobScheduler::Kick(uint32_t kind)
{
    thread_monitor::ThreadManager* manager = thread_monitor::ThreadManager::Get();
    if (manager == nullptr)
    {
        return;
    }
    if (kind == 0)
    {
        manager->WakeWorkerThreads();
    }
    else if (kind == 1)
    {
        manager->WakeDiskThreads();
    }
}
