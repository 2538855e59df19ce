// Thread records, their pool, the start gate and the per-thread handle slot over pthreads.
#include "core/threads/QnThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace QN::Thread
{
struct ThreadRecord
{
    std::atomic<uint32_t> threadId{0};
    std::atomic<int> status{kStatusNone};
    intptr_t exitCode = 0;
    ThreadFunction function = nullptr;
    IRunnable* runnable = nullptr;
    void* context = nullptr;
    std::atomic<int32_t> refCount{0};
    char name[Thread::kMaxNameLength + 1] = {};
    std::atomic<int> priority{0};
    int preferredProcessor = 32;
    std::atomic<bool> created{false}; // an operating-system thread exists (or existed) for this record
    bool pooled = false;

    std::mutex mutex; // guards the gate, the end state and the name
    std::condition_variable cond;
    bool gateOpen = false;
};

namespace
{
constexpr size_t kPoolSize = 128;

struct RecordPool
{
    ThreadRecord records[kPoolSize];
    std::atomic<uint8_t> inUse[kPoolSize] = {};
};

RecordPool& Pool()
{
    // Never destroyed: detached threads may still drop their record while the process exits.
    static RecordPool* pool = new RecordPool;
    return *pool;
}

std::atomic<size_t> g_heapRecords{0};
std::atomic<uint32_t> g_processorCounter{0};
std::atomic<int> g_processorCount{0};
std::atomic<OsThreadCreator> g_creator{nullptr};
std::atomic<OsPriorityFunction> g_priorityFunction{nullptr};

thread_local ThreadRecord* t_current = nullptr;

void ResetRecord(ThreadRecord& r)
{
    r.threadId.store(0);
    r.status.store(kStatusNone);
    r.exitCode = 0;
    r.function = nullptr;
    r.runnable = nullptr;
    r.context = nullptr;
    r.name[0] = '\0';
    r.priority.store(0);
    r.preferredProcessor = 32;
    r.created.store(false);
    r.gateOpen = false;
}

ThreadRecord* AcquireRecord()
{
    RecordPool& pool = Pool();
    for (size_t i = 0; i < kPoolSize; ++i)
    {
        uint8_t expected = 0;
        if (pool.inUse[i].load(std::memory_order_relaxed) == 0 &&
            pool.inUse[i].compare_exchange_strong(expected, 1, std::memory_order_acquire))
        {
            ThreadRecord& r = pool.records[i];
            ResetRecord(r);
            r.pooled = true;
            return &r;
        }
    }
    ThreadRecord* r = new (std::nothrow) ThreadRecord;
    if (r)
    {
        r->pooled = false;
        g_heapRecords.fetch_add(1);
    }
    return r;
}

void AddRef(ThreadRecord* r)
{
    r->refCount.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseRecord(ThreadRecord* r)
{
    if (r == nullptr || r->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
    {
        return;
    }
    if (r->pooled)
    {
        const size_t index = static_cast<size_t>(r - Pool().records);
        Pool().inUse[index].store(0, std::memory_order_release);
    }
    else
    {
        delete r;
        g_heapRecords.fetch_sub(1);
    }
}

uint32_t OsThreadId()
{
    return static_cast<uint32_t>(::syscall(SYS_gettid));
}

void ApplyOsName(const char* name)
{
    char cut[Thread::kOsNameLength + 1] = {};
    const size_t length = strnlen(name, Thread::kOsNameLength);
    std::memcpy(cut, name, length);
    pthread_setname_np(pthread_self(), cut);
}

bool IsAcceptedLevel(int level)
{
    return level == -15 || (level >= -2 && level <= 2) || level == 15;
}

// Levels below normal become a higher nice value for the thread; raising above normal needs a
// privilege the client does not have, so those levels are accepted and left at the default.
bool DefaultOsPriority(uint32_t threadId, int level)
{
    if (!IsAcceptedLevel(level))
    {
        return false;
    }
    if (threadId != 0 && level < 0)
    {
        const int nice = level <= -15 ? 19 : (level == -2 ? 5 : 2);
        setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice);
    }
    return true;
}

bool CallOsPriority(uint32_t threadId, int level)
{
    OsPriorityFunction f = g_priorityFunction.load();
    return f ? f(threadId, level) : DefaultOsPriority(threadId, level);
}

bool DefaultCreator(void* (*entry)(void*), void* arg, size_t stackSize)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
    {
        return false;
    }
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stackSize != 0)
    {
        const size_t minimum = static_cast<size_t>(PTHREAD_STACK_MIN);
        pthread_attr_setstacksize(&attr, stackSize < minimum ? minimum : stackSize);
    }
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, entry, arg);
    pthread_attr_destroy(&attr);
    return rc == 0;
}

