// The owner of every background thread and the only way work leaves the main thread: it
// registers the main thread, creates the job scheduler with its general and disk kinds, keeps
// the job-type priority table, starts one worker and one disk thread per processor, and in its
// per-frame pass deletes released requests and resubmits deferred ones.
#pragma once

#include "core/threads/QnRWMutex.h"
#include "core/threads/WorkRequest.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

class CorvThread;
class CriticalSection;
class JobRequest;
namespace QN::Jobs
{
class Job;
class JobScheduler;
} // namespace QN::Jobs

namespace thread_monitor
{
class ThreadManager
{
public:
    struct JobTypeRecord
    {
        int32_t type = 0;
        int32_t schedulerLow = 0;
        int32_t schedulerHigh = 0;
        int32_t requestLow = 0;
        int32_t requestHigh = 0;
    };

    static constexpr uint32_t kMainThreadId = 0;
    static constexpr uint32_t kWorkerIdFirst = 100;
    static constexpr uint32_t kWorkerIdLast = 999;
    static constexpr uint32_t kDiskIdFirst = 1000;
    static constexpr uint32_t kDiskIdLast = 1200;
    static constexpr uint32_t kMaxWorkerThreads = 900;
    static constexpr uint32_t kMaxDiskThreads = 201;

    explicit ThreadManager(bool threaded);
    virtual ~ThreadManager();
    ThreadManager(const ThreadManager&) = delete;
    ThreadManager& operator=(const ThreadManager&) = delete;

    // Waits until neither scheduler kind has a pending job.
    virtual void WaitForIdle();
    // Threading mode 2, 3 or 4.
    virtual bool IsThreaded() const;

    // The per-frame pass, on the main thread.
    void Update();
    // Registers a thread under its id (replacing the pointer of a mapped id) and, for a new id,
    // starts it; false for a null thread, which is never registered.
    bool AddThread(CorvThread* thread);
    // Stops and deletes the thread of an id and maps the id to null.
    void RemoveThread(uint32_t id);
    CorvThread* FindThread(uint32_t id);
    // Runs CorvThread::Update for one id.
    void UpdateThread(uint32_t id);
    // The registered thread running the calling code, or null.
    CorvThread* FindCurrentThread();
    bool IsMainThread() const;
    // True on the main thread, or anywhere while no manager exists.
    static bool IsMainThreadOrNoManager();

    void TrackRequest(JobRequest* request);
    void ResubmitRequest(JobRequest* request);

    void RegisterJobType(int32_t type, int32_t schedulerA, int32_t schedulerB, int32_t requestA,
                         int32_t requestB);
    // Scheduler priority 0..255 (lower runs first) for a request priority of a job type.
    int32_t MapPriority(int32_t jobType, int32_t priority) const;
    const std::vector<JobTypeRecord>& GetJobTypes() const { return m_jobTypes; }

    // Every job run and every submit kicks its kind; while no thread of the kind sleeps, the kick
    // is this one read, here, rather than a call into the manager.
    void WakeWorkerThreads()
    {
        if (m_idleJobThreads[0].load(std::memory_order_seq_cst) != 0)
        {
            WakeRange(0, kWorkerIdFirst, kWorkerIdLast);
        }
    }
    void WakeDiskThreads()
    {
        if (m_idleJobThreads[1].load(std::memory_order_seq_cst) != 0)
        {
            WakeRange(1, kDiskIdFirst, kDiskIdLast);
        }
    }
    // A job thread of the kind found nothing to run and is about to sleep; wakes are skipped
    // while no thread of the kind sleeps.
    void NoteJobThreadIdle(uint32_t schedulerKind);

    uint32_t GetWorkerThreadCount() const { return m_workerThreadCount; }
    uint32_t GetDiskThreadCount() const { return m_diskThreadCount; }
    // The mode given to new threads: 1 threaded, 0 cooperative.
    int32_t GetThreadCreationMode() const;
    std::vector<uint32_t> GetThreadIds();
    size_t GetReleasedRequestCount();
    size_t GetResubmitRequestCount();
    bool IsUsable() const;

    // A pooled completion event, reset before it is handed out, and its return to the pool.
    static WorkRequest::CompletionEvent* AcquireCompletionEvent();
    static void ReleaseCompletionEvent(WorkRequest::CompletionEvent* event);

    static ThreadManager* Get();
    static QN::Jobs::JobScheduler* GetScheduler();
    static int32_t GetThreadingMode();
    static void SetThreadingMode(int32_t mode);

protected:
    // Runs steps of cooperative work on the calling thread while a wait would otherwise never end.
    void AssistCooperativeThreads();

private:
    void DrainRequestList(bool released);
    void WakeRange(uint32_t kind, uint32_t first, uint32_t last);

    std::vector<JobTypeRecord> m_jobTypes;
    uint32_t m_workerThreadCount = 0;
    uint32_t m_diskThreadCount = 0;
    std::map<uint32_t, CorvThread*> m_threads;
    QN::Thread::RWMutex m_threadsMutex;
    std::vector<QN::Jobs::Job*> m_workerJobs;
    uint32_t m_mainThreadOsId = 0;
    std::atomic<int32_t> m_idleJobThreads[2] = {};
};
} // namespace thread_monitor
