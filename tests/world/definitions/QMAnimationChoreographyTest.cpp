// Frame timing: the frame showing at a time, column choice, and the shared uniform tables.
#include "world/definitions/QMAnimationChoreography.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

std::shared_ptr<QMAnimationChoreography> ThreeFramesOfATenth()
{
    return MakeUniformChoreography(3, 0.1f);
}

TEST(QMAnimationChoreographyTest, FrameAtAnswersTheFrameWhoseDurationHasNotFullyElapsed)
{
    const auto table = ThreeFramesOfATenth();
    struct Case
    {
        float time;
        uint32_t frame;
    };
    const Case cases[] = {{0.0f, 0}, {0.05f, 0}, {0.1f, 1}, {0.15f, 1}, {0.25f, 2}, {10.0f, 2}, {-1.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.frame, table->FrameAt(c.time, 0)) << "time " << c.time;
}

TEST(QMAnimationChoreographyTest, ColumnsZeroAndOnePickThemselvesAnyOtherPicksTwo)
{
    QMAnimationChoreography table(2);
    table.SetDuration(0, 0, 1.0f);
    table.SetDuration(0, 1, 2.0f);
    table.SetDuration(0, 2, 3.0f);
    EXPECT_EQ(1u, table.FrameAt(1.5f, 0));
    EXPECT_EQ(0u, table.FrameAt(1.5f, 1));
    EXPECT_EQ(1u, table.FrameAt(2.5f, 1));
    EXPECT_EQ(0u, table.FrameAt(2.5f, 2));
    EXPECT_EQ(0u, table.FrameAt(2.5f, 77));
    EXPECT_EQ(1u, table.FrameAt(3.0f, 77));
}

TEST(QMAnimationChoreographyTest, TablesOfOneOrNoFrameAlwaysAnswerZero)
{
    EXPECT_EQ(0u, MakeUniformChoreography(1, 0.1f)->FrameAt(5.0f, 0));
    EXPECT_EQ(0u, MakeUniformChoreography(0, 0.1f)->FrameAt(5.0f, 0));
}

TEST(QMAnimationChoreographyTest, UniformTableFillsEveryColumnAndTotalsThePass)
{
    const auto table = MakeUniformChoreography(8, 0.125f);
    EXPECT_EQ(8, table->GetFrameCount());
    EXPECT_FLOAT_EQ(1.0f, table->GetTotal());
    for (uint32_t column = 0; column < 3; ++column)
        EXPECT_FLOAT_EQ(0.125f, table->GetDuration(7, column));
}

TEST(QMAnimationChoreographyTest, UniformRequestsWithTheSameKeyShareOneTable)
{
    const auto first = GetUniformChoreography(8, 0.1f);
    EXPECT_EQ(first, GetUniformChoreography(8, 0.1f));
    EXPECT_NE(first, GetUniformChoreography(8, 0.125f));
    EXPECT_NE(first, GetUniformChoreography(9, 0.1f));
}

TEST(QMAnimationChoreographyTest, NanDurationFromARecordIsCachedLikeAnyOther)
{
    const float nan = std::nanf("");
    const auto first = GetUniformChoreography(2, nan);
    EXPECT_EQ(first, GetUniformChoreography(2, nan));
    EXPECT_NE(first, GetUniformChoreography(2, 0.5f));
}

} // namespace
