// The housing catalogue: its record (exact end, cut and damaged records, repeated components)
// and its filtered queries.
#include "world/definitions/QMCustomHousingPieces.h"

#include "files/assets/AssetKey.h"
#include "files/assets/Blob.h"
#include "tools/datalib/DefinitionRecordWriter.h"
#include "tools/datalib/HousingWaypointRecordWriter.h"
#include "world/definitions/QMCustomHousingPiecesBinaryFactory.h"

#include <gtest/gtest.h>

namespace
{

std::shared_ptr<QMCustomHousingPieces> ReadHousing(const RecordBytes& bytes, bool& ok)
{
    ok = true;
    return QMCustomHousingPiecesBinaryFactory::Read(MakeRecordBlob(bytes), ok);
}

HousingPieceSetRecord PieceSet(uint32_t category, uint32_t group, uint32_t expansionBits, uint32_t tooltip,
                               std::vector<HousingPairRecord> tiles)
{
    HousingPieceSetRecord set;
    set.category = category;
    set.group = group;
    set.expansionBits = expansionBits;
    set.tooltip = tooltip;
    set.tiles = std::move(tiles);
    return set;
}

// Component 7 (walls): category 5 group 1 (bit 1) with a window, category 2 group 3 (bit 2);
// component 3 (roofs): category 9 group 0 (bits 1 and 4) with a multi.
CustomHousingPiecesRecord Catalogue()
{
    HousingPieceSetRecord plain = PieceSet(5, 1, 0x1, 0, {{0, 100}, {1, 101}});
    plain.windows = {{0, 150}};
    HousingPieceSetRecord stone = PieceSet(2, 3, 0x2, 1079010, {{0, 200}, {2, 202}});
    HousingPieceSetRecord slate = PieceSet(9, 0, 0x5, 1079020, {{1, 300}});
    slate.multis = {{0, 9001}};
    CustomHousingPiecesRecord record;
    record.components = {{7, {plain, stone}, {}}, {3, {slate}, {}}};
    return record;
}

class CustomHousingPiecesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bool ok = false;
        pieces = ReadHousing(WriteCustomHousingPieces(Catalogue()), ok);
        ASSERT_NE(nullptr, pieces);
        ASSERT_TRUE(ok);
    }

    static HousingPieceFilter Filter(uint32_t component, int32_t category, int32_t group, uint32_t bits,
                                     uint32_t part)
    {
        HousingPieceFilter filter;
        filter.component = component;
        filter.category = category;
        filter.group = group;
        filter.expansionBits = bits;
        filter.part = part;
        return filter;
    }

    std::shared_ptr<QMCustomHousingPieces> pieces;
};

TEST(CustomHousingPiecesRecordTest, FourZeroBytesAreAnEmptyCatalogueAndAFifthByteClearsOk)
{
    bool ok = false;
    auto empty = ReadHousing(RecordBytes(4, 0), ok);
    ASSERT_NE(nullptr, empty);
    EXPECT_TRUE(ok);
    EXPECT_EQ(0u, empty->GetComponentCount());
    EXPECT_EQ(4u, empty->GetMemoryUsage());

    auto extra = ReadHousing(RecordBytes(5, 0), ok);
    ASSERT_NE(nullptr, extra);
    EXPECT_FALSE(ok);
    EXPECT_EQ(0u, extra->GetComponentCount());
}

TEST(CustomHousingPiecesRecordTest, NoRecordGivesNoAssetAndTheFactoryAnswersFormatOne)
{
    QMCustomHousingPiecesBinaryFactory factory;
    EXPECT_EQ(nullptr, factory.CreateAssetFromRecord(kResourceCustomHousingPieces, 0, 0, nullptr));
    EXPECT_EQ(1u, factory.GetFormat());
    EXPECT_NE(nullptr, factory.CreateAssetFromRecord(kResourceCustomHousingPieces, 0, 0,
                                                     MakeRecordBlob(WriteCustomHousingPieces(Catalogue()))));
}

TEST(CustomHousingPiecesRecordTest, ALaterComponentOfTheSameNumberReplacesTheEarlierOne)
{
    CustomHousingPiecesRecord record;
    record.components = {{4, {PieceSet(1, 0, 1, 0, {{0, 10}}), PieceSet(2, 0, 1, 0, {})}, {}},
                         {4, {PieceSet(8, 0, 1, 0, {{0, 80}})}, {}}};
    bool ok = false;
    auto pieces = ReadHousing(WriteCustomHousingPieces(record), ok);
    ASSERT_NE(nullptr, pieces);
    EXPECT_TRUE(ok);
    ASSERT_EQ(1u, pieces->GetComponentCount());
    const std::vector<HousingPieceSet>* sets = pieces->FindComponent(4);
    ASSERT_NE(nullptr, sets);
    ASSERT_EQ(1u, sets->size());
    EXPECT_EQ(8u, sets->front().category);
    // 4 + 16 for the component + 64 for its set + 8 for its pair.
    EXPECT_EQ(92u, pieces->GetMemoryUsage());
}