void* ThreadProc(void* arg)
{
    ThreadRecord* r = static_cast<ThreadRecord*>(arg);
    {
        std::unique_lock<std::mutex> lock(r->mutex);
        r->cond.wait(lock, [r] { return r->gateOpen; });
        r->threadId.store(OsThreadId());
        if (r->name[0] != '\0')
        {
            ApplyOsName(r->name);
        }
    }
    if (r->priority.load() < 0)
    {
        CallOsPriority(r->threadId.load(), r->priority.load());
    }
    t_current = r;
    r->status.store(kStatusRunning);
    const intptr_t result = r->runnable ? r->runnable->Run(r->context) : r->function(r->context);
    t_current = nullptr;
    {
        std::lock_guard<std::mutex> lock(r->mutex);
        r->exitCode = result;
        r->status.store(kStatusEnded);
    }
    r->cond.notify_all();
    ReleaseRecord(r);
    return nullptr;
}

// Keeps the record of a thread the library did not start until that thread exits.
struct AdoptedRecordHolder
{
    ThreadRecord* record = nullptr;
    ~AdoptedRecordHolder()
    {
        if (record)
        {
            if (t_current == record)
            {
                t_current = nullptr;
            }
            record->status.store(kStatusEnded);
            ReleaseRecord(record);
        }
    }
};
thread_local AdoptedRecordHolder t_adopted;
} // namespace

Thread::~Thread()
{
    Release();
}

Thread::Thread(const Thread& other) : m_record(other.m_record)
{
    if (m_record)
    {
        AddRef(m_record);
    }
}

Thread& Thread::operator=(const Thread& other)
{
    if (this != &other)
    {
        if (other.m_record)
        {
            AddRef(other.m_record);
        }
        Release();
        m_record = other.m_record;
    }
    return *this;
}

void Thread::Release()
{
    ThreadRecord* r = m_record;
    m_record = nullptr;
    ReleaseRecord(r);
}

ThreadHandle Thread::Begin(ThreadFunction function, void* context, const ThreadParameters* params)
{
    return function ? Start(function, nullptr, context, params) : nullptr;
}

ThreadHandle Thread::Begin(IRunnable* runnable, void* context, const ThreadParameters* params)
{
    return runnable ? Start(nullptr, runnable, context, params) : nullptr;
}

ThreadHandle Thread::Start(ThreadFunction function, IRunnable* runnable, void* context,
                           const ThreadParameters* params)
{
    Release();
    ThreadRecord* r = AcquireRecord();
    if (r == nullptr)
    {
        return nullptr;
    }
    r->refCount.store(2); // one for this object, one for the running thread
    r->function = function;
    r->runnable = runnable;
    r->context = context;
    m_record = r;

    OsThreadCreator creator = g_creator.load();
    const size_t stackSize = params ? params->stackSize : 0;
    const bool created =
        creator ? creator(&ThreadProc, r, stackSize) : DefaultCreator(&ThreadProc, r, stackSize);
    if (!created)
    {
        ReleaseRecord(r);
        Release();
        return nullptr;
    }
    r->created.store(true);
    if (params)
    {
        if (params->name)
        {
            SetName(params->name);
        }
        if (params->priority != 0)
        {
            SetPriority(params->priority);
        }
    }
    const int requested = params ? params->preferredProcessor : -1;
    int processor = requested;
    if (requested <= -1)
    {
        processor = static_cast<int>(g_processorCounter.fetch_add(1) + 1);
    }
    else
    {
        uint32_t current = static_cast<uint32_t>(requested);
        g_processorCounter.compare_exchange_strong(current, current + 1);
    }
    SetPreferredProcessor(processor);

    {
        std::lock_guard<std::mutex> lock(r->mutex);
        r->gateOpen = true;
    }
    r->cond.notify_all();
    return r;
}

ThreadHandle Thread::AttachCurrentThread()
{
    Release();
    // The calling thread keeps one record for its whole life, shared with every object that
    // attaches to it, so the handle slot never points at a record that went back to the pool.
    ThreadRecord* r = const_cast<ThreadRecord*>(GetCurrentThreadHandle());
    if (r == nullptr)
    {
        return nullptr;
    }
    AddRef(r);
    m_record = r;
    return r;
}

