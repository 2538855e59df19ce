// One scheduler backend of the job system: a fixed table of 2048 job slots changed only by
// 64-bit compare-and-swap, and the job instances behind them, with chains of free slots and
// ready queues beside the table so that adding and picking a job never scan it. Threads ask it
// to run the best ready job; it owns no threads of its own in the client.
#pragma once

#include "core/threads/JobTypes.h"
#include "core/threads/QnSemaphore.h"
#include "core/threads/QnThread.h"

#include <atomic>
#include <cstdint>
#include <memory>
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

    bool IsUsable() const { return m_instances != nullptr && m_slots != nullptr && m_readyCells != nullptr; }
    uint32_t GetKind() const { return m_kind; }

    // Slots that are neither free nor finished.
    uint32_t GetPendingCount() const;
    // Takes a free slot and stores the job held; returns its handle.
    JobHandle AddJob(const JobDescriptor& descriptor, const JobContext& context);
    // Adds a job that nothing else can hold yet and readies it at once: the same as adding it,
    // making one release action and running that action, without the hold count's round trip
    // or a compare-and-swap on an entry no other thread can reach. The handle and the spent
    // action are stored before the job can run, since its owner may be gone once it has.
    void AddReadyJob(const JobDescriptor& descriptor, const JobContext& context, JobHandle& handle,
                     CompletionAction& release);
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
    // True while a readied job waits for a runner: two loads, for a runner deciding to sleep.
    bool HasReadyWork() const
    {
        return IsUsable() &&
               (m_readyCells[m_readyHead.load(std::memory_order_seq_cst) & (kSlotCount - 1)].load(
                    std::memory_order_seq_cst) != kNoSlot ||
                m_sortedCount.load(std::memory_order_seq_cst) > 0);
    }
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

    // A release action made the job in this slot entry ready; previous is the entry it replaced.
    void OnJobReady(const std::atomic<uint64_t>* slotEntry, uint64_t previous);

    // The raw slot entry (word 1 in the upper half), for diagnostics.
    uint64_t GetSlotEntry(uint16_t slot) const;
    static uint32_t StateOf(uint64_t entry) { return static_cast<uint32_t>(entry >> 61); }

