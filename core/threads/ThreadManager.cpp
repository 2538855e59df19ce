// Thread manager construction and teardown, the thread registry, the request lists and the
// per-frame pass.
#include "core/threads/ThreadManager.h"

#include "core/system/SystemProbe.h"
#include "core/threads/CorvJobScheduler.h"
#include "core/threads/CriticalSection.h"
#include "core/threads/Job.h"
#include "core/threads/JobRequest.h"
#include "core/threads/JobSchedThread.h"
#include "core/threads/LocalBackend.h"
#include "core/threads/ThreadMemoryAllocator.h"
#include "core/threads/WorkerThread.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <new>
#include <thread>

namespace thread_monitor
{
namespace
{
std::atomic<ThreadManager*> g_manager{nullptr};
std::atomic<QN::Jobs::JobScheduler*> g_scheduler{nullptr};
std::atomic<int32_t> g_threadingMode{2};

// The two request lists are shared by the whole process, each under its own mutex.
struct RequestList
{
    std::vector<JobRequest*> requests;
    QN::Thread::RWMutex mutex;
};
RequestList& ReleasedList()
{
    static RequestList list;
    return list;
}
RequestList& ResubmitList()
{
    static RequestList list;
    return list;
}

struct CompletionEventPool
{
    CriticalSection lock;
    std::vector<WorkRequest::CompletionEvent*> events;
};
CompletionEventPool& EventPool()
{
    static CompletionEventPool pool;
    return pool;
}

void AppendRequest(RequestList& list, JobRequest* request)
{
    if (request == nullptr)
    {
        return;
    }
    QN::Thread::ScopedRWLock lock(list.mutex, QN::Thread::RWMutex::kWrite);
    list.requests.push_back(request);
}

uint32_t Clamp(uint32_t value, uint32_t low, uint32_t high)
{
    return value < low ? low : (value > high ? high : value);
}
} // namespace

ThreadManager::ThreadManager(bool threaded)
{
    g_manager.store(this);

    auto* mainThread = new (std::nothrow) WorkerThread(kMainThreadId, "MainThread", 0);
    if (mainThread)
    {
        mainThread->GetThreadObject().AttachCurrentThread();
        mainThread->GetThreadObject().SetName("MainThread");
        AddThread(mainThread);
        mainThread->GetThreadObject().SetPriority(0);
    }
    m_mainThreadOsId = QN::Thread::GetCurrentThreadId();

    ServiceSlot<QN::Allocator::IJobAllocator>::Install(&ThreadMemoryAllocator::Instance());
    auto* scheduler = QN::Allocator::NewJobObject<CorvJobScheduler>("QN::Jobs::JobScheduler", 0);
    if (scheduler)
    {
        g_scheduler.store(scheduler);
        scheduler->SetKeepFinishedJobs(false);
        if (!scheduler->CreateBackends())
        {
            std::fprintf(stderr,
                         "ThreadManager::ThreadManager: could not create the job scheduler's backends\n");
        }
    }
    else
    {
        std::fprintf(stderr, "ThreadManager::ThreadManager: could not create the job scheduler\n");
    }

    if (!threaded)
    {
        g_threadingMode.store(0);
    }
    else if (g_threadingMode.load() == 0)
    {
        // An earlier manager without threads must not leave this one cooperative.
        g_threadingMode.store(2);
    }

    RegisterJobType(2, 254, 255, 65535, 65536);
    RegisterJobType(0, 127, 128, 0, 10000);
    RegisterJobType(1, 127, 128, 0, 10000);
    RegisterJobType(3, 210, 230, 0, 10000);
    RegisterJobType(4, 127, 128, 0, 10000);
    RegisterJobType(5, 127, 128, 0, 10000);
    RegisterJobType(6, 175, 209, 0, 10000);
    RegisterJobType(7, 127, 128, 0, 10000);
    RegisterJobType(8, 150, 174, 0, 10000);
    RegisterJobType(9, 75, 128, 0, 10000);
    RegisterJobType(10, 255, 255, 0, 10000);

    const uint32_t processors = GetProcessorCount();
    m_workerThreadCount = Clamp(processors, 1, kMaxWorkerThreads);
    m_diskThreadCount = Clamp(processors, 1, kMaxDiskThreads);
    const int32_t mode = GetThreadCreationMode();

    m_workerJobs.reserve(m_workerThreadCount);
    char name[128];
    for (uint32_t i = 0; i < m_workerThreadCount; ++i)
    {
        if (auto* job = QN::Allocator::NewJobObject<QN::Jobs::Job>("QN::Jobs::Job", 0))
        {
            m_workerJobs.push_back(job);
        }
        std::snprintf(name, sizeof(name), "WorkerThread-%d", static_cast<int>(i));
        AddThread(new (std::nothrow) JobSchedThread(kWorkerIdFirst + i, 0, name, mode));
    }
    for (uint32_t i = 0; i < m_diskThreadCount; ++i)
    {
        std::snprintf(name, sizeof(name), "DiskThread-%d", static_cast<int>(i));
        AddThread(new (std::nothrow) JobSchedThread(kDiskIdFirst + i, 1, name, mode));
    }
    // Every job thread starts paused.
    m_idleJobThreads[0].store(static_cast<int32_t>(m_workerThreadCount));
    m_idleJobThreads[1].store(static_cast<int32_t>(m_diskThreadCount));
}

ThreadManager::~ThreadManager()
{
    DrainRequestList(true);
    DrainRequestList(false);

    for (uint32_t id : GetThreadIds())
    {
        if (id != kMainThreadId)
        {
            RemoveThread(id);
        }
    }
    RemoveThread(kMainThreadId);

    for (QN::Jobs::Job* job : m_workerJobs)
    {
        QN::Allocator::DeleteJobObject(job);
    }
    m_workerJobs.clear();

    QN::Jobs::JobScheduler* scheduler = g_scheduler.exchange(nullptr);
    QN::Allocator::DeleteJobObject(static_cast<CorvJobScheduler*>(scheduler));

    {
        CompletionEventPool& pool = EventPool();
        CriticalSectionLock lock(pool.lock);
        for (WorkRequest::CompletionEvent* event : pool.events)
        {
            delete event;
        }
        pool.events.clear();
    }
    ThreadManager* self = this;
    g_manager.compare_exchange_strong(self, nullptr);
}

void ThreadManager::DrainRequestList(bool released)
{
    RequestList& list = released ? ReleasedList() : ResubmitList();
    // The list lock is not held while waiting: a job that finishes meanwhile may append to it.
    for (;;)
    {
        std::vector<JobRequest*> batch;
        {
            QN::Thread::ScopedRWLock lock(list.mutex, QN::Thread::RWMutex::kWrite);
            batch.swap(list.requests);
        }
        if (batch.empty())
        {
            return;
        }
        for (JobRequest* request : batch)
        {
            while (!request->IsFinished())
            {
                AssistCooperativeThreads();
                std::this_thread::yield();
            }
            delete request;
        }
    }
}

void ThreadManager::AssistCooperativeThreads()
{
    // Cooperative job threads only run in the per-frame pass; a wait on the main thread runs
    // their steps itself, or it would never end.
    if (GetThreadCreationMode() != 0)
    {
        return;
    }
    if (QN::Jobs::JobScheduler* scheduler = GetScheduler())
    {
        for (uint32_t kind = 0; kind < QN::Jobs::JobScheduler::kBackendCount; ++kind)
        {
            if (QN::Jobs::LocalBackend* backend = scheduler->GetBackend(kind))
            {
                backend->RunJob(63);
            }
        }
    }
}

void ThreadManager::WaitForIdle()
{
    QN::Jobs::JobScheduler* scheduler = GetScheduler();
    if (scheduler == nullptr)
    {
        return;
    }
    if (GetThreadCreationMode() == 0)
    {
        while (scheduler->GetPendingCount() != 0)
        {
            AssistCooperativeThreads();
        }
        return;
    }
    scheduler->WaitForIdle();
}

bool ThreadManager::IsThreaded() const
{
    const int32_t mode = g_threadingMode.load();
    return mode >= 2 && mode <= 4;
}

int32_t ThreadManager::GetThreadCreationMode() const
{
    return g_threadingMode.load() == 0 ? 0 : 1;
}

void ThreadManager::Update()
{
    std::vector<CorvThread*> finished;
    {
        QN::Thread::ScopedRWLock lock(m_threadsMutex, QN::Thread::RWMutex::kRead);
        for (auto& [id, thread] : m_threads)
        {
            if (thread == nullptr)
            {
                continue;
            }
            if (thread->IsFinished())
            {
                finished.push_back(thread);
            }
            else
            {
                thread->Update();
            }
        }
    }
    if (!finished.empty())
    {
        // Unmap under the write lock so that no waker still holds the pointer, then delete.
        {
            QN::Thread::ScopedRWLock lock(m_threadsMutex, QN::Thread::RWMutex::kWrite);
            for (CorvThread* thread : finished)
            {
                auto it = m_threads.find(thread->GetId());
                if (it != m_threads.end() && it->second == thread)
                {
                    it->second = nullptr;
                }
            }
        }
        for (CorvThread* thread : finished)
        {
            delete thread;
        }
    }

    {
        RequestList& list = ReleasedList();
        std::vector<JobRequest*> done;
        {
            QN::Thread::ScopedRWLock lock(list.mutex, QN::Thread::RWMutex::kWrite);
            auto& requests = list.requests;
            for (size_t i = 0; i < requests.size();)
            {
                if (requests[i]->IsFinished())
                {
                    done.push_back(requests[i]);
                    requests.erase(requests.begin() + static_cast<std::ptrdiff_t>(i));
                }
                else
                {
                    ++i;
                }
            }
        }
        for (JobRequest* request : done)
        {
            delete request;
        }
    }
    {
        RequestList& list = ResubmitList();
        std::vector<JobRequest*> again;
        {
            QN::Thread::ScopedRWLock lock(list.mutex, QN::Thread::RWMutex::kWrite);
            auto& requests = list.requests;
            for (size_t i = 0; i < requests.size();)
            {
                if (requests[i]->IsFinished())
                {
                    again.push_back(requests[i]);
                    requests.erase(requests.begin() + static_cast<std::ptrdiff_t>(i));
                }
                else
                {
                    ++i;
                }
            }
        }
        for (JobRequest* request : again)
        {
            request->Submit();
        }
    }
}

bool ThreadManager::AddThread(CorvThread* thread)
{
    if (thread == nullptr)
    {
        std::fprintf(stderr,
                     "ThreadManager::AddThread: a thread could not be created and is not registered\n");
        return false;
    }
    bool inserted = false;
    {
        QN::Thread::ScopedRWLock lock(m_threadsMutex, QN::Thread::RWMutex::kWrite);
        auto it = m_threads.find(thread->GetId());
        if (it != m_threads.end())
        {
            it->second = thread;
        }
        else
        {
            m_threads.emplace(thread->GetId(), thread);
            inserted = true;
        }
    }
    if (inserted)
    {
        thread->Update();
    }
    return true;
}

void ThreadManager::RemoveThread(uint32_t id)
{
    CorvThread* thread = nullptr;
    {
        QN::Thread::ScopedRWLock lock(m_threadsMutex, QN::Thread::RWMutex::kWrite);
        auto it = m_threads.find(id);
        if (it == m_threads.end() || it->second == nullptr)
        {
            return;
        }
        thread = it->second;
        it->second = nullptr;
    }
    // Stopped outside the lock: the thread may be kicking its kind (a registry read) right now.
    thread->Stop();
    delete thread;
}

CorvThread* ThreadManager::FindThread(uint32_t id)
{
    QN::Thread::ScopedRWLock lock(m_threadsMutex, QN::Thread::RWMutex::kRead);
    auto it = m_threads.find(id);
    return it == m_threads.end() ? nullptr : it->second;
}

void ThreadManager::UpdateThread(uint32_t id)
{
    QN::Thread::ScopedRWLock lock(m_threadsMutex, QN::Thread::RWMutex::kRead);
    auto it = m_threads.find(id);
    if (it != m_threads.end() && it->second)
    {
        it->second->Update();
    }
}

CorvThread* ThreadManager::FindCurrentThread()
{
    const QN::Thread::ThreadHandle current = QN::Thread::GetCurrentThreadHandle();
    QN::Thread::ScopedRWLock lock(m_threadsMutex, QN::Thread::RWMutex::kRead);
    for (auto& [id, thread] : m_threads)
    {
        if (thread && thread->GetThreadObject().GetHandle() == current)
        {
            return thread;
        }
    }
    return nullptr;
}

bool ThreadManager::IsMainThread() const
{
    return QN::Thread::GetCurrentThreadId() == m_mainThreadOsId;
}

bool ThreadManager::IsMainThreadOrNoManager()
{
    ThreadManager* manager = Get();
    return manager == nullptr || manager->IsMainThread();
}

void ThreadManager::TrackRequest(JobRequest* request)
{
    AppendRequest(ReleasedList(), request);
}

void ThreadManager::ResubmitRequest(JobRequest* request)
{
    AppendRequest(ResubmitList(), request);
}

void ThreadManager::RegisterJobType(int32_t type, int32_t schedulerA, int32_t schedulerB, int32_t requestA,
                                    int32_t requestB)
{
    if (type < 0)
    {
        return;
    }
    if (m_jobTypes.size() < static_cast<size_t>(type) + 1)
    {
        m_jobTypes.resize(static_cast<size_t>(type) + 1);
    }
    JobTypeRecord& record = m_jobTypes[static_cast<size_t>(type)];
    record.type = type;
    record.schedulerLow = schedulerA < schedulerB ? schedulerA : schedulerB;
    record.schedulerHigh = schedulerA < schedulerB ? schedulerB : schedulerA;
    record.requestLow = requestA < requestB ? requestA : requestB;
    record.requestHigh = requestA < requestB ? requestB : requestA;
    // A range of one value keeps a width of one, so the mapping never divides by zero.
    if (record.schedulerLow == record.schedulerHigh)
    {
        --record.schedulerLow;
    }
    if (record.requestLow == record.requestHigh)
    {
        --record.requestLow;
    }
}

int32_t ThreadManager::MapPriority(int32_t jobType, int32_t priority) const
{
    if (jobType < 0 || static_cast<size_t>(jobType) >= m_jobTypes.size())
    {
        // An unknown type gets the scheduler's default priority.
        return 128;
    }
    const JobTypeRecord& r = m_jobTypes[static_cast<size_t>(jobType)];
    int32_t p = priority;
    if (p < r.requestLow)
    {
        p = r.requestLow;
    }
    if (p > r.requestHigh)
    {
        p = r.requestHigh;
    }
    const float ratio =
        static_cast<float>(p - r.requestLow) / static_cast<float>(r.requestHigh - r.requestLow);
    int32_t d =
        r.schedulerLow + static_cast<int32_t>(ratio * static_cast<float>(r.schedulerHigh - r.schedulerLow));
    d = d < 0 ? 0 : (d > 255 ? 255 : d);
    return 255 - d;
}

void ThreadManager::NoteJobThreadIdle(uint32_t schedulerKind)
{
    if (schedulerKind < 2)
    {
        m_idleJobThreads[schedulerKind].fetch_add(1);
    }
}

void ThreadManager::WakeRange(uint32_t kind, uint32_t first, uint32_t last)
{
    // Every job run kicks its kind; while all of its threads are awake there is nobody to wake.
    // A thread counts itself idle before it pauses and looks for work once more afterwards, so a
    // kick that finds the count at zero cannot strand a job.
    // The plain read comes first: while the kind is busy the count stays in every reader's cache
    // instead of moving between cores on each kick.
    if (m_idleJobThreads[kind].load(std::memory_order_seq_cst) == 0 ||
        m_idleJobThreads[kind].exchange(0, std::memory_order_seq_cst) == 0)
    {
        return;
    }
    QN::Thread::ScopedRWLock lock(m_threadsMutex, QN::Thread::RWMutex::kRead);
    for (auto it = m_threads.lower_bound(first); it != m_threads.end() && it->first <= last; ++it)
    {
        if (it->second)
        {
            it->second->Resume();
        }
    }
}

std::vector<uint32_t> ThreadManager::GetThreadIds()
{
    std::vector<uint32_t> ids;
    QN::Thread::ScopedRWLock lock(m_threadsMutex, QN::Thread::RWMutex::kRead);
    for (auto& [id, thread] : m_threads)
    {
        if (thread)
        {
            ids.push_back(id);
        }
    }
    return ids;
}

size_t ThreadManager::GetReleasedRequestCount()
{
    QN::Thread::ScopedRWLock lock(ReleasedList().mutex, QN::Thread::RWMutex::kRead);
    return ReleasedList().requests.size();
}

size_t ThreadManager::GetResubmitRequestCount()
{
    QN::Thread::ScopedRWLock lock(ResubmitList().mutex, QN::Thread::RWMutex::kRead);
    return ResubmitList().requests.size();
}

bool ThreadManager::IsUsable() const
{
    QN::Jobs::JobScheduler* scheduler = GetScheduler();
    return scheduler != nullptr && scheduler->HasBackends();
}

WorkRequest::CompletionEvent* ThreadManager::AcquireCompletionEvent()
{
    CompletionEventPool& pool = EventPool();
    WorkRequest::CompletionEvent* event = nullptr;
    {
        CriticalSectionLock lock(pool.lock);
        if (!pool.events.empty())
        {
            event = pool.events.back();
            pool.events.pop_back();
        }
    }
    if (event == nullptr)
    {
        event = new (std::nothrow) WorkRequest::CompletionEvent;
    }
    if (event)
    {
        event->Reset();
    }
    return event;
}

void ThreadManager::ReleaseCompletionEvent(WorkRequest::CompletionEvent* event)
{
    if (event == nullptr)
    {
        return;
    }
    CompletionEventPool& pool = EventPool();
    CriticalSectionLock lock(pool.lock);
    pool.events.push_back(event);
}

ThreadManager* ThreadManager::Get()
{
    return g_manager.load();
}

QN::Jobs::JobScheduler* ThreadManager::GetScheduler()
{
    return g_scheduler.load();
}

int32_t ThreadManager::GetThreadingMode()
{
    return g_threadingMode.load();
}

void ThreadManager::SetThreadingMode(int32_t mode)
{
    g_threadingMode.store(mode);
}
} // namespace thread_monitor
