#include "tools/assetdb/zones/RegionLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace
{
using tessmor::LayoutResult;
using tessmor::LayoutTable;
using tessmor::ParseRegionLayout;

struct Parsed
{
    LayoutResult result;
    LayoutTable table;
    std::string messages;
};

Parsed Parse(const std::string& text)
{
    Parsed parsed{};
    testing::internal::CaptureStderr();
    parsed.result = ParseRegionLayout(text.data(), text.size(), "region007", parsed.table);
    parsed.messages = testing::internal::GetCapturedStderr();
    return parsed;
}

struct BadAttribute
{
    const char* element;
    const char* message;
};

TEST(RegionLayoutTest, OutOfRangeAttributesFailWithTheNumberAsWritten)
{
    const BadAttribute cases[] = {
        {"<zone number=\"0\" x=\"1\" y=\"1\"/>",
         "\nERROR: Zone 0 element in region007.layout has invalid attribute\n"},
        {"<zone number=\"1000\" x=\"1\" y=\"1\"/>",
         "\nERROR: Zone 1000 element in region007.layout has invalid attribute\n"},
        {"<zone number=\"5\" x=\"256\" y=\"1\"/>",
         "\nERROR: Zone 5 element in region007.layout has invalid attribute\n"},
        {"<zone number=\" 5x\" x=\"1\" y=\"-1\"/>",
         "\nERROR: Zone  5x element in region007.layout has invalid attribute\n"},
    };
    for (const BadAttribute& bad : cases)
    {
        const Parsed parsed = Parse(std::string("<layout>") + bad.element + "</layout>");
        EXPECT_EQ(parsed.result, LayoutResult::Failed) << bad.element;
        EXPECT_EQ(parsed.messages, bad.message);
    }
}

TEST(RegionLayoutTest, AMissingAttributeOrAParseErrorFails)
{
    Parsed missing = Parse("<layout><zone number=\"3\" x=\"1\"/></layout>");
    EXPECT_EQ(missing.result, LayoutResult::Failed);
    EXPECT_EQ(missing.messages, "\nERROR: Zone element in region007.layout is missing required attribute\n");
    Parsed broken = Parse("<layout><zone number=\"3\"");
    EXPECT_EQ(broken.result, LayoutResult::Failed);
    EXPECT_EQ(broken.messages.rfind("\nError parsing region007.layout: ", 0), 0u) << broken.messages;
}

TEST(RegionLayoutTest, NestingBeyondTheXmlGatesLimitFailsUnparsed)
{
    std::string text = "<?x><layout><zone number=\"3\" x=\"1\" y=\"2\"/>";
    for (int i = 0; i < 300; ++i)
        text += "<a>";
    for (int i = 0; i < 300; ++i)
        text += "</a>";
    const Parsed parsed = Parse(text + "</layout>");
    EXPECT_EQ(parsed.result, LayoutResult::Failed);
    EXPECT_TRUE(parsed.table.empty());
    EXPECT_EQ(parsed.messages, "\nError parsing region007.layout: nested too deeply\n");
}

TEST(RegionLayoutTest, NumbersReadTheirLeadingDigitsAndTheLaterElementWins)
{
    const Parsed parsed =
        Parse("<anything><zone number=\"12abc\" x=\"4\" y=\"5\"/><other number=\"99\"/>"
              "<zone number=\"12\" x=\"6\" y=\"7\"/><zone number=\"999\" x=\"255\" y=\"0\"/>"
              "</anything>");
    EXPECT_EQ(parsed.result, LayoutResult::Read);
    EXPECT_EQ(parsed.messages, "");
    ASSERT_EQ(parsed.table.size(), 2u);
    EXPECT_EQ(parsed.table.at(12), std::make_pair(6, 7));
    EXPECT_EQ(parsed.table.at(999), std::make_pair(255, 0));
}

TEST(RegionLayoutTest, ARootWithoutZonesOrADocumentWithoutARootIsAnEmptyTable)
{
    for (const char* text : {"<layout><note/></layout>", "<?xml version=\"1.0\"?><!-- nothing -->"})
    {
        const Parsed parsed = Parse(text);
        EXPECT_EQ(parsed.result, LayoutResult::Read) << text;
        EXPECT_TRUE(parsed.table.empty());
        EXPECT_EQ(parsed.messages, "");
    }
}
} // namespace
