// The waypoint initialisation data: its record (version, sections, cut and damaged records,
// trailing bytes) and its lookups.
#include "world/definitions/QMWaypointInitData.h"

#include "files/assets/AssetKey.h"
#include "files/assets/Blob.h"
#include "tools/datalib/DefinitionRecordWriter.h"
#include "tools/datalib/HousingWaypointRecordWriter.h"
#include "world/definitions/QMWaypointInitDataBinaryFactory.h"

#include <gtest/gtest.h>

namespace
{

std::shared_ptr<QMWaypointInitData> ReadWaypoints(const RecordBytes& bytes, bool& ok)
{
    ok = true;
    return QMWaypointInitDataBinaryFactory::Read(MakeRecordBlob(bytes), ok);
}

// Two icons, one effect, two types (the second a user type), two fixed waypoints.
WaypointInitDataRecord Table()
{
    WaypointInitDataRecord record;
    record.icons = {{11, 1079101}, {12, 1079102}};
    record.effects = {{31, 1079201}};
    record.types = {{1079301, 0, {{{0, 1}, {1, 0}, {0, 1}}}}, {1079302, 1, {{{1, 1}, {0, 2}, {0, 0}}}}};
    record.waypoints = {{1000, 1010, 5, 0, 0, 0x1, 1075001}, {70000, 20, -10, 3, 1, 0, 1075002}};
    return record;
}

TEST(WaypointInitDataTest, VersionTwoWithFourZeroCountsGivesFourEmptySections)
{
    bool ok = false;
    auto data = ReadWaypoints({0x02, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}, ok);
    ASSERT_NE(nullptr, data);
    EXPECT_TRUE(ok);
    EXPECT_EQ(0u, data->GetIconCount());
    EXPECT_EQ(0u, data->GetEffectCount());
    EXPECT_EQ(0u, data->GetTypeCount());
    EXPECT_EQ(0u, data->GetWaypointCount());
}

TEST(WaypointInitDataTest, AnotherVersionGivesNoAssetAndClearsOk)
{
    for (uint16_t version : {uint16_t{1}, uint16_t{3}})
    {
        WaypointInitDataRecord record = Table();
        record.version = version;
        bool ok = true;
        EXPECT_EQ(nullptr, ReadWaypoints(WriteWaypointInitData(record), ok)) << version;
        EXPECT_FALSE(ok) << version;
    }
    bool ok = true;
    EXPECT_EQ(nullptr, ReadWaypoints({0x01, 0x00}, ok));
    EXPECT_FALSE(ok);
    QMWaypointInitDataBinaryFactory factory;
    EXPECT_EQ(nullptr, factory.CreateAssetFromRecord(kResourceWaypointInitData, 0, 0, nullptr));
    EXPECT_EQ(1u, factory.GetFormat());
}

TEST(WaypointInitDataTest, EverySectionIsReadInRecordOrder)
{
    bool ok = false;
    auto data = ReadWaypoints(WriteWaypointInitData(Table()), ok);
    ASSERT_NE(nullptr, data);
    EXPECT_TRUE(ok);

    uint32_t id = 0;
    uint32_t name = 0;
    ASSERT_EQ(2u, data->GetIconCount());
    ASSERT_TRUE(data->GetIcon(1, id, name));
    EXPECT_EQ(12u, id);
    EXPECT_EQ(1079102u, name);
    ASSERT_EQ(1u, data->GetEffectCount());
    ASSERT_TRUE(data->GetEffect(0, id, name));
    EXPECT_EQ(31u, id);
    EXPECT_EQ(1079201u, name);

    ASSERT_EQ(2u, data->GetTypeCount());
    EXPECT_EQ(1079302u, data->GetTypeNameId(1));
    EXPECT_FALSE(data->IsUserType(0));
    EXPECT_TRUE(data->IsUserType(1));
    uint32_t index = 0;
    uint8_t displayed = 0;
    ASSERT_TRUE(data->GetTypeDisplay(0, kWaypointDisplayRadar, index, displayed));
    EXPECT_EQ(1u, index);
    EXPECT_EQ(0u, displayed);

    ASSERT_EQ(2u, data->GetWaypointCount());
    WaypointPosition position;
    uint8_t facet = 0;
    uint16_t type = 0;
    uint16_t flags = 0;
    ASSERT_TRUE(data->GetWaypoint(1, position, facet, type, flags, name));
    EXPECT_EQ((WaypointPosition{70000, 20, -10}), position);
    EXPECT_EQ(3u, facet);
    EXPECT_EQ(1u, type);
    EXPECT_EQ(0u, flags);
    EXPECT_EQ(1075002u, name);
    ASSERT_TRUE(data->GetWaypoint(0, position, facet, type, flags, name));
    EXPECT_EQ(0x1u, flags);
    EXPECT_EQ(5, position.z);
}

TEST(WaypointInitDataTest, BytesAreStoredAsTheirMeaningsSay)
{
    // User-type byte 2 is not a user type; displayed byte 2 stays 2; z byte 0xF6 is -10.
    WaypointInitDataRecord record;
    record.types = {{1079303, 2, {{{4, 2}, {0, 0}, {0, 0}}}}};
    record.waypoints = {{1, 2, static_cast<int8_t>(0xF6), 0, 0, 0, 0}};
    bool ok = false;
    auto data = ReadWaypoints(WriteWaypointInitData(record), ok);
    ASSERT_NE(nullptr, data);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(data->IsUserType(0));
    uint32_t index = 0;
    uint8_t displayed = 0;
    ASSERT_TRUE(data->GetTypeDisplay(0, kWaypointDisplayAtlas, index, displayed));
    EXPECT_EQ(4u, index);
    EXPECT_EQ(2u, displayed);
    WaypointPosition position;
    uint8_t facet = 0;
    uint16_t type = 0;
    uint16_t flags = 0;
    uint32_t name = 0;
    ASSERT_TRUE(data->GetWaypoint(0, position, facet, type, flags, name));
    EXPECT_EQ(-10, position.z);
}

TEST(WaypointInitDataTest, LookupsOutsideTheTablesAnswerFalseAndLeaveTheirOutputs)
{
    bool ok = false;
    auto data = ReadWaypoints(WriteWaypointInitData(Table()), ok);
    ASSERT_NE(nullptr, data);
    uint32_t id = 5;
    uint32_t name = 6;
    EXPECT_FALSE(data->GetIcon(2, id, name));
    EXPECT_FALSE(data->GetEffect(1, id, name));
    EXPECT_EQ(5u, id);
    EXPECT_EQ(6u, name);
    EXPECT_EQ(0u, data->GetTypeNameId(2));
    EXPECT_FALSE(data->IsUserType(2));
    uint32_t index = 7;
    uint8_t displayed = 8;
    EXPECT_FALSE(data->GetTypeDisplay(0, 3, index, displayed));
    EXPECT_FALSE(data->GetTypeDisplay(2, kWaypointDisplayAtlas, index, displayed));
    EXPECT_EQ(7u, index);
    EXPECT_EQ(8u, displayed);
    WaypointPosition position{1, 2, 3};
    uint8_t facet = 0;
    uint16_t type = 0;
    uint16_t flags = 0;
    EXPECT_FALSE(data->GetWaypoint(2, position, facet, type, flags, name));
    EXPECT_EQ((WaypointPosition{1, 2, 3}), position);
}

TEST(WaypointInitDataTest, TrailingBytesChangeNothing)
{
    RecordBytes bytes = WriteWaypointInitData(Table());
    bytes.insert(bytes.end(), {0xAB, 0xCD, 0xEF});
    bool ok = false;
    auto data = ReadWaypoints(bytes, ok);
    ASSERT_NE(nullptr, data);
    EXPECT_TRUE(ok);
    EXPECT_EQ(2u, data->GetWaypointCount());
    bool plainOk = false;
    EXPECT_EQ(ReadWaypoints(WriteWaypointInitData(Table()), plainOk)->GetMemoryUsage(),
              data->GetMemoryUsage());
}

TEST(WaypointInitDataTest, AShortRecordKeepsTheWholeEntriesBeforeTheCut)
{
    const RecordBytes whole = WriteWaypointInitData(Table());
    // Cut after the second fixed waypoint's x and y: its section holds one whole entry.
    const size_t secondWaypoint = 2 + (2 + 16) + (2 + 8) + (2 + 40) + 2 + 18;
    const RecordBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(secondWaypoint + 8));
    bool ok = true;
    auto data = ReadWaypoints(cut, ok);
    ASSERT_NE(nullptr, data);
    EXPECT_FALSE(ok);
    EXPECT_EQ(2u, data->GetIconCount());
    EXPECT_EQ(1u, data->GetEffectCount());
    EXPECT_EQ(2u, data->GetTypeCount());
    ASSERT_EQ(1u, data->GetWaypointCount());
    WaypointPosition position;
    uint8_t facet = 9;
    uint16_t type = 9;
    uint16_t flags = 9;
    uint32_t name = 9;
    ASSERT_TRUE(data->GetWaypoint(0, position, facet, type, flags, name));
    EXPECT_EQ((WaypointPosition{1000, 1010, 5}), position);
    EXPECT_EQ(1075001u, name);
}

TEST(WaypointInitDataTest, ACountBeyondTheBytesLeftIsHeldToThem)
{
    struct Case
    {
        const char* name;
        size_t section;
        uint32_t icons;
        uint32_t types;
        uint32_t waypoints;
    };
    // The 106 bytes after a huge icon count hold 13 icons (the later sections read as icons);
    // the 78 after the type count hold 3 types, the third made of the waypoint section's bytes;
    // the 36 after the waypoint count hold the 2 waypoints. Each read stops at the end.
    const Case cases[] = {{"icons", 0, 13, 0, 0}, {"types", 2, 2, 3, 0}, {"waypoints", 3, 2, 2, 2}};
    for (const Case& c : cases)
    {
        WaypointInitDataRecord record = Table();
        record.countOverrides[c.section] = 0xFFFF;
        bool ok = true;
        auto data = ReadWaypoints(WriteWaypointInitData(record), ok);
        ASSERT_NE(nullptr, data) << c.name;
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(c.icons, data->GetIconCount()) << c.name;
        EXPECT_EQ(c.types, data->GetTypeCount()) << c.name;
        EXPECT_EQ(c.waypoints, data->GetWaypointCount()) << c.name;
    }
}

} // namespace
