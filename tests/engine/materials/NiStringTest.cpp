// Counted strings: buffer size classes, sharing and copy on write, searches, substrings, changes
// and formatting.
#include "engine/materials/NiString.h"

#include "engine/core/NiMemory.h"
#include "tests/engine/core/EngineTestScope.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using StringTest = EngineTest;

TEST_F(StringTest, BuffersComeInSizeClasses)
{
    struct Case
    {
        uint32_t length;
        uint32_t blockSize;
    };
    const Case cases[] = {
        {0, 32},    {18, 32},   {19, 64},   {50, 64},    {51, 128},    {114, 128},   {115, 255},   {120, 255},
        {241, 255}, {242, 512}, {498, 512}, {499, 1024}, {1010, 1024}, {1011, 1025}, {2000, 2014},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NiString::GetBlockSizeFor(c.length), c.blockSize) << c.length;
        const NiString text(std::string(c.length, 'x').c_str());
        EXPECT_EQ(text.GetBlockSize(), c.blockSize) << c.length;
        EXPECT_EQ(text.GetRoom(), c.blockSize - 12) << c.length;
        EXPECT_EQ(text.Length(), c.length);
    }
    const NiString room(256);
    EXPECT_EQ(room.GetBlockSize(), 512u);
    EXPECT_TRUE(room.IsEmpty());
    EXPECT_STREQ(room.c_str(), "");
    EXPECT_EQ(NiString(-5).GetBlockSize(), 32u) << "a negative room counts as 0";
}

TEST_F(StringTest, CopiesShareABufferAndChangesNeverShow)
{
    NiString first("Lantern");
    NiString second = first;
    EXPECT_EQ(first.c_str(), second.c_str());
    EXPECT_EQ(first.GetRefCount(), 2);

    second = "Brazier";
    EXPECT_STREQ(first.c_str(), "Lantern");
    EXPECT_STREQ(second.c_str(), "Brazier");
    EXPECT_EQ(first.GetRefCount(), 1);

    NiString third = first;
    third.ToUpper();
    third.Concatenate(" lit");
    EXPECT_STREQ(first.c_str(), "Lantern");
    EXPECT_STREQ(third.c_str(), "LANTERN lit");

    NiString fourth = first;
    fourth.SetAt(0, 'C');
    EXPECT_STREQ(first.c_str(), "Lantern");
    EXPECT_STREQ(fourth.c_str(), "Cantern");

    const NiString detached = NiString::DetachedCopy(first);
    EXPECT_NE(detached.c_str(), first.c_str());
    EXPECT_EQ(detached, first);
    EXPECT_EQ(first.GetRefCount(), 1);
}

TEST_F(StringTest, AssigningASmallerTextReusesAnUnsharedBuffer)
{
    NiString text("a longer text of thirty letters");
    const char* before = text.c_str();
    text = "short";
    EXPECT_EQ(text.c_str(), before);
    EXPECT_STREQ(text.c_str(), "short");
    text = text.c_str() + 2; // a text from its own buffer
    EXPECT_STREQ(text.c_str(), "ort");
    text = nullptr;
    EXPECT_EQ(text.c_str(), nullptr);
    EXPECT_EQ(text.Length(), 0u);
}

TEST_F(StringTest, AStringWithoutTextReadsAsTheEmptyText)
{
    const NiString none;
    EXPECT_TRUE(none == "");
    EXPECT_TRUE(none == nullptr);
    EXPECT_TRUE(none == NiString(""));
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetAt(0), '\0');
    EXPECT_EQ(none.Find('a'), -1);
    EXPECT_FALSE(none.Contains("a"));
    EXPECT_EQ(none.Right(3).c_str(), nullptr);
    char* copy = none.MakeExternalCopy();
    EXPECT_STREQ(copy, "");
    NiFree(copy);
}

