// Interned fixed strings and the global string table.
#include "engine/core/NiFixedString.h"
#include "engine/core/NiGlobalStringTable.h"
#include "engine/core/NiSystem.h"

#include "tests/engine/core/EngineTestScope.h"

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
using FixedStringTest = EngineTest;
using Table = NiGlobalStringTable;

TEST_F(FixedStringTest, EqualTextsShareOneHandle)
{
    const uint32_t strings = Table::GetTotalNumberOfStrings();
    Table::GlobalStringHandle first = Table::AddString("abc");
    Table::GlobalStringHandle second = Table::AddString("abc");
    EXPECT_EQ(first, second);
    EXPECT_EQ(Table::GetRefCount(first), 3u);
    EXPECT_EQ(Table::GetTotalNumberOfStrings(), strings + 1);
    EXPECT_EQ(Table::GetLength(first), 3u);
    EXPECT_EQ(Table::FindString("abc", 3), first);
    EXPECT_EQ(Table::GetRefCount(first), 3u);
    Table::DecRefCount(first);
    Table::DecRefCount(second);
    EXPECT_EQ(Table::GetTotalNumberOfStrings(), strings);
    EXPECT_EQ(Table::FindString("abc", 3), nullptr);
}

TEST_F(FixedStringTest, HandlesCopyAssignAndCompare)
{
    NiFixedString a("Root");
    NiFixedString b("Root");
    NiFixedString c("Leaf");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_EQ(static_cast<const char*>(a), static_cast<const char*>(b));
    EXPECT_EQ(Table::GetRefCount(a), 3u);
    {
        NiFixedString copy = a;
        EXPECT_EQ(Table::GetRefCount(a), 4u);
    }
    EXPECT_EQ(Table::GetRefCount(a), 3u);
    EXPECT_EQ(a.GetLength(), 4u);
    EXPECT_TRUE(a.Equals("Root"));
    EXPECT_FALSE(a.Equals("root"));
    EXPECT_FALSE(a.Equals(nullptr));
    NiFixedString none;
    EXPECT_TRUE(none.Equals(nullptr));
    EXPECT_FALSE(none.Equals("Root"));
    EXPECT_FALSE(none.Exists());

    c = a;
    EXPECT_TRUE(c == a);
    EXPECT_EQ(Table::GetRefCount(a), 4u);
}

TEST_F(FixedStringTest, AssigningItsOwnTextChangesNothing)
{
    NiFixedString name("Root");
    const char* handle = name;
    name = handle;
    EXPECT_EQ(static_cast<const char*>(name), handle);
    EXPECT_EQ(Table::GetRefCount(name), 2u);
    NiFixedString& alias = name;
    name = alias;
    EXPECT_EQ(Table::GetRefCount(name), 2u);
    name = "Other";
    EXPECT_TRUE(name.Equals("Other"));
    EXPECT_EQ(Table::FindString("Root", 4), nullptr);
}

TEST_F(FixedStringTest, ReleasedSlotIsReusedInItsBucket)
{
    // Find two texts of the same bucket.
    const uint32_t bucket = Table::HashFunction("a0", 2);
    std::string other;
    for (int i = 1; other.empty(); ++i)
    {
        const std::string candidate = "a" + std::to_string(i);
        if (Table::HashFunction(candidate.c_str(), static_cast<uint32_t>(candidate.size())) == bucket)
        {
            other = candidate;
        }
    }
    const uint32_t used = Table::GetBucketSize(bucket);
    ASSERT_EQ(used, 0u);
    const uint32_t collisions = Table::GetNumCollisions();
    {
        NiFixedString first("a0");
        EXPECT_EQ(Table::GetBucketSize(bucket), used + 1);
    }
    NiFixedString second(other.c_str());
    EXPECT_EQ(Table::GetBucketSize(bucket), used + 1);
    EXPECT_EQ(Table::GetNumCollisions(), collisions);
    NiFixedString third("a0");
    EXPECT_EQ(Table::GetBucketSize(bucket), used + 2);
    EXPECT_EQ(Table::GetNumCollisions(), collisions + 1);
    EXPECT_GE(Table::GetMaxBucketSize(), used + 1);
}

