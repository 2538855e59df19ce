// Mutex locking with deadlines over a recursive timed mutex.
#include "core/threads/QnMutex.h"

#include <chrono>

namespace QN::Thread
{
int Mutex::Lock(uint32_t deadline)
{
    const uint32_t remaining = DeadlineRemainingMs(deadline);
    if (remaining == kInfiniteDeadline)
    {
        m_mutex.lock();
    }
    else if (remaining == 0)
    {
        if (!m_mutex.try_lock())
        {
            return kResultTimedOut;
        }
    }
    else if (!m_mutex.try_lock_for(std::chrono::milliseconds(remaining)))
    {
        return kResultTimedOut;
    }
    m_owner.store(std::this_thread::get_id());
    return ++m_lockCount;
}

int Mutex::Unlock()
{
    if (!HasLock() || m_lockCount <= 0)
    {
        return kResultFailed;
    }
    const int left = --m_lockCount;
    if (left == 0)
    {
        m_owner.store(std::thread::id{});
    }
    m_mutex.unlock();
    return left;
}
} // namespace QN::Thread
