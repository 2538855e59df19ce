// A recursive lock with the enter/leave shape of a Win32 critical section, and the scoped locks
// that take it for one block.
#pragma once

#include <mutex>

class CriticalSection
{
public:
    CriticalSection() = default;
    // Waits for a current holder before the lock goes away.
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { m_mutex.lock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

    // Lets the standard lock guards take a CriticalSection.
    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_mutex;
};

// Enters a critical section for the life of the object.
class CriticalSectionLock
{
public:
    explicit CriticalSectionLock(CriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~CriticalSectionLock() { m_section.Leave(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSection& m_section;
};

// The client's scoped lock over a critical section, used around queue and state reads.
class CorvScopeThreadLock
{
public:
    explicit CorvScopeThreadLock(CriticalSection* section) : m_section(section)
    {
        if (m_section)
        {
            m_section->Enter();
        }
    }
    virtual ~CorvScopeThreadLock()
    {
        if (m_section)
        {
            m_section->Leave();
        }
    }
    CorvScopeThreadLock(const CorvScopeThreadLock&) = delete;
    CorvScopeThreadLock& operator=(const CorvScopeThreadLock&) = delete;

private:
    CriticalSection* m_section;
};
