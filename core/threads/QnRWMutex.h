// The thread library's reader/writer mutex: many readers or one writer, writers preferred on release.
#pragma once

#include "core/threads/QnCondition.h"
#include "core/threads/QnMutex.h"

#include <thread>

namespace QN::Thread
{
class RWMutex
{
public:
    enum LockKind : int
    {
        kRead = 1,
        kWrite = 2,
    };

    RWMutex() = default;
    RWMutex(const RWMutex&) = delete;
    RWMutex& operator=(const RWMutex&) = delete;

    // Read: the read locks held after this one; write: 1; -2 when a wait failed or timed out,
    // -1 for a writer asking again while it holds the lock (that wait could never end).
    int Lock(int kind, uint32_t deadline = kInfiniteDeadline);
    // 0, or the read locks still held.
    int Unlock();

    int GetReadLockCount();
    bool IsWriteLocked();

private:
    int m_waitingReaders = 0;
    int m_waitingWriters = 0;
    int m_readLocks = 0;
    bool m_hasWriter = false;
    std::thread::id m_writer;
    Mutex m_mutex;
    Condition m_readCondition;
    Condition m_writeCondition;
};

// Holds a RWMutex for one block.
class ScopedRWLock
{
public:
    ScopedRWLock(RWMutex& mutex, int kind) : m_mutex(mutex), m_locked(mutex.Lock(kind) > 0) {}
    ~ScopedRWLock()
    {
        if (m_locked)
        {
            m_mutex.Unlock();
        }
    }
    ScopedRWLock(const ScopedRWLock&) = delete;
    ScopedRWLock& operator=(const ScopedRWLock&) = delete;

private:
    RWMutex& m_mutex;
    bool m_locked;
};
} // namespace QN::Thread
