// The eight direction steps and the zero step of "none" and of values outside the table.
#include "core/geometry/DirectionSteps.h"
#include "core/geometry/GeometryFunctions.h"

#include <gtest/gtest.h>

namespace
{
struct StepCase
{
    int32_t direction;
    int32_t dx;
    int32_t dy;
};

class DirectionStepTest : public testing::TestWithParam<StepCase>
{
};

TEST_P(DirectionStepTest, GivesTheCellStepOfTheDirection)
{
    const DirectionStep step = GetDirectionStep(GetParam().direction);
    EXPECT_EQ(step.dx, GetParam().dx) << GetParam().direction;
    EXPECT_EQ(step.dy, GetParam().dy) << GetParam().direction;
}

INSTANTIATE_TEST_SUITE_P(Directions, DirectionStepTest,
                         testing::Values(StepCase{0, 0, -1}, StepCase{1, 1, -1}, StepCase{2, 1, 0},
                                         StepCase{3, 1, 1}, StepCase{4, 0, 1}, StepCase{5, -1, 1},
                                         StepCase{6, -1, 0}, StepCase{7, -1, -1}, StepCase{8, 0, 0},
                                         StepCase{9, 0, 0}, StepCase{-1, 0, 0}, StepCase{1000, 0, 0}));

TEST(DirectionStepsTest, EachStepLeadsBackToItsDirection)
{
    for (int32_t d = 0; d <= 8; ++d)
    {
        const DirectionStep step = kDirectionSteps[d];
        EXPECT_EQ(DirectionFromSigns(static_cast<float>(step.dx), static_cast<float>(step.dy)), d) << d;
    }
}
} // namespace
