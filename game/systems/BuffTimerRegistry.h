// Countdown timers in whole seconds over calendar times, kept beside the buff store. The store
// keeps its own timer fields; nothing in the client adds a timer here.
#pragma once

#include <cstdint>
#include <map>

struct BuffCountdownTimer
{
    uint32_t durationSeconds = 0;
    // 0 re-evaluates on every check, 1 at most once a second, any other value never.
    uint32_t mode = 0;
    int64_t startTime = 0;
    int64_t lastCheckTime = 0;
    float remainingSeconds = 0.0f;
};

class BuffTimerRegistry
{
public:
    static constexpr uint32_t kModeEveryCheck = 0;
    static constexpr uint32_t kModeEverySecond = 1;

    // The new timer's id; ids run on from 0 and are never reused.
    uint32_t Add(uint32_t durationSeconds, uint32_t mode, int64_t now);
    bool Remove(uint32_t id);
    // True when the timer has run out at now (its remaining time becomes 0); false when it has
    // not, when its mode skipped the check, or for an unknown id.
    bool Check(uint32_t id, int64_t now);
    const BuffCountdownTimer* Find(uint32_t id) const;

private:
    std::map<uint32_t, BuffCountdownTimer> m_timers;
    uint32_t m_nextId = 0;
};