private:
    static constexpr size_t kLine = 64;

    // Everything both the adder and the runner of a job touch shares the slot entry's cache
    // line, so a job moves that one line from adder to runner and back. The instance keeps what
    // only one side writes: the adder's copy of the descriptor, the runner's record and the
    // rarely used notification overflow and semaphore.
    struct alignas(kLine) SlotLine
    {
        std::atomic<uint64_t> entry{kFreeEntry};
        std::atomic<int32_t> holdCount{0};
        // The next slot down the free-slot chain while this one is free.
        std::atomic<uint16_t> nextFree{0};
        JobEntryFunction function = nullptr;
        JobContext context;
        // Bit 0: the lists are locked; bit 2: list 1 is closed. List 0 closes when the job is
        // claimed (its entry leaves the held and ready states), so bit 1 stays clear.
        std::atomic<uint8_t> listState{0};
        // The descriptor's blocking-wait flag, readable by waiters holding a possibly stale handle.
        std::atomic<bool> blocking{false};
        // Actions held in the instance's first node of each list (at most kNotificationsPerNode).
        uint8_t listCount[2] = {0, 0};
    };
    static_assert(sizeof(SlotLine) == kLine, "one cache line per slot");

    struct alignas(kLine) JobInstance
    {
        std::atomic<int32_t> waitSlotUses{0};
        uint64_t addTime = 0;
        JobDescriptor descriptor;
        // Actions beyond the first kNotificationsPerNode of each list.
        std::unique_ptr<std::vector<CompletionAction>> overflow[2];
        alignas(kLine) QN::Thread::ThreadHandle runner = nullptr;
        uint64_t startTime = 0;
        uint64_t endTime = 0;
        alignas(kLine) CompletionAction actions[2][kNotificationsPerNode];
        QN::Thread::Semaphore semaphore;
    };

    // The helpers marked inline are used only by the backend's own source, where they are
    // defined: marked so, the compiler may inline them into the add and run paths even in code
    // built for a shared library, where a plain member could be replaced at link time.
    static inline uint64_t MakeEntry(uint32_t serialLow, uint32_t serialHigh, uint32_t priority,
                                     uint32_t affinity, uint32_t state);
    static inline uint64_t WithState(uint64_t entry, uint32_t state);
    inline bool Matches(uint64_t entry, const JobHandle& handle) const;
    // Locks the lists unless the list is closed; false (not locked) when it is.
    static bool LockOpenList(SlotLine& line, int list);
    static void UnlockLists(SlotLine& line);
    inline void CloseList(uint32_t slot, int list);
    // Runs the start list of a job this thread has just claimed.
    inline void RunStartList(uint32_t slot);
    // Runs the actions of a closed list that holds any.
    void RunList(uint32_t slot, int list);
    inline void ClearLists(uint32_t slot);
    // AddJob's work, for AddJob and AddReadyJob.
    inline JobHandle AddHeld(const JobDescriptor& descriptor, const JobContext& context);
    // Passes a slot whose job has just become ready to the runners through the incoming ring.
    inline void QueueReadySlot(uint32_t slot);
    // A cheap counter reading for the instance's add, start and end times.
    static inline uint64_t NowCounts();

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
    static constexpr uint32_t kPriorities = 256;

    // The ready jobs of one affinity class and one priority, oldest first: a ring that takes a
    // new item at the back (a job readied out of order is moved back to its place by serial).
    class ReadyRing
    {
    public:
        bool IsEmpty() const { return m_count == 0; }
        const ReadyItem& Front() const { return m_items[m_head]; }
        inline void Push(const ReadyItem& item);
        inline ReadyItem Pop();

    private:
        std::unique_ptr<ReadyItem[]> m_items;
        uint32_t m_head = 0;
        uint32_t m_count = 0;
        uint32_t m_capacity = 0;
    };
    // An affinity class's rings, with a bit per priority that holds any.
    struct ReadyClass
    {
        uint64_t priorities[kPriorities / 64] = {};
        ReadyRing rings[kPriorities];
    };

    // Pushes a freed slot onto the freed chain, counting its job done when asked; how many slots
    // that chain holds afterwards.
    inline uint32_t PushFree(uint32_t slot, bool countDone);
    // Takes a free slot and the next serial for an adder, which counts the job added: from the
    // adders' own chain, refilled with the whole freed chain when it runs dry, and only then from
    // the slots never used yet, so that a table with few jobs in flight keeps reusing the same
    // few slots and their cache lines.
    inline bool PopFree(uint32_t& slot, uint64_t& serial);
    // The slow side of PopFree, under the adders' lock: refills an empty chain; false when the
    // table has no free slot at all.
    bool RefillAddChain();
    // Frees finished slots among count slots from first; how many were freed.
    uint32_t Sweep(uint32_t first, uint32_t count);
    // Moves the incoming ready slots into the rings; the ready lock is held. How many it queued.
    inline int32_t DrainIncoming();
    // Takes the best ready item for the mask off its queue; false when none matches.
    inline bool PopReady(uint8_t affinityMask, ReadyItem& item);
    inline void NotifySlotWaiters(uint32_t available);
    // A job that stopped being pending without freeing its slot.
    void CountDone() { m_doneCount.fetch_add(1, std::memory_order_seq_cst); }

    // A lock for the ready queues, whose holders stay a few instructions: it spins briefly and
    // then sleeps on a futex rather than entering the kernel at the first collision.
    class QueueLock
    {
    public:
        void Lock();
        void Unlock();

    private:
        std::atomic<int32_t> m_state{0};
    };

    static constexpr uint32_t kNoSlot = 0xFFFF;
    SlotLine& Line(uint32_t slot) const { return m_slots[slot]; }
    std::atomic<uint64_t>& Slot(uint32_t slot) const { return m_slots[slot].entry; }

    // Read-mostly: set up once, read by every thread. The incoming ring's cells are found here
    // too: an adder reads where they are on every add, and beside the runners' fields that
    // read would take a line the runner writes on every pick.
    JobInstance* m_instances = nullptr;
    SlotLine* m_slots = nullptr;
    std::unique_ptr<std::atomic<uint32_t>[]> m_readyCells;
    const uint32_t m_slotCount = kSlotCount;
    const std::atomic<bool>* m_keepFinishedJobs;
    std::atomic<uint32_t> m_idleWaitMs{1};
    std::atomic<bool> m_runInline{false};
    // Adders facing a full table sleep here until a batch of slots frees or jobs finish. Half the
    // table: each sleep and wake costs both sides a trip through the kernel, and the runners
    // still have the other half queued when the adder comes back.
    static constexpr uint32_t kWakeBatch = kSlotCount / 2;
    std::atomic<int32_t> m_slotWaiters{0};

    // Written by adders only. The adders' word holds the serial counter (upper 48 bits) above the
    // top of the adders' own free chain (16 bits): taking a slot and its serial is one swap, and
    // the serial that changes with every take makes a swap that read a stale chain fail. Pending
    // jobs are the added ones (counted by the serial) less the done ones: counters each written
    // by one side, instead of one that both sides write for every job. Refilling the adders'
    // chain takes their lock; no runner touches this line.
    alignas(kLine) std::atomic<uint64_t> m_addHead{kNoSlot};
    QueueLock m_addLock;
    std::atomic<uint32_t> m_untouched{0};
    // Readied slots pass to the runners through a ring of slot numbers: an adder claims a cell
    // by the tail, which only adders write, and fills it; runners empty cells from the head, which
    // only they write, and stop at a cell not yet filled. Sixteen cells share a line, and the
    // runner sees a whole run of slots at once and fetches their lines together.
    alignas(kLine) std::atomic<uint32_t> m_readyTail{0};
    // Runners push freed slots on a chain linked through the slot lines, which adders take whole:
    // taking a whole chain never meets the reuse race a single pop does, so it needs no change
    // tag. The head holds the chain's length (16 bits) above the top slot (16), and above both
    // the jobs done by freeing their slot (32 bits, wrapping), so that a run which frees its slot
    // counts itself done in the same step.
    alignas(kLine) std::atomic<uint64_t> m_freedHead{kNoSlot};
    // Written by runners only: ready jobs, a ring per affinity class and priority (made on first
    // use), with a bit per class that holds any. An item whose slot no longer holds that ready
    // job is stale and dropped when it comes up.
    alignas(kLine) QueueLock m_readyLock;
    std::atomic<int32_t> m_sortedCount{0};
    std::atomic<uint32_t> m_readyHead{0};
    uint64_t m_readyClasses = 0;
    std::unique_ptr<uint16_t[]> m_drain;
    std::unique_ptr<ReadyClass> m_ready[kAffinityClasses];
    // Written by runners and sweeps.
    alignas(kLine) std::atomic<uint64_t> m_doneCount{0};
    // Finished slots not yet retired; a full table is swept only while there are some.
    std::atomic<int32_t> m_finishedCount{0};
    std::atomic<uint32_t> m_retirePosition{0};

    alignas(kLine) QN::Thread::Semaphore m_slotFreed;
    JobScheduler* m_owner;
    const uint32_t m_kind;
};
} // namespace QN::Jobs
