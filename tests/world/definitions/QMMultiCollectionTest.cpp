// Multi collections: components, bounds and radius; the wrapped tile distance.
#include "world/definitions/QMMultiCollection.h"

#include <gtest/gtest.h>

namespace
{

TEST(WrappedTileDistanceTest, DistanceIsTheLargerAxisWithTheMapWrap)
{
    struct Case
    {
        QMCellPosition a;
        QMCellPosition b;
        int32_t distance;
    };
    const Case cases[] = {
        {{10, 10, 0}, {5110, 4090, 0}, 20},                                     // dx wraps to 20, dy to 16
        {{5200, 0, 0}, {100, 0, 0}, 9999},                                      // one point beyond x 5120
        {{100, 0, 0}, {5120, 0, 0}, 9999},  {{5200, 0, 0}, {5300, 50, 0}, 100}, // no wrap at or beyond x 5120
        {{3, 4, 0}, {0, 0, 90}, 4},                                             // z ignored
        {{-3, 2, 0}, {0, 0, 0}, 3},         {{0, 0, 0}, {2560, 2048, 0}, 2560},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.distance, WrappedTileDistance(c.a, c.b))
            << c.a.x << "," << c.a.y << " / " << c.b.x << "," << c.b.y;
}

TEST(QMMultiCollectionTest, BoundsAndRadiusFollowTheComponentsSet)
{
    QMMultiCollection collection(12, 3);
    EXPECT_TRUE(collection.SetComponent(0, 100, -3, 2, 0, false, false, {}));
    EXPECT_TRUE(collection.SetComponent(1, 101, 4, -7, 20, true, false, {"door"}));
    EXPECT_TRUE(collection.SetComponent(2, 102, 1, 1, -5, false, true, {}));
    EXPECT_FALSE(collection.IsBoundsPending());
    EXPECT_EQ((QMCellPosition{-3, -7, -5}), collection.GetMin());
    EXPECT_EQ((QMCellPosition{4, 2, 20}), collection.GetMax());
    EXPECT_EQ(7, collection.GetRadius());
}

TEST(QMMultiCollectionTest, TheFirstComponentSetsBothEndsOfTheBounds)
{
    QMMultiCollection collection(12, 2);
    collection.SetComponent(1, 100, 5, 6, 7, false, false, {});
    EXPECT_EQ((QMCellPosition{5, 6, 7}), collection.GetMin());
    EXPECT_EQ((QMCellPosition{5, 6, 7}), collection.GetMax());
    EXPECT_EQ(6, collection.GetRadius());
}

TEST(QMMultiCollectionTest, AnEmptyCollectionKeepsItsBoundsPendingAndHasNoComponent)
{
    QMMultiCollection collection(12, 0);
    EXPECT_TRUE(collection.IsBoundsPending());
    EXPECT_EQ(0, collection.GetRadius());
    QMMultiComponentInfo info;
    info.itemId = 55;
    EXPECT_FALSE(collection.GetComponent(0, info));
    EXPECT_EQ(55u, info.itemId);
    EXPECT_FALSE(collection.SetComponent(0, 1, 1, 1, 1, false, false, {}));
    EXPECT_TRUE(collection.IsBoundsPending());
}

TEST(QMMultiCollectionTest, ComponentsComeBackWidenedWithTheirFlagsAndTags)
{
    QMMultiCollection collection(12, 2);
    collection.SetComponent(1, 0x4001, -32768, 32767, -1, true, false, {"a", "b"});
    QMMultiComponentInfo info;
    ASSERT_TRUE(collection.GetComponent(1, info));
    EXPECT_EQ(0x4001u, info.itemId);
    EXPECT_EQ(-32768, info.x);
    EXPECT_EQ(32767, info.y);
    EXPECT_EQ(-1, info.z);
    EXPECT_EQ(0u, info.reserved);
    EXPECT_TRUE(info.firstFlag);
    EXPECT_FALSE(info.secondFlag);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), info.tags);
    QMMultiComponentInfo bare;
    ASSERT_TRUE(collection.GetComponentWithoutTags(1, bare));
    EXPECT_TRUE(bare.tags.empty());
    EXPECT_EQ(-32768, bare.x);
    EXPECT_FALSE(collection.GetComponent(2, info));
    EXPECT_FALSE(collection.CanRelease());
}

} // namespace
