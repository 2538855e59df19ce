// Resetting a job and waiting for it through its handle.
#include "core/threads/Job.h"

#include "core/threads/LocalBackend.h"

#include <thread>

namespace QN::Jobs
{
void Job::Reset()
{
    descriptor = JobDescriptor{};
    context = JobContext{};
    handle = JobHandle{};
    releaseAction = CompletionAction{};
    visited = false;
}

bool Job::IsFinished() const
{
    return !handle.IsValid() || handle.backend->IsFinished(handle);
}

void Job::Wait() const
{
    if (!handle.IsValid())
    {
        return;
    }
    if (handle.backend->IsBlockingUnfinished(handle))
    {
        handle.backend->Wait(handle);
        return;
    }
    while (!handle.backend->IsFinished(handle))
    {
        if (GetAssistFlag())
        {
            handle.backend->RunJob(63);
        }
        std::this_thread::yield();
    }
}
} // namespace QN::Jobs