TEST(CustomHousingPiecesRecordTest, AShortRecordKeepsWhatWasRead)
{
    const RecordBytes whole = WriteCustomHousingPieces(Catalogue());
    // Cut inside component 7's second piece set, after its first tile pair.
    const size_t stoneSet = 4 + 8 + (16 + 4 + 16 + 4 + 4 + 8);
    const RecordBytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(stoneSet + 16 + 4 + 8));
    bool ok = true;
    auto pieces = ReadHousing(cut, ok);
    ASSERT_NE(nullptr, pieces);
    EXPECT_FALSE(ok);
    EXPECT_EQ(nullptr, pieces->FindComponent(3));
    const std::vector<HousingPieceSet>* walls = pieces->FindComponent(7);
    ASSERT_NE(nullptr, walls);
    ASSERT_EQ(2u, walls->size());
    EXPECT_EQ((HousingPiecePairs{{0, 150}}), walls->front().windows);
    const HousingPieceSet& stone = walls->back();
    EXPECT_EQ(2u, stone.category);
    EXPECT_EQ(1079010u, stone.tooltip);
    EXPECT_EQ((HousingPiecePairs{{0, 200}}), stone.tiles);
    EXPECT_TRUE(stone.multis.empty());
}

// A damaged count is held to what the bytes left can hold: none of these loops 2^32 times or
// reserves room for that many entries.
TEST(CustomHousingPiecesRecordTest, HugeCountsNeitherLoopNorAllocate)
{
    struct Case
    {
        const char* name;
        CustomHousingPiecesRecord record;
        uint32_t componentsKept;
    };
    CustomHousingPiecesRecord components = Catalogue();
    components.componentCountOverride = 0xFFFFFFFFu;
    CustomHousingPiecesRecord sets = Catalogue();
    sets.components[0].pieceSetCountOverride = 0xFFFFFFFFu;
    CustomHousingPiecesRecord pairs = Catalogue();
    pairs.components[1].pieceSets[0].tileCountOverride = 0xFFFFFFFFu;
    const Case cases[] = {
        {"component count", components, 2}, {"piece-set count", sets, 1}, {"pair count", pairs, 2}};
    for (const Case& c : cases)
    {
        bool ok = true;
        auto pieces = ReadHousing(WriteCustomHousingPieces(c.record), ok);
        ASSERT_NE(nullptr, pieces) << c.name;
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(c.componentsKept, pieces->GetComponentCount()) << c.name;
    }
    bool ok = true;
    RecordBytes bare(4, 0xFF);
    auto pieces = ReadHousing(bare, ok);
    ASSERT_NE(nullptr, pieces);
    EXPECT_FALSE(ok);
    EXPECT_EQ(0u, pieces->GetComponentCount());
}

TEST_F(CustomHousingPiecesTest, AFilterOfWildcardsAndAllBitsGivesEveryPairOfTheList)
{
    const HousingPieceFilter all = Filter(0, -1, -1, 0xFFFFFFFFu, 0);
    HousingPiecePairs out{{9, 9}};
    ASSERT_TRUE(pieces->GetTiles(all, out));
    // Component 3 before component 7; sets and pairs in record order.
    EXPECT_EQ((HousingPiecePairs{{1, 300}, {0, 100}, {1, 101}, {0, 200}, {2, 202}}), out);
    ASSERT_TRUE(pieces->GetMultis(all, out));
    EXPECT_EQ((HousingPiecePairs{{0, 9001}}), out);
    ASSERT_TRUE(pieces->GetWindows(all, out));
    EXPECT_EQ((HousingPiecePairs{{0, 150}}), out);
}

TEST_F(CustomHousingPiecesTest, EachFilterFieldNarrowsThePairs)
{
    struct Case
    {
        const char* name;
        HousingPieceFilter filter;
        HousingPiecePairs expected;
    };
    const Case cases[] = {
        {"component", Filter(7, -1, -1, 0xFFFFFFFFu, 0), {{0, 100}, {1, 101}, {0, 200}, {2, 202}}},
        {"category", Filter(0, 2, -1, 0xFFFFFFFFu, 0), {{0, 200}, {2, 202}}},
        {"group", Filter(0, -1, 1, 0xFFFFFFFFu, 0), {{0, 100}, {1, 101}}},
        {"one shared bit", Filter(0, -1, -1, 0x4, 0), {{1, 300}}},
        {"part", Filter(0, -1, -1, 0xFFFFFFFFu, 1), {{1, 300}, {1, 101}}},
        {"unknown component", Filter(6, -1, -1, 0xFFFFFFFFu, 0), {}},
    };
    for (const Case& c : cases)
    {
        HousingPiecePairs out{{9, 9}};
        EXPECT_EQ(!c.expected.empty(), pieces->GetTiles(c.filter, out)) << c.name;
        EXPECT_EQ(c.expected, out) << c.name;
    }
}

