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
} // namespace scripted_world

void AppendMultiSteps(const ShardConfig& config, std::vector<ScriptedWorldStep>& steps);
// 0xD8 for the house: format 3, a kind-0 plane of walls along the west and north edges and a
// kind-1 plane of the first floor's boards.
MessageBytes BuildHouseDesignMessage(uint32_t serial, uint32_t revision);
// 0xBF 0x1D: the design's current revision.
MessageBytes BuildMultiVersionMessage(uint32_t serial, uint32_t revision);
// The answer to a client message when it is a design request for the house; empty otherwise.
std::vector<MessageBytes> AnswerHouseDesignRequest(const std::vector<uint8_t>& message);
