// The thread library's job scheduler: two backends (general and disk jobs), the keep-finished-jobs flag,
// the kick that wakes the threads of one kind, and the wait for idle.
#pragma once

#include "core/threads/CriticalSection.h"
#include "core/threads/JobTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace QN::Jobs
{
class Job;
class LocalBackend;

class JobScheduler
{
public:
    static constexpr uint32_t kBackendCount = 2;
    // How long the idle wait sleeps between looks at the pending counts.
    static constexpr uint32_t kIdleWaitSleepMs = 100;

    JobScheduler();
    virtual ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    // Builds backend 0 and backend 1; false when they cannot be allocated.
    bool CreateBackends();
    bool HasBackends() const { return m_backendsCreated; }
    // Read on every submit and by every job thread's turn.
    LocalBackend* GetBackend(uint32_t kind) const
    {
        return kind < kBackendCount ? m_backends[kind] : nullptr;
    }

    // Wakes the threads that serve a kind; the base runs the kind's jobs inline when its backend
    // asks for that and otherwise has no threads to wake.
    virtual void Kick(uint32_t kind);

    void SetKeepFinishedJobs(bool keep) { m_keepFinishedJobs.store(keep); }
    bool GetKeepFinishedJobs() const { return m_keepFinishedJobs.load(); }

    // Adds the job held, wires its dependencies (each one's finish releases one hold) and its
    // start and finish actions, releases its own hold and kicks its kind. The handle, or the
    // empty handle when the job's kind has no backend.
    JobHandle Submit(Job& job);
    void SubmitArray(Job* jobs, size_t count);
    // Submits every job reachable through the dependency lists, each once and dependencies
    // first; false (nothing submitted) when more than kMaxGraphJobs are reachable.
    static constexpr size_t kMaxGraphJobs = 1024;
    bool SubmitGraph(Job& root);

    // Starts max(processor count, 2) of each backend's own job threads (at most 32 each); the
    // client leaves this unused. The number started in all.
    uint32_t StartJobThreads();

    uint32_t GetPendingCount() const;
    // Returns when neither backend has a pending job.
    void WaitForIdle(uint32_t sleepMs = kIdleWaitSleepMs);

private:
    LocalBackend* m_backends[kBackendCount] = {};
    CriticalSection m_lock;
    std::atomic<bool> m_keepFinishedJobs{true};
    bool m_backendsCreated = false;
};
} // namespace QN::Jobs
