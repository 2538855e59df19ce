// The test shard's waypoints step as the client reads it: "--waypoints N" ends the scripted world
// with a waypoint following the scripted mobile and a fixed one with a two-argument name, then
// that one moved; the removal names the following one.
#include "game_ui/waypoints/WaypointMessages.h"
#include "tools/shardlib/ScriptedWorld.h"
#include "tools/shardlib/TestShard.h"
#include "tools/shardlib/WaypointMessageBuilders.h"

#include <gtest/gtest.h>

namespace qm_waypoints
{
namespace
{
WaypointServerRecord Read(const std::vector<uint8_t>& message)
{
    return ReadWaypointAddRecord(message.data(), message.size());
}

TEST(ScriptedWaypoints, TheSwitchEndsTheWorldWithTheWaypointsStep)
{
    ShardConfig config;
    const char* on[] = {"testshard", "--waypoints", "12"};
    std::string error;
    ASSERT_TRUE(ParseShardArguments(3, on, config, error)) << error;
    EXPECT_TRUE(config.waypointStep);
    EXPECT_EQ(config.waypointRemovalSeconds, 12u);
    config.playerX = 1000;
    config.playerY = 1000;
    config.playerZ = 3;
    const std::vector<ScriptedWorldStep> steps = BuildScriptedWorld(config);
    ASSERT_FALSE(steps.empty());
    ASSERT_EQ(steps.back().name, "waypoints");
    ASSERT_EQ(steps.back().messages.size(), 3u);

    const WaypointServerRecord following = Read(steps.back().messages[0]);
    EXPECT_EQ(following.serial, scripted_world::kFollowingWaypoint);
    EXPECT_EQ(following.flags & QMWaypoint::kFixedPositionFlag, 0);
    EXPECT_EQ(following.arguments, (std::vector<std::u16string>{u"Wandering trader"}));
    const WaypointServerRecord place = Read(steps.back().messages[1]);
    EXPECT_EQ(place.serial, scripted_world::kPlaceWaypoint);
    EXPECT_EQ(place.x, 1000);
    EXPECT_EQ(place.y, 980);
    EXPECT_EQ(place.z, 3);
    EXPECT_EQ(place.type, scripted_world::kServerWaypointType);
    EXPECT_EQ(place.flags, QMWaypoint::kFixedPositionFlag);
    EXPECT_EQ(place.nameId, scripted_world::kPlaceWaypointNameId);
    EXPECT_EQ(place.arguments, (std::vector<std::u16string>{u"Maren", u"the pond"}));
    const WaypointServerRecord moved = Read(steps.back().messages[2]);
    EXPECT_EQ(moved.serial, place.serial);
    EXPECT_EQ(moved.x, 1010);
    EXPECT_EQ(moved.y, place.y);

    const std::vector<uint8_t> removal = BuildScriptedWaypointRemoval();
    ASSERT_EQ(removal.size(), 5u);
    EXPECT_EQ(removal[0], kRemoveWaypointMessage);
    EXPECT_EQ(ReadWaypointRemoveSerial(removal.data(), removal.size()), scripted_world::kFollowingWaypoint);
}

TEST(ScriptedWaypoints, OffByDefaultAndWithZero)
{
    ShardConfig config;
    config.scriptedWorld = true;
    EXPECT_NE(BuildScriptedWorld(config).back().name, "waypoints");
    const char* off[] = {"testshard", "--waypoints", "0"};
    std::string error;
    ASSERT_TRUE(ParseShardArguments(3, off, config, error)) << error;
    EXPECT_FALSE(config.waypointStep);
    const char* bad[] = {"testshard", "--waypoints", "3601"};
    EXPECT_FALSE(ParseShardArguments(3, bad, config, error));
}

TEST(ScriptedWaypoints, AnAddMessageCarriesItsLengthAndLittleEndianArguments)
{
    const std::vector<uint8_t> message =
        BuildWaypointAddMessage({7, 1, 2, -1, 4, 5, 6, 8, {u"\u0141a", u""}});
    // 21 fixed bytes, then "\u0141a" and its end, then the empty argument's end.
    ASSERT_EQ(message.size(), 21u + 6u + 2u);
    EXPECT_EQ(message[1] << 8 | message[2], static_cast<int>(message.size()));
    EXPECT_EQ(message[21], 0x41);
    EXPECT_EQ(message[22], 0x01);
    const WaypointServerRecord record = Read(message);
    EXPECT_EQ(record.z, -1);
    EXPECT_EQ(record.arguments, (std::vector<std::u16string>{u"\u0141a", u""}));
}
} // namespace
} // namespace qm_waypoints
