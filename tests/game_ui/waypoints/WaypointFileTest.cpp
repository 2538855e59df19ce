// The user's waypoints file and the server's waypoint messages.
#include "game_ui/waypoints/WaypointFile.h"
#include "game_ui/waypoints/WaypointMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm_waypoints
{
namespace
{
std::string WaypointElement(const std::string& x, const std::string& y, const std::string& z,
                            const std::string& facet, const std::string& type, const std::string& name)
{
    return "<waypoint x=\"" + x + "\" y=\"" + y + "\" z=\"" + z + "\" facet=\"" + facet + "\" type=\"" +
           type + "\">" + name + "</waypoint>";
}

TEST(WaypointFile, RoundTripKeepsOrderNamesAndPlaces)
{
    const std::vector<UserWaypointEntry> written = {
        {{7000, 4000, -5}, 1, 2, u"Mossy well"},
        {{10, 20, 127}, 6, 0, u"\u00c9toile \U0001F30A"},
        {{0, 0, -128}, 2, 3, u""},
    };
    std::vector<UserWaypointEntry> read;
    ASSERT_TRUE(ParseUserWaypoints(PrintUserWaypoints(written), 4, read));
    EXPECT_EQ(read, written);
}

TEST(WaypointFile, WrittenDocumentHasDeclarationRootAndAttributeOrder)
{
    const std::string text = PrintUserWaypoints({{{1, 2, 3}, 4, 5, u"Ford"}});
    EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"), std::string::npos);
    EXPECT_NE(text.find("<root>"), std::string::npos);
    EXPECT_NE(text.find("<waypoint x=\"1\" y=\"2\" z=\"3\" facet=\"4\" type=\"5\">Ford</waypoint>"),
              std::string::npos);
}

TEST(WaypointFile, InvalidEntriesAreSkipped)
{
    struct Case
    {
        const char* what;
        std::string element;
        bool kept;
    };
    const std::vector<Case> cases = {
        {"valid", WaypointElement("100", "200", "0", "0", "1", "A"), true},
        {"facet 7", WaypointElement("100", "200", "0", "7", "1", "A"), false},
        {"facet beyond a byte clamps to 255", WaypointElement("1", "1", "0", "300", "1", "A"), false},
        {"x at the facet's width", WaypointElement("2304", "10", "0", "2", "1", "A"), false},
        {"x below the facet's width", WaypointElement("2303", "1599", "0", "2", "1", "A"), true},
        {"y at the facet's height", WaypointElement("10", "256", "0", "6", "1", "A"), false},
        {"type not below the count", WaypointElement("1", "1", "0", "0", "3", "A"), false},
        {"negative x", WaypointElement("-1", "1", "0", "0", "1", "A"), false},
        {"x with trailing text", WaypointElement("12a", "1", "0", "0", "1", "A"), false},
        {"empty y", WaypointElement("1", "", "0", "0", "1", "A"), false},
        {"z not a number", WaypointElement("1", "1", "up", "0", "1", "A"), false},
        {"type beyond 32 bits", WaypointElement("1", "1", "0", "0", "4294967296", "A"), false},
        {"missing facet", "<waypoint x=\"1\" y=\"1\" z=\"0\" type=\"1\">A</waypoint>", false},
        {"huge z clamps", WaypointElement("1", "1", "-99999", "0", "1", "A"), true},
    };
    for (const Case& test : cases)
    {
        std::vector<UserWaypointEntry> entries;
        ASSERT_TRUE(ParseUserWaypoints("<root>" + test.element + "</root>", 3, entries)) << test.what;
        EXPECT_EQ(entries.size(), test.kept ? 1u : 0u) << test.what;
    }
    std::vector<UserWaypointEntry> clamped;
    ASSERT_TRUE(ParseUserWaypoints("<root>" + WaypointElement("1", "1", "-99999", "0", "1", "") + "</root>",
                                   3, clamped));
    ASSERT_EQ(clamped.size(), 1u);
    EXPECT_EQ(clamped[0].cell.z, -128);
}

TEST(WaypointFile, BrokenTextGivesNoEntries)
{
    std::string nested;
    for (int depth = 0; depth < 300; ++depth)
        nested = "<root>" + nested + "</root>";
    // Cut inside a multi-byte character, and nested deeper than any file this client writes.
    for (const std::string& text : {std::string(), std::string("<root><waypoint x=\"1\""),
                                    std::string("not xml at all"), std::string("<root></wrong>"),
                                    std::string("<root><waypoint x=\"1\" y=\"2\" z=\"0\" facet=\"0\" "
                                                "type=\"1\">Camp\xF0"),
                                    nested})
    {
        std::vector<UserWaypointEntry> entries = {{}};
        EXPECT_FALSE(ParseUserWaypoints(text, 3, entries)) << text;
        EXPECT_TRUE(entries.empty()) << text;
    }
}

TEST(WaypointFile, LongNameIsCutOnACharacterBoundary)
{
    // 254 units, then a character of two units that would straddle the limit.
    std::u16string name(kMaxWaypointNameUnits - 1, u'a');
    name += u"\U0001F30A";
    name += u"tail";
    std::vector<UserWaypointEntry> read;
    ASSERT_TRUE(ParseUserWaypoints(PrintUserWaypoints({{{1, 1, 0}, 0, 0, name}}), 1, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, std::u16string(kMaxWaypointNameUnits - 1, u'a'));

    // Names of 128 bytes and more come back whole.
    const std::u16string longer(200, u'b');
    ASSERT_TRUE(ParseUserWaypoints(PrintUserWaypoints({{{1, 1, 0}, 0, 0, longer}}), 1, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].name, longer);
}

std::vector<uint8_t> AddMessage(const std::vector<uint8_t>& argumentBytes)
{
    std::vector<uint8_t> bytes = {0xE5, 0, 0,    0x12, 0x34, 0x56, 0x78, 0x01, 0x02, 0x03, 0x04,
                                  0xFE, 3, 0x00, 0x05, 0x00, 0x01, 0x00, 0x0F, 0x42, 0x40};
    bytes.insert(bytes.end(), argumentBytes.begin(), argumentBytes.end());
    bytes[1] = static_cast<uint8_t>(bytes.size() >> 8);
    bytes[2] = static_cast<uint8_t>(bytes.size());
    return bytes;
}

TEST(WaypointMessages, AddRecordFieldsAreBigEndian)
{
    const std::vector<uint8_t> bytes = AddMessage({});
    const WaypointServerRecord record = ReadWaypointAddRecord(bytes.data(), bytes.size());
    EXPECT_EQ(record.serial, 0x12345678u);
    EXPECT_EQ(record.x, 0x0102);
    EXPECT_EQ(record.y, 0x0304);
    EXPECT_EQ(record.z, -2);
    EXPECT_EQ(record.facet, 3);
    EXPECT_EQ(record.type, 5);
    EXPECT_EQ(record.flags, 1);
    EXPECT_EQ(record.nameId, 1000000u);
    EXPECT_TRUE(record.arguments.empty());
}

TEST(WaypointMessages, ArgumentsAreLittleEndianStrings)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> argumentBytes;
        std::vector<std::u16string> arguments;
    };
    const std::vector<Case> cases = {
        {"two ended strings", {'H', 0, 'i', 0, 0, 0, 0x3A, 0x26, 0, 0}, {u"Hi", u"\u263A"}},
        {"last string unended", {'A', 0, 0, 0, 'B', 0, 'C', 0}, {u"A", u"BC"}},
        {"odd area stops at the last whole character", {'A', 0, 'B', 0, 'C'}, {u"AB"}},
        {"empty string", {0, 0}, {u""}},
        {"a single byte is no argument", {'Z'}, {}},
    };
    for (const Case& test : cases)
    {
        const std::vector<uint8_t> bytes = AddMessage(test.argumentBytes);
        EXPECT_EQ(ReadWaypointAddRecord(bytes.data(), bytes.size()).arguments, test.arguments) << test.what;
    }
}

TEST(WaypointMessages, CutMessagesReadMissingFieldsAsZero)
{
    const std::vector<uint8_t> bytes = AddMessage({});
    // Cut inside y: the serial and x are whole, the rest reads 0.
    const WaypointServerRecord record = ReadWaypointAddRecord(bytes.data(), 10);
    EXPECT_EQ(record.serial, 0x12345678u);
    EXPECT_EQ(record.x, 0x0102);
    EXPECT_EQ(record.y, 0);
    EXPECT_EQ(record.nameId, 0u);
    EXPECT_EQ(ReadWaypointAddRecord(nullptr, 0).serial, 0u);

    const uint8_t remove[] = {0xE6, 0xAA, 0xBB, 0xCC, 0xDD};
    EXPECT_EQ(ReadWaypointRemoveSerial(remove, sizeof remove), 0xAABBCCDDu);
    EXPECT_EQ(ReadWaypointRemoveSerial(remove, 4), 0u);
}
} // namespace
} // namespace qm_waypoints
