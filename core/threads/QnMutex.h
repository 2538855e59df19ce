// The thread library's recursive mutex with absolute tick deadlines: results are the new lock count,
// -2 when the deadline passed and -1 on failure.
#pragma once

#include "core/threads/Timer.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace QN::Thread
{
constexpr int kResultFailed = -1;
constexpr int kResultTimedOut = -2;

class Mutex
{
public:
    Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    int Lock(uint32_t deadline = kInfiniteDeadline);
    // The lock count left, or -1 when the caller does not hold the mutex.
    int Unlock();
    int GetLockCount() const { return m_lockCount; }
    bool HasLock() const { return m_owner.load() == std::this_thread::get_id(); }

private:
    std::recursive_timed_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_lockCount = 0;
};
} // namespace QN::Thread
