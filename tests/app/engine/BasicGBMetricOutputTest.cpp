// Metric containers: running values, period closing and reference-counted registration.
#include "app/engine/BasicGBMetricOutput.h"
#include "engine/core/NiInit.h"

#include <gtest/gtest.h>

namespace
{
// Engine objects need engine memory.
class BasicGBMetricOutputTest : public ::testing::Test
{
protected:
    void SetUp() override { NiInit(nullptr); }
    void TearDown() override { NiShutdown(); }
};

TEST_F(BasicGBMetricOutputTest, ValuesOfRegisteredNamesAreSummedAndClosedEveryPeriod)
{
    BasicGBMetricOutput output(7, 2);
    static const char kDraws[] = "Draws";
    BasicGBMetricOutput::MetricContainer* draws = output.AcquireContainer(kDraws);
    ASSERT_NE(draws, nullptr);

    output.AddValue("Unknown", 5.0f); // not registered: ignored
    output.AddValue(kDraws, 4.0f);
    output.AddValue(kDraws, 1.0f);
    const NiMetricsOutputModule::Value record{kDraws, 7.0f};
    output.AddImmediateValue(record);
    EXPECT_EQ(draws->m_count, 3);
    EXPECT_FLOAT_EQ(draws->m_sum, 12.0f);
    EXPECT_FLOAT_EQ(draws->m_min, 1.0f);
    EXPECT_FLOAT_EQ(draws->m_max, 7.0f);
    EXPECT_FLOAT_EQ(draws->m_lastValue, 7.0f);

    output.Update();
    EXPECT_EQ(output.GetFrameCounter(), 1);
    EXPECT_FLOAT_EQ(draws->m_periodSum, 0.0f); // the period is not over yet
    output.Update();
    EXPECT_EQ(output.GetFrameCounter(), 0);
    EXPECT_FLOAT_EQ(draws->m_periodSum, 12.0f);
    EXPECT_FLOAT_EQ(draws->m_periodMin, 1.0f);
    EXPECT_FLOAT_EQ(draws->m_periodMax, 7.0f);
    EXPECT_FLOAT_EQ(draws->m_periodCount, 3.0f);
    EXPECT_FLOAT_EQ(draws->m_averagePerFrame, 6.0f);
    EXPECT_FLOAT_EQ(draws->m_averagePerSample, 4.0f);
    EXPECT_EQ(draws->m_count, 0);

    // A period without samples averages to 0 per sample; the next value starts afresh.
    output.Update();
    output.Update();
    EXPECT_FLOAT_EQ(draws->m_averagePerSample, 0.0f);
    output.AddImmediateValue(kDraws, -2.0f);
    EXPECT_FLOAT_EQ(draws->m_min, -2.0f);
    EXPECT_FLOAT_EQ(draws->m_max, -2.0f);
    EXPECT_EQ(draws->m_count, 1);
    output.ReleaseContainer(kDraws);
}

TEST_F(BasicGBMetricOutputTest, ContainersLiveWhileAnyAcquirerHoldsThem)
{
    BasicGBMetricOutput output(3, 1);
    static const char kName[] = "Triangles";
    BasicGBMetricOutput::MetricContainer* first = output.AcquireContainer(kName);
    BasicGBMetricOutput::MetricContainer* second = output.AcquireContainer(kName);
    EXPECT_EQ(first, second);
    output.ReleaseContainer(kName);
    EXPECT_EQ(output.FindContainer(kName), first);
    output.ReleaseContainer(kName);
    EXPECT_EQ(output.FindContainer(kName), nullptr);
    output.AddValue(kName, 1.0f);   // gone: ignored
    output.ReleaseContainer(kName); // unknown: nothing happens
}
} // namespace
