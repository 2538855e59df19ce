// The intern pool: one copy per distinct text, growth past two thirds, signed-byte hashing.
#include "core/text/StringPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
TEST(StringPool, EqualTextsShareOneCopy)
{
    StringPool pool;
    std::string a = "SystemData";
    std::string b = "SystemData";
    const char* first = pool.Intern(a.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, a.c_str());
    EXPECT_EQ(pool.Intern(b.c_str()), first);
    EXPECT_EQ(pool.GetCount(), 1u);
    EXPECT_EQ(pool.Intern(""), nullptr);
    EXPECT_EQ(pool.Intern(nullptr), nullptr);
    EXPECT_TRUE(pool.Contains("SystemData"));
    EXPECT_FALSE(pool.Contains("Other"));
    EXPECT_FALSE(pool.Contains(nullptr));
}

TEST(StringPool, GrowsAtThe22ndStringAndKeepsEveryName)
{
    StringPool pool;
    EXPECT_EQ(pool.GetSlotCount(), 32u);
    std::vector<const char*> pooled;
    for (int i = 0; i < 21; ++i)
        pooled.push_back(pool.Intern(("name" + std::to_string(i)).c_str()));
    EXPECT_EQ(pool.GetSlotCount(), 32u);
    pooled.push_back(pool.Intern("name21"));
    EXPECT_EQ(pool.GetSlotCount(), 64u);
    for (int i = 0; i < 22; ++i)
        EXPECT_EQ(pool.Intern(("name" + std::to_string(i)).c_str()), pooled[i]) << i;
    for (int i = 22; i < 500; ++i)
        pool.Intern(("name" + std::to_string(i)).c_str());
    EXPECT_EQ(pool.GetCount(), 500u);
    EXPECT_GE(pool.GetSlotCount(), 750u);
    EXPECT_EQ(pool.Intern("name3"), pooled[3]);
}

TEST(StringPool, HighBytesAreDistinctTexts)
{
    StringPool pool;
    const char* a = pool.Intern("k\xE9y");
    const char* b = pool.Intern("k\x69y"); // 0xE9 and 0x69 differ only in the sign bit
    EXPECT_NE(a, b);
    EXPECT_STREQ(a, "k\xE9y");
    EXPECT_EQ(pool.Intern("k\xE9y"), a);
}
} // namespace
