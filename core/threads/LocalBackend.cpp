// The slot table: adding, readying, claiming, running and retiring jobs with compare-and-swap.
#include "core/threads/LocalBackend.h"

#include "core/threads/CoreAllocator.h"
#include "core/threads/EventHolder.h"
#include "core/threads/JobScheduler.h"

#include <algorithm>
#include <chrono>
#include <linux/futex.h>
#include <new>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

namespace QN::Jobs
{
namespace
{
constexpr uint32_t kStateShift = 29;
constexpr uint32_t kPriorityShift = 15;
constexpr uint32_t kAffinityShift = 23;
constexpr uint32_t kSerialHighMask = 0x7FFF;
constexpr uint32_t kStateMask = 0x7u << kStateShift;

std::atomic<bool> g_assist{false};
// How many jobs this thread is running, one inside another. A job that adds a job while every
// slot is taken runs ready jobs itself: were all runners to wait inside their jobs for a slot,
// nobody would free one. The cap bounds the nesting on the runner's stack.
thread_local int t_runDepth = 0;
constexpr int kMaxAssistDepth = 8;

uint32_t Word0(uint64_t entry)
{
    return static_cast<uint32_t>(entry);
}

uint32_t Word1(uint64_t entry)
{
    return static_cast<uint32_t>(entry >> 32);
}

void Yield()
{
    std::this_thread::yield();
}

// Asks for a line in a writable state ahead of the writes, so that fetching it from the core
// that last wrote it overlaps other work instead of stalling the first write.
void PrefetchForWrite(const void* address)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address, 1);
#endif
}

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

constexpr uint32_t kFreeSlotMask = 0xFFFF;
constexpr uint32_t kFreeCountShift = 16;
constexpr uint32_t kFreedDoneShift = 32;
constexpr uint64_t kFreedChainMask = 0xFFFFFFFFu;
constexpr uint32_t kAddSerialShift = 16;
constexpr uint64_t kSerialMask = (uint64_t{1} << 47) - 1;

uint32_t FreedCountOf(uint64_t head)
{
    return static_cast<uint32_t>(head >> kFreeCountShift) & kFreeSlotMask;
}

constexpr uint8_t kListsLocked = 1;
constexpr uint8_t ClosedBit(int list)
{
    return static_cast<uint8_t>(2u << list);
}
} // namespace

void LocalBackend::QueueLock::Lock()
{
    int32_t expected = 0;
    if (m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire))
    {
        return;
    }
    for (int spin = 0; spin < 100; ++spin)
    {
        CpuRelax();
        expected = 0;
        if (m_state.load(std::memory_order_relaxed) == 0 &&
            m_state.compare_exchange_weak(expected, 1, std::memory_order_acquire))
        {
            return;
        }
    }
    // 2 marks waiters, so the holder knows to wake one.
    while (m_state.exchange(2, std::memory_order_acquire) != 0)
    {
        syscall(SYS_futex, reinterpret_cast<int32_t*>(&m_state), FUTEX_WAIT_PRIVATE, 2, nullptr, nullptr, 0);
    }
}

