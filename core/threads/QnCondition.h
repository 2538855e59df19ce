// The thread library's condition variable, used with its recursive Mutex.
#pragma once

#include "core/threads/Timer.h"

#include <condition_variable>

namespace QN::Thread
{
class Mutex;

class Condition
{
public:
    Condition() = default;
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    // Releases the mutex (once), waits to be signalled and locks it again. 0 when signalled,
    // -2 when the deadline passed or the mutex was not held.
    int Wait(Mutex* userMutex, uint32_t deadline = kInfiniteDeadline);
    // Wakes one waiter, or every current waiter.
    int Signal(bool all);

private:
    std::condition_variable_any m_cond;
};
} // namespace QN::Thread
