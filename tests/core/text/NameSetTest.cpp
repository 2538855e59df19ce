// Byte swapping and the 64-bit name-hash sets.
#include "core/text/NameSet.h"
#include "core/text/ByteOrder.h"
#include "core/text/Lookup3.h"

#include <gtest/gtest.h>

namespace
{
TEST(NameSet, AddsAndFindsNamesByTheArchiveNameHash)
{
    NameSet set;
    NameSetAdd(set, "data/ui/en.txt");
    NameSetAdd(set, "");
    NameSetAdd(set, nullptr);
    EXPECT_EQ(set.size(), 1u);
    EXPECT_TRUE(NameSetContains(set, "data/ui/en.txt"));
    EXPECT_FALSE(NameSetContains(set, "data/ui/de.txt"));
    EXPECT_FALSE(NameSetContains(set, ""));
    uint64_t h = 0;
    EXPECT_TRUE(HashName("abc", &h));
    EXPECT_EQ(h, HashLittle64("abc", 3));
    EXPECT_FALSE(HashName("", &h));
}

TEST(ByteOrder, SwapsInPlace)
{
    uint16_t v = 0x1234;
    SwapBytes16(&v);
    EXPECT_EQ(v, 0x3412);
    uint16_t values[] = {0xFEFF, 0x0041, 0xAB00};
    SwapBytes16Array(values, 2);
    EXPECT_EQ(values[0], 0xFFFE);
    EXPECT_EQ(values[1], 0x4100);
    EXPECT_EQ(values[2], 0xAB00);
    SwapBytes16(nullptr);
}
} // namespace
