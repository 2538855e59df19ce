// The growable byte buffer behind the string-table cache builder.
#include "core/text/VariableDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(VariableDataWriter, ReserveThenAppendDoesNotGrow)
{
    VariableDataWriter writer;
    writer.Reserve(16);
    EXPECT_EQ(writer.GetCapacity(), 16u);
    const uint8_t* before = writer.GetBuffer();
    EXPECT_TRUE(writer.AppendBytes("abcd", 4));
    EXPECT_TRUE(writer.AppendWide(u"xy", 2));
    EXPECT_EQ(writer.GetBuffer(), before);
    EXPECT_EQ(writer.GetSize(), 8u);
    EXPECT_EQ(std::memcmp(writer.GetBuffer(), "abcdx\0y\0", 8), 0);
    writer.Reserve(64); // a buffer exists already: nothing happens
    EXPECT_EQ(writer.GetCapacity(), 16u);
}

TEST(VariableDataWriter, GrowsKeepingContentsAndIgnoresEmptyAppends)
{
    VariableDataWriter writer;
    EXPECT_TRUE(writer.AppendBytes(nullptr, 5));
    EXPECT_TRUE(writer.AppendBytes("x", 0));
    EXPECT_EQ(writer.GetSize(), 0u);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(writer.AppendBytes("0123456789", 10));
    EXPECT_EQ(writer.GetSize(), 10000u);
    EXPECT_GE(writer.GetCapacity(), 10000u);
    EXPECT_EQ(std::memcmp(writer.GetBuffer() + 9990, "0123456789", 10), 0);
}
} // namespace
