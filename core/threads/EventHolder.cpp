// Events over a mutex and a condition variable; setting an already set event costs one load.
#include "core/threads/EventHolder.h"

#include <chrono>

EventHolder::EventHolder(bool manualReset, bool initiallySet)
    : m_signalled(initiallySet), m_manualReset(manualReset)
{
}

void EventHolder::Set()
{
    // Wakes are frequent (every job kicks its whole kind), so skip the lock when nothing changes.
    if (m_manualReset && m_signalled.load(std::memory_order_acquire))
    {
        return;
    }
    // Notified under the lock: a waiter may destroy the event as soon as it sees it set.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled.store(true, std::memory_order_release);
    if (m_manualReset)
    {
        m_cond.notify_all();
    }
    else
    {
        m_cond.notify_one();
    }
}

void EventHolder::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled.store(false, std::memory_order_release);
}

bool EventHolder::Wait(uint32_t timeoutMs)
{
    // A set manual-reset event lets every waiter through: no lock and no clock needed.
    if (m_manualReset && m_signalled.load(std::memory_order_acquire))
    {
        return true;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto ready = [this] { return m_signalled.load(std::memory_order_relaxed); };
    bool got = false;
    if (timeoutMs == kInfinite)
    {
        m_cond.wait(lock, ready);
        got = true;
    }
    else
    {
        got = m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
    }
    if (got && !m_manualReset)
    {
        m_signalled.store(false, std::memory_order_relaxed);
    }
    return got;
}
