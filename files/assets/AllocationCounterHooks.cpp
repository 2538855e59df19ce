// The installed counter functions and the scoped measurement.
#include "files/assets/AllocationCounterHooks.h"

#include <atomic>

namespace
{
std::atomic<void (*)(uint32_t*)> s_setCounter{nullptr};
std::atomic<uint32_t* (*)()> s_getCounter{nullptr};
} // namespace

void SetAllocationCounterHooks(const AllocationCounterHooks& hooks)
{
    s_setCounter.store(hooks.setCounter);
    s_getCounter.store(hooks.getCounter);
}

ScopedAllocationCounter::ScopedAllocationCounter(uint32_t start) : m_counter(start), m_start(start)
{
    auto* const set = s_setCounter.load();
    if (set == nullptr)
        return;
    if (auto* const get = s_getCounter.load())
        m_previous = get();
    set(&m_counter);
    m_active = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    if (m_active)
    {
        if (auto* const set = s_setCounter.load())
            set(m_previous);
    }
}
