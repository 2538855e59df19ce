#include "files/assets/XmlValues.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace
{
struct UIntCase
{
    const char* text;
    bool ok;
    uint32_t value;
};

class ParseUInt32TextTest : public ::testing::TestWithParam<UIntCase>
{
};

TEST_P(ParseUInt32TextTest, WholeTextOrFailure)
{
    const UIntCase c = GetParam();
    uint32_t value = 777;
    EXPECT_EQ(ParseUInt32Text(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 777u) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, ParseUInt32TextTest,
                         ::testing::Values(UIntCase{"42", true, 42}, UIntCase{"  7", true, 7},
                                           UIntCase{"+9", true, 9}, UIntCase{"-1", true, 0xFFFFFFFFu},
                                           UIntCase{"99999999999", true, 0xFFFFFFFFu}, UIntCase{"", false, 0},
                                           UIntCase{"5x", false, 0}, UIntCase{"7 ", false, 0},
                                           UIntCase{"-", false, 0}, UIntCase{"0x10", false, 0}));

TEST(XmlValuesTest, HexadecimalAcceptsAnOptionalPrefix)
{
    uint32_t value = 0;
    EXPECT_TRUE(ParseHexUInt32Text("F00", value));
    EXPECT_EQ(value, 0xF00u);
    EXPECT_TRUE(ParseHexUInt32Text("0xff", value));
    EXPECT_EQ(value, 0xFFu);
    EXPECT_FALSE(ParseHexUInt32Text("0xg", value));
    EXPECT_FALSE(ParseHexUInt32Text("g", value));
    EXPECT_EQ(value, 0xFFu);
}

TEST(XmlValuesTest, SignedAndSixtyFourBitNumbersClampLikeTheRuntime)
{
    int32_t s = 0;
    EXPECT_TRUE(ParseInt32Text("-2147483649", s));
    EXPECT_EQ(s, INT32_MIN);
    EXPECT_TRUE(ParseInt32Text("2147483648", s));
    EXPECT_EQ(s, INT32_MAX);
    EXPECT_TRUE(ParseInt32Text("-12", s));
    EXPECT_EQ(s, -12);
    uint64_t u = 0;
    EXPECT_TRUE(ParseUInt64Text("18446744073709551615", u));
    EXPECT_EQ(u, UINT64_MAX);
    EXPECT_TRUE(ParseUInt64Text("99999999999999999999999", u));
    EXPECT_EQ(u, UINT64_MAX);
    EXPECT_TRUE(ParseUInt64Text("1729382256910270466", u));
    EXPECT_EQ(u, 1729382256910270466ull);
    EXPECT_FALSE(ParseUInt64Text("12a", u));
}

TEST(XmlValuesTest, BoolTextIgnoresLetterCase)
{
    struct Case
    {
        const char* text;
        bool ok;
        bool value;
    };
    for (const Case c : {Case{"YES", true, true}, Case{"True", true, true}, Case{"1", true, true},
                         Case{"no", true, false}, Case{"FALSE", true, false}, Case{"0", true, false},
                         Case{"2", false, false}, Case{"", false, false}, Case{"yes ", false, false}})
    {
        bool value = !c.value;
        EXPECT_EQ(ParseBoolText(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : !c.value) << c.text;
    }
}

TEST(XmlValuesTest, StringAttributeAbsentIsFalse)
{
    TiXmlElement element("e");
    element.SetAttribute("name", "value");
    std::string out = "keep";
    EXPECT_FALSE(XmlGetStringAttribute(&element, "other", out));
    EXPECT_EQ(out, "keep");
    EXPECT_TRUE(XmlGetStringAttribute(&element, "name", out));
    EXPECT_EQ(out, "value");
}

TEST(XmlValuesTest, ElementTextRoundTripsWhatTheWriterWrites)
{
    TiXmlElement element("e");
    element.LinkEndChild(new TiXmlText("old"));
    // 200 two-byte characters: cut to 127 whole characters (254 bytes) by the writer.
    const std::u16string longText(200, u'\u00E9');
    ASSERT_TRUE(XmlSetElementTextW(&element, longText));
    std::u16string back;
    ASSERT_TRUE(XmlGetElementTextW(&element, back));
    EXPECT_EQ(back, std::u16string(127, u'\u00E9'));
    // Only one text child is left.
    int texts = 0;
    for (const TiXmlNode* n = element.FirstChild(); n != nullptr; n = n->NextSibling())
        texts += n->ToText() != nullptr ? 1 : 0;
    EXPECT_EQ(texts, 1);
    TiXmlElement empty("e");
    EXPECT_FALSE(XmlGetElementTextW(&empty, back));
}
} // namespace
