// The fixed-capacity geometry writer: runs reserved and filled at once, refusals past the
// capacity, appending another writer and the engine block handed out.
#include "render/terrain/GeomDataWriter.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
#include "engine/core/math/NiColor.h"
#include "engine/core/math/NiPoint3.h"

#include <gtest/gtest.h>

namespace geomdatawriter
{
TEST(GeomDataWriter, ExtendReservesRunsUpToTheCapacityAndRefusesBeyondIt)
{
    GeomDataWriter<uint16_t> writer(10);
    uint16_t* const first = writer.Extend(6);
    ASSERT_NE(first, nullptr);
    for (uint16_t i = 0; i < 6; ++i)
        first[i] = static_cast<uint16_t>(100 + i);
    EXPECT_EQ(writer.GetCount(), 6u);
    EXPECT_EQ(writer.Extend(5), nullptr) << "11 would not fit";
    EXPECT_EQ(writer.GetCount(), 6u);
    EXPECT_TRUE(writer.Push(7));
    uint16_t* const last = writer.Extend(3);
    ASSERT_EQ(last, &writer[7]);
    last[0] = 8;
    last[1] = 9;
    last[2] = 10;
    EXPECT_EQ(writer.GetCount(), 10u);
    EXPECT_FALSE(writer.Push(11));
    EXPECT_EQ(writer.Extend(1), nullptr);
    EXPECT_NE(writer.Extend(0), nullptr) << "an empty run always fits";
    const uint16_t expected[10] = {100, 101, 102, 103, 104, 105, 7, 8, 9, 10};
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(writer[i], expected[i]) << i;

    writer.Clear();
    EXPECT_EQ(writer.GetCount(), 0u);
    EXPECT_NE(writer.Extend(10), nullptr);
}

TEST(GeomDataWriter, AppendAndCopyOutHandTheContentsOver)
{
    NiInit(nullptr);
    {
        GeomDataWriter<NiPoint3> points(3);
        EXPECT_EQ(points.CreateArray(), nullptr) << "empty";
        NiPoint3* const run = points.Extend(2);
        ASSERT_NE(run, nullptr);
        run[0] = NiPoint3(1, 2, 3);
        run[1] = NiPoint3(4, 5, 6);
        GeomDataWriter<NiPoint3> more(2);
        more.Push(NiPoint3(7, 8, 9));
        more.Push(NiPoint3(10, 11, 12));
        EXPECT_FALSE(points.Append(more)) << "only one of two fits";
        ASSERT_EQ(points.GetCount(), 3u);
        NiPoint3* const block = points.CreateArray();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block[0], NiPoint3(1, 2, 3));
        EXPECT_EQ(block[1], NiPoint3(4, 5, 6));
        EXPECT_EQ(block[2], NiPoint3(7, 8, 9));
        NiFree(block);
    }
    NiShutdown();
}
TEST(GeomDataWriter, EdgeCasesOfTheBuilders)
{
    NiInit(nullptr);
    {
        GeomDataWriter<NiPoint3> none(0);
        EXPECT_FALSE(none.Push(NiPoint3(1, 1, 1))) << "no room at all";
        EXPECT_EQ(none.CreateArray(), nullptr);

        GeomDataWriterNonNi<unsigned short> indices(4);
        for (unsigned short i = 0; i < 4; ++i)
            EXPECT_TRUE(indices.Push(static_cast<unsigned short>(10 + i)));
        indices.Clear();
        EXPECT_TRUE(indices.Push(7));
        EXPECT_TRUE(indices.Push(8));
        ASSERT_EQ(indices.GetCount(), 2u);
        unsigned short* const block = indices.CreateArray();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block[0], 7u) << "the old elements are overwritten from index 0";
        EXPECT_EQ(block[1], 8u);
        NiFree(block);

        GeomDataWriter<NiColorA> three(3);
        three.Push(NiColorA(1, 0, 0, 1));
        three.Push(NiColorA(0, 1, 0, 1));
        three.Push(NiColorA(0, 0, 1, 1));
        GeomDataWriter<NiColorA> target(8);
        target.Push(NiColorA(1, 1, 1, 1));
        EXPECT_TRUE(target.Append(three));
        ASSERT_EQ(target.GetCount(), 4u) << "exactly three added";
        EXPECT_EQ(target.Get(1), NiColorA(1, 0, 0, 1));
        EXPECT_EQ(target.Get(3), NiColorA(0, 0, 1, 1));
    }
    NiShutdown();
}
} // namespace geomdatawriter
