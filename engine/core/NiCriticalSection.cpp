// Recursive engine lock over std::recursive_mutex, with owner and depth bookkeeping.
#include "engine/core/NiCriticalSection.h"

#include <sys/syscall.h>
#include <unistd.h>

uint64_t NiCriticalSection::GetCurrentThreadID()
{
    thread_local const uint64_t id = static_cast<uint64_t>(::syscall(SYS_gettid));
    return id;
}

void NiCriticalSection::Lock()
{
    m_mutex.lock();
    m_owner.store(GetCurrentThreadID(), std::memory_order_relaxed);
    ++m_depth;
}

void NiCriticalSection::Unlock()
{
    if (--m_depth == 0)
    {
        m_owner.store(0, std::memory_order_relaxed);
    }
    m_mutex.unlock();
}
