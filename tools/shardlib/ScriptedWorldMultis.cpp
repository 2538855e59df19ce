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

namespace
{
MessageBytes BoatPlacement(const ShardConfig& config, int32_t boatX)
{
    MessageBytes record{0xF3};
    const MessageBytes body = BuildWorldObjectRecord(
        2, kBoat, kBoatCollection, 1, static_cast<uint16_t>(boatX), static_cast<uint16_t>(config.playerY),
        static_cast<int8_t>(config.playerZ), 0, 1);
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

MessageBytes BoatMove(const ShardConfig& config, uint8_t speed, int32_t boatX, int32_t playerX,
                      int32_t crateX, bool crate)
{
    const auto y = static_cast<uint16_t>(config.playerY);
    const auto z = static_cast<int16_t>(config.playerZ);
    std::vector<MultiMoveEntry> entries{{config.playerSerial, static_cast<uint16_t>(playerX), y, z}};
    if (crate)
    {
        entries.push_back({kBoatCrate, static_cast<uint16_t>(crateX),
                           static_cast<uint16_t>(config.playerY + kBoatCrateOffsetY), z});
    }
    return BuildMultiMoveMessage(kBoat, speed, static_cast<uint16_t>(boatX), y, z, entries);
}
} // namespace

std::vector<BoatVoyageStop> BuildBoatVoyage(const ShardConfig& config)
{
    const int32_t boat = config.playerX + kBoatOffsetX;
    const int32_t player = config.playerX;
    const int32_t crate = boat;
    std::vector<BoatVoyageStop> voyage;
    WorldItem crateItem{kBoatCrate,
                        kBoatCrateGraphic,
                        1,
                        static_cast<uint16_t>(crate),
                        static_cast<uint16_t>(config.playerY + kBoatCrateOffsetY),
                        static_cast<int8_t>(config.playerZ),
                        0};
    voyage.push_back({{"boat", {BoatPlacement(config, boat), BuildItemMessage(crateItem)}},
                      0,
                      boat,
                      player,
                      crate,
                      false});
    voyage.push_back({{"boat board", {BoatMove(config, kBoatSpeed, boat + 1, player + 1, crate + 1, true)}},
                      kBoatSpeed,
                      boat + 1,
                      player + 1,
                      crate + 1,
                      true});
    voyage.push_back({{"boat sail",
                       {BoatMove(config, kBoatSpeed, boat + 2, player + 2, crate + 2, true),
                        BoatMove(config, kBoatSpeed, boat + 3, player + 3, crate + 3, true)}},
                      kBoatSpeed,
                      boat + 3,
                      player + 3,
                      crate + 3,
                      true});
    voyage.push_back({{"boat drop", {BoatMove(config, kBoatSpeed, boat + 4, player + 4, 0, false)}},
                      kBoatSpeed,
                      boat + 4,
                      player + 4,
                      crate + 3,
                      false});
    voyage.push_back({{"boat freeze", {BoatMove(config, kBoatInvalidSpeed, boat + 5, player + 5, 0, false)}},
                      kBoatInvalidSpeed,
                      boat + 4,
                      player + 4,
                      crate + 3,
                      false});
    voyage.push_back(
        {{"boat stop", {BoatPlacement(config, boat + 4)}}, 0, boat + 4, player + 4, crate + 3, false});
    return voyage;
}

void AppendBoatSteps(const ShardConfig& config, std::vector<ScriptedWorldStep>& steps)
{
    for (BoatVoyageStop& stop : BuildBoatVoyage(config))
    {
        steps.push_back(std::move(stop.step));
    }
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

MessageBytes BuildMultiTemplateEditMessage(uint32_t serial, uint8_t action, uint16_t componentId, int16_t x,
                                           int16_t y, int8_t z)
{
    BigEndianWriter w;
    w.U16(0x20).U32(serial).U8(action).U16(componentId);
    w.U16(static_cast<uint16_t>(x)).U16(static_cast<uint16_t>(y)).U8(static_cast<uint8_t>(z));
    return FrameMessage(0xBF, w.bytes, true);
}

MessageBytes BuildHouseInfoMessage(uint32_t userId, uint32_t houseId, uint16_t command, uint32_t value)
{
    BigEndianWriter w;
    w.U16(0x2F).U32(userId).U32(houseId).U16(command).U32(value);
    return FrameMessage(0xBF, w.bytes, true);
}

int32_t HouseDesignSubCommand(const std::vector<uint8_t>& message)
{
    // Id, length, the player's serial, then the sub-command.
    if (message.size() < 9 || message[0] != 0xD7)
        return -1;
    return static_cast<int32_t>(message[7]) << 8 | message[8];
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
