// Scheduler construction and teardown through the job allocator, kicks and the idle wait.
#include "core/threads/JobScheduler.h"

#include "core/threads/CoreAllocator.h"
#include "core/threads/Job.h"
#include "core/threads/LocalBackend.h"
#include "core/threads/QnThread.h"

#include <chrono>
#include <thread>
#include <vector>

namespace QN::Jobs
{
JobScheduler::JobScheduler() = default;

JobScheduler::~JobScheduler()
{
    if (m_backendsCreated)
    {
        for (LocalBackend*& backend : m_backends)
        {
            QN::Allocator::DeleteJobObject(backend);
            backend = nullptr;
        }
    }
}

bool JobScheduler::CreateBackends()
{
    CriticalSectionLock lock(m_lock);
    if (m_backendsCreated)
    {
        return true;
    }
    for (uint32_t kind = 0; kind < kBackendCount; ++kind)
    {
        LocalBackend* backend = QN::Allocator::NewJobObject<LocalBackend>(
            "QN::Jobs::LocalBackend::LocalBackend", 1, this, kind, &m_keepFinishedJobs);
        if (backend != nullptr && !backend->IsUsable())
        {
            QN::Allocator::DeleteJobObject(backend);
            backend = nullptr;
        }
        m_backends[kind] = backend;
    }
    m_backendsCreated = true;
    if (m_backends[0] == nullptr || m_backends[1] == nullptr)
    {
        for (LocalBackend*& backend : m_backends)
        {
            QN::Allocator::DeleteJobObject(backend);
            backend = nullptr;
        }
        m_backendsCreated = false;
        return false;
    }
    return true;
}

void JobScheduler::Kick(uint32_t kind)
{
    if (LocalBackend* backend = GetBackend(kind))
    {
        backend->Kick();
    }
}

JobHandle JobScheduler::Submit(Job& job)
{
    LocalBackend* backend = GetBackend(job.descriptor.schedulerKind);
    if (backend == nullptr)
    {
        return JobHandle{};
    }
    job.handle = backend->AddJob(job.descriptor, job.context);
    job.releaseAction = backend->MakeReleaseAction(job.handle);
    for (const Job::Dependency& dependency : job.GetDependencies())
    {
        const JobHandle waitedFor = dependency.job ? dependency.job->handle : dependency.handle;
        const CompletionAction hold = backend->MakeReleaseAction(job.handle);
        if (waitedFor.IsValid())
        {
            waitedFor.backend->AddNotification(waitedFor, 1, hold);
        }
        else
        {
            hold.Run(); // never submitted or empty: nothing to wait for
        }
    }
    for (const CompletionAction& action : job.GetStartActions())
    {
        backend->AddNotification(job.handle, 0, action);
    }
    for (const CompletionAction& action : job.GetFinishActions())
    {
        backend->AddNotification(job.handle, 1, action);
    }
    const JobHandle handle = job.handle;
    const CompletionAction release = job.releaseAction;
    release.Run();
    Kick(handle.backend->GetKind());
    return handle;
}

void JobScheduler::SubmitArray(Job* jobs, size_t count)
{
    for (size_t i = 0; jobs != nullptr && i < count; ++i)
    {
        Submit(jobs[i]);
    }
}

bool JobScheduler::SubmitGraph(Job& root)
{
    // Depth-first, post-order: a job is submitted after everything it depends on, so the
    // handles its dependencies are wired to exist already.
    std::vector<Job*> order;
    std::vector<Job*> seen;
    std::vector<std::pair<Job*, size_t>> stack;
    const auto visit = [&](Job* job)
    {
        job->visited = true;
        seen.push_back(job);
        stack.emplace_back(job, 0);
    };
    visit(&root);
    bool tooMany = false;
    while (!stack.empty() && !tooMany)
    {
        auto& [job, next] = stack.back();
        const auto& dependencies = job->GetDependencies();
        if (next < dependencies.size())
        {
            Job* dependency = dependencies[next++].job;
            if (dependency && !dependency->visited)
            {
                if (seen.size() >= kMaxGraphJobs)
                {
                    tooMany = true;
                    break;
                }
                visit(dependency);
            }
            continue;
        }
        order.push_back(job);
        stack.pop_back();
    }
    for (Job* job : seen)
    {
        job->visited = false;
    }
    if (tooMany)
    {
        return false;
    }
    for (Job* job : order)
    {
        Submit(*job);
    }
    return true;
}

uint32_t JobScheduler::StartJobThreads()
{
    const int processors = QN::Thread::GetSystemProcessorCount();
    const uint32_t wanted = static_cast<uint32_t>(processors > 2 ? processors : 2);
    uint32_t started = 0;
    for (LocalBackend* backend : m_backends)
    {
        for (uint32_t i = 0; backend && i < wanted && i < LocalBackend::kMaxJobThreads; ++i)
        {
            started += backend->StartJobThread() >= 0 ? 1 : 0;
        }
    }
    return started;
}

uint32_t JobScheduler::GetPendingCount() const
{
    uint32_t pending = 0;
    for (const LocalBackend* backend : m_backends)
    {
        pending += backend ? backend->GetPendingCount() : 0;
    }
    return pending;
}

void JobScheduler::WaitForIdle(uint32_t sleepMs)
{
    while (GetPendingCount() != 0)
    {
        if (GetAssistFlag())
        {
            for (LocalBackend* backend : m_backends)
            {
                if (backend)
                {
                    backend->RunJob(63);
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    }
}
} // namespace QN::Jobs
