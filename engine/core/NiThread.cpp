// Engine threads on pthreads: created behind a start gate, resumed through it, with priority
// as a nice level and affinity through the processor mask.
#include "engine/core/NiThread.h"

#include "engine/core/NiMemory.h"
#include "engine/core/NiThreadProcedure.h"

#include <climits>
#include <cstring>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
pthread_key_t s_key;
bool s_keyValid = false;

// The seven levels as nice values, from idle to time critical.
constexpr int kNiceLevels[] = {19, 10, 5, 0, -5, -10, -15};
} // namespace

uint32_t NiThreadProcedure::ThreadProcedure(NiThread*)
{
    return 0;
}

bool NiThread::AllocateThreadLocal()
{
    if (!s_keyValid)
    {
        s_keyValid = ::pthread_key_create(&s_key, nullptr) == 0;
    }
    return s_keyValid;
}

void NiThread::FreeThreadLocal()
{
    if (s_keyValid)
    {
        ::pthread_key_delete(s_key);
        s_keyValid = false;
    }
}

bool NiThread::IsThreadLocalValid()
{
    return s_keyValid;
}

void NiThread::SetCurrentThread(NiThread* thread)
{
    if (s_keyValid)
    {
        ::pthread_setspecific(s_key, thread);
    }
}

NiThread* NiThread::GetCurrentThread()
{
    return s_keyValid ? static_cast<NiThread*>(::pthread_getspecific(s_key)) : nullptr;
}

uint32_t NiThread::GetProcessAffinityMask()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) != 0)
    {
        return 0;
    }
    uint32_t mask = 0;
    for (int cpu = 0; cpu < 32; ++cpu)
    {
        if (CPU_ISSET(cpu, &set))
        {
            mask |= 1u << cpu;
        }
    }
    return mask;
}

NiThread::NiThread(NiThreadProcedure* procedure, uint32_t stackSize)
    : m_stackSize(stackSize), m_procedure(procedure)
{
}

NiThread* NiThread::Create(NiThreadProcedure* procedure, uint32_t stackSize)
{
    NiThread* thread = new NiThread(procedure, stackSize);
    if (!thread->CreateSuspended())
    {
        delete thread;
        return nullptr;
    }
    return thread;
}

bool NiThread::CreateSuspended()
{
    if (m_procedure == nullptr)
    {
        return false;
    }
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0)
    {
        return false;
    }
    if (m_stackSize != 0)
    {
        const size_t size = m_stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : m_stackSize;
        ::pthread_attr_setstacksize(&attributes, size);
    }
    const bool created = ::pthread_create(&m_handle, &attributes, &EntryRoutine, this) == 0;
    ::pthread_attr_destroy(&attributes);
    if (!created)
    {
        return false;
    }
    m_hasHandle = true;
    {
        // The thread reports its kernel id before waiting at the gate, so that priority and
        // affinity can be applied while it is still suspended.
        std::unique_lock lock(m_mutex);
        m_condition.wait(lock, [this] { return m_tid != 0; });
    }
    m_priority = NORMAL;
    m_status = SUSPENDED;
    const uint32_t processMask = GetProcessAffinityMask();
    if (processMask != 0)
    {
        m_affinity.m_mask = processMask;
    }
    return true;
}

void* NiThread::EntryRoutine(void* argument)
{
    NiThread* thread = static_cast<NiThread*>(argument);
    {
        std::unique_lock lock(thread->m_mutex);
        thread->m_tid = static_cast<int>(::syscall(SYS_gettid));
        thread->m_condition.notify_all();
        thread->m_condition.wait(lock,
                                 [thread] { return thread->m_suspendCount == 0 || thread->m_cancelled; });
        if (thread->m_cancelled)
        {
            thread->m_finished = true;
            thread->m_condition.notify_all();
            return nullptr;
        }
        thread->m_started = true;
    }
    SetCurrentThread(thread);
    NiThreadProcedure* procedure = thread->m_procedure;
    const uint32_t result = procedure ? procedure->ThreadProcedure(thread) : 0;
    thread->m_returnValue = result;
    thread->m_status = COMPLETE;
    {
        std::lock_guard lock(thread->m_mutex);
        thread->m_finished = true;
    }
    thread->m_condition.notify_all();
    return nullptr;
}

