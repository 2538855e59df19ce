// The scripted world's house and its design.
#include "tools/shardlib/ScriptedWorldMultis.h"

#include "tools/shardlib/TestShard.h"

#include <zlib.h>

using namespace scripted_world;

namespace
{
std::vector<uint8_t> PackHousePlane(uint8_t kind, uint8_t index, const std::vector<uint8_t>& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(size);
    compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    packed.resize(size);
    const uint32_t u = static_cast<uint32_t>(raw.size());
    const uint32_t c = static_cast<uint32_t>(packed.size());
    std::vector<uint8_t> plane = {static_cast<uint8_t>((kind << 4) | index), static_cast<uint8_t>(u & 0xFF),
                                  static_cast<uint8_t>(c & 0xFF),
                                  static_cast<uint8_t>(((u >> 8) << 4) | (c >> 8))};
    plane.insert(plane.end(), packed.begin(), packed.end());
    return plane;
}
} // namespace

void AppendMultiSteps(const ShardConfig& config, std::vector<ScriptedWorldStep>& steps)
{
    MessageBytes record{0xF3};
    const MessageBytes body = BuildWorldObjectRecord(
        2, kHouse, kHouseCollection, 1, static_cast<uint16_t>(config.playerX + kHouseOffsetX),
        static_cast<uint16_t>(config.playerY + kHouseOffsetY), static_cast<int8_t>(config.playerZ), 0, 1);
    record.insert(record.end(), body.begin(), body.end());
    steps.push_back({"house", {record}});
}

MessageBytes BuildHouseDesignMessage(uint32_t serial, uint32_t revision)
{
    // Walls along the west edge, then along the north edge.
    std::vector<uint8_t> walls;
    uint16_t tiles = 0;
    const auto addWall = [&walls, &tiles](int8_t x, int8_t y)
    {
        walls.insert(walls.end(),
                     {static_cast<uint8_t>(kHouseWallGraphic >> 8), static_cast<uint8_t>(kHouseWallGraphic),
                      static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7});
        ++tiles;
    };
    for (int8_t y = -3; y <= 3; ++y)
        addWall(-3, y);
    for (int8_t x = -2; x <= 3; ++x)
        addWall(x, -3);
    std::vector<uint8_t> floor;
    for (int8_t x = -2; x <= 2; ++x)
    {
        floor.insert(floor.end(), {static_cast<uint8_t>(kHouseFloorGraphic >> 8),
                                   static_cast<uint8_t>(kHouseFloorGraphic), static_cast<uint8_t>(x), 0});
        ++tiles;
    }
    std::vector<uint8_t> design = {2};
    for (const std::vector<uint8_t>& plane : {PackHousePlane(0, 0, walls), PackHousePlane(1, 2, floor)})
    {
        design.insert(design.end(), plane.begin(), plane.end());
    }
    BigEndianWriter w;
    w.U8(3).U8(0).U32(serial).U32(revision).U16(tiles).U16(static_cast<uint16_t>(design.size()));
    w.bytes.insert(w.bytes.end(), design.begin(), design.end());
    return FrameMessage(0xD8, w.bytes, true);
}

MessageBytes BuildMultiVersionMessage(uint32_t serial, uint32_t revision)
{
    BigEndianWriter w;
    w.U16(0x1D).U32(serial).U32(revision);
    return FrameMessage(0xBF, w.bytes, true);
}

std::vector<MessageBytes> AnswerHouseDesignRequest(const std::vector<uint8_t>& message)
{
    if (message.size() < 9 || message[0] != 0xBF || message[3] != 0x00 || message[4] != 0x1E)
        return {};
    const uint32_t serial = static_cast<uint32_t>(message[5]) << 24 |
                            static_cast<uint32_t>(message[6]) << 16 | static_cast<uint32_t>(message[7]) << 8 |
                            message[8];
    if (serial != kHouse)
        return {};
    return {BuildHouseDesignMessage(serial, kHouseDesignRevision),
            BuildMultiVersionMessage(serial, kHouseDesignRevision)};
}
