// The program's high-resolution clock (started once at start-up), tick-count deadlines and the
// date and time texts. Counts come from the injectable process clock so tests can drive time.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads the counter frequency and the start time. `counterFrequency` lets a caller choose the
// resolution of the performance counter (counts per second); the default is microseconds.
void InitTimer(uint64_t counterFrequency = 1000000);
bool IsTimerInitialised();
// Forgets the initialisation, as before start-up.
void ResetTimer();

uint64_t GetCounterFrequency();
// Performance counter now minus the counter at initialisation.
int64_t GetElapsedCounts();
// The tick count at initialisation plus the time since, in units of 100 microseconds; 0 before
// the frequency has been read.
uint64_t GetTime100us();
// Seconds since initialisation.
double GetTimeSeconds();
// Milliseconds since initialisation, truncated.
int64_t GetTimeMs();
// Busy-waits until more than `seconds` have passed; returns the counts that elapsed.
int64_t WaitSeconds(float seconds);

// Milliseconds of the monotonic clock in 32 bits, the unit of every absolute wait deadline.
uint32_t GetTickCount();
// A deadline with all bits set never expires; 0 means "do not wait".
constexpr uint32_t kInfiniteDeadline = 0xFFFFFFFFu;
// Milliseconds left until an absolute tick deadline (0 once it has passed; the wrap of the
// 32-bit tick count is handled by comparing differences).
uint32_t DeadlineRemainingMs(uint32_t deadline);
// The absolute deadline `ms` from now (never the infinite value by accident).
uint32_t DeadlineAfterMs(uint32_t ms);

// "%02d:%02d:%02d" of the local time; always terminated, cut to `size`.
void FormatTimeOfDay(char* buffer, size_t size);
// "%02d/%02d/%04d" (month, day, year) of the local time; writes at most 64 bytes.
void FormatDate(char* buffer);
// The same texts for a given time value, so callers and tests can format a known moment.
void FormatTimeOfDayAt(int64_t timeValue, char* buffer, size_t size);
void FormatDateAt(int64_t timeValue, char* buffer);
// Seconds since 1970 of the wall clock.
int64_t GetCurrentTime();
