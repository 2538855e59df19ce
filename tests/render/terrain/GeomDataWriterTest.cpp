// The fixed-capacity geometry writer: runs reserved and filled at once, refusals past the
// capacity, appending another writer and the engine block handed out.
#include "render/terrain/GeomDataWriter.h"

#include "engine/core/NiInit.h"
#include "engine/core/NiMemory.h"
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
    EXPECT_EQ(writer.Count(), 6u);
    EXPECT_EQ(writer.Extend(5), nullptr) << "11 would not fit";
    EXPECT_EQ(writer.Count(), 6u);
    EXPECT_TRUE(writer.Add(7));
    uint16_t* const last = writer.Extend(3);
    ASSERT_EQ(last, &writer[7]);
    last[0] = 8;
    last[1] = 9;
    last[2] = 10;
    EXPECT_EQ(writer.Count(), 10u);
    EXPECT_FALSE(writer.Add(11));
    EXPECT_EQ(writer.Extend(1), nullptr);
    EXPECT_NE(writer.Extend(0), nullptr) << "an empty run always fits";
    const uint16_t expected[10] = {100, 101, 102, 103, 104, 105, 7, 8, 9, 10};
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_EQ(writer[i], expected[i]) << i;

    writer.Clear();
    EXPECT_EQ(writer.Count(), 0u);
    EXPECT_NE(writer.Extend(10), nullptr);
}

TEST(GeomDataWriter, AppendAndCopyOutHandTheContentsOver)
{
    NiInit(nullptr);
    {
        GeomDataWriter<NiPoint3> points(3);
        EXPECT_EQ(points.CopyOut(), nullptr) << "empty";
        NiPoint3* const run = points.Extend(2);
        ASSERT_NE(run, nullptr);
        run[0] = NiPoint3(1, 2, 3);
        run[1] = NiPoint3(4, 5, 6);
        GeomDataWriter<NiPoint3> more(2);
        more.Add(NiPoint3(7, 8, 9));
        more.Add(NiPoint3(10, 11, 12));
        EXPECT_FALSE(points.AppendFrom(more)) << "only one of two fits";
        ASSERT_EQ(points.Count(), 3u);
        NiPoint3* const block = points.CopyOut();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block[0], NiPoint3(1, 2, 3));
        EXPECT_EQ(block[1], NiPoint3(4, 5, 6));
        EXPECT_EQ(block[2], NiPoint3(7, 8, 9));
        NiFree(block);
    }
    NiShutdown();
}
} // namespace geomdatawriter