TEST_F(FixedStringTest, BucketsHashSignedCharacters)
{
    struct Case
    {
        const char* text;
        uint32_t bucket;
    };
    const Case cases[] = {{"", 0}, {"NiNode", 188}, {"Root", 161}, {"\xE9", 458}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        NiFixedString name(c.text);
        ASSERT_TRUE(name.Exists());
        EXPECT_EQ(Table::GetBucketIndex(name), c.bucket);
        EXPECT_EQ(name.GetLength(), std::strlen(c.text));
    }
}

TEST_F(FixedStringTest, NullAndOverlongTextsGiveNoHandle)
{
    EXPECT_EQ(Table::AddString(nullptr), nullptr);
    const std::string longest(Table::kMaxLength, 'x');
    NiFixedString fits(longest.c_str());
    EXPECT_EQ(fits.GetLength(), Table::kMaxLength);
    const std::string tooLong(Table::kMaxLength + 1, 'x');
    NiFixedString refused(tooLong.c_str());
    EXPECT_FALSE(refused.Exists());
}

TEST_F(FixedStringTest, InsertionsAreLongLivedAllocations)
{
    static int s_begins = 0;
    static int s_ends = 0;
    s_begins = s_ends = 0;
    NiSetLongLivedAllocationFunctions([] { ++s_begins; }, [] { ++s_ends; });
    NiFixedString name("LongLived");
    NiSetLongLivedAllocationFunctions(nullptr, nullptr);
    EXPECT_EQ(s_begins, 1);
    EXPECT_EQ(s_ends, 1);
}

TEST_F(FixedStringTest, ConcurrentInterningKeepsTextsAndCounts)
{
    const uint32_t strings = Table::GetTotalNumberOfStrings();
    std::vector<std::string> texts;
    for (int i = 0; i < 64; ++i)
    {
        texts.push_back("shared-" + std::to_string(i));
    }
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
    {
        threads.emplace_back(
            [&texts, t]
            {
                std::mt19937 random(static_cast<uint32_t>(t));
                for (int i = 0; i < 20000; ++i)
                {
                    const std::string& text = texts[random() % texts.size()];
                    NiFixedString name(text.c_str());
                    NiFixedString copy = name;
                    if (!copy.Equals(text.c_str()))
                    {
                        ADD_FAILURE() << "text changed";
                        return;
                    }
                }
            });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    EXPECT_EQ(Table::GetTotalNumberOfStrings(), strings);
}

TEST_F(FixedStringTest, ContainsNoCaseFindsTextAnywhereIgnoringLetterCase)
{
    struct Case
    {
        const char* handle;
        const char* text;
        bool found;
    };
    const Case cases[] = {
        {"vs_1_1/ps_2_0/vs_4_0/ps_4_0", "ps_2_0", true},
        {"D3D10/DX9/Xenon/PS3", "DX9", true},
        {"hlsl/Cg", "HLSL", true},
        {"ps_2_0", "ps_2", true},
        {"ps_2_0", "PS_2_0", true},
        {"ps_2_0", "ps_2_0/", false},
        {"ps_2_0", "ps_3", false},
        {"DX9", "dx9x", false},
        {"abc", "", false},
        {"abc", nullptr, false},
        {nullptr, "abc", false},
        {"a", "a", true},
    };
    for (const Case& c : cases)
    {
        const NiFixedString handle(c.handle);
        EXPECT_EQ(handle.ContainsNoCase(c.text), c.found)
            << (c.handle ? c.handle : "(none)") << " / " << (c.text ? c.text : "(null)");
    }
    const NiFixedString own("Glow");
    EXPECT_TRUE(own.ContainsNoCase(own)) << "its own characters";
}

TEST(FixedStringWithoutEngine, GivesNullHandles)
{
    NiFixedString name("anything");
    EXPECT_FALSE(name.Exists());
}
} // namespace
