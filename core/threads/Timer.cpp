// High-resolution timers over the process clock: a counter with a chosen frequency derived from
// the clock's microseconds, and the texts of the local date and time.
#include "core/threads/Timer.h"

#include "core/threads/Clock.h"

#include <atomic>
#include <cstdio>
#include <ctime>

namespace
{
struct TimerState
{
    std::atomic<bool> initialised{false};
    uint64_t frequency = 0;
    int64_t startCounter = 0;
    uint64_t startTime100us = 0;
    double secondsPerCount = 0.0;
    double msPerCount = 0.0;
};

TimerState g_timer;

int64_t ReadCounter(uint64_t frequency)
{
    const unsigned __int128 us = GetService<IClock>().MonotonicUs();
    return static_cast<int64_t>(us * frequency / 1000000u);
}

void WriteLocalTime(int64_t timeValue, std::tm& out)
{
    const std::time_t t = static_cast<std::time_t>(timeValue);
    localtime_r(&t, &out);
}
} // namespace

void InitTimer(uint64_t counterFrequency)
{
    g_timer.frequency = counterFrequency == 0 ? 1000000 : counterFrequency;
    g_timer.startCounter = ReadCounter(g_timer.frequency);
    g_timer.startTime100us = uint64_t{GetTickCount()} * 10;
    g_timer.secondsPerCount = 1.0 / static_cast<double>(g_timer.frequency);
    g_timer.msPerCount = g_timer.secondsPerCount * 1000.0;
    g_timer.initialised.store(true, std::memory_order_release);
}

bool IsTimerInitialised()
{
    return g_timer.initialised.load(std::memory_order_acquire);
}

void ResetTimer()
{
    g_timer.initialised.store(false, std::memory_order_release);
    g_timer.frequency = 0;
    g_timer.startCounter = 0;
    g_timer.startTime100us = 0;
    // Without its scales the clock reads 0 again, as it does before the first initialisation.
    g_timer.secondsPerCount = 0.0;
    g_timer.msPerCount = 0.0;
}

uint64_t GetCounterFrequency()
{
    return g_timer.frequency;
}

int64_t GetElapsedCounts()
{
    const uint64_t frequency = g_timer.frequency ? g_timer.frequency : 1000000;
    return ReadCounter(frequency) - g_timer.startCounter;
}

uint64_t GetTime100us()
{
    if (g_timer.frequency == 0)
    {
        return 0;
    }
    // Both divisions are integral (counts per 100 us, then whole steps): a frequency that is
    // not a multiple of 10000 makes this clock run fast or slow, and callers live with that.
    const int64_t divisor = static_cast<int64_t>(g_timer.frequency / 10000);
    if (divisor == 0)
    {
        return g_timer.startTime100us;
    }
    return static_cast<uint64_t>(GetElapsedCounts() / divisor) + g_timer.startTime100us;
}

double GetTimeSeconds()
{
    return static_cast<double>(GetElapsedCounts()) * g_timer.secondsPerCount;
}

int64_t GetTimeMs()
{
    return static_cast<int64_t>(static_cast<double>(GetElapsedCounts()) * g_timer.msPerCount);
}

int64_t WaitSeconds(float seconds)
{
    if (g_timer.frequency == 0)
    {
        g_timer.frequency = 1000000;
    }
    const uint64_t frequency = g_timer.frequency;
    const int64_t entry = ReadCounter(frequency);
    int64_t elapsed = 0;
    do
    {
        elapsed = ReadCounter(frequency) - entry;
    } while (static_cast<double>(elapsed) / static_cast<double>(frequency) <= static_cast<double>(seconds));
    return elapsed;
}

uint32_t GetTickCount()
{
    return static_cast<uint32_t>(GetService<IClock>().MonotonicMs());
}

uint32_t DeadlineRemainingMs(uint32_t deadline)
{
    if (deadline == kInfiniteDeadline)
    {
        return kInfiniteDeadline;
    }
    if (deadline == 0)
    {
        return 0;
    }
    const int32_t left = static_cast<int32_t>(deadline - GetTickCount());
    return left > 0 ? static_cast<uint32_t>(left) : 0;
}

uint32_t DeadlineAfterMs(uint32_t ms)
{
    uint32_t deadline = GetTickCount() + ms;
    if (deadline == kInfiniteDeadline)
    {
        deadline -= 1;
    }
    else if (deadline == 0)
    {
        deadline = 1;
    }
    return deadline;
}

void FormatTimeOfDayAt(int64_t timeValue, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0)
    {
        return;
    }
    std::tm local{};
    WriteLocalTime(timeValue, local);
    std::snprintf(buffer, size, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
}

void FormatDateAt(int64_t timeValue, char* buffer)
{
    if (buffer == nullptr)
    {
        return;
    }
    std::tm local{};
    WriteLocalTime(timeValue, local);
    std::snprintf(buffer, 64, "%02d/%02d/%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
}

void FormatTimeOfDay(char* buffer, size_t size)
{
    FormatTimeOfDayAt(GetCurrentTime(), buffer, size);
}

void FormatDate(char* buffer)
{
    FormatDateAt(GetCurrentTime(), buffer);
}

int64_t GetCurrentTime()
{
    const int64_t ms = GetService<IClock>().WallMs();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}
