// The test shard's chart step: "--chart 1" ends the scripted world with one chart (0xF5, facet
// 0) of the step's size around the player, moved inside the 16-bit coordinates at their edges.
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/TestShard.h"

#include <gtest/gtest.h>

namespace ScriptedChartTest
{
namespace
{
using namespace scripted_world;

uint32_t Read32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

uint16_t Read16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

struct CornerCase
{
    uint16_t playerX;
    uint16_t playerY;
    uint16_t x1;
    uint16_t y1;
};

class ScriptedChart : public ::testing::TestWithParam<CornerCase>
{
};

TEST_P(ScriptedChart, TheSwitchEndsTheWorldWithAChartAroundThePlayer)
{
    const CornerCase& c = GetParam();
    ShardConfig config;
    const char* on[] = {"testshard", "--chart", "1"};
    std::string error;
    ASSERT_TRUE(ParseShardArguments(3, on, config, error)) << error;
    config.playerX = c.playerX;
    config.playerY = c.playerY;
    const std::vector<ScriptedWorldStep> steps = BuildScriptedWorld(config);
    ASSERT_FALSE(steps.empty());
    ASSERT_EQ(steps.back().name, "chart");
    ASSERT_EQ(steps.back().messages.size(), 1u);
    const std::vector<uint8_t>& m = steps.back().messages.front();
    // Id, serial, art, x1, y1, x2, y2, width, height, facet.
    ASSERT_EQ(m.size(), 21u);
    EXPECT_EQ(m[0], 0xF5);
    EXPECT_EQ(Read32(m, 1), kChart);
    EXPECT_EQ(Read16(m, 7), c.x1);
    EXPECT_EQ(Read16(m, 9), c.y1);
    EXPECT_EQ(Read16(m, 11), c.x1 + kChartCellsWide);
    EXPECT_EQ(Read16(m, 13), c.y1 + kChartCellsHigh);
    EXPECT_EQ(Read16(m, 15), kChartCellsWide);
    EXPECT_EQ(Read16(m, 17), kChartCellsHigh);
    EXPECT_EQ(Read16(m, 19), 0);
}

INSTANTIATE_TEST_SUITE_P(Corners, ScriptedChart,
                         ::testing::Values(CornerCase{1000, 1000, 850, 900}, CornerCase{20, 30, 0, 0},
                                           CornerCase{65535, 65500, 65235, 65335}));

TEST(ScriptedChartSwitch, OffByDefaultAndWithZero)
{
    ShardConfig config;
    config.scriptedWorld = true;
    EXPECT_NE(BuildScriptedWorld(config).back().name, "chart");
    const char* off[] = {"testshard", "--chart", "0"};
    std::string error;
    ASSERT_TRUE(ParseShardArguments(3, off, config, error)) << error;
    EXPECT_FALSE(config.chartStep);
    const char* bad[] = {"testshard", "--chart", "2"};
    EXPECT_FALSE(ParseShardArguments(3, bad, config, error));
}
} // namespace
} // namespace ScriptedChartTest
