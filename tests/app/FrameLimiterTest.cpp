// Frame limiter with the manual clock: the sleep that fills the frame budget, the first pass
// that runs at once, and skipped passes.
#include "app/shell/FrameLimiter.h"

#include "tests/support/ManualClock.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace
{

struct LimiterCase
{
    uint32_t framerateMax;
    uint64_t passMs;
    std::vector<uint32_t> sleeps;
    uint32_t elapsed;
};

void PrintTo(const LimiterCase& c, std::ostream* out)
{
    *out << "max " << c.framerateMax << " pass " << c.passMs << "ms";
}

class FrameLimiterCases : public ::testing::TestWithParam<LimiterCase>
{
};

// Started, with its first pass (which never sleeps) run at once.
void StartPastTheFirstPass(FrameLimiter& limiter)
{
    limiter.Start();
    ASSERT_EQ(limiter.Wait(30), 1u);
    limiter.EndPass();
}

} // namespace

TEST_P(FrameLimiterCases, SleepsTheRestOfTheBudgetOnly)
{
    const LimiterCase& c = GetParam();
    ScopedManualClock clock;
    clock->AdvanceMs(5000);
    FrameLimiter limiter;
    StartPastTheFirstPass(limiter);
    clock->AdvanceMs(c.passMs);
    EXPECT_EQ(limiter.Wait(c.framerateMax), c.elapsed);
    EXPECT_EQ(clock->Sleeps(), c.sleeps);
}

INSTANTIATE_TEST_SUITE_P(FrameLimiterTest, FrameLimiterCases,
                         ::testing::Values(
                             // 1000 / 30 = 33: a pass of 10 ms sleeps 23 ms.
                             LimiterCase{30, 10, {23}, 33},
                             // A pass that used up the budget does not sleep.
                             LimiterCase{30, 33, {}, 33}, LimiterCase{30, 50, {}, 50},
                             // 0 switches the limiter off.
                             LimiterCase{0, 10, {}, 10},
                             // Above 1000 the budget is 0 ms.
                             LimiterCase{1001, 0, {}, 0}, LimiterCase{2000, 3, {}, 3},
                             // A pass that took no time at all still gets its full budget.
                             LimiterCase{60, 0, {16}, 16}));

TEST(FrameLimiterTest, TheFirstPassAfterStartNeitherSleepsNorIsSkipped)
{
    ScopedManualClock clock;
    FrameLimiter limiter;
    limiter.Start();
    EXPECT_EQ(limiter.Wait(30), 1u);
    limiter.EndPass();
    EXPECT_TRUE(clock->Sleeps().empty());
    // The second pass is paced again, and so is the first after a new start.
    clock->AdvanceMs(3);
    EXPECT_EQ(limiter.Wait(30), 33u);
    limiter.EndPass();
    limiter.Start();
    clock->AdvanceMs(12);
    EXPECT_EQ(limiter.Wait(30), 12u);
    EXPECT_EQ(clock->Sleeps(), (std::vector<uint32_t>{30}));
}

TEST(FrameLimiterTest, PassesOfLessThanOneMillisecondAreReportedAsZeroAndDoNotMoveTheStart)
{
    ScopedManualClock clock;
    FrameLimiter limiter;
    StartPastTheFirstPass(limiter);
    clock->AdvanceUs(600);
    EXPECT_EQ(limiter.Wait(0), 0u);
    // The skipped pass does not end a frame: the time keeps counting from the last real pass.
    clock->AdvanceUs(600);
    EXPECT_EQ(limiter.Wait(0), 1u);
    limiter.EndPass();
    clock->AdvanceMs(4);
    EXPECT_EQ(limiter.Wait(0), 4u);
}

TEST(FrameLimiterTest, ElapsedCountsFromTheEndOfTheLastPassThatRan)
{
    ScopedManualClock clock;
    FrameLimiter limiter;
    StartPastTheFirstPass(limiter);
    for (int pass = 0; pass < 3; ++pass)
    {
        clock->AdvanceMs(10);
        EXPECT_EQ(limiter.Wait(30), 33u);
        limiter.EndPass();
    }
    EXPECT_EQ(clock->Sleeps(), (std::vector<uint32_t>{23, 23, 23}));
}
