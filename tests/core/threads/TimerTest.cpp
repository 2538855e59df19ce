// Timers over a hand-driven clock, tick deadlines and the date and time texts.
#include "core/threads/Timer.h"

#include "tests/support/ManualClock.h"

#include <ctime>
#include <gtest/gtest.h>

namespace
{
class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetTimer(); }
    void TearDown() override { ResetTimer(); }
    ScopedManualClock m_clock;
};

int64_t LocalTimeValue(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}
} // namespace

TEST_F(TimerTest, Time100usIsZeroBeforeInitialisation)
{
    m_clock->AdvanceMs(5000);
    EXPECT_FALSE(IsTimerInitialised());
    EXPECT_EQ(GetTime100us(), 0u);
}

TEST_F(TimerTest, Time100usStartsAtTheTickCountAndAdvancesInTenthsOfMilliseconds)
{
    m_clock->AdvanceMs(5000);
    InitTimer();
    EXPECT_TRUE(IsTimerInitialised());
    EXPECT_EQ(GetTime100us(), 50000u);
    m_clock->AdvanceUs(1234567);
    EXPECT_EQ(GetTime100us(), 50000u + 12345u);
    EXPECT_EQ(GetTimeMs(), 1234);
    EXPECT_NEAR(GetTimeSeconds(), 1.234567, 1e-9);
}

// A later start-up in the same process finds the clock as the first one did: times taken
// before it initialises again are not measured from the earlier start.
TEST_F(TimerTest, AfterAResetTheClockReadsAsBeforeTheFirstInitialisation)
{
    m_clock->AdvanceMs(1000);
    InitTimer();
    m_clock->AdvanceMs(3000);
    ResetTimer();
    m_clock->AdvanceMs(500);
    EXPECT_FALSE(IsTimerInitialised());
    EXPECT_EQ(GetTimeMs(), 0);
    EXPECT_EQ(GetTimeSeconds(), 0.0);
    EXPECT_EQ(GetTime100us(), 0u);
    InitTimer();
    m_clock->AdvanceMs(250);
    EXPECT_EQ(GetTimeMs(), 250);
}

TEST_F(TimerTest, IntegerDivisionOfTheFrequencyIsKept)
{
    // 25000 counts a second: the divisor 25000 / 10000 is 2, so one second adds 12500.
    m_clock->AdvanceMs(1000);
    InitTimer(25000);
    m_clock->AdvanceMs(1000);
    EXPECT_EQ(GetElapsedCounts(), 25000);
    EXPECT_EQ(GetTime100us(), 10000u + 12500u);
    EXPECT_EQ(GetTimeMs(), 1000);
}

TEST_F(TimerTest, DeadlinesCountDownAndSurviveTheTickWrap)
{
    struct Case
    {
        uint64_t nowMs;
        uint32_t deadline;
        uint32_t remaining;
    };
    const Case cases[] = {
        {1000, 0, 0},                                 // 0: do not wait
        {1000, kInfiniteDeadline, kInfiniteDeadline}, // all bits: forever
        {1000, 1500, 500},
        {1000, 900, 0},              // passed
        {0xFFFFFFF0ull, 0x10, 0x20}, // across the 32-bit wrap
    };
    for (const Case& c : cases)
    {
        ScopedManualClock clock;
        clock->AdvanceMs(c.nowMs);
        EXPECT_EQ(DeadlineRemainingMs(c.deadline), c.remaining) << c.nowMs << " " << c.deadline;
    }
}

TEST_F(TimerTest, DeadlineAfterIsNeverASpecialValue)
{
    m_clock->AdvanceMs(10);
    EXPECT_EQ(DeadlineAfterMs(5), 15u);
    EXPECT_NE(DeadlineAfterMs(0xFFFFFFFFu - 10), kInfiniteDeadline);
    EXPECT_NE(DeadlineAfterMs(0xFFFFFFFFu - 9), 0u);
}

TEST(TimeTextTest, DateIsMonthDayFourDigitYear)
{
    char buffer[64];
    FormatDateAt(LocalTimeValue(2009, 1, 5, 12, 0, 0), buffer);
    EXPECT_STREQ(buffer, "01/05/2009");
}

TEST(TimeTextTest, TimeOfDayIsCutToTheBuffer)
{
    const int64_t t = LocalTimeValue(2020, 6, 7, 13, 4, 5);
    char buffer[16];
    FormatTimeOfDayAt(t, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "13:04:05");
    char small[4];
    FormatTimeOfDayAt(t, small, sizeof(small));
    EXPECT_STREQ(small, "13:");
}

TEST(TimeTextTest, CurrentTimeFollowsTheWallClock)
{
    ScopedManualClock clock;
    clock->SetWallStartMs(1234567890123);
    EXPECT_EQ(GetCurrentTime(), 1234567890);
    char expected[64];
    FormatDateAt(1234567890, expected);
    char actual[64];
    FormatDate(actual);
    EXPECT_STREQ(actual, expected);
}
