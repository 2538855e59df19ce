// The house of the test shard's scripted world: a multi object of the demonstration world's house
// collection beside the player (message 0xF3, kind 2). A design request (0xBF 0x1E) for it is
// answered with a format-3 design of walls and an upper floor, followed by the design's version
// (0xBF 0x1D).
#pragma once

#include "tools/shardlib/ScriptedWorld.h"

namespace scripted_world
{
constexpr uint32_t kHouse = 0x40000070;
// The demonstration world's house collection and the graphics of its design's tiles.
constexpr uint16_t kHouseCollection = 9100;
constexpr uint16_t kHouseWallGraphic = 1285;
constexpr uint16_t kHouseFloorGraphic = 1172;
constexpr uint32_t kHouseDesignRevision = 3;
// The house stands this far east and north of the player.
constexpr int32_t kHouseOffsetX = 6;
constexpr int32_t kHouseOffsetY = -6;
// The boat step's boat, of the demonstration world's boat collection, and the crate that sails
// on it with the player.
constexpr uint32_t kBoat = 0x40000080;
constexpr uint16_t kBoatCollection = 9200;
constexpr uint32_t kBoatCrate = 0x40000081;
constexpr uint16_t kBoatCrateGraphic = 0x0E42; // the demonstration chest
// The boat is placed this far west of the player, the crate on its northern half.
constexpr int32_t kBoatOffsetX = -2;
constexpr int32_t kBoatCrateOffsetY = -1;
constexpr uint8_t kBoatSpeed = 3;
constexpr uint8_t kBoatInvalidSpeed = 5;
} // namespace scripted_world

void AppendMultiSteps(const ShardConfig& config, std::vector<ScriptedWorldStep>& steps);

// One stop of the boat's voyage: the step's messages and where the shard has the boat, the
// player and the crate once the step is done.
struct BoatVoyageStop
{
    ScriptedWorldStep step;
    uint8_t speed = 0;
    int32_t boatX = 0;
    int32_t playerX = 0;
    int32_t crateX = 0;
    // Whether the crate is still on board after the step.
    bool crateAboard = true;
};
// The voyage eastwards: the boat and the crate placed (0xF3 kind 2, 0x1A), the player and the
// crate boarded by the first step at speed 3, two steps of which the second interrupts the first,
// a step without the crate (dropped where it stands), a step at the invalid speed 5 that moves
// nothing, and the boat placed again where it is, which stops it.
std::vector<BoatVoyageStop> BuildBoatVoyage(const ShardConfig& config);
void AppendBoatSteps(const ShardConfig& config, std::vector<ScriptedWorldStep>& steps);
// 0xD8 for the house: format 3, a kind-0 plane of walls along the west and north edges and a
// kind-1 plane of the first floor's boards.
MessageBytes BuildHouseDesignMessage(uint32_t serial, uint32_t revision);
// 0xBF 0x1D: the design's current revision.
MessageBytes BuildMultiVersionMessage(uint32_t serial, uint32_t revision);
// 0xBF 0x20: a template edit of a house being customised (action 4 begins, 5 ends, 1 to 3 edit
// the tile at x, y, z from the house).
MessageBytes BuildMultiTemplateEditMessage(uint32_t serial, uint8_t action, uint16_t componentId, int16_t x,
                                           int16_t y, int8_t z);
// 0xBF 0x2F: the house information the owner's interface shows.
MessageBytes BuildHouseInfoMessage(uint32_t userId, uint32_t houseId, uint16_t command, uint32_t value);
// The 0xD7 sub-command of a house-design command from the client; -1 for any other message.
int32_t HouseDesignSubCommand(const std::vector<uint8_t>& message);
// The answer to a client message when it is a design request for the house; empty otherwise.
std::vector<MessageBytes> AnswerHouseDesignRequest(const std::vector<uint8_t>& message);
