// Resetting a job, its dependency lists, and waiting for one job or several.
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
    m_dependencies.clear();
    m_dependents.clear();
    m_startActions.clear();
    m_finishActions.clear();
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

void Job::AddDependency(Job* other)
{
    if (other == nullptr || other == this)
    {
        return;
    }
    Dependency d;
    d.job = other;
    m_dependencies.push_back(d);
    other->m_dependents.push_back(this);
}

void Job::AddDependency(const JobHandle& dependency)
{
    Dependency d;
    d.handle = dependency;
    m_dependencies.push_back(d);
}

int Job::WaitAny(Job* const* jobs, size_t count)
{
    if (jobs == nullptr || count == 0)
    {
        return -1;
    }
    for (;;)
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (jobs[i] == nullptr || jobs[i]->IsFinished())
            {
                return static_cast<int>(i);
            }
        }
        std::this_thread::yield();
    }
}

void Job::WaitAll(Job* const* jobs, size_t count)
{
    for (size_t i = 0; jobs != nullptr && i < count; ++i)
    {
        if (jobs[i])
        {
            jobs[i]->Wait();
        }
    }
}
} // namespace QN::Jobs
