// Condition waits over the thread library's Mutex through a small lockable adapter.
#include "core/threads/QnCondition.h"

#include "core/threads/QnMutex.h"

#include <chrono>

namespace QN::Thread
{
namespace
{
class MutexAdapter
{
public:
    explicit MutexAdapter(Mutex& mutex) : m_mutex(mutex) {}
    void lock() { m_mutex.Lock(); }
    void unlock() { m_mutex.Unlock(); }

private:
    Mutex& m_mutex;
};
} // namespace

int Condition::Wait(Mutex* userMutex, uint32_t deadline)
{
    if (userMutex == nullptr || !userMutex->HasLock())
    {
        return kResultTimedOut;
    }
    MutexAdapter adapter(*userMutex);
    const uint32_t remaining = DeadlineRemainingMs(deadline);
    if (remaining == kInfiniteDeadline)
    {
        m_cond.wait(adapter);
        return 0;
    }
    return m_cond.wait_for(adapter, std::chrono::milliseconds(remaining)) == std::cv_status::timeout
               ? kResultTimedOut
               : 0;
}

int Condition::Signal(bool all)
{
    if (all)
    {
        m_cond.notify_all();
    }
    else
    {
        m_cond.notify_one();
    }
    return 0;
}
} // namespace QN::Thread
