// The catalogue's cell grammar: ranges, pans, member lists and handles.
#include "audio/catalogue/CatalogueCells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CorvAudio
{
namespace
{

TEST(CatalogueCellsTest, RangeCellsGiveMinimumAndMaximum)
{
    const struct
    {
        const char* cell;
        float minimum;
        float maximum;
    } cases[] = {{"0.8-1.2", 0.8f, 1.2f}, {" 0.5 ", 0.5f, 0.5f}, {"90%", 90.0f, 90.0f}, {"*", -1.0f, -1.0f},
                 {"", -1.0f, -1.0f},      {"1 - 2", 1.0f, 2.0f}, {"x", -1.0f, -1.0f}};
    for (const auto& c : cases)
    {
        const CellRange range = ParseRangeCell(c.cell);
        EXPECT_FLOAT_EQ(range.minimum, c.minimum) << c.cell;
        EXPECT_FLOAT_EQ(range.maximum, c.maximum) << c.cell;
    }
}

TEST(CatalogueCellsTest, PanCellsReadLettersAndNumbers)
{
    const struct
    {
        const char* cell;
        float minimum;
        float maximum;
    } cases[] = {{"L0.5", 0.25f, 0.25f}, {"R1", 1.0f, 1.0f},      {"C", 0.5f, 0.5f},  {"1.5", 0.5f, 0.5f},
                 {"l1-r1", 0.0f, 1.0f},  {"0.2 0.4", 0.0f, 0.0f}, {"", -1.0f, -1.0f}, {"*", -1.0f, -1.0f},
                 {"zz", 0.0f, 0.0f},     {"c0.3", 0.5f, 0.5f}};
    for (const auto& c : cases)
    {
        const CellRange range = ParsePanCell(c.cell);
        EXPECT_FLOAT_EQ(range.minimum, c.minimum) << c.cell;
        EXPECT_FLOAT_EQ(range.maximum, c.maximum) << c.cell;
    }
}

TEST(CatalogueCellsTest, MemberListsExpandRangesAndShorthand)
{
    using List = std::vector<std::string>;
    const struct
    {
        const char* list;
        bool ranges;
        List members;
    } cases[] = {
        {"foo_01:03", true, {"foo_01", "foo_02", "foo_03"}},
        {"bar_08:10", true, {"bar_08", "bar_09", "bar_10"}},
        {"bar_8:10", true, {}},
        {"foo_01, *05", true, {"foo_01", "foo_05"}},
        {"foo_01,*05:06, *7", true, {"foo_01", "foo_05", "foo_06", "foo_07"}},
        {" a , ,b ", true, {"a", "b"}},
        {"x_1:2", false, {"x_1:2"}},
        {"*05", true, {}},
        {"grunt#", true, {"grunt#"}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ExpandMemberList(c.list, c.ranges), c.members) << c.list;
    }
}

TEST(CatalogueCellsTest, ARangeAddsAtMostAThousandMembers)
{
    const std::vector<std::string> members = ExpandMemberList("hit_0000:9999", true);
    ASSERT_EQ(members.size(), static_cast<size_t>(kMaxRangeMembers));
    EXPECT_EQ(members.front(), "hit_0000");
    EXPECT_EQ(members.back(), "hit_0999");
}

TEST(CatalogueCellsTest, NumberedMembersNeedDigitsAfterTheStem)
{
    const struct
    {
        const char* name;
        const char* stem;
        bool match;
    } cases[] = {{"grunt1", "grunt", true},           {"grunt12", "grunt", true},
                 {"grunt", "grunt", false},           {"grunt1a", "grunt", false},
                 {"(g)grunt2", "grunt", false},       {"wolf_grunt3", "wolf_grunt", true},
                 {"wolX_grunt3", "wolf_grunt", false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(MatchesNumberedMember(c.name, c.stem), c.match) << c.name << " " << c.stem;
    }
}

TEST(CatalogueCellsTest, HandlesCarryTheirKindAsOneBit)
{
    for (const int32_t kind : {0, 1, 2, 3, 4, 5, 7})
    {
        const int32_t handle = MakeCatalogueHandle(kind, 77);
        EXPECT_EQ(CatalogueHandleKind(handle), kind);
        EXPECT_EQ(CatalogueHandleId(handle), 77);
    }
    EXPECT_EQ(CatalogueHandleKind(0), kCatalogueNone);
    EXPECT_EQ(CatalogueHandleKind(static_cast<int32_t>(0x00030001)), kCatalogueNone);
    EXPECT_EQ(CatalogueHandleKind(static_cast<int32_t>(kForwardReferenceHigh | 1u)), kCatalogueNone);
}

} // namespace
} // namespace CorvAudio
