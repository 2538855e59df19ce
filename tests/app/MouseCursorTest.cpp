// Mouse cursor: kinds and directions to cursor resources, and when the image is applied.
#include "app/shell/MouseCursor.h"

#include <gtest/gtest.h>

TEST(MouseCursorTest, KindsMapToTheirCursorResources)
{
    struct Row
    {
        int kind;
        int resource;
    };
    const Row rows[] = {{1, 230}, {2, 230}, {3, 0},    {4, 114}, {5, 232}, {6, 236}, {7, 238},
                        {8, 234}, {9, 235}, {10, 231}, {11, 0},  {12, 0},  {-1, 0}};
    for (const Row& row : rows)
    {
        EXPECT_EQ(MouseCursor::ResourceFor(row.kind, 0), row.resource) << "kind " << row.kind;
    }
}

TEST(MouseCursorTest, DirectionalCursorsOfKindZero)
{
    const int expected[9] = {136, 137, 134, 143, 142, 145, 147, 138, 0};
    for (int direction = 0; direction < 9; ++direction)
    {
        EXPECT_EQ(MouseCursor::ResourceFor(0, direction), expected[direction]) << "direction " << direction;
    }
    EXPECT_EQ(MouseCursor::ResourceFor(0, 9), 0);
}

TEST(MouseCursorTest, StartsWithoutACursorKindFacingDirectionSix)
{
    MouseCursor cursor;
    EXPECT_EQ(cursor.GetKind(), MouseCursor::kKindNone);
    EXPECT_EQ(cursor.GetDirection(), 6);
    EXPECT_EQ(cursor.GetShowCount(), 0);
    EXPECT_FALSE(cursor.IsClientRelative());
    EXPECT_EQ(cursor.GetAppliedResource(), -1);
}

TEST(MouseCursorTest, SetKindAppliesOnlyAChangeUnlessForced)
{
    MouseCursor cursor;
    cursor.SetKind(0, false);
    EXPECT_EQ(cursor.GetAppliedResource(), 147);
    cursor.SetKind(4, false);
    EXPECT_EQ(cursor.GetAppliedResource(), 114);
    cursor.SetKind(4, false);
    EXPECT_EQ(cursor.GetAppliedResource(), 114);
    cursor.SetKind(3, true);
    EXPECT_EQ(cursor.GetAppliedResource(), 0);
}

TEST(MouseCursorTest, DirectionWhileNotKindZeroIsOnlyRecordedUntilKindZero)
{
    MouseCursor cursor;
    cursor.SetKind(4, false);
    cursor.SetDirection(2);
    EXPECT_EQ(cursor.GetDirection(), 2);
    EXPECT_EQ(cursor.GetAppliedResource(), 114);
    cursor.SetKind(0, false);
    EXPECT_EQ(cursor.GetAppliedResource(), 134);
    cursor.SetDirection(5);
    EXPECT_EQ(cursor.GetAppliedResource(), 145);
    cursor.SetDirection(8);
    EXPECT_EQ(cursor.GetAppliedResource(), 0);
}

TEST(MouseCursorTest, ShowCountCountsRequestsMadeThroughTheCursor)
{
    MouseCursor cursor;
    cursor.Show(false);
    cursor.Show(false);
    cursor.Show(true);
    EXPECT_EQ(cursor.GetShowCount(), -1);
    cursor.Show(true);
}
