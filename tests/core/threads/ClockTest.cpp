// The system clock's coarse reading: it moves with the precise one, at most a scheduler tick behind.
#include "core/threads/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <time.h>

namespace
{
TEST(SystemClockTest, TheCoarseReadingFollowsTheClockWithinATick)
{
    const IClock& clock = DefaultService<IClock>();
    timespec resolution{};
    ASSERT_EQ(::clock_getres(CLOCK_MONOTONIC_COARSE, &resolution), 0);
    const uint64_t tickMs = static_cast<uint64_t>(resolution.tv_sec) * 1000 +
                            static_cast<uint64_t>(resolution.tv_nsec + 999'999) / 1'000'000;
    constexpr uint64_t kSleepMs = 60;
    const uint64_t preciseBefore = clock.MonotonicMs();
    const uint64_t coarseBefore = clock.CoarseMonotonicMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(kSleepMs));
    const uint64_t coarseAfter = clock.CoarseMonotonicMs();
    const uint64_t preciseAfter = clock.MonotonicMs();
    ASSERT_GE(coarseAfter, coarseBefore);
    // At least the sleep less the lag of the later reading; at most what the precise clock saw
    // around both readings plus the lag of the earlier one (and a millisecond of rounding each).
    EXPECT_GE(coarseAfter - coarseBefore + tickMs + 1, kSleepMs);
    EXPECT_LE(coarseAfter - coarseBefore, preciseAfter - preciseBefore + tickMs + 2);
}
} // namespace
