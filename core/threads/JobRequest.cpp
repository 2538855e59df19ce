// Submitting a request as a scheduler job, and the job's entry on the job thread.
#include "core/threads/JobRequest.h"

#include "core/threads/JobScheduler.h"
#include "core/threads/LocalBackend.h"
#include "core/threads/ThreadManager.h"

#include <cstdio>

JobRequest::JobRequest(int32_t jobType, int32_t priority, int32_t schedulerKind)
    : m_jobType(jobType), m_priority(priority), m_schedulerKind(schedulerKind)
{
    m_job.Reset();
}

JobRequest::~JobRequest()
{
    if (m_ownsCompletion)
    {
        delete m_completion;
    }
    m_job.Reset();
}

void JobRequest::CompletionDeleter::OnRequestComplete(JobRequest* request)
{
    request->Release();
}

void JobRequest::Release()
{
    if (thread_monitor::ThreadManager* manager = thread_monitor::ThreadManager::Get())
    {
        manager->TrackRequest(this);
    }
    else
    {
        std::fprintf(stderr, "JobRequest::Release: no thread manager; the request is leaked\n");
    }
}

void JobRequest::Cancel()
{
    m_cancelled.store(true);
}

int JobRequest::OnComplete()
{
    if (m_completion)
    {
        m_completion->OnRequestComplete(this);
    }
    return 1;
}

void JobRequest::Reset()
{
    // The submit that follows publishes the request to the job's thread.
    m_cancelled.store(false, std::memory_order_relaxed);
    m_job.Reset();
}

void JobRequest::SetCompletionCallback(CompletionCallback* callback)
{
    if (m_ownsCompletion && m_completion != callback)
    {
        delete m_completion;
    }
    m_completion = callback;
    m_ownsCompletion = true;
}

bool JobRequest::IsFinished() const
{
    return m_job.IsFinished();
}

void JobRequest::Submit()
{
    QN::Jobs::JobScheduler* scheduler = thread_monitor::ThreadManager::GetScheduler();
    thread_monitor::ThreadManager* manager = thread_monitor::ThreadManager::Get();
    QN::Jobs::LocalBackend* backend =
        scheduler ? scheduler->GetBackend(static_cast<uint32_t>(m_schedulerKind)) : nullptr;
    if (manager == nullptr || backend == nullptr)
    {
        // Only kinds 0 and 1 exist; anything else would never run, so refuse it loudly.
        std::fprintf(stderr, "JobRequest::Submit: no scheduler for kind %d (job type %d)\n", m_schedulerKind,
                     m_jobType);
        return;
    }
    // The request's job never holds dependencies or actions, and adding it rewrites its handle and
    // release action, so only the descriptor and context need setting, not a whole reset.
    m_job.descriptor = QN::Jobs::JobDescriptor{};
    m_job.descriptor.schedulerKind = static_cast<uint32_t>(m_schedulerKind);
    m_job.descriptor.entry = &JobRequest::JobEntry;
    m_job.context = QN::Jobs::JobContext{};
    m_job.context.words[0] = reinterpret_cast<uintptr_t>(this);
    m_job.descriptor.affinityMask = 2;
    m_job.descriptor.priority = static_cast<uint32_t>(manager->MapPriority(m_jobType, m_priority));

    const uint32_t kind = static_cast<uint32_t>(m_schedulerKind);
    // The client's requests have no dependencies: the job is released as it is added. From then
    // on the request may run, finish and be deleted, so nothing of it is touched.
    backend->AddReadyJob(m_job.descriptor, m_job.context, m_job.handle, m_job.releaseAction);
    scheduler->Kick(kind);
}

void JobRequest::JobEntry(const QN::Jobs::JobContext& context)
{
    JobRequest* request = reinterpret_cast<JobRequest*>(context.words[0]);
    if (request == nullptr || request->IsCancelled())
    {
        return;
    }
    if (request->OnComplete() == 0)
    {
        if (thread_monitor::ThreadManager* manager = thread_monitor::ThreadManager::Get())
        {
            manager->ResubmitRequest(request);
        }
    }
}