TEST_F(CustomHousingPiecesTest, ExpansionBitsZeroMatchNothingButTheCategoryExpansionsStillAnswer)
{
    const HousingPieceFilter none = Filter(0, -1, -1, 0, 0);
    HousingPiecePairs out;
    EXPECT_FALSE(pieces->GetTiles(none, out));
    uint32_t tooltip = 77;
    EXPECT_TRUE(pieces->GetTooltip(none, tooltip));
    EXPECT_EQ(0u, tooltip);
    uint32_t low = 11;
    uint32_t high = 12;
    EXPECT_FALSE(pieces->GetCategoryRange(none, low, high));
    EXPECT_FALSE(pieces->GetGroupRange(none, low, high));
    EXPECT_EQ(11u, low);
    EXPECT_EQ(12u, high);
    uint32_t bits = 0;
    ASSERT_TRUE(pieces->GetCategoryExpansions(Filter(7, 2, -1, 0, 0), bits));
    EXPECT_EQ(0x2u, bits);
}

TEST_F(CustomHousingPiecesTest, CategoriesFiveTwoAndNineGiveTheRangeTwoToNine)
{
    uint32_t low = 0;
    uint32_t high = 0;
    // Category and group of the filter are not looked at.
    ASSERT_TRUE(pieces->GetCategoryRange(Filter(0, 5, 8, 0xFFFFFFFFu, 0), low, high));
    EXPECT_EQ(2u, low);
    EXPECT_EQ(9u, high);
    ASSERT_TRUE(pieces->GetCategoryRange(Filter(7, -1, -1, 0x1, 0), low, high));
    EXPECT_EQ(5u, low);
    EXPECT_EQ(5u, high);
}

TEST_F(CustomHousingPiecesTest, GroupRangeAndCategoryExpansionsFollowTheirFilterFields)
{
    uint32_t low = 0;
    uint32_t high = 0;
    ASSERT_TRUE(pieces->GetGroupRange(Filter(7, -1, 5, 0xFFFFFFFFu, 0), low, high));
    EXPECT_EQ(1u, low);
    EXPECT_EQ(3u, high);
    ASSERT_TRUE(pieces->GetGroupRange(Filter(0, 9, -1, 0x4, 0), low, high));
    EXPECT_EQ(0u, low);
    EXPECT_EQ(0u, high);
    EXPECT_FALSE(pieces->GetGroupRange(Filter(0, 9, -1, 0x2, 0), low, high));

    uint32_t bits = 0;
    // The last matching set in walking order: component 7's second set.
    ASSERT_TRUE(pieces->GetCategoryExpansions(Filter(0, -1, -1, 0, 0), bits));
    EXPECT_EQ(0x2u, bits);
    EXPECT_FALSE(pieces->GetCategoryExpansions(Filter(0, 4, -1, 0xFFFFFFFFu, 0), bits));
}

TEST_F(CustomHousingPiecesTest, OnlyOneNonZeroTooltipMayMatch)
{
    uint32_t tooltip = 0;
    // Component 7: the plain set's tooltip 0 never counts, so the stone set's is the one.
    ASSERT_TRUE(pieces->GetTooltip(Filter(7, -1, -1, 0xFFFFFFFFu, 0), tooltip));
    EXPECT_EQ(1079010u, tooltip);
    // Both non-zero tooltips match: false, keeping the first in walking order.
    EXPECT_FALSE(pieces->GetTooltip(Filter(0, -1, -1, 0xFFFFFFFFu, 0), tooltip));
    EXPECT_EQ(1079020u, tooltip);
}

TEST(CustomHousingPiecesTooltipTest, TwoMatchesOfTheSameTooltipAnswerFalse)
{
    CustomHousingPiecesRecord record;
    record.components = {{1, {PieceSet(1, 0, 1, 1079030, {}), PieceSet(1, 1, 1, 1079030, {})}, {}}};
    bool ok = false;
    auto pieces = ReadHousing(WriteCustomHousingPieces(record), ok);
    ASSERT_NE(nullptr, pieces);
    uint32_t tooltip = 0;
    EXPECT_FALSE(pieces->GetTooltip(HousingPieceFilter{}, tooltip));
    EXPECT_EQ(1079030u, tooltip);
    HousingPieceFilter oneGroup;
    oneGroup.group = 1;
    EXPECT_TRUE(pieces->GetTooltip(oneGroup, tooltip));
    EXPECT_EQ(1079030u, tooltip);
}

TEST_F(CustomHousingPiecesTest, MemoryUsageCountsComponentsSetsAndPairs)
{
    // 2 components, 3 sets, 7 pairs.
    EXPECT_EQ(4u + 2u * 16u + 3u * 64u + 7u * 8u, pieces->GetMemoryUsage());
    EXPECT_EQ(pieces->GetMemoryUsage(), pieces->GetMemorySize());
    EXPECT_TRUE(pieces->CanRelease());
}

TEST(CustomHousingPiecesFilterTest, TheDescriptionNamesEveryField)
{
    HousingPieceFilter filter;
    filter.component = 4;
    filter.group = 2;
    filter.expansionBits = 0x41;
    EXPECT_EQ("component 4, category -1, group 2, expansion bits 0x41, part 0",
              DescribeHousingPieceFilter(filter));
}

} // namespace
