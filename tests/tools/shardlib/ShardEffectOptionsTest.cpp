// The test shard's options for the effects a user watches: --slow-bolt adds a bolt of eight cells
// a second to the effects step, flying east of the player to explode with the blast sound, and
// --death-after sends the death screen some seconds after the world instead of ending the world
// with it, and --resurrect-after makes the dead player a ghost until his own body comes back.
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/ScriptedWorldState.h"
#include "tools/shardlib/TestShard.h"
#include "tools/shardlib/WorldMessages.h"
#include "tools/shardlib/WorldStateMessageBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
TEST(ShardEffectOptionsTest, TheSlowBoltFliesThePickedCellsEastOfThePlayer)
{
    const struct
    {
        const char* value;
        bool accepted;
        uint32_t cells;
    } cases[] = {{"0", true, 0},   {"8", true, 8},   {"64", true, 64},
                 {"65", false, 0}, {"-1", false, 0}, {"far", false, 0}};
    for (const auto& c : cases)
    {
        ShardConfig config;
        config.scriptedWorld = true;
        const char* arguments[] = {"testshard", "--slow-bolt", c.value};
        std::string error;
        EXPECT_EQ(ParseShardArguments(3, arguments, config, error), c.accepted) << c.value;
        EXPECT_EQ(config.slowBoltCells, c.cells) << c.value;
        const std::vector<QMEffectRequest> plain = ScriptedEffects(ShardConfig{});
        const std::vector<QMEffectRequest> effects = ScriptedEffects(config);
        const std::vector<ScriptedWorldStep> steps = BuildScriptedWorld(config);
        const ScriptedWorldStep* step = FindScriptedWorldStep(steps, "effects");
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(step->messages.size(), effects.size()) << c.value;
        if (c.cells == 0)
        {
            EXPECT_EQ(effects.size(), plain.size()) << c.value;
            continue;
        }
        // One more request, last: a moving effect from the player to a place on his row, at
        // speed 1, exploding there with the blast sound; sent as 0xC7.
        ASSERT_EQ(effects.size(), plain.size() + 1) << c.value;
        const QMEffectRequest& bolt = effects.back();
        EXPECT_EQ(bolt.type, 0);
        EXPECT_EQ(bolt.sourceId, config.playerSerial);
        EXPECT_EQ(bolt.sourceX, config.playerX);
        EXPECT_EQ(bolt.sourceY, config.playerY);
        EXPECT_EQ(bolt.targetId, 0u);
        EXPECT_EQ(bolt.targetX, config.playerX + c.cells);
        EXPECT_EQ(bolt.targetY, config.playerY);
        EXPECT_EQ(bolt.speed, 1);
        EXPECT_EQ(bolt.flags & 1u, 1u) << "it explodes";
        EXPECT_EQ(bolt.explosionSound, scripted_world::kBoltBlastSound);
        EXPECT_EQ(step->messages.back(), BuildParticleEffectMessage(bolt));
    }
}

TEST(ShardEffectOptionsTest, ADelayedDeathScreenLeavesTheWorldWithoutIt)
{
    const struct
    {
        const char* value;
        bool accepted;
        uint32_t seconds;
        bool deathInWorld;
    } cases[] = {
        {"0", true, 0, true}, {"4", true, 4, false}, {"3600", true, 3600, false}, {"3601", false, 0, true}};
    for (const auto& c : cases)
    {
        ShardConfig config;
        config.scriptedWorld = true;
        const char* arguments[] = {"testshard", "--death", "1", "--death-after", c.value};
        std::string error;
        EXPECT_EQ(ParseShardArguments(5, arguments, config, error), c.accepted) << c.value;
        EXPECT_EQ(config.deathSeconds, c.seconds) << c.value;
        const std::vector<ScriptedWorldStep> steps = BuildScriptedWorld(config);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back().name == "player death", c.deathInWorld) << c.value;
    }
    EXPECT_EQ(ShardConfig().deathSeconds, 0u);
}

TEST(ShardEffectOptionsTest, AResurrectedPlayerDiesIntoAGhostAndComesBackInHisBody)
{
    const struct
    {
        const char* value;
        bool accepted;
        uint32_t seconds;
    } cases[] = {{"0", true, 0}, {"12", true, 12}, {"3601", false, 0}, {"soon", false, 0}};
    for (const auto& c : cases)
    {
        ShardConfig config;
        config.scriptedWorld = true;
        const char* arguments[] = {"testshard", "--death", "1", "--resurrect-after", c.value};
        std::string error;
        EXPECT_EQ(ParseShardArguments(5, arguments, config, error), c.accepted) << c.value;
        EXPECT_EQ(config.resurrectSeconds, c.seconds) << c.value;
        // The death screen first; with a resurrection to come, the ghost's body after it.
        const std::vector<MessageBytes> death = BuildPlayerDeath(config);
        ASSERT_FALSE(death.empty());
        EXPECT_EQ(death[0], BuildDeathScreenMessage(scripted_world::kPlayerDeathAction));
        const MessageBytes ghost = BuildPlayerUpdateMessage(
            config.playerSerial, scripted_world::kGhostBody, config.playerHue, 0, config.playerX,
            config.playerY, config.playerDirection, static_cast<int8_t>(config.playerZ));
        EXPECT_EQ(death.size(), c.seconds != 0 ? 2u : 1u) << c.value;
        if (death.size() == 2)
        {
            EXPECT_EQ(death[1], ghost);
        }
        const std::vector<ScriptedWorldStep> steps = BuildScriptedWorld(config);
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(steps.back().messages, death) << c.value;
    }
    // The resurrection is the player's own body where he stands.
    const ShardConfig config;
    EXPECT_EQ(BuildPlayerResurrection(config),
              BuildPlayerUpdateMessage(config.playerSerial, config.playerBody, config.playerHue, 0,
                                       config.playerX, config.playerY, config.playerDirection,
                                       static_cast<int8_t>(config.playerZ)));
    EXPECT_EQ(config.resurrectSeconds, 0u);
}
} // namespace
