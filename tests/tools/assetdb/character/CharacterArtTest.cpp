// Character art: the reader's defaults, colour and tint bytes, part groups and their limits,
// adding records to the table and byte order.
#include "tools/assetdb/character/CharacterArt.h"

#include "assetdb/database/Database.h"
#include "tools/assetdb/character/XmlReading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tessmor;
using CorvAssets::Database;

namespace character_art_test
{
struct ReadArt
{
    explicit ReadArt(const std::string& text)
    {
        record = ParseCharacterArtFile(db, text.data(), text.size());
    }
    int32_t Word(uint32_t offset) const { return GetInt32(record.get() + offset); }
    int32_t Count(uint32_t table) const { return Word(table); }
    uint8_t* Entry(uint32_t table, uint32_t size, int32_t n)
    {
        return GetCharacterArtEntry(record.get(), table, size, n);
    }
    uint8_t* Part(int32_t n) { return Entry(kArtParts, kCharacterPartSize, n); }
    std::string Skeleton() const
    {
        return std::string(reinterpret_cast<const char*>(record.get() + kArtSkeleton));
    }

    Database db;
    std::unique_ptr<uint8_t[]> record;
};

std::string Repeat(const std::string& piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST(CharacterArtReaderTest, ADocumentThatIsNoCharacterArtGivesTheHeaderOnly)
{
    ReadArt art("<CharacterArt race=\"highlander\"><figpart name=\"a\"/></CharacterArt>");
    ASSERT_NE(art.record, nullptr);
    EXPECT_EQ(CharacterArtSize(art.record.get()), kCharacterArtHeaderSize);
    EXPECT_EQ(art.Word(0), -1);
    EXPECT_EQ(art.Word(kArtRace), 0);
    EXPECT_EQ(art.Word(kArtGender), 0);
    EXPECT_EQ(art.Skeleton(), "");
    EXPECT_EQ(art.Word(kArtAnimation), -1);
    EXPECT_EQ(GetFloat(art.record.get() + kArtGloss), 0.0f);
    for (const uint32_t table : {kArtParts, kArtPartGroups, kArtColourGroups, kArtColourChoices})
    {
        EXPECT_EQ(art.Word(table), 0);
        EXPECT_EQ(art.Word(table + 4), 72);
    }
    EXPECT_EQ(ParseCharacterArtFile(art.db, "<cha", 4), nullptr);
    EXPECT_EQ(ParseCharacterArtFile(art.db, "<characterart>", 14), nullptr) << "a parse error";
}

TEST(CharacterArtReaderTest, GenderSkeletonAndAnimationDefaultFromTheRace)
{
    struct Case
    {
        const char* attributes;
        int32_t race, gender;
        const char* skeleton;
        int32_t animation;
    };
    const Case cases[] = {
        {"race=\"highlander\"", 1, 1, "hlM", 3},
        {"race=\"highlander\" gender=\"female\"", 1, 2, "hlF", 4},
        {"race=\"highlander\" gender=\"none\"", 1, 1, "hlM", 3},
        {"race=\"highlander\" gender=\"other\"", 1, 1, "hlM", 3},
        {"race=\"wyrmling\" gender=\"female\"", 6, 0, "wy", 1},
        {"race=\"nobody\" gender=\"female\"", 0, 2, "F", -1},
        {"", 0, 0, "", -1},
        {"race=\"lowlander\" skeleton=\"giant7\" animation=\"12\"", 2, 1, "giant7", 12},
        {"race=\"lowlander\" skeleton=\"eightchr\" animation=\"-4\"", 2, 1, "", 5},
        {"race=\"emberkin\" gender=\"female\"", 9, 2, "ekF", 21},
    };
    for (const Case& c : cases)
    {
        ReadArt art(std::string("<characterart ") + c.attributes + "/>");
        ASSERT_NE(art.record, nullptr) << c.attributes;
        EXPECT_EQ(art.Word(kArtRace), c.race) << c.attributes;
        EXPECT_EQ(art.Word(kArtGender), c.gender) << c.attributes;
        EXPECT_EQ(art.Skeleton(), c.skeleton) << c.attributes;
        EXPECT_EQ(art.Word(kArtAnimation), c.animation) << c.attributes;
    }
}

TEST(CharacterArtReaderTest, ColourChoicesKeepColourAndIntensityBytes)
{
    ReadArt art(
        "<characterart><choosecolor id=\"4\">"
        "<colorchoice diffuse=\"0\" intensity=\"0.5\" specular=\"FFFFFF\" specintensity=\"0.0\"/>"
        "<colorchoice diffuse=\"0x102030\" specular=\"0\"/>"
        "<colorchoice diffuse=\"1\"/>"
        "<colorchoice diffuse=\"1234567\" specular=\"405060\" intensity=\"2\" specintensity=\"0.25\"/>"
        "</choosecolor><choosecolor/></characterart>");
    ASSERT_EQ(art.Count(kArtColourChoices), 3);
    const uint8_t expected[3][8] = {
        {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 127},
        {0x10, 0x20, 0x30, 255, 0, 0, 0, 0},
        {0x23, 0x45, 0x67, 255, 0x40, 0x50, 0x60, 63},
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::memcmp(art.Entry(kArtColourChoices, kColourChoiceSize, i), expected[i], 8), 0) << i;
    ASSERT_EQ(art.Count(kArtColourGroups), 2);
    const uint8_t* first = art.Entry(kArtColourGroups, kColourGroupSize, 0);
    EXPECT_EQ(GetInt32(first), 4);
    EXPECT_EQ(first[4], 0);
    EXPECT_EQ(first[5], 3);
    const uint8_t* second = art.Entry(kArtColourGroups, kColourGroupSize, 1);
    EXPECT_EQ(GetInt32(second), -1);
    EXPECT_EQ(second[4], 3);
    EXPECT_EQ(second[5], 0);
}

TEST(CharacterArtReaderTest, TintsWriteTheirChannelsAndVariants)
{
    ReadArt art("<characterart><figpart name=\"Tunic\">"
                "<tint color=\"112233\" intensity=\"0.5\"/>"
                "<speculartint channel=\"1\" color=\"AABBCC\" var_id=\"3\"/>"
                "<diffusetint channel=\"0\" var_id=\"0\"/>"
                "<tint channel=\"5\" color=\"FFFFFF\" var_id=\"9\"/>"
                "<other color=\"FFFFFF\"/>"
                "</figpart><figpart/></characterart>");
    ASSERT_EQ(art.Count(kArtParts), 1) << "a figpart without a name adds nothing";
    const uint8_t* part = art.Part(0);
    EXPECT_EQ(GetInt32(part), -1) << "the figure part has no record";
    EXPECT_EQ(GetInt32(part + 4), 0);
    const uint8_t expected[20] = {0x11, 0x22, 0x33, 127,  0x11, 0x22, 0x33, 127,  0,    0,
                                  0,    0,    0xAA, 0xBB, 0xCC, 255,  0xFF, 0xFF, 0xFF, 2};
    EXPECT_EQ(std::memcmp(part + 8, expected, 20), 0);
    EXPECT_EQ(part[24], kOutsideGroups);
    EXPECT_EQ(part[25], kOutsideGroups);
    EXPECT_EQ(part[26], 0xFF) << "var_id 0 is no variant";
    EXPECT_EQ(part[27], 2) << "var_id 3 is variant 2";
    EXPECT_GE(art.db.GetSourceIndex("tunic", false, CorvAssets::kKindFigures, 0, "figpart"), 0);
}

TEST(CharacterArtReaderTest, PartChoicesNumberTheirPartsWithinTheirGroup)
{
    ReadArt art("<characterart><figpart name=\"body\"/>"
                "<choosepart id=\"7\"><partchoice><figpart name=\"a\"/><figpart name=\"b\"/></partchoice>"
                "<partchoice><figpart name=\"c\"/></partchoice></choosepart>"
                "<choosepart><partchoice/><partchoice><figpart name=\"d\"/></partchoice><other/></choosepart>"
                "<specular gloss=\"0.8\"/></characterart>");
    ASSERT_EQ(art.Count(kArtParts), 5);
    const uint8_t groups[5][2] = {{0xFF, 0xFF}, {0, 0}, {0, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(art.Part(i)[24], groups[i][0]) << i;
        EXPECT_EQ(art.Part(i)[25], groups[i][1]) << i;
    }
    ASSERT_EQ(art.Count(kArtPartGroups), 2);
    EXPECT_EQ(GetInt32(art.Entry(kArtPartGroups, kPartGroupSize, 0)), 7);
    EXPECT_EQ(art.Entry(kArtPartGroups, kPartGroupSize, 0)[4], 2);
    EXPECT_EQ(GetInt32(art.Entry(kArtPartGroups, kPartGroupSize, 1)), -1);
    EXPECT_EQ(art.Entry(kArtPartGroups, kPartGroupSize, 1)[4], 2);
    EXPECT_EQ(GetFloat(art.record.get() + kArtGloss), 0.0f) << "gloss below 1 is ignored";

    ReadArt shiny("<characterart><specular gloss=\"1.5\"/><specular gloss=\"0.2\"/></characterart>");
    EXPECT_EQ(GetFloat(shiny.record.get() + kArtGloss), 1.5f);
}

TEST(CharacterArtReaderTest, ByteWideTablesStopAtTheirLimitInsteadOfWrapping)
{
    const std::string choice = "<colorchoice diffuse=\"1\" specular=\"2\"/>";
    ReadArt colours("<characterart><choosecolor>" + Repeat(choice, 200) + "</choosecolor><choosecolor>" +
                    Repeat(choice, 100) + "</choosecolor><choosecolor>" + choice +
                    "</choosecolor></characterart>");
    ASSERT_EQ(colours.Count(kArtColourChoices), kMaxByteIndexed);
    ASSERT_EQ(colours.Count(kArtColourGroups), 3);
    const uint8_t* second = colours.Entry(kArtColourGroups, kColourGroupSize, 1);
    EXPECT_EQ(second[4], 200);
    EXPECT_EQ(second[5], 55);
    const uint8_t* third = colours.Entry(kArtColourGroups, kColourGroupSize, 2);
    EXPECT_EQ(third[4], 255);
    EXPECT_EQ(third[5], 0);

    ReadArt choices("<characterart><choosepart>" +
                    Repeat("<partchoice><figpart name=\"p\"/></partchoice>", 300) +
                    "</choosepart></characterart>");
    ASSERT_EQ(choices.Count(kArtParts), kMaxByteIndexed);
    EXPECT_EQ(choices.Entry(kArtPartGroups, kPartGroupSize, 0)[4], 255);
    EXPECT_EQ(choices.Part(kMaxByteIndexed - 1)[25], 254);

    ReadArt groups("<characterart>" +
                   Repeat("<choosepart><partchoice><figpart name=\"p\"/></partchoice></choosepart>", 300) +
                   "</characterart>");
    ASSERT_EQ(groups.Count(kArtPartGroups), kMaxByteIndexed);
    ASSERT_EQ(groups.Count(kArtParts), kMaxByteIndexed);
    EXPECT_EQ(groups.Part(kMaxByteIndexed - 1)[24], 254) << "group 255 would read as outside groups";
}

TEST(CharacterArtRecordTest, OnlyFreshRecordsAreAddedAndLookupsGoThroughTheSource)
{
    Database db;
    const std::string text = "<characterart race=\"sylvan\"/>";
    std::unique_ptr<uint8_t[]> fresh = ParseCharacterArtFile(db, text.data(), text.size());
    std::unique_ptr<uint8_t[]> withSource = ParseCharacterArtFile(db, text.data(), text.size());
    std::unique_ptr<uint8_t[]> withTime = ParseCharacterArtFile(db, text.data(), text.size());
    PutInt32(withSource.get(), 0);
    PutInt32(withTime.get() + 8, 1);
    EXPECT_EQ(AddCharacterArt(db, nullptr), -1);
    EXPECT_EQ(AddCharacterArt(db, withSource.get()), -1);
    EXPECT_EQ(AddCharacterArt(db, withTime.get()), -1);
    uint8_t* record = fresh.release();
    EXPECT_EQ(AddCharacterArt(db, record), 0);
    EXPECT_EQ(AddCharacterArt(db, record), -1) << "already in the table";
    EXPECT_EQ(db.characterArts.Count(), 1u);

    EXPECT_EQ(GetCharacterArtIndex(db, "Elf.characterart", false), -1);
    EXPECT_EQ(GetCharacterArtIndex(db, "Elf.characterart", true), -1) << "a source without a record";
    db.sources[static_cast<size_t>(
                   db.GetSourceIndex("elf", false, CorvAssets::kKindFigures, 0, "characterart"))]
        .record = 0;
    EXPECT_EQ(GetCharacterArtByName(db, "ELF", false), record);
    EXPECT_EQ(GetCharacterArt(db, 1), nullptr);
}

TEST(CharacterArtRecordTest, SwapsReverseWordsButNotTheSkeletonAndTwiceRestore)
{
    ReadArt art(
        "<characterart race=\"highlander\" animation=\"258\"><figpart name=\"a\"><tint "
        "color=\"1\"/></figpart>"
        "<choosepart id=\"3\"><partchoice/></choosepart><choosecolor id=\"5\"/><specular gloss=\"2\"/>"
        "</characterart>");
    uint8_t* r = art.record.get();
    const std::vector<uint8_t> unswapped(r, r + CharacterArtSize(r));
    uint8_t* part = art.Part(0);
    uint8_t* partGroup = art.Entry(kArtPartGroups, kPartGroupSize, 0);
    uint8_t* colourGroup = art.Entry(kArtColourGroups, kColourGroupSize, 0);
    SwapCharacterPartEntry(part);
    SwapPartGroupEntry(partGroup);
    SwapColourGroupEntry(colourGroup);
    SwapCharacterArtHeader(r);
    EXPECT_EQ(art.Skeleton(), "hlM");
    EXPECT_EQ(art.Word(kArtAnimation), 0x02010000);
    EXPECT_EQ(GetInt32(partGroup), 0x03000000);
    EXPECT_EQ(GetInt32(colourGroup), 0x05000000);
    EXPECT_EQ(part[10], 1) << "tints are bytes";
    SwapCharacterArtHeader(r);
    SwapCharacterPartEntry(part);
    SwapPartGroupEntry(partGroup);
    SwapColourGroupEntry(colourGroup);
    EXPECT_TRUE(std::equal(unswapped.begin(), unswapped.end(), r));
}
} // namespace character_art_test
