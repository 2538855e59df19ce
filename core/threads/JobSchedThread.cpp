// One scheduler step per loop turn; pausing is re-checked so a kick that races it is not lost.
#include "core/threads/JobSchedThread.h"

#include "core/threads/JobScheduler.h"
#include "core/threads/LocalBackend.h"
#include "core/threads/ThreadManager.h"

#include <chrono>
#include <thread>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace
{
constexpr auto kIdleLook = std::chrono::microseconds(20);

bool AwaitReadyWork(const QN::Jobs::LocalBackend& backend)
{
    // Pauses first, then yields: on a crowded machine the adder may be waiting for this very
    // processor, and spinning on it would only delay the job being looked for. A look every eight
    // pauses keeps the pausing phase a few microseconds long, so that a job submitted a moment
    // after the last one is found without a trip through the kernel (a yield costs more than the
    // whole look), while the adder's ring cell is read less often while it writes it.
    for (int i = 0; i < 64; ++i)
    {
        if (backend.HasReadyWork())
        {
            return true;
        }
#if defined(__x86_64__) || defined(__i386__)
        for (int p = 0; p < 8; ++p)
        {
            _mm_pause();
        }
#endif
    }
    const auto deadline = std::chrono::steady_clock::now() + kIdleLook;
    do
    {
        std::this_thread::yield();
        if (backend.HasReadyWork())
        {
            return true;
        }
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}
} // namespace

JobSchedThread::JobSchedThread(uint32_t id, uint32_t schedulerKind, const char* name, int32_t mode)
    : CorvThread(id, name, mode), m_schedulerKind(schedulerKind)
{
}

JobSchedThread::~JobSchedThread()
{
    Stop();
}

bool JobSchedThread::Run()
{
    QN::Jobs::JobScheduler* scheduler = thread_monitor::ThreadManager::GetScheduler();
    QN::Jobs::LocalBackend* backend = scheduler ? scheduler->GetBackend(m_schedulerKind) : nullptr;
    if (backend == nullptr)
    {
        Pause();
        return false;
    }
    if (!backend->RunJob(63))
    {
        // Jobs often come a moment apart: a short look before sleeping spares the adder a wake
        // and this thread a trip through the kernel.
        if (IsThreadedMode() && AwaitReadyWork(*backend))
        {
            return false;
        }
        // Pause first, then count as asleep, then look once more: a job readied before a kick
        // skipped this thread is found by the second look, and a kick after the count wakes it.
        Pause();
        if (thread_monitor::ThreadManager* manager = thread_monitor::ThreadManager::Get())
        {
            manager->NoteJobThreadIdle(m_schedulerKind);
        }
        if (backend->RunJob(63))
        {
            Resume();
        }
    }
    return false;
}
