// A reader/writer lock for structures read by many threads and changed by one: readers hold a
// shared gate as a group and never queue behind one another; writers queue on a critical section.
// Writers must not lock twice on one thread.
#pragma once

#include "core/threads/CriticalSection.h"
#include "core/threads/EventHolder.h"

#include <atomic>
#include <cstdint>

class ReadWriteLock
{
public:
    ReadWriteLock();
    ~ReadWriteLock();
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void LockRead();
    void LockWrite();
    // Releases whichever lock the caller holds.
    void Unlock();

    // Readers minus one (-1 when no reader holds the lock).
    int32_t GetReaderCount() const { return m_readerCount.load(); }
    int32_t GetWriterDepth() const { return m_writerDepth.load(); }

private:
    std::atomic<int32_t> m_readerCount{-1};
    std::atomic<int32_t> m_writerDepth{0};
    EventHolder m_readersActive;
    EventHolder m_gate;
    CriticalSection m_writerSection;
};
