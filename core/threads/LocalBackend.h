// One scheduler backend of the job system: a fixed table of 2048 job slots changed only by
// 64-bit compare-and-swap, and the job instances behind them, with a stack of free slots and
// ready queues beside the table so that adding and picking a job never scan it. Threads ask it
// to run the best ready job; it owns no threads of its own in the client.
#pragma once

#include "core/threads/JobTypes.h"
#include "core/threads/QnSemaphore.h"
#include "core/threads/QnThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace QN::Jobs
{
class JobScheduler;

class LocalBackend
{
public:
    static constexpr uint32_t kSlotCount = 2048;
    static constexpr uint64_t kFreeEntry = ~uint64_t{0};
    static constexpr uint32_t kNotificationsPerNode = 16;

    enum SlotState : uint32_t
    {
        kReady = 0,    // 000
        kRunning = 1,  // 001
        kHeld = 2,     // 010
        kFinished = 3, // 011
        kRetiring = 4, // 100
    };

    LocalBackend(JobScheduler* owner, uint32_t kind, const std::atomic<bool>* keepFinishedJobs);
    ~LocalBackend();
    LocalBackend(const LocalBackend&) = delete;
    LocalBackend& operator=(const LocalBackend&) = delete;

    bool IsUsable() const { return m_instances != nullptr && m_slots != nullptr; }
    uint32_t GetKind() const { return m_kind; }

    // Slots that are neither free nor finished.
    uint32_t GetPendingCount() const;
    // Takes a free slot and stores the job held; returns its handle.
    JobHandle AddJob(const JobDescriptor& descriptor, const JobContext& context);
    // Raises the job's hold count; running the action lowers it and readies the job at zero.
    CompletionAction MakeReleaseAction(const JobHandle& handle);
    bool IsFinished(const JobHandle& handle) const;
    // List 0 runs when the job starts, list 1 when it finishes; a closed or stale list runs the
    // action at once.
    void AddNotification(const JobHandle& handle, int list, const CompletionAction& action);
    void Wait(const JobHandle& handle);
    bool IsBlockingUnfinished(const JobHandle& handle) const;
    // Runs the ready job with the smallest key (affinity, then priority, then age) whose
    // affinity shares a bit with the mask; false when none ran.
    bool RunJob(uint8_t affinityMask);
    // Frees finished slots: 32 from the retire position, or every slot.
    void RetireSweep(bool full);
    // With run-inline set, runs ready jobs until none is left.
    // With run-inline set, runs ready jobs until none is left; otherwise wakes the backend's own
    // job threads.
    void Kick();
    void SetRunInline(bool runInline) { m_runInline.store(runInline); }
    bool GetRunInline() const { return m_runInline.load(); }

    // The backend's own job threads ("Job Manager - Job Thread"), up to 32. The client runs its
    // jobs on the thread manager's threads instead and never starts these.
    static constexpr uint32_t kMaxJobThreads = 32;
    static constexpr const char* kJobThreadName = "Job Manager - Job Thread";
    // Starts a thread in the first free record; its number, or -1 when all 32 are taken or the
    // thread cannot be created.
    int StartJobThread(uint8_t affinityMask = 63);
    void StopJobThread(int number);
    // True when the thread has ended by the deadline.
    bool WaitForJobThread(int number, uint32_t deadline = 0xFFFFFFFFu);
    uint32_t GetJobThreadCount() const;
    QN::Thread::ThreadHandle GetJobThreadHandle(int number) const;
    void SetIdleWaitMs(uint32_t ms) { m_idleWaitMs.store(ms); }
    uint32_t GetIdleWaitMs() const { return m_idleWaitMs.load(); }

    // A release action made the job in this slot entry ready.
    void OnJobReady(const std::atomic<uint64_t>* slotEntry);

    // The raw slot entry (word 1 in the upper half), for diagnostics.
    uint64_t GetSlotEntry(uint16_t slot) const;
    static uint32_t StateOf(uint64_t entry) { return static_cast<uint32_t>(entry >> 61); }

private:
    struct NotificationList
    {
        CompletionAction actions[kNotificationsPerNode];
        uint32_t count = 0;
        std::unique_ptr<std::vector<CompletionAction>> overflow;
    };

    struct JobInstance
    {
        std::atomic<int32_t> holdCount{0};
        JobDescriptor descriptor;
        uint64_t addTime = 0;
        JobContext context;
        QN::Thread::ThreadHandle runner = nullptr;
        uint64_t startTime = 0;
        uint64_t endTime = 0;
        NotificationList lists[2];
        std::atomic<int32_t> waitSlotUses{0};
        // The descriptor's blocking-wait flag, readable by waiters holding a possibly stale handle.
        std::atomic<bool> blocking{false};
        QN::Thread::Semaphore semaphore;
        std::atomic<uint32_t> listLock{0};
        std::atomic<bool> closed[2] = {};
    };

    static uint64_t MakeEntry(uint32_t serialLow, uint32_t serialHigh, uint32_t priority, uint32_t affinity,
                              uint32_t state);
    static uint64_t WithState(uint64_t entry, uint32_t state);
    bool Matches(uint64_t entry, const JobHandle& handle) const;
    void LockLists(JobInstance& instance);
    void UnlockLists(JobInstance& instance);
    void CloseList(JobInstance& instance, int list);
    static void ClearLists(JobInstance& instance);
    static uint64_t NowCounts();

    struct JobThreadRecord;
    static intptr_t JobThreadMain(void* record);
    std::atomic<JobThreadRecord*> m_jobThreads[kMaxJobThreads] = {};

    // One entry of a ready queue: the order key (priority, then serial) and the slot.
    struct ReadyItem
    {
        uint64_t order;
        uint32_t slot;
    };
    static constexpr uint32_t kAffinityClasses = 64;

    void PushFree(uint32_t slot);
    bool PopFree(uint32_t& slot);
    // Frees finished slots among count slots from first; how many were freed.
    uint32_t Sweep(uint32_t first, uint32_t count);
    // Takes the best ready item for the mask off its queue; false when none matches.
    bool PopReady(uint8_t affinityMask, ReadyItem& item);
    void NotifySlotWaiters(size_t available);

    JobInstance* m_instances = nullptr;
    std::atomic<uint64_t>* m_slots = nullptr;
    const uint32_t m_slotCount = kSlotCount;
    std::atomic<uint64_t> m_serial{0};
    std::atomic<uint32_t> m_retirePosition{0};
    const std::atomic<bool>* m_keepFinishedJobs;
    std::atomic<uint32_t> m_idleWaitMs{1};
    std::atomic<bool> m_runInline{false};
    // Slots that are neither free nor finished.
    std::atomic<int32_t> m_pendingCount{0};
    // Free slots as a stack, so the slot freed last is the next one taken.
    std::mutex m_freeLock;
    std::vector<uint16_t> m_freeSlots;
    // Ready jobs, one min-heap per affinity class ordered by priority and then serial, with a
    // bit per class that holds any. An item whose slot no longer holds that ready job is stale
    // and dropped when it comes up.
    std::mutex m_readyLock;
    std::vector<ReadyItem> m_ready[kAffinityClasses];
    uint64_t m_readyClasses = 0;
    std::atomic<int32_t> m_readyCount{0};
    // Finished slots not yet retired; a full table is swept only while there are some.
    std::atomic<int32_t> m_finishedCount{0};
    // Adders facing a full table sleep here until a batch of slots frees or jobs finish.
    static constexpr size_t kWakeBatch = 64;
    std::atomic<int32_t> m_slotWaiters{0};
    QN::Thread::Semaphore m_slotFreed;
    JobScheduler* m_owner;
    const uint32_t m_kind;
};
} // namespace QN::Jobs