TEST_F(StringTest, CharactersAtAndBeyondTheLengthAreZero)
{
    const NiString text("abc");
    EXPECT_EQ(text.GetAt(2), 'c');
    EXPECT_EQ(text.GetAt(3), '\0');
    EXPECT_EQ(text.GetAt(1000), '\0');
}

TEST_F(StringTest, ComparisonsFollowUnsignedByteOrder)
{
    const NiString apple("apple");
    EXPECT_LT(apple.Compare("banana"), 0);
    EXPECT_EQ(apple.Compare("apple"), 0);
    EXPECT_LT(apple.Compare("\xE9t\xE9"), 0) << "bytes above 127 sort after letters";
    EXPECT_EQ(apple.CompareNoCase("APPLE"), 0);
    EXPECT_TRUE(apple.EqualsNoCase("ApPlE"));
    EXPECT_FALSE(apple.Equals("apples"));
    EXPECT_TRUE(apple < "banana");
    EXPECT_TRUE("banana" > apple);
    EXPECT_TRUE(apple <= NiString("apple"));
    EXPECT_TRUE(apple >= "apple");
    EXPECT_TRUE(apple != "Apple");
    EXPECT_TRUE("Apple" != apple);
}

TEST_F(StringTest, SearchesFindPositionsOrMinusOne)
{
    const NiString ten("10");
    EXPECT_EQ(ten.Find('0', 0), 1);
    EXPECT_EQ(ten.Find('0', 2), -1);

    const NiString text("stone and stone");
    EXPECT_EQ(text.Find("stone"), 0);
    EXPECT_EQ(text.Find("stone", 1), 10);
    EXPECT_EQ(text.Find(""), -1);
    EXPECT_EQ(text.FindReverse('o'), 12);
    EXPECT_EQ(text.FindReverse('o', 11), 2);
    EXPECT_EQ(text.FindReverse('o', 500), 12) << "the start is clamped to the last character";
    EXPECT_EQ(text.FindReverse('\0'), -1);
    EXPECT_TRUE(text.Contains("and"));
    EXPECT_FALSE(text.Contains("AND"));
    EXPECT_TRUE(text.ContainsNoCase("AND s"));
    EXPECT_FALSE(text.ContainsNoCase(""));
    EXPECT_EQ(NiString("abc-0").FindMinusOrZero(), 3);
    EXPECT_EQ(NiString("a0").FindMinusOrZero(), 1);
    EXPECT_EQ(NiString("abc").FindMinusOrZero(), -1);
}

TEST_F(StringTest, SubstringsTakeTheirRangesOrNothing)
{
    const NiString six("forest");
    EXPECT_STREQ(six.Right(3).c_str(), "est");
    EXPECT_STREQ(six.Mid(2, -1).c_str(), "rest");
    EXPECT_STREQ(six.Mid(2, 2).c_str(), "re");
    EXPECT_STREQ(six.Mid(2, 100).c_str(), "rest");
    EXPECT_EQ(six.Mid(6).c_str(), nullptr);
    EXPECT_STREQ(six.Left(2).c_str(), "fo");
    EXPECT_STREQ(six.Left(99).c_str(), "forest");
    EXPECT_STREQ(six.Right(99).c_str(), "forest");
    EXPECT_STREQ(six.GetSubstring(1, 4).c_str(), "ore");
    EXPECT_EQ(six.GetSubstring(4, 4).c_str(), nullptr);
    EXPECT_EQ(six.GetSubstring(4, 7).c_str(), nullptr);
    EXPECT_STREQ(NiString("key=value;").GetSubstringUpTo(0, "=;").c_str(), "key");
    EXPECT_STREQ(NiString("key=value;").GetSubstringUpTo(4, "=;").c_str(), "value");
    EXPECT_EQ(NiString("key").GetSubstringUpTo(0, "=;").c_str(), nullptr);
}

