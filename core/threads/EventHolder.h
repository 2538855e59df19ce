// A Win32-style event: manual-reset (stays set until reset) or auto-reset (one waiter takes it),
// with waits that take a time limit in milliseconds.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class EventHolder
{
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    EventHolder(bool manualReset, bool initiallySet);
    EventHolder(const EventHolder&) = delete;
    EventHolder& operator=(const EventHolder&) = delete;

    void Set();
    void Reset();
    // True when the event was (or became) set within `timeoutMs`; an auto-reset event is taken.
    bool Wait(uint32_t timeoutMs = kInfinite);
    bool IsSet() const { return m_signalled.load(std::memory_order_acquire); }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::atomic<bool> m_signalled;
    const bool m_manualReset;
};