uint32_t NiThread::Suspend()
{
    if (!m_hasHandle)
    {
        return kFailed;
    }
    std::unique_lock lock(m_mutex);
    if (m_finished)
    {
        return kFailed;
    }
    const bool self = ::pthread_equal(::pthread_self(), m_handle) != 0;
    if (m_started && !self)
    {
        // A running thread cannot be stopped from outside on this system.
        return kFailed;
    }
    const uint32_t previous = m_suspendCount++;
    m_status = SUSPENDED;
    if (self)
    {
        m_condition.notify_all();
        m_condition.wait(lock, [this] { return m_suspendCount == 0; });
    }
    return previous;
}

uint32_t NiThread::Resume()
{
    if (!m_hasHandle)
    {
        return kFailed;
    }
    uint32_t previous;
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
        {
            return kFailed;
        }
        previous = m_suspendCount;
        if (m_suspendCount > 0)
        {
            --m_suspendCount;
        }
        m_status = previous <= 1 ? RUNNING : SUSPENDED;
    }
    m_condition.notify_all();
    return previous;
}

bool NiThread::WaitForCompletion()
{
    if (m_status.load() != RUNNING || !m_hasHandle)
    {
        return false;
    }
    std::unique_lock lock(m_mutex);
    m_condition.wait(lock, [this] { return m_finished; });
    return true;
}

bool NiThread::ApplyPriority(uint32_t level)
{
    return m_tid != 0 && ::setpriority(PRIO_PROCESS, static_cast<id_t>(m_tid), kNiceLevels[level]) == 0;
}

bool NiThread::SetPriority(uint32_t level)
{
    if (level == m_priority)
    {
        return true;
    }
    if (level > TIME_CRITICAL || !ApplyPriority(level))
    {
        return false;
    }
    m_priority = level;
    return true;
}

bool NiThread::SetThreadAffinity(const NiProcessorAffinity& affinity)
{
    if (!m_hasHandle)
    {
        return false;
    }
    uint32_t mask = affinity.m_mask;
    const uint32_t processMask = GetProcessAffinityMask();
    if (processMask != 0)
    {
        mask &= processMask;
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int cpu = 0; cpu < 32; ++cpu)
    {
        if (mask & (1u << cpu))
        {
            CPU_SET(cpu, &set);
        }
    }
    if (mask == 0 || ::pthread_setaffinity_np(m_handle, sizeof(set), &set) != 0)
    {
        return false;
    }
    m_affinity = affinity;
    return true;
}

void NiThread::SetName(const char* name)
{
    NiFree(m_name);
    m_name = NiStrdup(name);
    if (m_hasHandle && m_name != nullptr)
    {
        char shortName[16];
        std::strncpy(shortName, m_name, sizeof(shortName) - 1);
        shortName[sizeof(shortName) - 1] = '\0';
        ::pthread_setname_np(m_handle, shortName);
    }
}

NiThread::~NiThread()
{
    if (m_hasHandle)
    {
        {
            // A thread that never ran is let go without running its procedure; one that suspended
            // itself is resumed so that it does not wait on a gate that is about to disappear.
            std::lock_guard lock(m_mutex);
            if (!m_started)
            {
                m_cancelled = true;
            }
            m_suspendCount = 0;
        }
        m_condition.notify_all();
        if (::pthread_equal(::pthread_self(), m_handle))
        {
            ::pthread_detach(m_handle);
        }
        else
        {
            ::pthread_join(m_handle, nullptr);
        }
    }
    m_procedure = nullptr;
    NiFree(m_name);
}
