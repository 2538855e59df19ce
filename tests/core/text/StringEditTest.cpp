// In-place trimming, line-feed handling and case conversion.
#include "core/text/StringEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct TrimCase
{
    const char* in;
    const char* out;
};

TEST(StringEdit, TrimStringTable)
{
    const TrimCase cases[] = {
        {" \t \t", ""}, {" one two ", "one two"}, {"\tone\t", "one"}, {"word", "word"}, {"", ""}, {"a", "a"},
        {" a", "a"},    {"\nline\n", "\nline\n"}, // only space and tab are blanks
    };
    for (const TrimCase& c : cases)
    {
        char buffer[32];
        std::strcpy(buffer, c.in);
        TrimString(buffer);
        EXPECT_STREQ(buffer, c.out) << "input [" << c.in << "]";
    }
    TrimString(nullptr); // left alone
}

TEST(StringEdit, TrimWStringUsesWhiteSpace)
{
    char16_t buffer[] = u"\u3000\n word \r\t";
    EXPECT_EQ(std::u16string(TrimWString(buffer)), u"word");
    char16_t blank[] = u"  ";
    EXPECT_EQ(std::u16string(TrimWString(blank)), u"");
}

TEST(StringEdit, TrimGrowableAndPointer)
{
    std::u16string s = u"  ab  ";
    TrimWStringInPlace(s, true, false);
    EXPECT_EQ(s, u"ab  ");
    TrimWStringInPlace(s, false, true);
    EXPECT_EQ(s, u"ab");
    std::u16string all = u" \t ";
    TrimWStringInPlace(all, true, true);
    EXPECT_EQ(all, u"");

    char16_t buffer[] = u"  cd \t";
    char16_t* p = buffer;
    TrimWPointer(&p, true, true);
    EXPECT_EQ(p, buffer + 2);
    EXPECT_EQ(std::u16string(p), u"cd");
    char16_t blank[] = u"   ";
    p = blank;
    TrimWPointer(&p, true, true);
    EXPECT_EQ(std::u16string(p), u"");
}

TEST(StringEdit, StripTrailingNewlinesNeverTouchesTheFirstCharacter)
{
    char one[] = "\n";
    StripTrailingNewlines(one);
    EXPECT_STREQ(one, "\n");
    char word[] = "ab\n\n";
    StripTrailingNewlines(word);
    EXPECT_STREQ(word, "ab");
    char16_t wide[] = u"x\n";
    StripTrailingNewlinesW(wide);
    EXPECT_EQ(std::u16string(wide), u"x");
}

TEST(StringEdit, FlattenLinesJoinsWithSpaces)
{
    char text[] = "a\nb\nc\n\n";
    FlattenLines(text);
    EXPECT_STREQ(text, "a b c");
    char16_t wide[] = u"a\nb\n";
    FlattenLinesW(wide);
    EXPECT_EQ(std::u16string(wide), u"a b");
}

TEST(StringEdit, CaseConversionWithinSize)
{
    char text[] = "MiXed 1";
    EXPECT_EQ(SafeStrLower(text, sizeof text), 0);
    EXPECT_STREQ(text, "mixed 1");
    EXPECT_EQ(SafeStrUpper(text, sizeof text), 0);
    EXPECT_STREQ(text, "MIXED 1");
    char unterminated[3] = {'a', 'b', 'c'};
    EXPECT_EQ(SafeStrUpper(unterminated, 3), 22);
    EXPECT_EQ(unterminated[0], '\0');
    char16_t wide[] = u"Ab";
    EXPECT_EQ(SafeWcsLower(wide, 3), 0);
    EXPECT_EQ(std::u16string(wide), u"ab");
    EXPECT_EQ(SafeWcsUpper(wide, 3), 0);
    EXPECT_EQ(std::u16string(wide), u"AB");
}
} // namespace

TEST(StringEdit, CapitalizeWordsStartsEveryWord)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"the [sword]>of-fire", u"The [Sword]>Of-Fire"},
        {u"bob smith-jones", u"Bob Smith-Jones"},
        {u"a\nb", u"A\nB"},
        {u"", u""},
        {std::u16string(u"ab\0cd", 5), std::u16string(u"Ab\0cd", 5)},         // stops at the 0
        {u"\u00e9t\u00e9 \u00f7x \u00ffy", u"\u00c9t\u00e9 \u00f7x \u00ffy"}, // Latin-1 letters, not the sign
    };
    for (const auto& [text, expected] : cases)
    {
        std::u16string edited = text;
        CapitalizeWords(edited);
        EXPECT_EQ(edited, expected);
    }
}