TEST_F(StringTest, ChangesEditTheirOwnCopy)
{
    NiString text("  Mixed Case  ");
    text.TrimLeft(' ');
    text.TrimRight(' ');
    EXPECT_STREQ(text.c_str(), "Mixed Case");
    text.TrimLeft('\0');
    EXPECT_STREQ(text.c_str(), "Mixed Case");
    text.ToLower();
    EXPECT_STREQ(text.c_str(), "mixed case");
    text.Reverse();
    EXPECT_STREQ(text.c_str(), "esac dexim");
    text.Reverse();
    text.Insert("upper", 6);
    EXPECT_STREQ(text.c_str(), "mixed uppercase");
    text.Insert("!", 500);
    EXPECT_STREQ(text.c_str(), "mixed uppercase!");
    text.RemoveRange(5, 6);
    EXPECT_STREQ(text.c_str(), "mixedcase!");
    text.RemoveRange(5, 500);
    EXPECT_STREQ(text.c_str(), "mixed");
    text.RemoveRange(5, 1);
    EXPECT_STREQ(text.c_str(), "mixed");
    text.SetAt(3, '\0');
    EXPECT_STREQ(text.c_str(), "mix");
    EXPECT_EQ(text.Length(), 3u);
    text.SetAt(10, 'x');
    EXPECT_STREQ(text.c_str(), "mix");
    text += NiString("ing");
    text += ' ';
    text += "bowl";
    EXPECT_STREQ(text.c_str(), "mixing bowl");
    text.Insert(text.c_str() + 7, 0); // a text from its own buffer
    EXPECT_STREQ(text.c_str(), "bowlmixing bowl");
    text.Concatenate(text.c_str());
    EXPECT_STREQ(text.c_str(), "bowlmixing bowlbowlmixing bowl");
    EXPECT_EQ(text.Length(), 30u);
}

TEST_F(StringTest, JoinsMakeNewStrings)
{
    const NiString left("fire");
    EXPECT_STREQ((left + NiString("place")).c_str(), "fireplace");
    EXPECT_STREQ((left + "wood").c_str(), "firewood");
    EXPECT_STREQ(("camp" + left).c_str(), "campfire");
    EXPECT_STREQ((left + 's').c_str(), "fires");
    EXPECT_STREQ(('a' + left).c_str(), "afire");
    EXPECT_STREQ(left.c_str(), "fire");
}

TEST_F(StringTest, GrowingKeepsTheText)
{
    NiString text;
    std::string expected;
    for (int i = 0; i < 300; ++i)
    {
        text += "ab";
        expected += "ab";
    }
    EXPECT_EQ(text.Length(), expected.size());
    EXPECT_EQ(std::string(text.c_str()), expected);
    EXPECT_GE(text.GetRoom(), text.Length() + 1);
}

TEST_F(StringTest, FormatReplacesTheTextAndGrowsAsNeeded)
{
    NiString text;
    const std::string long1500(1500, 'q');
    text.Format("<%s>%d", long1500.c_str(), 7);
    EXPECT_EQ(text.Length(), 1503u);
    EXPECT_EQ(std::string(text.c_str()), "<" + long1500 + ">7");

    NiString small("name");
    small.Format("%s_TexTransform", small.c_str()); // an argument from its own buffer
    EXPECT_STREQ(small.c_str(), "name_TexTransform");

    NiString exact;
    exact.Format("%s", std::string(19, 'z').c_str()); // would fill the smallest room exactly
    EXPECT_EQ(exact.Length(), 19u);
    EXPECT_EQ(std::string(exact.c_str()), std::string(19, 'z'));
}

TEST_F(StringTest, SingleCharacterStringsAndExternalCopies)
{
    NiString c('x');
    EXPECT_STREQ(c.c_str(), "x");
    c = 'y';
    EXPECT_STREQ(c.c_str(), "y");
    char* copy = NiString("copied").MakeExternalCopy();
    EXPECT_STREQ(copy, "copied");
    NiFree(copy);
}
} // namespace
