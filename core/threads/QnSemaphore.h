// The thread library's counting semaphore with absolute tick deadlines.
#pragma once

#include "core/threads/Timer.h"

#include <condition_variable>
#include <mutex>

namespace QN::Thread
{
class Semaphore
{
public:
    static constexpr int kMaxCount = 0x3FFFFFFF;

    explicit Semaphore(int initialCount = 0);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // The count after the wait, or -2 when the deadline passed first.
    int Wait(uint32_t deadline = kInfiniteDeadline);
    // Adds `count`; the count after, or -1 when `count` is not positive or would overflow.
    int Post(int count = 1);
    int GetCount() const;
    // Sets the count back to a value, for a slot whose semaphore is reused.
    void Reset(int count);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_count;
};
} // namespace QN::Thread