void LocalBackend::QueueLock::Unlock()
{
    if (m_state.exchange(0, std::memory_order_release) == 2)
    {
        syscall(SYS_futex, reinterpret_cast<int32_t*>(&m_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }
}

void SetAssistFlag(bool assist)
{
    g_assist.store(assist);
}

bool GetAssistFlag()
{
    return g_assist.load();
}

void CompletionAction::Run() const
{
    if (counter != nullptr && counter->fetch_sub(1, std::memory_order_acq_rel) != 1)
    {
        return;
    }
    switch (kind)
    {
    case kSetSlotWord:
    {
        auto* entry = static_cast<std::atomic<uint64_t>*>(target);
        uint64_t old = entry->load();
        while (!entry->compare_exchange_weak(old, (uint64_t{value} << 32) | (old & 0xFFFFFFFFu)))
        {
        }
        if (backend && (value >> 29) == 0)
        {
            backend->OnJobReady(entry, old);
        }
        break;
    }
    case kCall:
        if (function)
        {
            function(target);
        }
        break;
    case kStore:
        static_cast<std::atomic<uint32_t>*>(target)->store(value);
        break;
    default:
        break;
    }
}

LocalBackend::LocalBackend(JobScheduler* owner, uint32_t kind, const std::atomic<bool>* keepFinishedJobs)
    : m_keepFinishedJobs(keepFinishedJobs), m_owner(owner), m_kind(kind)
{
    using namespace QN::Allocator;
    ICoreAllocator* allocator = GetJobAllocator();
    void* instances =
        allocator->AllocateAligned(ArrayBytes(kSlotCount, sizeof(JobInstance)),
                                   "QN::Jobs::LocalBackend::JobInstance", 1, alignof(JobInstance), 0);
    void* slots = allocator->AllocateAligned(ArrayBytes(kSlotCount, sizeof(SlotLine)),
                                             "QN::Jobs::PriorityQueueEntry", 0, 128, 0);
    auto drain = std::unique_ptr<uint16_t[]>(new (std::nothrow) uint16_t[kSlotCount]);
    auto cells =
        std::unique_ptr<std::atomic<uint32_t>[]>(new (std::nothrow) std::atomic<uint32_t>[kSlotCount]);
    if (instances == nullptr || slots == nullptr || drain == nullptr || cells == nullptr)
    {
        allocator->Free(instances, 0);
        allocator->Free(slots, 0);
        return;
    }
    m_instances = static_cast<JobInstance*>(instances);
    m_slots = static_cast<SlotLine*>(slots);
    m_drain = std::move(drain);
    m_readyCells = std::move(cells);
    for (uint32_t i = 0; i < kSlotCount; ++i)
    {
        new (&m_instances[i]) JobInstance;
        new (&m_slots[i]) SlotLine;
        m_readyCells[i].store(kNoSlot, std::memory_order_relaxed);
    }
}

struct LocalBackend::JobThreadRecord
{
    LocalBackend* backend = nullptr;
    std::atomic<bool> active{false};
    std::atomic<bool> stop{false};
    QN::Thread::Thread thread;
    QN::Thread::ThreadParameters params;
    EventHolder event{false, false};
};

intptr_t LocalBackend::JobThreadMain(void* opaque)
{
    auto* record = static_cast<JobThreadRecord*>(opaque);
    while (!record->stop.load())
    {
        if (!record->backend->RunJob(static_cast<uint8_t>(record->params.affinityMask)))
        {
            record->event.Wait(record->backend->GetIdleWaitMs());
        }
    }
    record->active.store(false);
    return 0;
}

int LocalBackend::StartJobThread(uint8_t affinityMask)
{
    for (uint32_t i = 0; i < kMaxJobThreads; ++i)
    {
        if (m_jobThreads[i].load() != nullptr)
        {
            continue;
        }
        auto* record = new (std::nothrow) JobThreadRecord;
        if (record == nullptr)
        {
            return -1;
        }
        record->backend = this;
        record->params.affinityMask = affinityMask;
        record->params.name = kJobThreadName;
        record->active.store(true);
        m_jobThreads[i].store(record);
        if (record->thread.Begin(&LocalBackend::JobThreadMain, record, &record->params) == nullptr)
        {
            m_jobThreads[i].store(nullptr);
            delete record;
            return -1;
        }
        return static_cast<int>(i);
    }
    return -1;
}

void LocalBackend::StopJobThread(int number)
{
    if (number < 0 || number >= static_cast<int>(kMaxJobThreads))
    {
        return;
    }
    if (JobThreadRecord* record = m_jobThreads[number].load())
    {
        record->stop.store(true);
        record->event.Set();
    }
}

bool LocalBackend::WaitForJobThread(int number, uint32_t deadline)
{
    if (number < 0 || number >= static_cast<int>(kMaxJobThreads))
    {
        return true;
    }
    JobThreadRecord* record = m_jobThreads[number].load();
    return record == nullptr || record->thread.WaitForEnd(deadline) == 2;
}

uint32_t LocalBackend::GetJobThreadCount() const
{
    uint32_t n = 0;
    for (const auto& slot : m_jobThreads)
    {
        const JobThreadRecord* record = slot.load();
        n += record && record->active.load() ? 1 : 0;
    }
    return n;
}

QN::Thread::ThreadHandle LocalBackend::GetJobThreadHandle(int number) const
{
    if (number < 0 || number >= static_cast<int>(kMaxJobThreads))
    {
        return nullptr;
    }
    const JobThreadRecord* record = m_jobThreads[number].load();
    return record ? record->thread.GetHandle() : nullptr;
}

LocalBackend::~LocalBackend()
{
    for (uint32_t i = 0; i < kMaxJobThreads; ++i)
    {
        StopJobThread(static_cast<int>(i));
    }
    for (uint32_t i = 0; i < kMaxJobThreads; ++i)
    {
        if (JobThreadRecord* record = m_jobThreads[i].exchange(nullptr))
        {
            record->thread.WaitForEnd();
            delete record;
        }
    }
    if (!IsUsable())
    {
        return;
    }
    RetireSweep(true);
    for (uint32_t i = 0; i < kSlotCount; ++i)
    {
        m_instances[i].~JobInstance();
        m_slots[i].~SlotLine();
    }
    QN::Allocator::GetJobAllocator()->Free(m_instances, 0);
    QN::Allocator::GetJobAllocator()->Free(m_slots, 0);
}

uint64_t LocalBackend::MakeEntry(uint32_t serialLow, uint32_t serialHigh, uint32_t priority,
                                 uint32_t affinity, uint32_t state)
{
    const uint32_t word1 = (serialHigh & kSerialHighMask) | ((priority & 0xFF) << kPriorityShift) |
                           ((~affinity & 63u) << kAffinityShift) | (state << kStateShift);
    return (uint64_t{word1} << 32) | serialLow;
}

uint64_t LocalBackend::WithState(uint64_t entry, uint32_t state)
{
    const uint32_t word1 = (Word1(entry) & ~kStateMask) | (state << kStateShift);
    return (uint64_t{word1} << 32) | Word0(entry);
}

bool LocalBackend::Matches(uint64_t entry, const JobHandle& handle) const
{
    return entry != kFreeEntry && Word0(entry) == handle.serialLow &&
           (Word1(entry) & kSerialHighMask) == (handle.serialHigh & kSerialHighMask);
}

uint64_t LocalBackend::NowCounts()
{
    // Read three times per job and never compared with other clocks: the processor's cycle
    // counter costs a fraction of a clock query.
#if defined(__x86_64__) || defined(__i386__)
    return __rdtsc();
#else
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
}

uint32_t LocalBackend::GetPendingCount() const
{
    if (!IsUsable())
    {
        return 0;
    }
    // Done first: a job added between the two reads can only raise the answer, so a pending job
    // is never missed.
    // Both counts wrap at 32 bits; the difference stays exact while fewer jobs than that pend.
    const uint32_t done =
        static_cast<uint32_t>(m_freedHead.load(std::memory_order_seq_cst) >> kFreedDoneShift) +
        static_cast<uint32_t>(m_doneCount.load(std::memory_order_seq_cst));
    // Every serial taken counts a job added (a skipped one also counts as done).
    const uint32_t added =
        static_cast<uint32_t>(m_addHead.load(std::memory_order_seq_cst) >> kAddSerialShift);
    // A reader held up between the two reads sees the jobs added meanwhile but not those done,
    // which can add up to more than the table holds.
    const int32_t pending = static_cast<int32_t>(added - done);
    return pending > 0 ? std::min(static_cast<uint32_t>(pending), m_slotCount) : 0;
}

uint32_t LocalBackend::PushFree(uint32_t slot, bool countDone)
{
    std::atomic<uint16_t>& link = Line(slot).nextFree;
    const uint64_t doneStep = countDone ? uint64_t{1} << kFreedDoneShift : 0;
    uint64_t head = m_freedHead.load(std::memory_order_relaxed);
    uint64_t next = 0;
    do
    {
        link.store(static_cast<uint16_t>(head & kFreeSlotMask), std::memory_order_relaxed);
        next = ((head & ~kFreedChainMask) + doneStep) |
               (uint64_t{FreedCountOf(head) + 1} << kFreeCountShift) | slot;
    } while (
        !m_freedHead.compare_exchange_weak(head, next, std::memory_order_seq_cst, std::memory_order_relaxed));
    const uint32_t available = FreedCountOf(next);
    NotifySlotWaiters(available);
    return available;
}

bool LocalBackend::PopFree(uint32_t& slot, uint64_t& serial)
{
    uint64_t head = m_addHead.load(std::memory_order_acquire);
    for (;;)
    {
        const uint32_t top = static_cast<uint32_t>(head & kFreeSlotMask);
        if (top == kNoSlot)
        {
            if (!RefillAddChain())
            {
                return false;
            }
            head = m_addHead.load(std::memory_order_acquire);
            continue;
        }
        // The slot's line comes from the runner that freed it and is written next: fetch it
        // writable at once rather than shared and then again. Another adder may take this slot
        // first and a runner may free it again, rewriting its link, but that take changed the
        // serial, so the swap fails and the link read here is dropped.
        PrefetchForWrite(&Line(top));
        const uint32_t next = Line(top).nextFree.load(std::memory_order_relaxed);
        const uint64_t taken = (head >> kAddSerialShift) + 1;
        if (m_addHead.compare_exchange_weak(head, (taken << kAddSerialShift) | next,
                                            std::memory_order_acq_rel, std::memory_order_acquire))
        {
            if (next != kNoSlot)
            {
                PrefetchForWrite(&Line(next));
            }
            serial = taken;
            slot = top;
            break;
        }
    }
    // A serial whose low 47 bits are zero would make an empty-looking handle: the next one is
    // taken instead, and the skipped one counts as a job added and done at once, so that the
    // added count can stay the serial itself.
    while ((serial & kSerialMask) == 0)
    {
        CountDone();
        serial = (m_addHead.fetch_add(uint64_t{1} << kAddSerialShift, std::memory_order_relaxed) >>
                  kAddSerialShift) +
                 1;
    }
    return true;
}

bool LocalBackend::RefillAddChain()
{
    // With the chain empty only a refill sets its top, and refills hold the lock.
    m_addLock.Lock();
    uint64_t head = m_addHead.load(std::memory_order_relaxed);
    if ((head & kFreeSlotMask) != kNoSlot)
    {
        m_addLock.Unlock(); // refilled meanwhile
        return true;
    }
    uint32_t top = kNoSlot;
    if ((m_freedHead.load(std::memory_order_relaxed) & kFreeSlotMask) != kNoSlot)
    {
        // The whole chain, leaving the done count above it.
        uint64_t freed = m_freedHead.load(std::memory_order_relaxed);
        while (!m_freedHead.compare_exchange_weak(freed, (freed & ~kFreedChainMask) | kNoSlot,
                                                  std::memory_order_acquire, std::memory_order_relaxed))
        {
        }
        top = static_cast<uint32_t>(freed & kFreeSlotMask);
    }
    else
    {
        const uint32_t untouched = m_untouched.load(std::memory_order_relaxed);
        if (untouched >= m_slotCount)
        {
            m_addLock.Unlock();
            return false;
        }
        m_untouched.store(untouched + 1, std::memory_order_relaxed);
        Line(untouched).nextFree.store(kNoSlot, std::memory_order_relaxed);
        top = untouched;
    }
    // A swap rather than a store: a serial may be skipped meanwhile.
    while (!m_addHead.compare_exchange_weak(head, (head & ~uint64_t{kFreeSlotMask}) | top,
                                            std::memory_order_release, std::memory_order_relaxed))
    {
    }
    m_addLock.Unlock();
    return true;
}

void LocalBackend::NotifySlotWaiters(uint32_t available)
{
    // Waking an adder for every single slot would trade places with it job by job; it is woken
    // once, when the count reaches a batch, or when the runners have nothing left to run. A post
    // per slot beyond the batch would pile up and send the woken adder round without sleeping.
    // Its timed wait takes any slot left over. The ready check reads runner-side lines only,
    // where the pending count would pull the adders' line away from them on every free.
    if (m_slotWaiters.load(std::memory_order_seq_cst) > 0 && (available == kWakeBatch || !HasReadyWork()))
    {
        m_slotFreed.Post(1);
    }
}

JobHandle LocalBackend::AddJob(const JobDescriptor& descriptor, const JobContext& context)
{
    return AddHeld(descriptor, context);
}

JobHandle LocalBackend::AddHeld(const JobDescriptor& descriptor, const JobContext& context)
{
    if (!IsUsable())
    {
        return JobHandle{};
    }
    uint64_t serial = 0;
    uint32_t slot = 0;
    for (;;)
    {
        if (PopFree(slot, serial))
        {
            break;
        }
        // No free slot: retire the finished ones, help when allowed, and otherwise wait until a
        // slot frees. The timed wait covers a free that raced with the waiter count.
        if (m_finishedCount.load(std::memory_order_acquire) > 0 && Sweep(0, m_slotCount) != 0)
        {
            continue;
        }
        if ((GetAssistFlag() || (t_runDepth > 0 && t_runDepth < kMaxAssistDepth)) && RunJob(63))
        {
            continue;
        }
        m_slotWaiters.fetch_add(1, std::memory_order_seq_cst);
        if ((m_freedHead.load(std::memory_order_seq_cst) & kFreeSlotMask) == kNoSlot &&
            (m_addHead.load(std::memory_order_seq_cst) & kFreeSlotMask) == kNoSlot &&
            m_untouched.load(std::memory_order_seq_cst) >= m_slotCount)
        {
            m_slotFreed.Wait(DeadlineAfterMs(1));
        }
        m_slotWaiters.fetch_sub(1, std::memory_order_seq_cst);
    }
    const uint32_t serialLow = static_cast<uint32_t>(serial);
    const uint32_t serialHigh = static_cast<uint32_t>(serial >> 32) & kSerialHighMask;
    // A popped slot belongs to this adder alone.
    Slot(slot).store(MakeEntry(serialLow, serialHigh, descriptor.priority, descriptor.affinityMask, kHeld),
                     std::memory_order_release);

    // The slot is held: nobody else touches it until the release action publishes it.
    SlotLine& line = Line(slot);
    line.function = descriptor.entry;
    line.context = context;
    line.holdCount.store(0, std::memory_order_relaxed);
    line.blocking.store(descriptor.blockingWait != 0, std::memory_order_relaxed);
    line.listState.store(0, std::memory_order_relaxed);
    JobInstance& instance = m_instances[slot];
    instance.descriptor = descriptor;
    instance.addTime = NowCounts();
    if (descriptor.blockingWait)
    {
        instance.waitSlotUses.store(1, std::memory_order_relaxed);
        instance.semaphore.Reset(0);
    }
    else
    {
        instance.waitSlotUses.store(0, std::memory_order_relaxed);
    }
    ClearLists(slot);

    JobHandle handle;
    handle.serialLow = serialLow;
    handle.serialHigh = serialHigh;
    handle.backend = this;
    handle.slot = static_cast<uint16_t>(slot);
    return handle;
}

void LocalBackend::AddReadyJob(const JobDescriptor& descriptor, const JobContext& context, JobHandle& handle,
                               CompletionAction& release)
{
    handle = AddHeld(descriptor, context);
    release = CompletionAction{};
    if (!handle.IsValid())
    {
        return;
    }
    // Until it is readied here the held entry is this thread's alone: no other thread has its
    // handle to add a hold, release it or claim it, so plain stores do what the action's counter
    // and swap would.
    SlotLine& line = Line(handle.slot);
    const uint64_t held = line.entry.load(std::memory_order_relaxed);
    release.kind = CompletionAction::kSetSlotWord;
    release.value = Word1(held) & ~kStateMask;
    release.target = &line.entry;
    release.counter = &line.holdCount;
    release.backend = this;
    line.entry.store(WithState(held, kReady), std::memory_order_release);
    QueueReadySlot(handle.slot);
}

CompletionAction LocalBackend::MakeReleaseAction(const JobHandle& handle)
{
    CompletionAction action;
    if (!IsUsable() || handle.backend != this || handle.slot >= m_slotCount)
    {
        return action;
    }
    SlotLine& line = Line(handle.slot);
    line.holdCount.fetch_add(1);
    const uint64_t entry = line.entry.load();
    action.kind = CompletionAction::kSetSlotWord;
    action.value = Word1(entry) & ~kStateMask;
    action.target = &line.entry;
    action.counter = &line.holdCount;
    action.backend = this;
    return action;
}

bool LocalBackend::IsFinished(const JobHandle& handle) const
{
    if (!handle.IsValid() || !IsUsable() || handle.slot >= m_slotCount)
    {
        return true;
    }
    const uint64_t entry = Slot(handle.slot).load(std::memory_order_acquire);
    if (!Matches(entry, handle))
    {
        return true;
    }
    return StateOf(entry) == kFinished;
}

bool LocalBackend::IsBlockingUnfinished(const JobHandle& handle) const
{
    if (IsFinished(handle))
    {
        return false;
    }
    const bool blocking = Line(handle.slot).blocking.load();
    // The slot may have been reused meanwhile; only a still-matching handle counts.
    return blocking && !IsFinished(handle);
}

bool LocalBackend::LockOpenList(SlotLine& line, int list)
{
    uint8_t state = line.listState.load(std::memory_order_acquire);
    for (;;)
    {
        if ((state & ClosedBit(list)) != 0)
        {
            return false;
        }
        if ((state & kListsLocked) != 0)
        {
            Yield();
            state = line.listState.load(std::memory_order_acquire);
            continue;
        }
        // Sequentially consistent: an adder to the start list reads the entry next, while the
        // runner that claimed it reads this state next (see RunStartList).
        if (line.listState.compare_exchange_weak(state, static_cast<uint8_t>(state | kListsLocked),
                                                 std::memory_order_seq_cst, std::memory_order_acquire))
        {
            return true;
        }
    }
}

void LocalBackend::UnlockLists(SlotLine& line)
{
    line.listState.fetch_and(static_cast<uint8_t>(~kListsLocked), std::memory_order_release);
}

void LocalBackend::ClearLists(uint32_t slot)
{
    SlotLine& line = Line(slot);
    JobInstance& instance = m_instances[slot];
    for (int list = 0; list < 2; ++list)
    {
        line.listCount[list] = 0;
        if (instance.overflow[list])
        {
            instance.overflow[list].reset();
        }
    }
}

void LocalBackend::CloseList(uint32_t slot, int list)
{
    // Closing waits out an adder inside the lists; after it no adder appends, so the actions are
    // read without the lock.
    SlotLine& line = Line(slot);
    uint8_t state = line.listState.load(std::memory_order_acquire);
    for (;;)
    {
        if ((state & kListsLocked) != 0)
        {
            Yield();
            state = line.listState.load(std::memory_order_acquire);
            continue;
        }
        if (line.listState.compare_exchange_weak(state, static_cast<uint8_t>(state | ClosedBit(list)),
                                                 std::memory_order_acq_rel, std::memory_order_acquire))
        {
            break;
        }
    }
    if (line.listCount[list] != 0)
    {
        RunList(slot, list);
    }
}

void LocalBackend::RunStartList(uint32_t slot)
{
    // The claim closed the start list: its swap and an adder's lock of the lists are both
    // sequentially consistent, and each side reads the other's word next, so either the adder
    // finds the job running and runs its action itself, or this finds the lists locked and waits
    // for the adder's append. That spares the run a locked step.
    SlotLine& line = Line(slot);
    while ((line.listState.load(std::memory_order_seq_cst) & kListsLocked) != 0)
    {
        Yield();
    }
    if (line.listCount[0] != 0)
    {
        RunList(slot, 0);
    }
}

void LocalBackend::RunList(uint32_t slot, int list)
{
    const uint32_t count = Line(slot).listCount[list];
    JobInstance& instance = m_instances[slot];
    for (uint32_t i = 0; i < count; ++i)
    {
        instance.actions[list][i].Run();
    }
    // Only a full first node can have spilled over.
    if (count == kNotificationsPerNode && instance.overflow[list])
    {
        for (const CompletionAction& action : *instance.overflow[list])
        {
            action.Run();
        }
    }
}

void LocalBackend::AddNotification(const JobHandle& handle, int list, const CompletionAction& action)
{
    if (list < 0 || list > 1 || IsFinished(handle))
    {
        action.Run();
        return;
    }
    SlotLine& line = Line(handle.slot);
    if (!LockOpenList(line, list))
    {
        action.Run();
        return;
    }
    // The start list closes when the job is claimed: a job no longer held or ready has started.
    const uint64_t entry = line.entry.load(std::memory_order_seq_cst);
    if (!Matches(entry, handle) || (list == 0 && StateOf(entry) != kHeld && StateOf(entry) != kReady))
    {
        UnlockLists(line);
        action.Run();
        return;
    }
    JobInstance& instance = m_instances[handle.slot];
    uint8_t& count = line.listCount[list];
    if (count < kNotificationsPerNode)
    {
        instance.actions[list][count] = action;
        ++count;
    }
    else
    {
        std::unique_ptr<std::vector<CompletionAction>>& overflow = instance.overflow[list];
        if (!overflow)
        {
            overflow = std::make_unique<std::vector<CompletionAction>>();
        }
        overflow->push_back(action);
    }
    UnlockLists(line);
}

void LocalBackend::ReadyRing::Push(const ReadyItem& item)
{
    if (m_count == m_capacity)
    {
        const uint32_t capacity = m_capacity ? 2 * m_capacity : 16;
        auto items = std::make_unique<ReadyItem[]>(capacity);
        for (uint32_t i = 0; i < m_count; ++i)
        {
            items[i] = m_items[(m_head + i) & (m_capacity - 1)];
        }
        m_items = std::move(items);
        m_capacity = capacity;
        m_head = 0;
    }
    const uint32_t mask = m_capacity - 1;
    uint32_t place = m_count;
    while (place > 0 && m_items[(m_head + place - 1) & mask].order > item.order)
    {
        m_items[(m_head + place) & mask] = m_items[(m_head + place - 1) & mask];
        --place;
    }
    m_items[(m_head + place) & mask] = item;
    ++m_count;
}

LocalBackend::ReadyItem LocalBackend::ReadyRing::Pop()
{
    const ReadyItem item = m_items[m_head];
    m_head = (m_head + 1) & (m_capacity - 1);
    --m_count;
    return item;
}

int32_t LocalBackend::DrainIncoming()
{
    constexpr uint32_t kMask = kSlotCount - 1;
    uint32_t head = m_readyHead.load(std::memory_order_relaxed);
    uint32_t count = 0;
    for (; count < m_slotCount; ++count, ++head)
    {
        std::atomic<uint32_t>& cell = m_readyCells[head & kMask];
        const uint32_t slot = cell.load(std::memory_order_acquire);
        if (slot == kNoSlot)
        {
            break;
        }
        cell.store(kNoSlot, std::memory_order_relaxed);
        m_drain[count] = static_cast<uint16_t>(slot);
        PrefetchForWrite(&Line(slot));
    }
    if (count == 0)
    {
        return 0;
    }
    m_readyHead.store(head, std::memory_order_seq_cst);
    // Oldest first, so items readied in serial order go to the back of their rings.
    int32_t queued = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t slot = m_drain[i];
        SlotLine& line = Line(slot);
        const uint64_t entry = line.entry.load(std::memory_order_acquire);
        if (entry == kFreeEntry || StateOf(entry) != kReady)
        {
            continue;
        }
        const uint32_t word1 = Word1(entry);
        const uint32_t affinity = ~(word1 >> kAffinityShift) & 63u;
        const uint64_t serial = (uint64_t{word1 & kSerialHighMask} << 32) | Word0(entry);
        const uint32_t priority = (word1 >> kPriorityShift) & 0xFFu;
        std::unique_ptr<ReadyClass>& ready = m_ready[affinity];
        if (!ready)
        {
            ready = std::make_unique<ReadyClass>();
        }
        ready->rings[priority].Push(ReadyItem{(uint64_t{priority} << 47) | serial, slot});
        ready->priorities[priority / 64] |= uint64_t{1} << (priority % 64);
        m_readyClasses |= uint64_t{1} << affinity;
        ++queued;
    }
    return queued;
}

bool LocalBackend::PopReady(uint8_t affinityMask, ReadyItem& item)
{
    m_readyLock.Lock();
    // The sorted count is stored once a pick. A runner working through queued jobs mostly finds
    // nothing incoming: one look at the head cell spares it the drain's call.
    const int32_t drained = m_readyCells[m_readyHead.load(std::memory_order_relaxed) & (kSlotCount - 1)].load(
                                std::memory_order_acquire) != kNoSlot
                                ? DrainIncoming()
                                : 0;
    // The key ranks the shared affinity bits first (more shared bits first), as the slot word's
    // inverted affinity field does, then priority and serial.
    uint64_t bestKey = ~uint64_t{0};
    uint32_t bestClass = kAffinityClasses;
    uint32_t bestPriority = 0;
    for (uint64_t classes = m_readyClasses; classes != 0; classes &= classes - 1)
    {
        const uint32_t affinity = static_cast<uint32_t>(__builtin_ctzll(classes));
        const uint32_t shared = affinity & affinityMask;
        if (shared == 0)
        {
            continue;
        }
        const ReadyClass& ready = *m_ready[affinity];
        uint32_t priority = 0;
        for (uint32_t word = 0; word < kPriorities / 64; ++word)
        {
            if (ready.priorities[word] != 0)
            {
                priority = word * 64 + static_cast<uint32_t>(__builtin_ctzll(ready.priorities[word]));
                break;
            }
        }
        const uint64_t key = (uint64_t{~shared & 63u} << 55) | ready.rings[priority].Front().order;
        if (key < bestKey)
        {
            bestKey = key;
            bestClass = affinity;
            bestPriority = priority;
        }
    }
    if (bestClass == kAffinityClasses)
    {
        if (drained != 0)
        {
            m_sortedCount.store(m_sortedCount.load(std::memory_order_relaxed) + drained,
                                std::memory_order_seq_cst);
        }
        m_readyLock.Unlock();
        return false;
    }
    ReadyClass& ready = *m_ready[bestClass];
    ReadyRing& ring = ready.rings[bestPriority];
    item = ring.Pop();
    if (ring.IsEmpty())
    {
        uint64_t& bits = ready.priorities[bestPriority / 64];
        bits &= ~(uint64_t{1} << (bestPriority % 64));
        bool any = false;
        for (uint64_t word : ready.priorities)
        {
            any = any || word != 0;
        }
        if (!any)
        {
            m_readyClasses &= ~(uint64_t{1} << bestClass);
        }
    }
    // A pick that drained just the item it took leaves the count as it was: no store, no fence.
    // A pick that only lowers it needs no fence either: a runner that reads the older, higher
    // count merely looks once more, while a raise must be seen by a runner about to sleep.
    if (drained == 0)
    {
        m_sortedCount.store(m_sortedCount.load(std::memory_order_relaxed) - 1, std::memory_order_release);
    }
    else if (drained != 1)
    {
        m_sortedCount.store(m_sortedCount.load(std::memory_order_relaxed) + drained - 1,
                            std::memory_order_seq_cst);
    }
    m_readyLock.Unlock();
    return true;
}

bool LocalBackend::RunJob(uint8_t affinityMask)
{
    // Nothing ready: no lock. A job readied meanwhile is followed by a kick.
    if (!IsUsable() || !HasReadyWork())
    {
        return false;
    }
    ReadyItem item{};
    uint64_t bestEntry = kFreeEntry;
    uint32_t bestSlot = m_slotCount;
    while (PopReady(affinityMask, item))
    {
        const uint64_t entry = Slot(item.slot).load(std::memory_order_acquire);
        const uint64_t serial = (uint64_t{Word1(entry) & kSerialHighMask} << 32) | Word0(entry);
        if (entry == kFreeEntry || StateOf(entry) != kReady ||
            serial != (item.order & ((uint64_t{1} << 47) - 1)))
        {
            continue; // readied twice, or already taken: stale
        }
        // A job released again while ready sits in the queues twice, and two runners can pop
        // both items: only the swap decides which of them runs it.
        uint64_t expected = entry;
        // Sequentially consistent: the claim also closes the start list (see RunStartList).
        if (Slot(item.slot).compare_exchange_strong(expected, WithState(entry, kRunning),
                                                    std::memory_order_seq_cst))
        {
            bestEntry = entry;
            bestSlot = item.slot;
            break;
        }
    }
    if (bestSlot == m_slotCount)
    {
        return false;
    }

    SlotLine& line = Line(bestSlot);
    JobInstance& instance = m_instances[bestSlot];
    RunStartList(bestSlot);
    instance.runner = QN::Thread::GetCurrentThreadHandle();
    instance.startTime = NowCounts();
    if (line.function)
    {
        struct DepthScope
        {
            DepthScope() { ++t_runDepth; }
            ~DepthScope() { --t_runDepth; }
        } depth;
        line.function(line.context);
    }
    instance.endTime = NowCounts();
    CloseList(bestSlot, 1);

    const uint64_t running = WithState(bestEntry, kRunning);
    if (line.blocking.load(std::memory_order_relaxed))
    {
        Slot(bestSlot).store(WithState(running, kFinished), std::memory_order_release);
        CountDone();
        const int32_t finished = m_finishedCount.fetch_add(1, std::memory_order_acq_rel) + 1;
        instance.semaphore.Post(1);
        NotifySlotWaiters(static_cast<uint32_t>(finished));
    }
    else if (m_keepFinishedJobs != nullptr && m_keepFinishedJobs->load(std::memory_order_relaxed))
    {
        Slot(bestSlot).store(WithState(running, kFinished), std::memory_order_release);
        CountDone();
        const int32_t finished = m_finishedCount.fetch_add(1, std::memory_order_acq_rel) + 1;
        NotifySlotWaiters(static_cast<uint32_t>(finished));
    }
    else
    {
        Slot(bestSlot).store(kFreeEntry, std::memory_order_release);
        PushFree(bestSlot, true);
    }
    // Waking the kind's threads only helps while jobs are ready; whoever readies one kicks.
    if (m_owner && HasReadyWork())
    {
        m_owner->Kick(m_kind);
    }
    return true;
}

void LocalBackend::RetireSweep(bool full)
{
    if (!IsUsable())
    {
        return;
    }
    uint32_t first = 0;
    uint32_t count = m_slotCount;
    if (!full)
    {
        count = 32;
        first = m_retirePosition.fetch_add(count) % m_slotCount;
    }
    if (Sweep(first, count) == 0)
    {
        Yield();
    }
}

uint32_t LocalBackend::Sweep(uint32_t first, uint32_t count)
{
    uint32_t freed = 0;
    for (uint32_t n = 0; n < count; ++n)
    {
        const uint32_t slot = (first + n) % m_slotCount;
        uint64_t entry = Slot(slot).load();
        if (entry == kFreeEntry || StateOf(entry) != kFinished)
        {
            continue;
        }
        if (!Slot(slot).compare_exchange_strong(entry, WithState(entry, kRetiring)))
        {
            continue;
        }
        JobInstance& instance = m_instances[slot];
        if (Line(slot).blocking.load(std::memory_order_relaxed))
        {
            int32_t one = 1;
            if (!instance.waitSlotUses.compare_exchange_strong(one, 0))
            {
                // A waiter still holds the slot; leave it for a later sweep.
                Slot(slot).store(entry);
                continue;
            }
        }
        ClearLists(slot);
        Slot(slot).store(kFreeEntry, std::memory_order_release);
        m_finishedCount.fetch_sub(1, std::memory_order_acq_rel);
        PushFree(slot, false);
        ++freed;
    }
    return freed;
}

void LocalBackend::Wait(const JobHandle& handle)
{
    while (!IsFinished(handle))
    {
        if (GetAssistFlag())
        {
            RunJob(63);
            continue;
        }
        JobInstance& instance = m_instances[handle.slot];
        if (!Line(handle.slot).blocking.load())
        {
            Yield();
            continue;
        }
        instance.waitSlotUses.fetch_add(1);
        if (!IsFinished(handle))
        {
            instance.semaphore.Wait();
            // Pass the wake on, so every waiter of this job is released.
            instance.semaphore.Post(1);
        }
        instance.waitSlotUses.fetch_sub(1);
    }
}

void LocalBackend::Kick()
{
    // Every job run kicks again; the outermost kick drains the table, the nested ones return.
    static thread_local bool t_draining = false;
    if (m_runInline.load())
    {
        if (!t_draining)
        {
            t_draining = true;
            while (RunJob(63))
            {
            }
            t_draining = false;
        }
        return;
    }
    for (const auto& slot : m_jobThreads)
    {
        JobThreadRecord* record = slot.load();
        if (record && record->active.load())
        {
            record->event.Set();
        }
    }
}

void LocalBackend::OnJobReady(const std::atomic<uint64_t>* slotEntry, uint64_t previous)
{
    const ptrdiff_t offset =
        reinterpret_cast<const char*>(slotEntry) - reinterpret_cast<const char*>(m_slots);
    const ptrdiff_t slot = offset / static_cast<ptrdiff_t>(sizeof(SlotLine));
    if (offset < 0 || offset % static_cast<ptrdiff_t>(sizeof(SlotLine)) != 0 ||
        slot >= static_cast<ptrdiff_t>(m_slotCount))
    {
        return;
    }
    const uint64_t entry = slotEntry->load(std::memory_order_acquire);
    if (entry == kFreeEntry || StateOf(entry) != kReady)
    {
        return;
    }
    // Only the step from held queues the job: a job readied again is queued or taken already, so
    // each use of a slot enters the incoming ring once and the ring never holds more than the
    // table.
    if (previous == kFreeEntry || StateOf(previous) != kHeld)
    {
        return;
    }
    QueueReadySlot(static_cast<uint32_t>(slot));
}

void LocalBackend::QueueReadySlot(uint32_t slot)
{
    // A runner counts itself idle and then reads the head cell; the kick that follows this store
    // reads the idle count. Both orders are sequentially consistent, so one of the two sees the
    // other. The cell was emptied by the runner that took its last slot, so this waits at most
    // for that runner's store to arrive.
    std::atomic<uint32_t>& cell =
        m_readyCells[m_readyTail.fetch_add(1, std::memory_order_relaxed) & (kSlotCount - 1)];
    uint32_t empty = kNoSlot;
    while (!cell.compare_exchange_weak(empty, slot, std::memory_order_seq_cst, std::memory_order_relaxed))
    {
        empty = kNoSlot;
        CpuRelax();
    }
}

uint64_t LocalBackend::GetSlotEntry(uint16_t slot) const
{
    return IsUsable() && slot < m_slotCount ? Slot(slot).load() : kFreeEntry;
}
} // namespace QN::Jobs
