// Facet and sector records read through their factories: layouts, area rules, edge slots,
// border lookups and the records that must be refused.
#include "world/data/QMFacetDefinition.h"
#include "world/data/QMFacetDefinitionBinaryFactory.h"
#include "world/data/QMSectorClientInstance.h"
#include "world/data/QMSectorInstanceBinaryFactory.h"

#include "files/assets/Blob.h"
#include "tools/datalib/RecordWriter.h"
#include "tools/datalib/WorldDataWriter.h"

#include <gtest/gtest.h>

namespace
{
std::shared_ptr<QMFacetDefinition> ReadFacet(const RecordBytes& bytes)
{
    QMFacetDefinitionBinaryFactory factory;
    return std::dynamic_pointer_cast<QMFacetDefinition>(
        factory.CreateAssetFromRecord(23, 0, 0, MakeRecordBlob(bytes)));
}

std::shared_ptr<QMSectorClientInstance> ReadSector(const RecordBytes& bytes)
{
    QMSectorInstanceBinaryFactory factory;
    return std::dynamic_pointer_cast<QMSectorClientInstance>(
        factory.CreateAssetFromRecord(9, 0, 0, MakeRecordBlob(bytes)));
}
} // namespace

TEST(FacetDefinitionTest, TwentyByteRecordHasNoAreas)
{
    FacetRecord record;
    record.label = 7;
    record.width = 7168;
    record.height = 4096;
    const RecordBytes bytes = WriteFacetDefinition(record);
    ASSERT_EQ(bytes.size(), 20u);
    const auto facet = ReadFacet(bytes);
    ASSERT_NE(facet, nullptr);
    EXPECT_EQ(facet->GetLabel(), 7u);
    EXPECT_EQ(facet->GetWidth(), 7168u);
    EXPECT_EQ(facet->GetHeight(), 4096u);
    EXPECT_EQ(facet->GetAreaCount(), 0u);
}

TEST(FacetDefinitionTest, RectanglesFollowTheAreaIndexField)
{
    FacetRecord record;
    FacetAreaRecord stray;
    stray.index = 5;
    stray.rects.push_back({1, 2, 3, 4});
    FacetAreaRecord first;
    first.index = 0;
    first.mapIndex = 3;
    first.rects.push_back({10, 20, 30, 40});
    FacetAreaRecord second;
    second.index = 0;
    second.rects.push_back({5, 50, 60, 70});
    record.areas = {stray, first, second};
    const auto facet = ReadFacet(WriteFacetDefinition(record));
    ASSERT_NE(facet, nullptr);
    ASSERT_EQ(facet->GetAreaCount(), 3u);
    // The first area (index field 5) lost its own rectangle, then took those of the two index-0 areas.
    EXPECT_EQ(facet->GetAreaRectCount(0), 2u);
    EXPECT_EQ(facet->GetAreaRectCount(1), 0u);
    EXPECT_EQ(facet->GetAreaMapIndex(0), -1);
    EXPECT_EQ(facet->GetAreaMapIndex(1), 3);
    bool ok = false;
    uint32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    facet->GetAreaBounds(ok, 0, minX, minY, maxX, maxY);
    EXPECT_TRUE(ok);
    EXPECT_EQ(minX, 5u);
    EXPECT_EQ(minY, 20u);
    EXPECT_EQ(maxX, 60u);
    EXPECT_EQ(maxY, 70u);
    facet->GetAreaBounds(ok, 1, minX, minY, maxX, maxY);
    EXPECT_TRUE(ok);
    EXPECT_EQ(minX, 0xFFFFFFFFu);
    EXPECT_EQ(maxX, 0u);
    facet->GetAreaBounds(ok, 3, minX, minY, maxX, maxY);
    EXPECT_FALSE(ok);
}

TEST(FacetDefinitionTest, HugeAreaCountStopsAtTheRecordEnd)
{
    RecordBytes bytes = WriteFacetDefinition(FacetRecord{});
    bytes[16] = bytes[17] = bytes[18] = bytes[19] = 0xFF;
    bool ok = true;
    const auto facet = QMFacetDefinition::Read(*MakeRecordBlob(bytes), ok);
    ASSERT_NE(facet, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_EQ(facet->GetAreaCount(), 0u);
}

TEST(SectorInstanceTest, SmallestCompleteSectorReads)
{
    SectorRecordBuilder builder(2, 77);
    const RecordBytes bytes = builder.Bytes();
    ASSERT_EQ(bytes.size(), 20483u);
    const auto sector = ReadSector(bytes);
    ASSERT_NE(sector, nullptr);
    EXPECT_EQ(sector->GetFacet(), 2);
    EXPECT_EQ(sector->GetSectorId(), 77);
    EXPECT_NE(sector->GetSquare(63, 63), nullptr);
    // One byte short of the last square: no sector. One byte over: still a sector.
    EXPECT_EQ(ReadSector(RecordBytes(bytes.begin(), bytes.end() - 1)), nullptr);
    RecordBytes longer = bytes;
    longer.push_back(0);
    EXPECT_NE(ReadSector(longer), nullptr);
}

TEST(SectorInstanceTest, EdgesStaticsAndBorderLookups)
{
    SectorRecordBuilder builder(0, 1);
    builder.Square(0, 5).edges.push_back({0, 9, 300}); // (-1, 0)
    SectorSquareRecord& corner = builder.Square(63, 63);
    corner.edges = {{4, 11, 400}, {3, 1, 1}, {5, 2, 2}, {3, 12, 401}, {2, 7, 7}};
    corner.statics = {{100, static_cast<int8_t>(0xF6), 5}, {101, 3, 6}};
    const auto sector = ReadSector(builder.Bytes());
    ASSERT_NE(sector, nullptr);

    int8_t z = 0;
    uint32_t tile = 0;
    sector->GetSquareData(-1, 5, z, tile);
    EXPECT_EQ(z, 9);
    EXPECT_EQ(tile, 300u);
    sector->GetSquareData(64, 64, z, tile);
    EXPECT_EQ(z, 11);
    EXPECT_EQ(tile, 400u);
    // The second (1, 0) entry overwrote the first in its slot; the fourth direction was dropped.
    sector->GetSquareData(64, 63, z, tile);
    EXPECT_EQ(z, 12);
    EXPECT_EQ(tile, 401u);
    z = 99;
    sector->GetSquareData(63, 62, z, tile);
    EXPECT_EQ(z, 0);
    const QMSectorClientInstanceSquare* square = sector->GetSquare(63, 63);
    EXPECT_FALSE(square->GetEdgeData(0, -1, z, tile));
    ASSERT_EQ(square->GetStaticCount(), 2u);
    EXPECT_EQ(square->GetStatic(0)->GetGraphic(), 100u);
    EXPECT_EQ(square->GetStatic(0)->GetZ(), -10);
    EXPECT_EQ(square->GetStatic(1)->GetHue(), 6u);
    EXPECT_TRUE(square->HasStatic(100, -10));
    EXPECT_FALSE(square->HasStatic(100, 3));
}

TEST(SectorInstanceTest, BadEdgeDirectionRejectsTheSector)
{
    SectorRecordBuilder builder(0, 1);
    builder.Square(10, 10).edges.push_back({8, 0, 0});
    EXPECT_EQ(ReadSector(builder.Bytes()), nullptr);
}
