// Countdown timers beside the buff store.
#include "game/systems/BuffTimerRegistry.h"

#include <ctime>

uint32_t BuffTimerRegistry::Add(uint32_t durationSeconds, uint32_t mode, int64_t now)
{
    const uint32_t id = m_nextId++;
    BuffCountdownTimer timer;
    timer.durationSeconds = durationSeconds;
    timer.mode = mode;
    timer.startTime = now;
    timer.lastCheckTime = now;
    m_timers[id] = timer;
    return id;
}

bool BuffTimerRegistry::Remove(uint32_t id)
{
    return m_timers.erase(id) != 0;
}

bool BuffTimerRegistry::Check(uint32_t id, int64_t now)
{
    const auto found = m_timers.find(id);
    if (found == m_timers.end())
        return false;
    BuffCountdownTimer& timer = found->second;
    if (timer.mode == kModeEverySecond)
    {
        if (std::difftime(static_cast<time_t>(now), static_cast<time_t>(timer.lastCheckTime)) < 1.0)
            return false;
    }
    else if (timer.mode != kModeEveryCheck)
    {
        return false;
    }
    const double elapsed = std::difftime(static_cast<time_t>(now), static_cast<time_t>(timer.startTime));
    timer.lastCheckTime = now;
    if (elapsed > static_cast<double>(timer.durationSeconds))
    {
        timer.remainingSeconds = 0.0f;
        return true;
    }
    timer.remainingSeconds = static_cast<float>(static_cast<double>(timer.durationSeconds) - elapsed);
    return false;
}

const BuffCountdownTimer* BuffTimerRegistry::Find(uint32_t id) const
{
    const auto found = m_timers.find(id);
    return found != m_timers.end() ? &found->second : nullptr;
}
