// A clock that moves only when a test says so; sleeping advances it and is recorded.
#pragma once

#include "core/threads/Clock.h"

#include <cstdint>
#include <vector>

class ManualClock final : public IClock
{
public:
    uint64_t MonotonicMs() const override { return m_us / 1000; }
    uint64_t MonotonicUs() const override { return m_us; }
    int64_t WallMs() const override { return m_wallStartMs + static_cast<int64_t>(m_us / 1000); }
    void SleepMs(uint32_t ms) override
    {
        m_sleeps.push_back(ms);
        m_us += uint64_t{ms} * 1000;
    }

    void AdvanceMs(uint64_t ms) { m_us += ms * 1000; }
    void AdvanceUs(uint64_t us) { m_us += us; }
    void SetWallStartMs(int64_t ms) { m_wallStartMs = ms; }
    const std::vector<uint32_t>& Sleeps() const { return m_sleeps; }

private:
    uint64_t m_us = 0;
    int64_t m_wallStartMs = 0;
    std::vector<uint32_t> m_sleeps;
};

// Installs a ManualClock for the lifetime of a test scope.
class ScopedManualClock
{
public:
    ScopedManualClock() { ServiceSlot<IClock>::Install(&m_clock); }
    ~ScopedManualClock() { ServiceSlot<IClock>::Install(nullptr); }
    ScopedManualClock(const ScopedManualClock&) = delete;
    ScopedManualClock& operator=(const ScopedManualClock&) = delete;

    ManualClock& operator*() { return m_clock; }
    ManualClock* operator->() { return &m_clock; }

private:
    ManualClock m_clock;
};
