// Frame limiting over the process clock.
#include "app/shell/FrameLimiter.h"

#include "core/threads/Clock.h"

void FrameLimiter::Start()
{
    m_last = GetService<IClock>().MonotonicMs();
    m_now = m_last;
    m_firstPass = true;
}

uint32_t FrameLimiter::Wait(uint32_t framerateMax)
{
    IClock& clock = GetService<IClock>();
    m_now = clock.MonotonicMs();
    uint32_t elapsed = static_cast<uint32_t>(m_now - m_last);
    if (m_firstPass)
    {
        // Nothing came before it to pace against.
        m_firstPass = false;
        return elapsed > 0 ? elapsed : 1;
    }
    if (framerateMax > 0)
    {
        const uint32_t budget = 1000u / framerateMax;
        if (elapsed < budget)
        {
            clock.SleepMs(budget - elapsed);
            m_now = clock.MonotonicMs();
            elapsed = static_cast<uint32_t>(m_now - m_last);
        }
    }
    return elapsed;
}
