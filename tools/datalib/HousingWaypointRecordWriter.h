// Writers of the custom housing catalogue (type 20) and the waypoint initialisation data
// (type 21) for tests, fuzz seeds and the demo data set. Each record is a plain struct written
// with one call; the count overrides write a count other than the true one (for damaged records).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

using RecordBytes = std::vector<uint8_t>;

struct HousingPairRecord
{
    uint32_t part = 0;
    uint32_t value = 0;
};

struct HousingPieceSetRecord
{
    uint32_t category = 0;
    uint32_t group = 0;
    uint32_t expansionBits = 0;
    uint32_t tooltip = 0;
    std::vector<HousingPairRecord> tiles;
    std::vector<HousingPairRecord> multis;
    std::vector<HousingPairRecord> windows;
    std::optional<uint32_t> tileCountOverride;
};

struct HousingComponentRecord
{
    uint32_t number = 0;
    std::vector<HousingPieceSetRecord> pieceSets;
    std::optional<uint32_t> pieceSetCountOverride;
};

struct CustomHousingPiecesRecord
{
    std::vector<HousingComponentRecord> components;
    std::optional<uint32_t> componentCountOverride;
};

RecordBytes WriteCustomHousingPieces(const CustomHousingPiecesRecord& record);

struct WaypointTableRecord
{
    uint32_t id = 0;
    uint32_t nameId = 0;
};

struct WaypointDisplayRecord
{
    uint32_t displayIndex = 0;
    uint8_t displayed = 0;
};

struct WaypointTypeRecord
{
    uint32_t nameId = 0;
    // Only 1 makes a user type; other values are written as given.
    uint8_t userType = 0;
    // Atlas, radar, game view.
    std::array<WaypointDisplayRecord, 3> displays{};
};

struct FixedWaypointRecord
{
    uint32_t x = 0;
    uint32_t y = 0;
    int8_t z = 0;
    uint8_t facet = 0;
    uint16_t type = 0;
    uint16_t flags = 0;
    uint32_t nameId = 0;
};

struct WaypointInitDataRecord
{
    uint16_t version = 2;
    std::vector<WaypointTableRecord> icons;
    std::vector<WaypointTableRecord> effects;
    std::vector<WaypointTypeRecord> types;
    std::vector<FixedWaypointRecord> waypoints;
    // Icons, effects, types, waypoints.
    std::array<std::optional<uint16_t>, 4> countOverrides{};
};

RecordBytes WriteWaypointInitData(const WaypointInitDataRecord& record);