void Thread::SetName(const char* name)
{
    if (m_record == nullptr)
    {
        return;
    }
    std::lock_guard<std::mutex> lock(m_record->mutex);
    const char* text = name ? name : "";
    const size_t length = strnlen(text, kMaxNameLength);
    std::memcpy(m_record->name, text, length);
    m_record->name[length] = '\0';
    // A gated thread names itself when it starts; a running one can only name itself.
    if (m_record->threadId.load() == OsThreadId())
    {
        ApplyOsName(m_record->name);
    }
}

const char* Thread::GetName() const
{
    return m_record ? m_record->name : "";
}

bool Thread::SetPriority(int level)
{
    if (m_record == nullptr)
    {
        return false;
    }
    const uint32_t id = m_record->threadId.load();
    int p = level;
    while (!CallOsPriority(id, p))
    {
        if (p >= 15)
        {
            m_record->priority.store(15);
            return CallOsPriority(id, 15);
        }
        if (p <= -15)
        {
            m_record->priority.store(-15);
            return CallOsPriority(id, -15);
        }
        ++p;
    }
    m_record->priority.store(p);
    return true;
}

int Thread::GetPriority() const
{
    return m_record ? m_record->priority.load() : 0;
}

int Thread::SetPreferredProcessor(int processor)
{
    if (m_record == nullptr)
    {
        return -1;
    }
    const int count = GetSystemProcessorCount();
    int chosen = processor;
    if (processor <= -1)
    {
        chosen = 32;
    }
    else if (count > 0 && processor >= count)
    {
        chosen = processor % count;
    }
    // Recorded only: pinning threads to one processor would fight the scheduler of a shared host.
    m_record->preferredProcessor = chosen;
    return chosen;
}

int Thread::GetPreferredProcessor() const
{
    return m_record ? m_record->preferredProcessor : -1;
}

uint32_t Thread::GetId() const
{
    return m_record ? m_record->threadId.load() : 0;
}

int Thread::WaitForEnd(uint32_t deadline)
{
    while (m_record == nullptr || !m_record->created.load())
    {
        if (DeadlineRemainingMs(deadline) == 0)
        {
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ThreadRecord* r = m_record;
    std::unique_lock<std::mutex> lock(r->mutex);
    const auto ended = [r] { return r->status.load() == kStatusEnded; };
    const uint32_t remaining = DeadlineRemainingMs(deadline);
    if (remaining == kInfiniteDeadline)
    {
        r->cond.wait(lock, ended);
        return 2;
    }
    return r->cond.wait_for(lock, std::chrono::milliseconds(remaining), ended) ? 2 : 1;
}

int Thread::GetStatus(intptr_t* exitCode) const
{
    if (m_record == nullptr || !m_record->created.load())
    {
        return kStatusNone;
    }
    std::lock_guard<std::mutex> lock(m_record->mutex);
    if (m_record->status.load() == kStatusEnded)
    {
        if (exitCode)
        {
            *exitCode = m_record->exitCode;
        }
        return kStatusEnded;
    }
    return kStatusRunning;
}

ThreadHandle GetCurrentThreadHandle()
{
    if (t_current == nullptr)
    {
        ThreadRecord* r = AcquireRecord();
        if (r == nullptr)
        {
            return nullptr;
        }
        r->refCount.store(1);
        r->threadId.store(OsThreadId());
        r->created.store(true);
        r->gateOpen = true;
        r->status.store(kStatusRunning);
        t_adopted.record = r;
        t_current = r;
    }
    return t_current;
}

uint32_t GetCurrentThreadId()
{
    return OsThreadId();
}

int GetCurrentPriority()
{
    return t_current ? t_current->priority.load() : 0;
}

int GetSystemProcessorCount()
{
    int count = g_processorCount.load();
    if (count <= 0)
    {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        count = online > 0 ? static_cast<int>(online) : 1;
        g_processorCount.store(count);
    }
    return count;
}

void SetSystemProcessorCount(int count)
{
    g_processorCount.store(count > 0 ? count : 0);
}

size_t GetHeapRecordCount()
{
    return g_heapRecords.load();
}

size_t GetPooledRecordCount()
{
    size_t n = 0;
    for (const auto& flag : Pool().inUse)
    {
        n += flag.load() ? 1 : 0;
    }
    return n;
}

void SetOsThreadCreator(OsThreadCreator creator)
{
    g_creator.store(creator);
}

void SetOsPriorityFunction(OsPriorityFunction function)
{
    g_priorityFunction.store(function);
}
} // namespace QN::Thread
