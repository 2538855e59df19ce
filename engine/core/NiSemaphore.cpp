// Counting semaphore over a mutex and condition variable.
#include "engine/core/NiSemaphore.h"

NiSemaphore::NiSemaphore(int32_t count, int32_t maxCount)
    : m_count(count < 0 ? 0 : count), m_maxCount(maxCount < 1 ? 1 : maxCount), m_units(m_count.load())
{
    if (m_units > m_maxCount)
    {
        m_units = m_maxCount;
        m_count = m_maxCount;
    }
}

int32_t NiSemaphore::Wait()
{
    std::unique_lock lock(m_mutex);
    m_condition.wait(lock, [this] { return m_units > 0; });
    --m_units;
    // Kept with the units under the lock, so that readers never see it below zero.
    return --m_count;
}

int32_t NiSemaphore::Signal()
{
    int32_t count;
    {
        std::lock_guard lock(m_mutex);
        if (m_units >= m_maxCount)
        {
            return m_count.load();
        }
        ++m_units;
        count = ++m_count;
    }
    m_condition.notify_one();
    return count;
}
