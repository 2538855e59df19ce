// Byte swapping and the 64-bit name-hash sets over an installed hash.
#include "core/text/NameSet.h"
#include "core/text/ByteOrder.h"

#include <gtest/gtest.h>

namespace
{
// A stand-in for the file system's name hash: FNV-1a, so tests do not depend on it.
uint64_t Fnv1a(const void* bytes, size_t length)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < length; ++i)
        h = (h ^ static_cast<const uint8_t*>(bytes)[i]) * 0x100000001b3ull;
    return h;
}

class NameSetTest : public ::testing::Test
{
protected:
    void SetUp() override { SetNameHashFunction(&Fnv1a); }
    void TearDown() override { SetNameHashFunction(nullptr); }
};

TEST_F(NameSetTest, AddsAndFindsNames)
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
    EXPECT_EQ(h, Fnv1a("abc", 3));
    EXPECT_FALSE(HashName("", &h));
}

TEST(NameSet, WithoutAHashNothingIsAdded)
{
    SetNameHashFunction(nullptr);
    NameSet set;
    NameSetAdd(set, "x");
    EXPECT_TRUE(set.empty());
    uint64_t h;
    EXPECT_FALSE(HashName("x", &h));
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
