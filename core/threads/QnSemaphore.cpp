// Semaphore over a mutex and a condition variable; a timed-out waiter takes nothing.
#include "core/threads/QnSemaphore.h"

#include "core/threads/QnMutex.h"

#include <chrono>

namespace QN::Thread
{
Semaphore::Semaphore(int initialCount) : m_count(initialCount < 0 ? 0 : initialCount) {}

int Semaphore::Wait(uint32_t deadline)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto available = [this] { return m_count > 0; };
    const uint32_t remaining = DeadlineRemainingMs(deadline);
    if (remaining == kInfiniteDeadline)
    {
        m_cond.wait(lock, available);
    }
    else if (!m_cond.wait_for(lock, std::chrono::milliseconds(remaining), available))
    {
        return kResultTimedOut;
    }
    return --m_count;
}

int Semaphore::Post(int count)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (count <= 0 || count > kMaxCount - m_count)
    {
        return kResultFailed;
    }
    m_count += count;
    const int after = m_count;
    lock.unlock();
    if (count == 1)
    {
        m_cond.notify_one();
    }
    else
    {
        m_cond.notify_all();
    }
    return after;
}

int Semaphore::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}

void Semaphore::Reset(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count = count < 0 ? 0 : count;
}
} // namespace QN::Thread
