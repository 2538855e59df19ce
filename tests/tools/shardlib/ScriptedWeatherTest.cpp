// The test shard's weather step: the kind --weather picks is left falling, -1 ends the weather,
// other values are refused; --weather-end's delay; and the effects step's earthquake request.
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/ScriptedWorldState.h"
#include "tools/shardlib/TestShard.h"
#include "tools/shardlib/WorldStateMessageBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
TEST(ScriptedWeatherTest, TheWeatherStepLeavesThePickedKindFalling)
{
    const struct
    {
        const char* value;
        bool accepted;
        int32_t kind;
    } cases[] = {{"-1", true, -1}, {"0", true, 0},   {"2", true, 2},    {"3", true, 3},
                 {"4", false, 0},  {"-2", false, 0}, {"rain", false, 0}};
    for (const auto& c : cases)
    {
        ShardConfig config;
        config.scriptedWorld = true;
        const char* arguments[] = {"testshard", "--weather", c.value};
        std::string error;
        EXPECT_EQ(ParseShardArguments(3, arguments, config, error), c.accepted) << c.value;
        if (!c.accepted)
            continue;
        EXPECT_EQ(config.weather, c.kind) << c.value;
        const std::vector<ScriptedWorldStep> steps = BuildScriptedWorld(config);
        const ScriptedWorldStep* weather = FindScriptedWorldStep(steps, "weather");
        ASSERT_NE(weather, nullptr);
        // One 0x65 of the kind, with a count only for weather that falls.
        ASSERT_EQ(weather->messages.size(), 1u) << c.value;
        const MessageBytes expected = c.kind >= 0 ? BuildWeatherMessage(static_cast<int8_t>(c.kind), 40, 15)
                                                  : BuildWeatherMessage(-1, 0, 0);
        EXPECT_EQ(weather->messages[0], expected) << c.value;
    }
    EXPECT_EQ(ShardConfig().weather, 0);
}

TEST(ScriptedWeatherTest, TheWeatherEndsAfterTheSecondsPicked)
{
    const struct
    {
        const char* value;
        bool accepted;
        uint32_t seconds;
    } cases[] = {{"0", true, 0}, {"5", true, 5}, {"3600", true, 3600}, {"3601", false, 0}, {"-1", false, 0}};
    for (const auto& c : cases)
    {
        ShardConfig config;
        const char* arguments[] = {"testshard", "--weather-end", c.value};
        std::string error;
        EXPECT_EQ(ParseShardArguments(3, arguments, config, error), c.accepted) << c.value;
        EXPECT_EQ(config.weatherEndSeconds, c.seconds) << c.value;
    }
    EXPECT_EQ(ShardConfig().weatherEndSeconds, 0u);
}

TEST(ScriptedWeatherTest, TheEffectsStepEndsWithAShortEarthquakeAtThePlayer)
{
    ShardConfig config;
    config.scriptedWorld = true;
    const std::vector<QMEffectRequest> effects = ScriptedEffects(config);
    ASSERT_FALSE(effects.empty());
    const QMEffectRequest& earthquake = effects.back();
    EXPECT_EQ(earthquake.type, 2);
    EXPECT_EQ(earthquake.effectNumber, scripted_world::kEarthquakeEffect);
    EXPECT_EQ(earthquake.sourceX, config.playerX);
    EXPECT_EQ(earthquake.sourceY, config.playerY);
    const std::vector<ScriptedWorldStep> steps = BuildScriptedWorld(config);
    const ScriptedWorldStep* step = FindScriptedWorldStep(steps, "effects");
    ASSERT_NE(step, nullptr);
    // One message for each request, the earthquake's among them.
    EXPECT_EQ(step->messages.size(), effects.size());
}
} // namespace
