// A request that carries one scheduler job: submitted on the main thread, its work runs on a
// worker or disk thread in OnComplete, and the thread manager deletes it on the main thread once
// it has been released and its job has finished.
#pragma once

#include "core/threads/Job.h"

#include <atomic>
#include <cstdint>

class JobRequest
{
public:
    enum SchedulerKind : int32_t
    {
        kGeneral = 0, // worker threads
        kDisk = 1,    // disk threads
    };

    class CompletionCallback
    {
    public:
        virtual ~CompletionCallback() = default;
        virtual void OnRequestComplete(JobRequest* request) = 0;
    };

    // Releases the request to the manager when its work is done.
    class CompletionDeleter final : public CompletionCallback
    {
    public:
        void OnRequestComplete(JobRequest* request) override;
    };

    JobRequest(int32_t jobType, int32_t priority, int32_t schedulerKind);
    virtual ~JobRequest();
    JobRequest(const JobRequest&) = delete;
    JobRequest& operator=(const JobRequest&) = delete;

    // Hands the request to the manager, which deletes it after its job has finished.
    virtual void Release();
    virtual void Cancel();
    // The request's work, on the job's thread: 1 when done, 0 to run again. The base calls the
    // completion callback and returns 1; subclasses do their work and then call the base.
    virtual int OnComplete();
    // Clears the cancelled flag and the job, so that the request can be submitted again.
    virtual void Reset();

    void Submit();
    bool IsFinished() const;
    bool IsCancelled() const { return m_cancelled.load(); }
    // Stores the callback; the request owns it from now on.
    void SetCompletionCallback(CompletionCallback* callback);

    // The job type and priority of the next submit.
    void SetScheduling(int32_t jobType, int32_t priority)
    {
        m_jobType = jobType;
        m_priority = priority;
    }
    int32_t GetJobType() const { return m_jobType; }
    int32_t GetPriority() const { return m_priority; }
    int32_t GetSchedulerKind() const { return m_schedulerKind; }
    const QN::Jobs::Job& GetJob() const { return m_job; }

    // The scheduler job's entry function.
    static void JobEntry(const QN::Jobs::JobContext& context);

private:
    int32_t m_jobType;
    int32_t m_priority;
    int32_t m_schedulerKind;
    QN::Jobs::Job m_job;
    std::atomic<bool> m_cancelled{false};
    CompletionCallback* m_completion = nullptr;
    bool m_ownsCompletion = false;
};
