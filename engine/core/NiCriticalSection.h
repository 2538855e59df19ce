// The engine's recursive lock: an operating-system lock that also records its owner thread and
// recursion depth, as every engine lock does.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

class NiCriticalSection
{
public:
    NiCriticalSection() = default;
    NiCriticalSection(const NiCriticalSection&) = delete;
    NiCriticalSection& operator=(const NiCriticalSection&) = delete;

    void Lock();
    void Unlock();

    // The operating-system id of the owning thread, 0 when free.
    uint64_t GetOwningThreadID() const { return m_owner.load(std::memory_order_relaxed); }
    uint32_t GetCurrentLockCount() const { return m_depth; }

    // The calling thread's operating-system id.
    static uint64_t GetCurrentThreadID();

private:
    std::recursive_mutex m_mutex;
    std::atomic<uint64_t> m_owner{0};
    uint32_t m_depth = 0;
};

// Holds a NiCriticalSection for the lifetime of a scope.
class NiCriticalSectionGuard
{
public:
    explicit NiCriticalSectionGuard(NiCriticalSection& lock) : m_lock(lock) { m_lock.Lock(); }
    ~NiCriticalSectionGuard() { m_lock.Unlock(); }
    NiCriticalSectionGuard(const NiCriticalSectionGuard&) = delete;
    NiCriticalSectionGuard& operator=(const NiCriticalSectionGuard&) = delete;

private:
    NiCriticalSection& m_lock;
};
